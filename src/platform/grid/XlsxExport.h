#pragma once
// A grid sheet written as an XLSX workbook through libxlsxwriter in its constant-memory
// mode (each row goes to disk as it is written): a bold title row kept in view, numbers
// as numbers with their column's display format, dates as dates in the grid's short date
// format (with the time of day where the grid shows one), check-box marks as true and false,
// texts as texts, and the totals as a last row.
#include <QString>

namespace platform {

class GridSheet;

// The workbook is written to a temporary file beside fileName, which takes the name only
// once complete; raises std::runtime_error naming the file when it cannot be written.
void writeXlsx(const GridSheet& sheet, const QString& fileName);

} // namespace platform
