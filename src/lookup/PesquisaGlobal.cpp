#include "lookup/PesquisaGlobal.h"

#include "lookup/LookupParts.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/DbGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContextMenu.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/WaitCursor.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : QDialog(parent), query_(std::make_unique<dbaccess::Query>(QStringLiteral("Data_Base"))) {
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(426, 336);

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
    Panel1->setFixedHeight(62);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* search = new QGridLayout(Panel1);
    search->setContentsMargins(6, 2, 6, 2);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    const struct {
        QRadioButton** radio;
        const char* name;
        const char* caption;
        const char* hint;
    } modes[] = {
        {&RadioButton1, "RadioButton1", "Conteúdo", "Considera o conteúdo do campo para executar a pesquisa"},
        {&RadioButton2, "RadioButton2", "Iniciado por",
         "Considera o início do campo para executar a pesquisa"},
        {&RadioButton3, "RadioButton3", "Finalizado por",
         "Considera o final do campo para executar a pesquisa"},
    };
    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(2); // the label and the three options fit in the window's width
    modeRow->addWidget(Label1);
    for (const auto& m : modes) {
        *m.radio = new QRadioButton(QString::fromUtf8(m.caption), Panel1);
        (*m.radio)->setObjectName(QString::fromLatin1(m.name));
        (*m.radio)->setToolTip(QString::fromUtf8(m.hint));
        modeRow->addWidget(*m.radio);
    }
    modeRow->addStretch();
    RadioButton1->setChecked(true);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    lookup::nameSearchBoxes(Word_Search);
    B_Pesquisa =
        new platform::SpeedButton(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextOnly);
    B_Pesquisa->setFixedSize(76, 25);
    search->addLayout(modeRow, 0, 0, 1, 2);
    search->addWidget(Word_Search, 1, 0);
    search->addWidget(B_Pesquisa, 1, 1);
    layout->addWidget(Panel1);

    DataSource1 = new dbaccess::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(query_.get());
    DBGrid1 = lookup::createResultGrid(this, DataSource1);
    layout->addWidget(DBGrid1, 1);

    // The grid's menu only: the form has none, so Esc and F3 do nothing in the search panel.
    PopupMenu1 = new platform::ContextMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"),
                                     QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    OK1 = PopupMenu1->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                                   QKeySequence(Qt::Key_Escape));
    PopupMenu1->attachTo(DBGrid1);
    PopupMenu2 = new platform::ContextMenu(this, QStringLiteral("PopupMenu2"));
    Pesquisar2 = PopupMenu2->addItem(QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"),
                                     QKeySequence(Qt::Key_Return));
    PopupMenu2->attachTo(Panel1);

    B_OK->setClickHandler([this] { B_OKClick(); });
    B_Cancela->setClickHandler([this] { B_CancelaClick(); });
    B_Pesquisa->setClickHandler([this] { B_PesquisaClick(); });
    Pesquisar1->setClickHandler([this] { Pesquisar1Click(); });
    Pesquisar2->setClickHandler([this] { Pesquisar2Click(); });
    OK1->setClickHandler([this] { OK1Click(); });
    Cancela1->setClickHandler([this] { Cancela1Click(); });
    platform::connectGuarded(DBGrid1, &platform::DbGrid::titleClick, this,
                             [this](int column) { DBGrid1TitleClick(column); });
    DBGrid1->viewport()->installEventFilter(this);
    platform::assignAccessibleNames(*this);
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() {
    DataSource1->setDataSet(nullptr);
}

void TF_PesquisaGlobal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    platform::Application::instance().guard([this] { FormShow(); });
}

void TF_PesquisaGlobal::keyPressEvent(QKeyEvent* event) {
    // Esc cancels through the grid's menu only; elsewhere it does nothing.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

bool TF_PesquisaGlobal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        platform::Application::instance().guard([this] { DBGrid1DblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_PesquisaGlobal::FormShow() {
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        Panel1->show();
        Word_Search->setFocus();
        setSearchParameter();
    } else {
        Panel1->hide();
        DBGrid1->setFocus();
    }
    platform::WaitCursor wait;
    query_->close();
    query_->open();
}

// The typed text, upper-cased and trimmed, with the mode's wildcards, as a bound value.
void TF_PesquisaGlobal::setSearchParameter() {
    const QString text = Word_Search->text().toUpper().trimmed();
    QString pattern = text;
    if (RadioButton1->isChecked()) pattern = QLatin1Char('%') + text + QLatin1Char('%');
    if (RadioButton2->isChecked()) pattern = text + QLatin1Char('%');
    if (RadioButton3->isChecked()) pattern = QLatin1Char('%') + text;
    query_->paramByName(QStringLiteral("WordSearch")).setValue(pattern);
}

void TF_PesquisaGlobal::B_PesquisaClick() {
    platform::WaitCursor wait;
    setSearchParameter();
    query_->close();
    query_->open();
}

void TF_PesquisaGlobal::Pesquisar1Click() {
    B_Pesquisa->performClick();
}

void TF_PesquisaGlobal::Pesquisar2Click() {
    B_Pesquisa->performClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column) {
    OrdenaGridPorColuna(*DBGrid1, column);
}

void TF_PesquisaGlobal::DBGrid1DblClick() {
    B_OK->performClick();
}

void TF_PesquisaGlobal::OK1Click() {
    B_OK->performClick();
}

void TF_PesquisaGlobal::Cancela1Click() {
    B_Cancela->performClick();
}

void TF_PesquisaGlobal::B_OKClick() {
    platform::Application::setModalResult(*this, QDialog::Accepted);
}

void TF_PesquisaGlobal::B_CancelaClick() {
    platform::Application::setModalResult(*this, QDialog::Rejected);
}

dbaccess::Variant TF_PesquisaGlobal::GetResults(int index) const {
    return Results.at(std::size_t(index - 1));
}

dbaccess::Variant TF_PesquisaGlobal::Open() {
    struct Closes {
        dbaccess::Query& q;
        ~Closes() { q.close(); }
    } closes{*query_};
    dbaccess::Variant result;
    if (platform::Application::instance().showModal(*this) != QDialog::Accepted) return result;
    if (!query_->isActive() || query_->isEmpty()) return result;
    Results.clear();
    for (const auto& f : query_->fields())
        Results.push_back(f->value());
    if (ResultField >= 1 && ResultField <= int(Results.size())) result = GetResults(ResultField);
    return result;
}
