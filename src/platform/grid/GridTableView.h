#pragma once
// A grid table view bound to a dataset: columns bound to fields by name with captions,
// hidden columns, widths shared out in proportion to the grid's width, centred titles,
// per-cell colours from a custom-draw callback, check-box columns with stored values that
// validate and post at once, footer summaries under the columns, a focused column, a sort
// indicator and a style sheet. Titles can be dragged to widen a column (fitted columns
// give way), a click on a title sorts the rows (a second click or Ctrl+click: downward),
// and a cell too narrow for its value shows the whole of it as a tool tip.
#include "platform/grid/QueryModel.h"

#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>
#include <vector>

class QTableView;
class QHBoxLayout;
class QVBoxLayout;

namespace platform {

class GridTableView;
class FooterModel;
class GridContextMenu;

// A colour given as a platform colour value: blue-green-red from the high byte down.
QColor colorFromBgr(unsigned value);

enum class GridSortOrder { None, Ascending, Descending };

struct GridColumn {
    QString name; // component name
    QString fieldName;
    QString caption;
    QString spokenCaption; // what a screen reader says when the caption shows blank
    int width = 64; // a proportion of the grid's width when the columns fit the width
    bool visible = true;
    bool readOnly = false;
    bool checkBox = false;
    QString checkedValue = QStringLiteral("S");
    QString uncheckedValue = QStringLiteral("N");
    // Runs with the dataset in edit on the row before a check box change is written; it
    // may refuse by throwing (a silent abort, or any error for the guard to show).
    std::function<void(GridTableView& view, int column, const dbaccess::Variant& newValue)> validate;
    GridSortOrder sortOrder = GridSortOrder::None;
    int band = -1; // the band the column sits under (banded views)
};

enum class SummaryKind { Sum, Count };

struct GridStyle {
    QFont font;
    QColor text = Qt::black;
    QColor content = Qt::white;
    QColor oddRow = Qt::white;  // first, third, ... row
    QColor evenRow = Qt::white; // second, fourth, ... row
    QColor selection = QColor(0x0A, 0x24, 0x6A);
    QColor selectionText = Qt::white;
    QColor header = QColor(0xD4, 0xD0, 0xC8);
    QColor headerText = Qt::black;
    QColor footer = QColor(0xD4, 0xD0, 0xC8);
    QColor footerText = Qt::black;
};

// What the custom-draw callback may change for one data cell.
struct CustomDrawCell {
    int row = -1;
    int column = -1;
    bool selected = false;
    QColor textColor;
    QColor background;
};

class GridTableView : public QWidget {
    Q_OBJECT
public:
    using CustomDraw = std::function<void(GridTableView& view, CustomDrawCell& cell)>;

    explicit GridTableView(QWidget* parent = nullptr);
    ~GridTableView() override;

    dbaccess::DataSource* dataSource() const { return model_->dataSource(); }
    void setDataSource(dbaccess::DataSource* source);
    dbaccess::Query* dataSet() const { return model_->dataSet(); }
    QueryModel* queryModel() const { return model_; }
    QTableView* table() const { return table_; }
    QTableView* footerView() const { return footer_; }
    // The menu of a right click over the grid: the screen's items and the export.
    GridContextMenu* contextMenu() const { return contextMenu_; }

    // Columns, in display order.
    int addColumn(const GridColumn& column);
    int columnCount() const { return int(columns_.size()); }
    const GridColumn& column(int index) const { return columns_.at(std::size_t(index)); }
    // Applies a changed column (caption, width, visibility, check-box settings...).
    void setColumn(int index, const GridColumn& column);
    int columnByName(const QString& name) const;
    int columnByField(const QString& fieldName) const;

    // The text a cell shows (the display text of a hidden column too).
    QString displayText(int row, int column) const { return model_->displayText(row, column); }
    int rowCount() const { return model_->rowCount(); }

    bool columnAutoWidth() const { return autoWidth_; }
    void setColumnAutoWidth(bool on);
    void setHeaderAlignment(Qt::Alignment alignment);
    void setEditable(bool on);
    bool isEditable() const { return editable_; }

    void setCustomDraw(CustomDraw draw) { customDraw_ = std::move(draw); }
    // The colours a data cell is drawn with: the style's, then the custom-draw callback's.
    CustomDrawCell cellStyle(int row, int column) const;

    void setGridStyle(const GridStyle& style);
    const GridStyle& gridStyle() const { return style_; }

    // Footer: one summary per column, shown in a row under the grid.
    void setFooterVisible(bool on);
    bool footerVisible() const;
    void addFooterSummary(int column, SummaryKind kind, const QString& displayFormat);
    // A sum of another field of the dataset shown under a column (a count of marks under
    // the column of the marks, say).
    void addFooterSummary(int column, SummaryKind kind, const QString& displayFormat,
                          const QString& fieldName);
    QString footerText(int column) const;
    double footerValue(int column) const;
    bool hasFooterSummary(int column) const;
    // The display format of the column's footer summary (empty when it has none).
    QString footerFormat(int column) const;

    // Column of the current cell, -1 when there is none.
    int focusedColumn() const;
    void setFocusedColumn(int column);
    void setSortOrder(int column, GridSortOrder order);
    // Orders the rows by a column as a click on its title does: up, or down when asked or
    // when the column is already sorted up. The order is kept when the data set reopens.
    void sortByColumn(int column, bool descending = false);

    // Clicks a check-box cell as the user does: edit, validate, write, post.
    void toggleCheck(int row, int column);

signals:
    void columnHeaderClick(int column);
    void dblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Puts a widget between the top of the view and the table (a band header).
    void insertAboveTable(QWidget* widget);

private:
    friend class GridCellDelegate;
    void syncColumns();
    void fitColumns();
    // The user dragged a fitted column to size: the other visible columns share the rest
    // of the width in their proportions.
    void giveWayTo(int resized, int size);
    bool sortRows(int column, bool descending);
    // The footer over every row: on a new data set or new columns or summaries.
    void recomputeFooter();
    // The footer after a change of a few rows: each sum takes the difference of those rows.
    void footerRowsChanged(int first, int last);
    void footerRowsInserted(int first, int last);
    void footerRowsRemoved(int first, int last);
    bool footerFollowsRows() const;
    void showFooterTexts();
    void syncFooterGeometry();

    // A running total that keeps the rounding error of each addition, so that adding and
    // taking away row values one at a time gives the sum of the rows as they are.
    struct Total {
        double sum = 0;
        double error = 0;
        int nonFinite = 0; // rows with an infinite or undefined value force a full pass
        void add(double x);
        double value() const { return sum + error; }
    };

    struct Summary {
        int column;
        SummaryKind kind;
        QString format;
        double value = 0;
        QString fieldName; // summed instead of the column's own field when set
        Total total;
        std::vector<double> parts; // each row's share of the sum, in view order
    };
    // The part one row adds to a sum: its number, 0 for null or a text that is no number.
    double summaryPart(const Summary& s, int row, const dbaccess::Field* summed) const;
    const dbaccess::Field* summedField(const Summary& s) const;

    QueryModel* model_;
    QTableView* table_;
    QTableView* footer_;
    QVBoxLayout* layout_;
    QWidget* footerSpacer_;
    FooterModel* footerModel_;
    std::vector<GridColumn> columns_;
    std::vector<Summary> summaries_;
    CustomDraw customDraw_;
    GridStyle style_;
    bool autoWidth_ = false;
    bool editable_ = true;
    bool fitting_ = false;
    QMetaObject::Connection sortConnection_;
    GridContextMenu* contextMenu_ = nullptr;
};

} // namespace platform
