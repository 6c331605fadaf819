/*
 * Offers the rows of a SELECT for picking and lets the user filter them by a chosen column.
 * Opening wraps the SELECT in fixed lines that end in the two markers and runs it, since the
 * column list can be filled only from an open query. Searches and title clicks then edit the
 * current lines and go through one reopening step, so a sort survives a new search and a search
 * survives a new sort. The last search value is kept beside the statement for that purpose.
 */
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
    : LookupDialog(parent, QStringLiteral("F_PesquisaGlobal2"), QSize(705, 440)) {
    addToolBar(false);
    addPanel(51);
    auto* search = new QGridLayout(Panel1);
    search->setContentsMargins(6, 2, 6, 2);
    search->setVerticalSpacing(0);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(160);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The position matters to DefaultOperator (4 is "=") and the text itself is passed on as the
    // operator, so neither can change alone.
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
    // Kept whole for chosen(); the three public pointers below name the same buttons.
    cases_ = lookup::createCaseButtons(Panel1);
    RadioMaiuscula = cases_.upper;
    RadioMinuscula = cases_.lower;
    RadioIdentico = cases_.exact;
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
    addResultGrid();

    // The form's menu, which the grid shares; the search panel has its own.
    Localizar1 = addMenus(QStringLiteral("&Pesquisar"), QStringLiteral("Localizar1"), QStringLiteral("&Localizar")).find;
    PopupMenu1->attachTo(this);
    PopupMenu2->attachTo(Panel1);

    bindFrameHandlers();
    B_Pesquisa->setClickHandler([this] { B_PesquisaClick(); });
    Pesquisar1->setClickHandler([this] { Pesquisar1Click(); });
    Localizar1->setClickHandler([this] { Localizar1Click(); });
    platform::connectGuarded(DBGrid1, &platform::DbGrid::titleClick, this,
                             [this](int column) { DBGrid1TitleClick(column); });
    // From here on eventFilter sees the keys of these two widgets before they do.
    Word_Search->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    platform::assignAccessibleNames(*this);
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

// Enter in the search box searches and in the grid confirms. Returning true stops the key there,
// so neither the widget nor the dialog's own Enter handling acts on it too; other events go on to
// the base class.
bool TF_PesquisaGlobal2::eventFilter(QObject* watched, QEvent* event) {
    auto& app = platform::Application::instance();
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
    return LookupDialog::eventFilter(watched, event);
}

dbaccess::Variant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                           int DefaultOperator, pgStyle Style) {
    dbaccess::Query& query = Query();
    query.close();
    // A value from an earlier call must not be left over for this statement.
    searchValue_.clear();
    struct Closes {
        dbaccess::Query& q;
        ~Closes() { q.close(); }
    } closes{query};
    // SELECT * keeps the caller's columns in order, so positions in SQL and in the query agree.
    // The marker lines start with nothing between them, so the first opening lists the rows
    // unfiltered.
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
        // From 1-based to 0-based: DefaultField 2 selects the second column, and 0 leaves the box
        // without a choice.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }

    const bool confirmed = platform::Application::instance().showModal(*this) == QDialog::Accepted;
    if (!confirmed || !query.isActive() || query.isEmpty()) return dbaccess::Variant();
    // Counted on the open query: ResultField 4 over three columns gives null instead of a read
    // outside the fields.
    if (ResultField < 1 || ResultField > query.fieldCount()) return dbaccess::Variant();
    // Read here because closes shuts the query as the function returns.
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
    // isVisible is true only while the dialog itself is shown too, so the test works from
    // showEvent and would be false before showModal. Without the panel, focus stays where Qt puts
    // it.
    if (Panel1->isVisible()) Word_Search->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick() {
    const lookup::SearchCondition condition =
        lookup::searchCondition(Query().sql(), ComboBox1->currentText(), ComboBox2->currentText(),
                                Word_Search->text(), cases_.chosen(), QString::fromLatin1(ParametroValor));
    // Stored before reopen, which binds it; later title clicks bind it again.
    searchValue_ = condition.value;
    reopen(condition.lines);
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
    // This is a copy, so a column without a field leaves the running query as it is.
    QStringList lines = Query().sql();
    if (lookup::orderByColumn(lines, *DBGrid1, column)) reopen(lines);
}

void TF_PesquisaGlobal2::reopen(const QStringList& lines) {
    lookup::reopenWithSearchValue(Query(), lines, QString::fromLatin1(ParametroValor), searchValue_);
}
