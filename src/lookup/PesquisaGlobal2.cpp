#include "lookup/PesquisaGlobal2.h"

#include "lookup/LookupParts.h"
#include "lookup/MarkerLines.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/DbGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContextMenu.h"
#include "platform/ui/SpeedButton.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : QDialog(parent), query_(std::make_unique<dbaccess::Query>(QStringLiteral("Data_Base"))) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(705, 440);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = lookup::createToolBar(this);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(4, 4, 4, 4);
    tools->setSpacing(2);
    B_OK = new platform::SpeedButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = new platform::SpeedButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    auto* divider = new QFrame(ToolBar1);
    divider->setObjectName(QStringLiteral("ToolButton1"));
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    B_Tabela = new platform::SpeedButton(ToolBar1, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    B_Tabela->setVisible(false);
    tools->addWidget(B_OK);
    tools->addWidget(B_Cancela);
    tools->addWidget(divider);
    tools->addWidget(B_Tabela);
    tools->addStretch();
    layout->addWidget(ToolBar1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(51);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* search = new QGridLayout(Panel1);
    search->setContentsMargins(6, 2, 6, 2);
    search->setVerticalSpacing(0);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(160);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    lookup::nameSearchBoxes(Word_Search, ComboBox1, ComboBox2);
    B_Pesquisa =
        new platform::SpeedButton(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextOnly);
    B_Pesquisa->setFixedSize(76, 25);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    search->addWidget(ComboBox1, 0, 0);
    search->addWidget(ComboBox2, 0, 1);
    search->addWidget(Word_Search, 0, 2);
    search->addWidget(B_Pesquisa, 0, 3);
    auto* cases = new QHBoxLayout;
    for (QRadioButton* radio : {RadioMaiuscula, RadioMinuscula, RadioIdentico})
        cases->addWidget(radio);
    cases->addStretch();
    search->addLayout(cases, 1, 0, 1, 4);
    search->setColumnStretch(2, 1);
    layout->addWidget(Panel1);

    DataSource1 = new dbaccess::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(query_.get());
    DBGrid1 = lookup::createResultGrid(this, DataSource1);
    layout->addWidget(DBGrid1, 1);

    // The form's menu, which the grid shares; the search panel has its own.
    PopupMenu1 = new platform::ContextMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"),
                                     QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    OK1 = PopupMenu1->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                                   QKeySequence(Qt::Key_Escape));
    PopupMenu1->attachTo(this);
    PopupMenu2 = new platform::ContextMenu(this, QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addItem(QStringLiteral("Localizar1"), QStringLiteral("&Localizar"),
                                     QKeySequence(Qt::Key_Return));
    PopupMenu2->attachTo(Panel1);

    B_OK->setClickHandler([this] { B_OKClick(); });
    B_Cancela->setClickHandler([this] { B_CancelaClick(); });
    B_Pesquisa->setClickHandler([this] { B_PesquisaClick(); });
    Pesquisar1->setClickHandler([this] { Pesquisar1Click(); });
    Localizar1->setClickHandler([this] { Localizar1Click(); });
    OK1->setClickHandler([this] { OK1Click(); });
    Cancela1->setClickHandler([this] { Cancela1Click(); });
    platform::connectGuarded(DBGrid1, &platform::DbGrid::titleClick, this,
                             [this](int column) { DBGrid1TitleClick(column); });
    Word_Search->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);
    platform::assignAccessibleNames(*this);
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() {
    DataSource1->setDataSet(nullptr);
}

bool TF_PesquisaGlobal2::eventFilter(QObject* watched, QEvent* event) {
    auto& app = platform::Application::instance();
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        app.guard([this] { DBGrid1DblClick(); });
        return true;
    }
    if (event->type() == QEvent::KeyPress && lookup::isEnter(*static_cast<QKeyEvent*>(event))) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == Word_Search) {
            app.guard([this, key] { Word_SearchKeyDown(key); });
            return true;
        }
        if (watched == DBGrid1) {
            app.guard([this, key] { DBGrid1KeyDown(key); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

dbaccess::Variant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                           int DefaultOperator, pgStyle Style) {
    dbaccess::Query& query = Query();
    query.close();
    searchValue_.clear();
    struct Closes {
        dbaccess::Query& q;
        ~Closes() { q.close(); }
    } closes{query};
    query.setSql({QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), lookup::whereMarker(),
                  lookup::orderByMarker()});
    query.open();

    const bool wordSearch = Style == pgWordSearch;
    B_Pesquisa->setVisible(wordSearch);
    Panel1->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    if (wordSearch) {
        ComboBox1->clear();
        for (const auto& field : query.fields())
            ComboBox1->addItem(field->name());
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }

    const bool confirmed = platform::Application::instance().showModal(*this) == QDialog::Accepted;
    if (!confirmed || !query.isActive() || query.isEmpty()) return dbaccess::Variant();
    if (ResultField < 1 || ResultField > query.fieldCount()) return dbaccess::Variant();
    return query.field(ResultField - 1).value();
}

TPredicado TF_PesquisaGlobal2::Predicado(const QString& operador, const QString& valor) {
    return lookup::searchPredicate(operador, valor, QString::fromLatin1(ParametroValor));
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TF_PesquisaGlobal2::FormShow() {
    if (Panel1->isVisible()) Word_Search->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick() {
    lookup::CaseOption option = lookup::CaseOption::Exact;
    if (RadioMaiuscula->isChecked())
        option = lookup::CaseOption::Upper;
    else if (RadioMinuscula->isChecked())
        option = lookup::CaseOption::Lower;
    const TPredicado predicado =
        Predicado(ComboBox2->currentText(), lookup::caseValue(Word_Search->text(), option));
    QStringList lines = Query().sql();
    lookup::replaceWhereClause(lines, QStringLiteral("WHERE ") +
                                          lookup::columnExpression(ComboBox1->currentText(), option) +
                                          QLatin1Char(' ') + predicado.comparacao);
    searchValue_ = predicado.valor;
    reopen(lines);
}

void TF_PesquisaGlobal2::Pesquisar1Click() {
    B_Pesquisa->performClick();
}

void TF_PesquisaGlobal2::Localizar1Click() {
    B_Pesquisa->performClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::Word_SearchKeyDown(QKeyEvent* event) {
    if (lookup::isEnter(*event)) B_Pesquisa->performClick();
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(QKeyEvent* event) {
    if (lookup::isEnter(*event)) B_OK->performClick();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column) {
    const dbaccess::Field* field = DBGrid1->queryModel()->fieldOfColumn(column);
    if (field == nullptr) return;
    QStringList lines = Query().sql();
    lookup::replaceOrderByClause(lines,
                                 QStringLiteral("ORDER BY ") + lookup::quotedIdentifier(field->name()));
    reopen(lines);
}

void TF_PesquisaGlobal2::reopen(const QStringList& lines) {
    lookup::reopenWithSearchValue(Query(), lines, QString::fromLatin1(ParametroValor), searchValue_);
}

void TF_PesquisaGlobal2::DBGrid1DblClick() {
    B_OK->performClick();
}

void TF_PesquisaGlobal2::OK1Click() {
    B_OK->performClick();
}

void TF_PesquisaGlobal2::Cancela1Click() {
    B_Cancela->performClick();
}

void TF_PesquisaGlobal2::B_OKClick() {
    platform::Application::setModalResult(*this, QDialog::Accepted);
}

void TF_PesquisaGlobal2::B_CancelaClick() {
    platform::Application::setModalResult(*this, QDialog::Rejected);
}
