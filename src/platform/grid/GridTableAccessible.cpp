/*
 * Presents a grid's table to assistive software as one table object with a flat list of children:
 * the titles, when the header shows, then the cells row by row. Qt reaches it through the factory
 * set up by install(). Methods taking a table position count the shown columns, while cell() and
 * the kept cells use the model's logical column, so shownColumns() translates between the two.
 * Cells are made on demand by cell(), owned by Qt's registry and remembered by id in cells_ until
 * forgetCells() deletes them.
 */
#include "GridTableAccessible.h"

#include "platform/grid/GridSuite.h"
#include "platform/grid/GridTable.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableView>

namespace platform {

namespace {

// One cell of the table, or (row -1) the title of a column.
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    GridCellAccessible(QTableView* view, int row, int column) : view_(view), row_(row), column_(column) {}

    // The view pointer clears itself when the view is destroyed, and a title's row of -1 passes
    // the row test, so titles stay valid in a table with no rows.
    bool isValid() const override {
        const QAbstractItemModel* model = view_ ? view_->model() : nullptr;
        return model && column_ < model->columnCount(view_->rootIndex()) && !view_->isColumnHidden(column_) &&
               row_ < model->rowCount(view_->rootIndex());
    }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return header() ? QAccessible::ColumnHeader : QAccessible::Cell; }

    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name) return {};
        const QAbstractItemModel* model = view_->model();
        if (header()) {
            // A spoken text given by the model wins; a model that has none for this role returns
            // an invalid value, and the shown text is used.
            const QVariant spoken = model->headerData(column_, Qt::Horizontal, Qt::AccessibleTextRole);
            return (spoken.isValid() ? spoken : model->headerData(column_, Qt::Horizontal, Qt::DisplayRole))
                .toString();
        }
        const QModelIndex index = modelIndex();
        const QVariant spoken = model->data(index, Qt::AccessibleTextRole);
        return spoken.isValid() ? spoken.toString() : model->data(index, Qt::DisplayRole).toString();
    }

    QRect rect() const override {
        if (!isValid()) return {};
        if (header()) {
            const QHeaderView* titles = view_->horizontalHeader();
            const QRect r(titles->sectionViewportPosition(column_), 0, titles->sectionSize(column_), titles->height());
            return r.translated(titles->viewport()->mapToGlobal(QPoint(0, 0)));
        }
        return view_->visualRect(modelIndex()).translated(view_->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override {
        QAccessible::State st;
        if (!isValid()) return st;
        // Taken in screen coordinates because rect() is too; a cell scrolled out of this area
        // stays valid but is reported invisible.
        const QRect shown(view_->viewport()->mapToGlobal(QPoint(0, 0)), view_->viewport()->size());
        if (!header()) {
            const QModelIndex index = modelIndex();
            st.selectable = view_->selectionMode() != QAbstractItemView::NoSelection;
            st.selected = isSelected();
            st.focusable = view_->focusPolicy() != Qt::NoFocus;
            st.focused = view_->hasFocus() && view_->currentIndex() == index;
            const QVariant check = index.data(Qt::CheckStateRole);
            if (check.isValid()) {
                st.checkable = true;
                // A partly checked box counts as not checked.
                st.checked = check.toInt() == Qt::Checked;
            }
            if (!shown.intersects(rect())) st.invisible = true;
        }
        return st;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        // A title offers no cell interface, so it is not mistaken for a cell of row -1.
        if (t == QAccessible::TableCellInterface && !header()) return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override {
        return view_ && view_->selectionModel() && view_->selectionModel()->isSelected(modelIndex());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        auto* table = owner();
        if (!table || !table->headerShown()) return {};
        return {table->cell(-1, column_)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override {
        auto* table = owner();
        // The position among the shown columns, not the logical number: with columns 2 and 0 shown
        // in that order, logical column 0 is at position 1.
        return table ? int(table->shownColumns().indexOf(column_)) : -1;
    }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    bool header() const { return row_ < 0; }
    int row() const { return row_; }
    int column() const { return column_; }
    const QTableView* view() const { return view_.data(); }

private:
    QModelIndex modelIndex() const {
        return view_ && view_->model() ? view_->model()->index(row_, column_, view_->rootIndex()) : QModelIndex();
    }
    GridTableAccessible* owner() const { return dynamic_cast<GridTableAccessible*>(parent()); }

    QPointer<QTableView> view_;
    int row_;
    int column_;
};

// The row goes in the upper 32 bits, one higher so that a title's row of -1 becomes 0: the title
// of column 3 has key 3, the cell under it in row 0 has 4294967299.
quint64 cellKey(int row, int column) {
    return (quint64(quint32(row + 1)) << 32) | quint32(column);
}

QList<int> shownColumnsOf(const QTableView& view) {
    QList<int> shown;
    const QHeaderView* titles = view.horizontalHeader();
    const int count = view.model() ? view.model()->columnCount(view.rootIndex()) : 0;
    for (int visual = 0; visual < count; ++visual) {
        const int logical = titles->logicalIndex(visual);
        // A header with fewer sections than the model has columns answers -1 for the missing
        // positions.
        if (logical >= 0 && !view.isColumnHidden(logical)) shown << logical;
    }
    return shown;
}

QAccessibleInterface* gridTableFactory(const QString& key, QObject* object) {
    // Qt passes the class name from the meta object, namespace included, so renaming the class or
    // namespace means changing this text; null lets Qt go on to its other factories.
    if (key != QLatin1String("platform::GridTable")) return nullptr;
    auto* view = qobject_cast<GridTable*>(object);
    return view ? new GridTableAccessible(view) : nullptr;
}

bool factoryInstalled = false;

} // namespace

GridTableAccessible::GridTableAccessible(QTableView* view) : QAccessibleWidget(view, QAccessible::Table) {}

GridTableAccessible::~GridTableAccessible() {
    forgetCells();
}

void GridTableAccessible::install() {
    if (factoryInstalled) return;
    factoryInstalled = true;
    QAccessible::installFactory(gridTableFactory);
    // Both the factory and the flag are undone at shut-down, so a table made after a new start
    // installs it again.
    GridSuite::registerFinalization([] {
        QAccessible::removeFactory(gridTableFactory);
        factoryInstalled = false;
    });
}

// Must number the cells just as child() reads them, since GridTable's events carry this number.
// With columns 2, 0 and 3 shown and the titles visible, row 1 of column 0 is child 3 + 1 * 3 + 1 =
// 7; with hidden titles it is 4.
int GridTableAccessible::childIndexOf(const QTableView& view, const QModelIndex& index) {
    const QList<int> shown = shownColumnsOf(view);
    const int position = int(shown.indexOf(index.column()));
    if (position < 0 || !index.isValid()) return -1;
    const int titles = view.horizontalHeader()->isHidden() ? 0 : int(shown.size());
    return titles + index.row() * int(shown.size()) + position;
}

QTableView* GridTableAccessible::view() const {
    return static_cast<QTableView*>(widget());
}

QList<int> GridTableAccessible::shownColumns() const {
    return shownColumnsOf(*view());
}

bool GridTableAccessible::headerShown() const {
    return !view()->horizontalHeader()->isHidden();
}

// Only the id is kept, and the pointer is looked up from it; once registered, the object belongs
// to Qt and must not be deleted directly. The logical column in the key keeps an entry right when
// columns change places.
QAccessibleInterface* GridTableAccessible::cell(int row, int logicalColumn) const {
    const quint64 key = cellKey(row, logicalColumn);
    const auto found = cells_.constFind(key);
    if (found != cells_.cend()) return QAccessible::accessibleInterface(*found);
    auto* made = new GridCellAccessible(view(), row, logicalColumn);
    cells_.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

// The cells name no QObject, so Qt can't drop them together with the view: they have to be deleted
// by id here. Pointers handed out earlier are dead afterwards.
void GridTableAccessible::forgetCells() {
    for (const QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
}

QAccessible::Role GridTableAccessible::role() const {
    return QAccessible::Table;
}

QString GridTableAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) {
        // The table's own name, else the grid's, else its window's title.
        for (const QWidget* w = view(); w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (!w->accessibleName().isEmpty()) return w->accessibleName();
        return view()->window()->windowTitle();
    }
    if (t == QAccessible::Description) {
        const QWidget* grid = view()->parentWidget();
        return grid ? grid->accessibleDescription() : QString();
    }
    return QAccessibleWidget::text(t);
}

int GridTableAccessible::childCount() const {
    const int columns = columnCount();
    return (headerShown() ? columns : 0) + rowCount() * columns;
}

// Undoes childIndexOf: with three shown columns and titles, child 7 becomes 4 once the titles are
// taken off, which is row 4 / 3 = 1 and position 4 % 3 = 1. The test for no shown columns also
// prevents a division by zero.
QAccessibleInterface* GridTableAccessible::child(int index) const {
    const QList<int> shown = shownColumns();
    if (index < 0 || shown.isEmpty()) return nullptr;
    if (headerShown()) {
        if (index < shown.size()) return cell(-1, shown[index]);
        index -= int(shown.size());
    }
    const int row = index / int(shown.size());
    if (row >= rowCount()) return nullptr;
    return cell(row, shown[index % int(shown.size())]);
}

int GridTableAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* c = dynamic_cast<const GridCellAccessible*>(child);
    // Other kinds of interface, and cells of another table such as the footer, are no children
    // here.
    if (!c || c->view() != view()) return -1;
    if (c->header()) return headerShown() ? int(shownColumns().indexOf(c->column())) : -1;
    return childIndexOf(*view(), view()->model()->index(c->row(), c->column(), view()->rootIndex()));
}

QAccessibleInterface* GridTableAccessible::childAt(int x, int y) const {
    const QPoint global(x, y);
    const QHeaderView* titles = view()->horizontalHeader();
    // The titles lie outside the table's viewport, so they are tested first, and each area maps
    // the screen point with its own viewport.
    if (headerShown() && titles->rect().contains(titles->mapFromGlobal(global))) {
        const int logical = titles->logicalIndexAt(titles->viewport()->mapFromGlobal(global));
        return logical >= 0 && !view()->isColumnHidden(logical) ? cell(-1, logical) : nullptr;
    }
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(global));
    return index.isValid() && !view()->isColumnHidden(index.column()) ? cell(index.row(), index.column()) : nullptr;
}

QAccessibleInterface* GridTableAccessible::focusChild() const {
    const QModelIndex current = view()->currentIndex();
    // Without the keyboard focus in the table there is no focused cell, even though a current one
    // remains.
    if (!view()->hasFocus() || !current.isValid() || view()->isColumnHidden(current.column())) return nullptr;
    return cell(current.row(), current.column());
}

void* GridTableAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QAccessibleInterface* GridTableAccessible::cellAt(int row, int column) const {
    const QList<int> shown = shownColumns();
    if (row < 0 || row >= rowCount() || column < 0 || column >= shown.size()) return nullptr;
    return cell(row, shown[column]);
}

int GridTableAccessible::selectedCellCount() const {
    return int(selectedCells().size());
}

QList<QAccessibleInterface*> GridTableAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    if (!view()->selectionModel()) return cells;
    // A row selected as a whole lists its hidden cells too; they are left out here.
    for (const QModelIndex& index : view()->selectionModel()->selectedIndexes())
        if (!view()->isColumnHidden(index.column())) cells << cell(index.row(), index.column());
    return cells;
}

QString GridTableAccessible::columnDescription(int column) const {
    const QList<int> shown = shownColumns();
    if (column < 0 || column >= shown.size()) return {};
    return view()->model()->headerData(shown[column], Qt::Horizontal, Qt::DisplayRole).toString();
}

int GridTableAccessible::selectedRowCount() const {
    return int(selectedRows().size());
}

int GridTableAccessible::columnCount() const {
    return int(shownColumns().size());
}

int GridTableAccessible::rowCount() const {
    return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
}

QList<int> GridTableAccessible::selectedRows() const {
    QList<int> rows;
    if (!view()->selectionModel()) return rows;
    // Qt lists a row here when its cells are selected in all columns.
    for (const QModelIndex& index : view()->selectionModel()->selectedRows()) rows << index.row();
    return rows;
}

bool GridTableAccessible::isRowSelected(int row) const {
    return view()->selectionModel() && view()->selectionModel()->isRowSelected(row, view()->rootIndex());
}

bool GridTableAccessible::selectRow(int row) {
    if (view()->selectionMode() == QAbstractItemView::NoSelection || row < 0 || row >= rowCount()) return false;
    view()->selectRow(row);
    return true;
}

bool GridTableAccessible::unselectRow(int row) {
    if (!view()->selectionModel() || row < 0 || row >= rowCount()) return false;
    // Column 0 just stands for the row, hidden or not, as the Rows flag widens the deselection to
    // the whole row.
    const QModelIndex index = view()->model()->index(row, 0, view()->rootIndex());
    view()->selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

// A kept cell holds a row number, which after a change of the model may stand for another record.
void GridTableAccessible::modelChange(QAccessibleTableModelChangeEvent*) {
    // Rows come and go with every search: the cells are made again when next asked for.
    forgetCells();
}

} // namespace platform
