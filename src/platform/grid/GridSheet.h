#pragma once
// What a grid table view shows, as the cells of a spreadsheet: the visible columns in
// display order with their titles, the rows in the order and selection of the view's
// model, and the footer summaries as a row of totals when the footer is shown. Cells are
// read from the data set on demand, so a large list costs no copy.
#include <QString>
#include <vector>

namespace platform {

class GridTableView;

struct SheetCell {
    enum class Kind { Empty, Text, Number, Date, Time, Boolean };
    Kind kind = Kind::Empty;
    QString text;         // Text, Time: the text the grid shows
    double number = 0;    // Number; Date: days since 30 December 1899; Time: the fraction of a day
    QString numberFormat; // Number: the column's display format ("#,0.000"), may be empty;
                          // Time: the spreadsheet's format of the time shown ("hh:mm:ss")
    bool hasTime = false; // Date: shows a time of day
    bool checked = false; // Boolean: a check-box cell, marked
};

class GridSheet {
public:
    explicit GridSheet(const GridTableView& view);

    // The titles of the exported columns (the captions as shown).
    const std::vector<QString>& titles() const { return titles_; }
    int columnCount() const { return int(columns_.size()); }
    // The width the column has on the screen, in pixels.
    int columnWidth(int column) const;
    int rowCount() const;
    SheetCell cell(int row, int column) const;

    bool hasTotals() const { return hasTotals_; }
    // The footer summary under the column (Empty where it has none).
    SheetCell total(int column) const;

private:
    const GridTableView& view_;
    std::vector<int> columns_; // the view's column of each exported column
    std::vector<QString> titles_;
    bool hasTotals_ = false;
};

} // namespace platform
