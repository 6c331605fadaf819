#pragma once
// The table inside a grid (its rows, and the one row of its footer). It differs from a plain
// QTableView only in what a screen reader is told: hidden columns and the hidden row
// numbers are no part of the accessible table, so the focus and selection events it sends
// number the cells as GridTableAccessible does.
#include <QTableView>

namespace platform {

class GridTable : public QTableView {
    Q_OBJECT
public:
    explicit GridTable(QWidget* parent = nullptr);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
};

} // namespace platform
