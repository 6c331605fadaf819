#pragma once
// What a screen reader sees of a grid's table: the titles of the shown columns, then the
// rows' cells under them, column by column in the order they show. Hidden columns (a key,
// a state the rows' colours already tell) and the hidden row numbers are left out, which
// Qt's own table interface does not do. The table is named by the grid (its accessible name,
// or else its window's title); a footer is named "Total".
#include <QAccessibleWidget>
#include <QHash>

class QTableView;
class QModelIndex;

namespace platform {

class GridTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridTableAccessible(QTableView* view);
    ~GridTableAccessible() override;

    // Makes Qt ask this class for the interface of every GridTable; the factory is removed
    // when the grid layer shuts down, so nothing of the module stays in Qt's lists.
    static void install();
    // The child number of a cell (-1 for a cell of a hidden column).
    static int childIndexOf(const QTableView& view, const QModelIndex& index);

    // QAccessibleInterface
    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    QTableView* view() const;
    // The logical columns that show, in the order they show.
    QList<int> shownColumns() const;
    bool headerShown() const;
    // The interface of a cell (row -1: the column's title), made once and kept by Qt's cache.
    QAccessibleInterface* cell(int row, int logicalColumn) const;

private:
    void forgetCells();
    mutable QHash<quint64, QAccessible::Id> cells_;
};

} // namespace platform
