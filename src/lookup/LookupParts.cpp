/*
 * Supplies the pieces of a lookup dialog and the steps that turn a search into SQL and run it. The
 * create functions return the new widgets and menu items for the dialog to bind and attach. In a
 * search, searchCondition yields the query lines together with the value to bind, orderByColumn
 * can change the sort in such lines, and reopenWithSearchValue puts lines and value into the query
 * and opens it.
 */
#include "lookup/LookupParts.h"

#include "lookup/MarkerLines.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/DbGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContextMenu.h"
#include "platform/ui/ProgressDialog.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QWidget>

namespace lookup {

// Qt reports the main Return key and the keypad Enter key as different codes, so both are tested.
bool isEnter(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

ToolBar createToolBar(QWidget* parent, bool withLocate) {
    ToolBar t;
    t.bar = new QWidget(parent);
    t.bar->setObjectName(QStringLiteral("ToolBar1"));
    t.bar->setFixedHeight(37);
    // A plain child widget does not paint its Window colour by itself; without this the white
    // palette set below would not show.
    t.bar->setAutoFillBackground(true);
    QPalette white = t.bar->palette();
    white.setColor(QPalette::Window, Qt::white);
    t.bar->setPalette(white);
    t.layout = new QHBoxLayout(t.bar);
    t.layout->setContentsMargins(4, 4, 4, 4);
    t.layout->setSpacing(2);
    t.ok = new platform::SpeedButton(t.bar, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    t.cancel = new platform::SpeedButton(t.bar, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    t.divider = new QFrame(t.bar);
    t.divider->setObjectName(QStringLiteral("ToolButton1"));
    t.divider->setFrameShape(QFrame::VLine);
    t.divider->setFrameShadow(QFrame::Sunken);
    if (withLocate) {
        t.locate = new platform::SpeedButton(t.bar, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                             QStringLiteral("Localiza um registro"));
        // Starts disabled; enabling it is left to the caller.
        t.locate->setEnabled(false);
    }
    t.table = new platform::SpeedButton(t.bar, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    // Hidden before it joins the layout, so it takes no room until a caller shows it.
    t.table->setVisible(false);
    // The order of this list is the order on screen. The null test skips the locate button when
    // withLocate is false.
    for (QWidget* w : {static_cast<QWidget*>(t.ok), static_cast<QWidget*>(t.cancel),
                       static_cast<QWidget*>(t.divider), static_cast<QWidget*>(t.locate),
                       static_cast<QWidget*>(t.table)})
        if (w) t.layout->addWidget(w);
    t.layout->addStretch();
    return t;
}

// Exact is also the answer when no button is checked, so the exact button is never read.
CaseOption CaseButtons::chosen() const {
    if (upper->isChecked()) return CaseOption::Upper;
    if (lower->isChecked()) return CaseOption::Lower;
    return CaseOption::Exact;
}

CaseButtons createCaseButtons(QWidget* parent) {
    CaseButtons b;
    b.upper = new QRadioButton(QStringLiteral("&Maiúsculas"), parent);
    b.upper->setObjectName(QStringLiteral("RadioMaiuscula"));
    // Radio buttons under one parent exclude each other by default, so this is the starting choice
    // and a click on another clears it. Unrelated radio buttons placed under the same parent would
    // join the group.
    b.upper->setChecked(true);
    b.lower = new QRadioButton(QStringLiteral("Mi&núsculas"), parent);
    b.lower->setObjectName(QStringLiteral("RadioMinuscula"));
    b.exact = new QRadioButton(QStringLiteral("&Idêntico"), parent);
    b.exact->setObjectName(QStringLiteral("RadioIdentico"));
    return b;
}

Menus createMenus(QWidget* form, const QString& searchCaption, const QString& findName,
                  const QString& findCaption) {
    Menus m;
    m.main = new platform::ContextMenu(form, QStringLiteral("PopupMenu1"));
    m.search = m.main->addItem(QStringLiteral("Pesquisar1"), searchCaption, QKeySequence(Qt::Key_F3));
    m.main->addSeparatorItem(QStringLiteral("N1"));
    m.ok = m.main->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    m.cancel = m.main->addItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape));
    m.panel = new platform::ContextMenu(form, QStringLiteral("PopupMenu2"));
    // Return is also the key of OK1 in the main menu, so what the key does depends on which of the
    // two menus handles it.
    m.find = m.panel->addItem(findName, findCaption, QKeySequence(Qt::Key_Return));
    return m;
}

// The text box is required and is used without a test; field and condition may be null for a
// dialog that lacks them.
void nameSearchBoxes(QLineEdit* text, QComboBox* field, QComboBox* condition) {
    platform::nameBoxForScreenReaders(*text, QStringLiteral("Texto a pesquisar"));
    if (field) platform::nameBoxForScreenReaders(*field, QStringLiteral("Campo da pesquisa"));
    if (condition) platform::nameBoxForScreenReaders(*condition, QStringLiteral("Condição da pesquisa"));
}

// The reset handler is connected to the model the grid has after setDataSource; a model put in its
// place later would not trigger the resizing. The grid is the context object, so the connection
// ends with it.
platform::DbGrid* createResultGrid(QWidget* parent, dbaccess::DataSource* source) {
    auto* grid = new platform::DbGrid(parent);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setReadOnly(true);
    grid->setEnterMovesColumn(false);
    grid->setDataSource(source);
    // The columns are made anew at each opening: fit them to their titles and values, so
    // that neither is cut off.
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, grid,
                     [grid] { grid->resizeColumnsToContents(); });
    // Works on a copy of the header's own font, so only the weight changes.
    QFont titles = grid->horizontalHeader()->font();
    titles.setBold(true);
    grid->horizontalHeader()->setFont(titles);
    return grid;
}

// The lines come in by value, so the caller's list stays unchanged and the result carries the
// edited copy. The same option goes to caseValue for the text and to columnExpression for the
// column; different options would compare the two under different case rules. The clause is WHERE,
// the column expression, a space and the comparison, and the predicate's value is returned for
// binding under the given parameter name.
SearchCondition searchCondition(QStringList lines, const QString& column, const QString& operador,
                                const QString& text, CaseOption option, const QString& parameter) {
    const TPredicado predicado = searchPredicate(operador, caseValue(text, option), parameter);
    replaceWhereClause(lines, QStringLiteral("WHERE ") + columnExpression(column, option) + QLatin1Char(' ') +
                                  predicado.comparacao);
    return {lines, predicado.valor};
}

// Edits the caller's lines in place. A column without a field returns false and leaves them
// untouched, so the caller can tell that there is no new sort to run.
bool orderByColumn(QStringList& lines, const platform::DbGrid& grid, int column) {
    const dbaccess::Field* field = grid.queryModel()->fieldOfColumn(column);
    if (field == nullptr) return false;
    replaceOrderByClause(lines, QStringLiteral("ORDER BY ") + quotedIdentifier(field->name()));
    return true;
}

void reopenWithSearchValue(dbaccess::Query& query, const QStringList& lines, const QString& parameter,
                           const QString& value) {
    // Lives until the function is left, by return or by exception, so it covers the fetch as well.
    platform::WaitCursor wait;
    query.close();
    query.setSql(lines);
    // Binding comes after setSql because a new text resets the parameters. A text without this
    // parameter is opened with nothing bound here.
    if (dbaccess::Param* bound = query.findParam(parameter)) bound->setValue(value);
    // The open runs inside the callback, so the text and the value must be in place by now.
    // activeWindow is null when no window of the application is active.
    platform::fetchWithProgress(QApplication::activeWindow(), [&query] { query.open(); });
}

} // namespace lookup
