#include "lookup/PesquisaGlobal5.h"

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
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

QString dataBase() {
    return QStringLiteral("Data_Base");
}

// Closes the dialog's query when a call of Open ends, however it ends.
class ClosesQuery {
public:
    explicit ClosesQuery(dbaccess::Query& query) : query_(query) {}
    ~ClosesQuery() { query_.close(); }
    ClosesQuery(const ClosesQuery&) = delete;
    ClosesQuery& operator=(const ClosesQuery&) = delete;

private:
    dbaccess::Query& query_;
};

bool isRowId(const QString& name) {
    return name.compare(QStringLiteral("ROWID"), Qt::CaseInsensitive) == 0;
}

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : QDialog(parent), query_(std::make_unique<dbaccess::Query>(dataBase())) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(540, 438);
    setSizeGripEnabled(true);
    buildForm();
    bindHandlers();
    platform::assignAccessibleNames(*this);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() {
    // The grid's data source goes with the children, after the query.
    DataSource1->setDataSet(nullptr);
}

void TF_PesquisaGlobal5::buildForm() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = lookup::createToolBar(this);
    auto* toolsLayout = new QHBoxLayout(ToolBar1);
    toolsLayout->setContentsMargins(4, 4, 4, 4);
    toolsLayout->setSpacing(2);
    B_OK = new platform::SpeedButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = new platform::SpeedButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    auto* divider = new QFrame(ToolBar1);
    divider->setObjectName(QStringLiteral("ToolButton1"));
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    B_Localiza =
        new platform::SpeedButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                  QStringLiteral("Localiza um registro"));
    B_Localiza->setEnabled(false);
    B_Tabela = new platform::SpeedButton(ToolBar1, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    B_Tabela->setVisible(false);
    const std::initializer_list<QWidget*> tools = {B_OK, B_Cancela, divider, B_Localiza, B_Tabela};
    for (QWidget* w : tools)
        toolsLayout->addWidget(w);
    toolsLayout->addStretch();
    layout->addWidget(ToolBar1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(54);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* search = new QHBoxLayout(Panel1);
    search->setContentsMargins(6, 2, 6, 2);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumWidth(140);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(false);
    ComboBox2->addItems({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    lookup::nameSearchBoxes(Word_Search, ComboBox1, ComboBox2);
    auto* cases = new QVBoxLayout;
    cases->setSpacing(0);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    for (QRadioButton* radio : {RadioMaiuscula, RadioMinuscula, RadioIdentico})
        cases->addWidget(radio);
    search->addWidget(ComboBox1);
    search->addWidget(ComboBox2);
    search->addWidget(Word_Search, 1);
    search->addLayout(cases);
    layout->addWidget(Panel1);

    DataSource1 = new dbaccess::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(query_.get());
    DBGrid1 = lookup::createResultGrid(this, DataSource1);
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->setShowGrid(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setHighlightSections(true);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new platform::ContextMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"),
                                     QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    OK1 = PopupMenu1->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                                   QKeySequence(Qt::Key_Escape));
    // The form's menu is the grid's too: the grid's keys and right clicks reach it.
    PopupMenu1->attachTo(this);

    PopupMenu2 = new platform::ContextMenu(this, QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addItem(QStringLiteral("Localizar1"), QStringLiteral("Localizar"),
                                     QKeySequence(Qt::Key_Return));
    PopupMenu2->attachTo(Word_Search);

    setFocusProxy(Word_Search);
}

void TF_PesquisaGlobal5::bindHandlers() {
    B_OK->setClickHandler([this] { B_OKClick(); });
    B_Cancela->setClickHandler([this] { B_CancelaClick(); });
    B_Localiza->setClickHandler([this] { B_LocalizaClick(); });
    Pesquisar1->setClickHandler([this] { Pesquisar1Click(); });
    OK1->setClickHandler([this] { OK1Click(); });
    Cancela1->setClickHandler([this] { Cancela1Click(); });
    Localizar1->setClickHandler([this] { Localizar1Click(); });
    platform::connectGuarded(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    platform::connectGuarded(DBGrid1, &platform::DbGrid::titleClick, this,
                             [this](int column) { DBGrid1TitleClick(column); });
    Word_Search->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);
    query_->afterOpen = [this](dbaccess::Query&) { QueryAfterOpen(); };
}

bool TF_PesquisaGlobal5::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        platform::Application::instance().guard([this] { DBGrid1DblClick(); });
        return true;
    }
    if (watched == Word_Search && event->type() == QEvent::KeyPress &&
        lookup::isEnter(*static_cast<QKeyEvent*>(event))) {
        auto* key = static_cast<QKeyEvent*>(event);
        platform::Application::instance().guard([this, key] { Word_SearchKeyDown(key); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

dbaccess::Variant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                           int DefaultOperator, pgStyle Style, const QString& OrderField) {
    dbaccess::Query& query = Query();
    query.close();
    searchValue_.clear();
    QStringList lines{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), lookup::whereMarker(),
                      lookup::orderByMarker()};
    if (!OrderField.isEmpty())
        lines << QStringLiteral("ORDER BY ") + lookup::quotedIdentifier(OrderField.trimmed());
    query.setSql(lines);
    ClosesQuery closes(query);
    query.open();

    if (Style == pgWordSearch) {
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        int rowId = -1;
        for (const auto& field : query.fields()) {
            if (isRowId(field->name())) rowId = ComboBox1->count();
            ComboBox1->addItem(field->name());
        }
        ComboBox1->setCurrentIndex(DefaultField - 1);
        if (rowId >= 0) ComboBox1->removeItem(rowId);
        // A default outside the columns (or the ROWID itself) leaves the search on the first.
        if (ComboBox1->currentIndex() < 0 && ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        B_Localiza->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    const bool confirmed = platform::Application::instance().showModal(*this) == QDialog::Accepted;
    // After a failed search the query is closed and there is no row to read.
    if (!confirmed || !query.isActive() || query.isEmpty()) return dbaccess::Variant();
    return query.field(ResultField - 1).value();
}

TPredicado TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor) {
    return lookup::searchPredicate(operador, valor, QString::fromLatin1(ParametroValor));
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TF_PesquisaGlobal5::FormShow() {
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::QueryAfterOpen() {
    for (const auto& field : Query().fields()) {
        if (isRowId(field->name())) field->visible = false;
    }
}

void TF_PesquisaGlobal5::Word_SearchChange() {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QKeyEvent* event) {
    // Enter normally reaches the search box's menu first, which searches and moves on.
    if (lookup::isEnter(*event)) B_Localiza->performClick();
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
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

    // One row is taken at once; with more, the first stays current.
    dbaccess::Query& query = Query();
    if (query.isEmpty()) return;
    query.first();
    if (query.recordCount() == 1) B_OK->performClick();
}

void TF_PesquisaGlobal5::Pesquisar1Click() {
    B_Localiza->performClick();
}

void TF_PesquisaGlobal5::Localizar1Click() {
    B_Localiza->performClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column) {
    const dbaccess::Field* field = DBGrid1->queryModel()->fieldOfColumn(column);
    if (field == nullptr) return;
    QStringList lines = Query().sql();
    lookup::replaceOrderByClause(lines,
                                 QStringLiteral("ORDER BY ") + lookup::quotedIdentifier(field->name()));
    reopen(lines);
}

void TF_PesquisaGlobal5::reopen(const QStringList& lines) {
    lookup::reopenWithSearchValue(Query(), lines, QString::fromLatin1(ParametroValor), searchValue_);
}

void TF_PesquisaGlobal5::DBGrid1DblClick() {
    B_OK->performClick();
}

void TF_PesquisaGlobal5::OK1Click() {
    B_OK->performClick();
}

void TF_PesquisaGlobal5::Cancela1Click() {
    B_Cancela->performClick();
}

void TF_PesquisaGlobal5::B_OKClick() {
    platform::Application::setModalResult(*this, QDialog::Accepted);
}

void TF_PesquisaGlobal5::B_CancelaClick() {
    platform::Application::setModalResult(*this, QDialog::Rejected);
}
