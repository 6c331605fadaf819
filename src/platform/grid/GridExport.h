#pragma once
// Exports what a grid table view shows to a spreadsheet file, of the kind its name ends in:
// ".xlsx" (an XLSX workbook) or ".csv" (CSV in the active language's separators).
#include <QString>

namespace platform {

class GridTableView;

// Raises std::invalid_argument for a name of another kind, std::runtime_error naming the
// file when it cannot be written (a partial file never takes the name). Counts its rows to
// the thread's progress monitor; a cancel (ProgressCancelled) leaves the target as it was.
void exportGrid(const GridTableView& view, const QString& fileName);

// True for a name exportGrid can write.
bool isExportFileName(const QString& fileName);

} // namespace platform
