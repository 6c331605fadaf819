/*
 * Sets up a single-cell selection over a QueryModel, where the current cell's column serves as the
 * selected column. Enter and selectNextColumn both go through setSelectedIndex, which changes the
 * column while taking the row from the model.
 */
#include "DbGrid.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace platform {

DbGrid::DbGrid(QWidget* parent) : GridTable(parent), model_(new QueryModel(this)) {
    setModel(model_);
    model_->followCurrent(this);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { emit titleClick(section); });
}

// The model holds the flag that isReadOnly reports; the triggers must change with it, or keys and
// double clicks would still try to open an editor.
void DbGrid::setReadOnly(bool on) {
    model_->setReadOnly(on);
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
}

int DbGrid::selectedIndex() const {
    return std::max(0, currentIndex().column());
}

// A column out of range or a model without rows leaves the selection as it is.
void DbGrid::setSelectedIndex(int column) {
    if (column < 0 || column >= model_->columnCount()) return;
    const int row = std::max(0, model_->currentRow());
    if (row >= model_->rowCount()) {
        return;
    }
    selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::ClearAndSelect);
}

void DbGrid::selectNextColumn() {
    const int count = model_->columnCount();
    if (count == 0) return;
    // With 4 columns, column 3 leads to (3 + 1) % 4 = 0.
    setSelectedIndex((selectedIndex() + 1) % count);
}

void DbGrid::keyPressEvent(QKeyEvent* event) {
    // While a cell is being edited, Enter is left to the normal handling instead of changing the
    // column.
    if (enterMovesColumn_ && state() != QAbstractItemView::EditingState &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        selectNextColumn();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace platform
