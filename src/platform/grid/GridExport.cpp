/*
 * Chooses a writer by the file name's suffix and hands it a GridSheet built from the view. Only
 * CSV needs a dialect, taken from the language in the format settings.
 */
#include "GridExport.h"

#include "platform/db/FormatSettings.h"
#include "platform/grid/CsvExport.h"
#include "platform/grid/GridSheet.h"
#include "platform/grid/XlsxExport.h"

#include <QFileInfo>
#include <stdexcept>

namespace platform {

namespace {

enum class ExportKind { None, Xlsx, Csv };

// Only the part after the last dot counts, in either case: "sales.2.XLSX" is Xlsx.
// isExportFileName and exportGrid both ask here, so they agree on each name.
ExportKind kindOf(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) return ExportKind::Xlsx;
    if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) return ExportKind::Csv;
    return ExportKind::None;
}

} // namespace

bool isExportFileName(const QString& fileName) {
    return kindOf(fileName) != ExportKind::None;
}

void exportGrid(const GridTableView& view, const QString& fileName) {
    // The name is checked before the sheet is built, so a wrong one fails before any export work.
    const ExportKind kind = kindOf(fileName);
    if (kind == ExportKind::None)
        throw std::invalid_argument(
            QStringLiteral("Cannot export to %1: the file name must end in .xlsx or .csv").arg(fileName).toStdString());
    const GridSheet sheet(view);
    if (kind == ExportKind::Xlsx)
        writeXlsx(sheet, fileName);
    else
        writeCsv(sheet, fileName, CsvDialect::forLanguage(dbaccess::formatSettings().language));
}

} // namespace platform
