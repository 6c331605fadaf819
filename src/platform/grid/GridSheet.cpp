/*
 * Turns a grid view into typed spreadsheet cells. The constructor fixes once which columns are
 * exported and whether there is a totals row; after that cell() and total() translate an exported
 * column number through columns_ to the view's own and read the live model and footer. The view
 * must outlive the sheet, and columns moved or hidden later are not followed.
 */
#include "GridSheet.h"

#include "platform/db/Field.h"
#include "platform/grid/GridTableView.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <exception>

namespace platform {

using dbaccess::Field;
using dbaccess::Variant;

GridSheet::GridSheet(const GridTableView& view) : view_(view) {
    const QHeaderView* header = view.table()->horizontalHeader();
    const QueryModel* model = view.queryModel();
    for (int visual = 0; visual < header->count(); ++visual) {
        // Walking by visual position keeps the order on the screen: with logical column 2 shown
        // first, columns_ starts with 2.
        const int c = header->logicalIndex(visual);
        if (c < 0 || c >= view.columnCount() || !view.column(c).visible || view.table()->isColumnHidden(c))
            continue;
        columns_.push_back(c);
        titles_.push_back(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        if (view.footerVisible() && view.hasFooterSummary(c)) hasTotals_ = true;
    }
}

int GridSheet::columnWidth(int column) const {
    return view_.table()->columnWidth(columns_.at(std::size_t(column)));
}

int GridSheet::rowCount() const {
    return view_.rowCount();
}

SheetCell GridSheet::cell(int row, int column) const {
    const int c = columns_.at(std::size_t(column));
    const QueryModel* model = view_.queryModel();
    const GridColumn& gridColumn = view_.column(c);
    const Variant value = model->value(row, c);
    SheetCell cell;
    if (gridColumn.checkBox) {
        // Marked exactly when the grid draws the box marked.
        cell.kind = SheetCell::Kind::Boolean;
        cell.checked = value.toText() == gridColumn.checkedValue;
        return cell;
    }
    // A check-box cell has left above, so a null there is a Boolean; elsewhere a null is an Empty
    // cell.
    if (value.isNull()) return cell;
    const Field* field = model->fieldOfColumn(c);
    const Field::Class fieldClass = field ? field->fieldClass() : Field::Class::Other;
    try {
        if (value.type() == Variant::Type::DateTime || fieldClass == Field::Class::DateTime) {
            // Each conversion comes before the cell's kind is set, so a failed one leaves the cell
            // untouched for the text steps below.
            const dbaccess::DateTime date = value.toDateTime();
            cell.kind = SheetCell::Kind::Date;
            cell.number = date.days;
            cell.hasTime = date.hasTime();
            return cell;
        }
        if (fieldClass == Field::Class::Numeric) {
            cell.number = value.toReal();
            cell.kind = SheetCell::Kind::Number;
            cell.numberFormat = field->displayFormat;
            return cell;
        }
    } catch (const std::exception&) {
        // A value that is no number or date stays the text the grid shows.
    }
    cell.text = model->displayText(row, c);
    // A text that shows a time of day ("11:18:01") is a time in a spreadsheet.
    static const QRegularExpression timeOfDay(
        QStringLiteral("^([01][0-9]|2[0-3]):([0-5][0-9])(?::([0-5][0-9]))?$"));
    if (const QRegularExpressionMatch m = timeOfDay.match(cell.text); m.hasMatch()) {
        cell.kind = SheetCell::Kind::Time;
        const bool seconds = m.hasCaptured(3);
        // "11:18:01" gives (39600 + 1080 + 1) / 86400, about 0.4708 of a day.
        cell.number = (m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 +
                       (seconds ? m.captured(3).toInt() : 0)) /
                      86400.0;
        cell.numberFormat = seconds ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm");
        return cell;
    }
    cell.kind = SheetCell::Kind::Text;
    return cell;
}

SheetCell GridSheet::total(int column) const {
    const int c = columns_.at(std::size_t(column));
    SheetCell cell;
    // With the footer hidden hasTotals_ is false, so a column with a summary still gives an Empty
    // cell.
    if (!hasTotals_ || !view_.hasFooterSummary(c)) return cell;
    cell.kind = SheetCell::Kind::Number;
    cell.number = view_.footerValue(c);
    cell.numberFormat = view_.footerFormat(c);
    return cell;
}

} // namespace platform
