#include "GridTable.h"

#include "platform/grid/GridTableAccessible.h"

#include <QAccessible>

namespace platform {

namespace {

void announce(QTableView& view, QAccessible::Event kind, const QModelIndex& index) {
    const int child = GridTableAccessible::childIndexOf(view, index);
    if (child < 0) return;
    QAccessibleEvent event(&view, kind);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

} // namespace

GridTable::GridTable(QWidget* parent) : QTableView(parent) {
    GridTableAccessible::install();
}

// QTableView's own overrides only send these events, numbered by every column and the row
// numbers; the item view's work is done by its base.
void GridTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive() && current.isValid() && hasFocus()) announce(*this, QAccessible::Focus, current);
}

void GridTable::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive()) return;
    // A row is selected as a whole: it is told by its first cell that shows.
    const auto firstShown = [this](const QItemSelection& cells) {
        for (const QModelIndex& index : cells.indexes())
            if (!isColumnHidden(index.column())) return index;
        return QModelIndex();
    };
    if (const QModelIndex added = firstShown(selected); added.isValid())
        announce(*this, QAccessible::SelectionAdd, added);
    if (const QModelIndex removed = firstShown(deselected); removed.isValid())
        announce(*this, QAccessible::SelectionRemove, removed);
}

} // namespace platform
