/*
 * Offers the rows of a SELECT for picking and can finish by itself: when a search leaves exactly
 * one row, that row is confirmed at once. Opening wraps the SELECT, runs it and sets the form up
 * for searching or for plain browsing; the choice is noted in Tag, which decides the first focus
 * when the dialog appears. Searches and title clicks edit the current lines and share one
 * reopening step. A hook run after the query opens hides ROWID, which is also left out of the
 * searchable columns.
 */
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

// Closes the dialog's query when a call of Open ends, however it ends.
class ClosesQuery {
public:
    explicit ClosesQuery(dbaccess::Query& query) : query_(query) {}
    ~ClosesQuery() { query_.close(); }
    // A copied guard would close the same query a second time, at the end of its own scope.
    ClosesQuery(const ClosesQuery&) = delete;
    ClosesQuery& operator=(const ClosesQuery&) = delete;

private:
    dbaccess::Query& query_;
};

// The whole name must match: RowId does, ROWID_1 does not.
bool isRowId(const QString& name) {
    return name.compare(QStringLiteral("ROWID"), Qt::CaseInsensitive) == 0;
}

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : LookupDialog(parent, QStringLiteral("F_PesquisaGlobal5"), QSize(540, 438)) {
    setSizeGripEnabled(true);
    buildForm();
    bindHandlers();
    platform::assignAccessibleNames(*this);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

void TF_PesquisaGlobal5::buildForm() {
    // The true asks for the locate button; without it locate is null, and bindHandlers needs the
    // button.
    B_Localiza = addToolBar(true).locate;
    addPanel(54);
    auto* search = new QHBoxLayout(Panel1);
    search->setContentsMargins(6, 2, 6, 2);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumWidth(140);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(false);
    // Here 1 is "Iniciado" and 3 is "Contendo", while in TF_PesquisaGlobal2 1 is "Contendo": a
    // DefaultOperator number cannot be carried from one dialog to the other.
    ComboBox2->addItems({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    lookup::nameSearchBoxes(Word_Search, ComboBox1, ComboBox2);
    auto* cases = new QVBoxLayout;
    cases->setSpacing(0);
    cases_ = lookup::createCaseButtons(Panel1);
    RadioMaiuscula = cases_.upper;
    RadioMinuscula = cases_.lower;
    RadioIdentico = cases_.exact;
    for (QRadioButton* radio : {RadioMaiuscula, RadioMinuscula, RadioIdentico})
        cases->addWidget(radio);
    search->addWidget(ComboBox1);
    search->addWidget(ComboBox2);
    search->addWidget(Word_Search, 1);
    search->addLayout(cases);

    addResultGrid();
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->setShowGrid(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setHighlightSections(true);

    Localizar1 = addMenus(QStringLiteral("&Localizar"), QStringLiteral("Localizar1"), QStringLiteral("Localizar")).find;
    // The form's menu is the grid's too: the grid's keys and right clicks reach it.
    PopupMenu1->attachTo(this);
    PopupMenu2->attachTo(Word_Search);

    setFocusProxy(Word_Search);
}

void TF_PesquisaGlobal5::bindHandlers() {
    bindFrameHandlers();
    B_Localiza->setClickHandler([this] { B_LocalizaClick(); });
    Pesquisar1->setClickHandler([this] { Pesquisar1Click(); });
    Localizar1->setClickHandler([this] { Localizar1Click(); });
    platform::connectGuarded(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    platform::connectGuarded(DBGrid1, &platform::DbGrid::titleClick, this,
                             [this](int column) { DBGrid1TitleClick(column); });
    Word_Search->installEventFilter(this);
    // Set once, it covers the opening in Open as well as those made by reopen.
    Query().afterOpen = [this](dbaccess::Query&) { QueryAfterOpen(); };
}

// Only Enter in the search box is taken here; returning true keeps it from the line edit and from
// the dialog's own Enter handling.
bool TF_PesquisaGlobal5::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Word_Search && event->type() == QEvent::KeyPress &&
        lookup::isEnter(*static_cast<QKeyEvent*>(event))) {
        auto* key = static_cast<QKeyEvent*>(event);
        platform::Application::instance().guard([this, key] { Word_SearchKeyDown(key); });
        return true;
    }
    return LookupDialog::eventFilter(watched, event);
}

dbaccess::Variant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                           int DefaultOperator, pgStyle Style, const QString& OrderField) {
    dbaccess::Query& query = Query();
    query.close();
    searchValue_.clear();
    QStringList lines{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), lookup::whereMarker(),
                      lookup::orderByMarker()};
    // The ordering goes after its marker, so a title click, which owns the lines from there to the
    // end, replaces it. OrderField is quoted as one identifier: a single column name, with no
    // direction or list.
    if (!OrderField.isEmpty())
        lines << QStringLiteral("ORDER BY ") + lookup::quotedIdentifier(OrderField.trimmed());
    query.setSql(lines);
    // Placed before open, so a statement that fails to open leaves the query closed too.
    ClosesQuery closes(query);
    query.open();

    if (Style == pgWordSearch) {
        // Both branches set the same widget states, as the dialog can be opened again and an
        // earlier call may have used the other style.
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        int rowId = -1;
        for (const auto& field : query.fields()) {
            if (isRowId(field->name())) rowId = ComboBox1->count();
            ComboBox1->addItem(field->name());
        }
        // Chosen before ROWID is removed, as DefaultField counts all the query's columns. For
        // ROWID, CODE, NAME and DefaultField 3, index 2 is NAME; removing index 0 moves it to 1,
        // still selected.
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
    // Read while the query is open; the guard closes it after the value is taken.
    return query.field(ResultField - 1).value();
}

TPredicado TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor) {
    return lookup::searchPredicate(operador, valor, QString::fromLatin1(ParametroValor));
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Open sets Tag before the dialog is shown. Text left in the search box is selected, so typing
// replaces it.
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

// The button starts disabled and follows the box: emptying the text disables it again.
void TF_PesquisaGlobal5::Word_SearchChange() {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QKeyEvent* event) {
    // Enter normally reaches the search box's menu first, which searches and moves on.
    if (lookup::isEnter(*event)) B_Localiza->performClick();
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
    const lookup::SearchCondition condition =
        lookup::searchCondition(Query().sql(), ComboBox1->currentText(), ComboBox2->currentText(),
                                Word_Search->text(), cases_.chosen(), QString::fromLatin1(ParametroValor));
    searchValue_ = condition.value;
    reopen(condition.lines);

    // One row is taken at once; with more, the first stays current.
    dbaccess::Query& query = Query();
    // Without a match the dialog stays open for another search.
    if (query.isEmpty()) return;
    query.first();
    if (query.recordCount() == 1) B_OK->performClick();
}

void TF_PesquisaGlobal5::Pesquisar1Click() {
    B_Localiza->performClick();
}

// The focus moves after the search, so the arrow keys work on the new rows.
void TF_PesquisaGlobal5::Localizar1Click() {
    B_Localiza->performClick();
    DBGrid1->setFocus();
}

// The edited copy is run only when the column shows a field.
void TF_PesquisaGlobal5::DBGrid1TitleClick(int column) {
    QStringList lines = Query().sql();
    if (lookup::orderByColumn(lines, *DBGrid1, column)) reopen(lines);
}

// Both callers pass the complete statement. searchValue_ is empty until the first search, while
// the wrapper lines hold no search parameter yet.
void TF_PesquisaGlobal5::reopen(const QStringList& lines) {
    lookup::reopenWithSearchValue(Query(), lines, QString::fromLatin1(ParametroValor), searchValue_);
}
