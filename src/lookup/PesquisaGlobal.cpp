/*
 * Lets the user pick one row from the result of a statement the caller has put in the dialog's
 * query, and hands back one value of that row. Showing the dialog runs the statement; a search
 * binds a new pattern to the same parameter and runs it again without touching the text. Title
 * clicks do change the text, and the change stays in the query. On confirmation the current row is
 * copied before the query is closed.
 */
#include "lookup/PesquisaGlobal.h"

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
    : LookupDialog(parent, QStringLiteral("F_PesquisaGlobal"), QSize(426, 336)) {
    addToolBar(false);
    addPanel(62);
    auto* search = new QGridLayout(Panel1);
    search->setContentsMargins(6, 2, 6, 2);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Each entry points at the member that receives its button, so one loop builds all three;
    // fromUtf8 is needed for the accented letters.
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
    // The buttons share the parent Panel1, so Qt keeps just one checked. FormShow does not reset
    // the choice: the mode last used still holds at the next opening.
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
    addResultGrid();

    // The grid's menu only: the form has none, so Esc and F3 do nothing in the search panel.
    Pesquisar2 = addMenus(QStringLiteral("&Pesquisar"), QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar")).find;
    PopupMenu1->attachTo(DBGrid1);
    PopupMenu2->attachTo(Panel1);

    bindFrameHandlers();
    B_Pesquisa->setClickHandler([this] { B_PesquisaClick(); });
    Pesquisar1->setClickHandler([this] { Pesquisar1Click(); });
    Pesquisar2->setClickHandler([this] { Pesquisar2Click(); });
    platform::connectGuarded(DBGrid1, &platform::DbGrid::titleClick, this,
                             [this](int column) { DBGrid1TitleClick(column); });
    platform::assignAccessibleNames(*this);
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

// FormShow opens the query, which can throw, and an exception must not escape into Qt's event
// delivery; hence the guard.
void TF_PesquisaGlobal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    platform::Application::instance().guard([this] { FormShow(); });
}

void TF_PesquisaGlobal::keyPressEvent(QKeyEvent* event) {
    // Esc cancels through the grid's menu only; elsewhere it does nothing.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

// The box is cleared before the pattern is built, so the first listing under "Conteúdo" binds %%.
// With WordSearch off no parameter is touched and the caller's own values stand.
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
    Query().close();
    Query().open();
}

// The typed text, upper-cased and trimmed, with the mode's wildcards, as a bound value.
void TF_PesquisaGlobal::setSearchParameter() {
    const QString text = Word_Search->text().toUpper().trimmed();
    QString pattern = text;
    // Each mode starts from text, not from pattern, so wildcards do not pile up: " ana " gives
    // %ANA%, ANA% or %ANA.
    if (RadioButton1->isChecked()) pattern = QLatin1Char('%') + text + QLatin1Char('%');
    if (RadioButton2->isChecked()) pattern = text + QLatin1Char('%');
    if (RadioButton3->isChecked()) pattern = QLatin1Char('%') + text;
    Query().paramByName(QStringLiteral("WordSearch")).setValue(pattern);
}

void TF_PesquisaGlobal::B_PesquisaClick() {
    platform::WaitCursor wait;
    setSearchParameter();
    Query().close();
    Query().open();
}

// Goes through the button, so the menu item and the button share one search path.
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

// index is 1-based; at() throws for a position outside the copied row, so Open checks the range
// first.
dbaccess::Variant TF_PesquisaGlobal::GetResults(int index) const {
    return Results.at(std::size_t(index - 1));
}

dbaccess::Variant TF_PesquisaGlobal::Open() {
    // Closes the query on each way out, exceptions included; result is filled before that happens.
    struct Closes {
        dbaccess::Query& q;
        ~Closes() { q.close(); }
    } closes{Query()};
    dbaccess::Variant result;
    if (platform::Application::instance().showModal(*this) != QDialog::Accepted) return result;
    // Accepting over an empty or closed list gives null, as there is no row to copy.
    if (!Query().isActive() || Query().isEmpty()) return result;
    Results.clear();
    for (const auto& f : Query().fields())
        Results.push_back(f->value());
    // With three columns, ResultField 3 reads Results[2]; 0 or 4 gives null.
    if (ResultField >= 1 && ResultField <= int(Results.size())) result = GetResults(ResultField);
    return result;
}
