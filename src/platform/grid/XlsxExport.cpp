/*
 * Writes a GridSheet as an XLSX workbook through libxlsxwriter, first to a partial file beside the
 * target and then by renaming it. writeXlsx() checks the target, sets up the thread's number
 * locale and the Workbook, lets writeSheet() fill it row by row, and closes it before the rename.
 * Library errors pass through Workbook::check() and become exceptions, so that each object on the
 * way out undoes its own part.
 */
#include "XlsxExport.h"

#include "platform/db/FormatSettings.h"
#include "platform/ui/DisplayFormat.h"
#include "platform/grid/GridSheet.h"
#include "platform/grid/SheetFormats.h"
#include "platform/ui/ProgressDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <sys/stat.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <map>
#include <new>
#include <stdexcept>

namespace platform {

namespace {

constexpr int maxRows = 1048576;           // a worksheet's rows
constexpr qsizetype maxTextLength = 32767; // characters of one cell

// The XLSX library writes numbers into the workbook's XML with the C library's printf,
// which follows the process's LC_NUMERIC: under the plant's pt_BR a value would read
// "536,59", which no spreadsheet reads. The host owns the process's locale, so only this
// thread takes the C numbers, for as long as the workbook is written.
class CNumbersOnThisThread {
public:
    CNumbersOnThisThread() {
        // uselocale() with a null argument only reads the thread's locale. A copy is needed
        // because newlocale() takes over the one it is given and may change or free it.
        const locale_t current = duplocale(uselocale(static_cast<locale_t>(nullptr)));
        if (current == static_cast<locale_t>(nullptr)) throw std::bad_alloc();
        numeric_ = newlocale(LC_NUMERIC_MASK, "C", current);
        if (numeric_ == static_cast<locale_t>(nullptr)) {
            // When newlocale() fails it leaves its base untouched, so the copy still has to be
            // freed here.
            freelocale(current);
            throw std::bad_alloc();
        }
        previous_ = uselocale(numeric_);
    }
    ~CNumbersOnThisThread() {
        // The former locale must be back in force first, since a locale still in use by the thread
        // may not be freed.
        uselocale(previous_);
        freelocale(numeric_);
    }
    CNumbersOnThisThread(const CNumbersOnThisThread&) = delete;
    CNumbersOnThisThread& operator=(const CNumbersOnThisThread&) = delete;

private:
    locale_t numeric_ = nullptr;
    locale_t previous_ = nullptr;
};

[[noreturn]] void fail(const QString& fileName, const QString& reason) {
    throw std::runtime_error(
        QStringLiteral("Cannot write the XLSX file %1: %2").arg(fileName, reason).toStdString());
}

// An open workbook, freed whatever happens; close() writes it out.
class Workbook {
public:
    Workbook(const QString& path, const QString& fileName) : fileName_(fileName) {
        lxw_workbook_options options{};
        // In this mode the library keeps only the current row in memory, so cells must be written
        // in rising row order; a row already left cannot be written to again.
        options.constant_memory = LXW_TRUE;
        const QByteArray name = QFile::encodeName(path);
        workbook_ = workbook_new_opt(name.constData(), &options);
        if (workbook_ == nullptr) fail(fileName_, QStringLiteral("the workbook could not be created"));
        sheet_ = workbook_add_worksheet(workbook_, nullptr);
        if (sheet_ == nullptr) fail(fileName_, QStringLiteral("the worksheet could not be created"));
    }
    ~Workbook() {
        if (workbook_ != nullptr) lxw_workbook_free(workbook_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_worksheet* sheet() const { return sheet_; }

    lxw_format* bold() {
        if (bold_ == nullptr) {
            bold_ = workbook_add_format(workbook_);
            format_set_bold(bold_);
        }
        return bold_;
    }
    // One format per number format text.
    lxw_format* numberFormat(const QString& text) {
        // A workbook stores each format it is given, so the same text must not add a new one for
        // every cell.
        auto found = formats_.find(text);
        if (found != formats_.end()) return found->second;
        lxw_format* format = workbook_add_format(workbook_);
        format_set_num_format(format, text.toUtf8().constData());
        return formats_.emplace(text, format).first->second;
    }

    void check(lxw_error error) const {
        if (error != LXW_NO_ERROR) fail(fileName_, QString::fromUtf8(lxw_strerror(error)));
    }

    // workbook_close() frees the workbook even when it reports an error. The pointer is cleared
    // first, so the destructor does not free it a second time.
    void close() {
        lxw_workbook* workbook = workbook_;
        workbook_ = nullptr;
        check(workbook_close(workbook));
    }

private:
    QString fileName_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    std::map<QString, lxw_format*> formats_;
};

// The spreadsheet formats of the display formats and dates met so far.
class CellFormats {
public:
    explicit CellFormats(Workbook& book) : book_(book) {}
    // Keyed by the display format's text, which spares parsing it for each cell. Different display
    // formats that give the same spreadsheet format still share one through
    // Workbook::numberFormat().
    lxw_format* number(const QString& displayFormat) {
        auto found = numbers_.find(displayFormat);
        if (found == numbers_.end())
            found = numbers_
                        .emplace(displayFormat,
                                 book_.numberFormat(spreadsheetNumberFormat(DisplayFormat(displayFormat))))
                        .first;
        return found->second;
    }
    lxw_format* time(const QString& format) {
        // A missing key is inserted as null, and the reference lets the next line fill that same
        // entry.
        lxw_format*& known = times_[format];
        if (known == nullptr) known = book_.numberFormat(format);
        return known;
    }
    // The short date pattern is read at the first date cell of each kind and then holds for the
    // whole sheet.
    lxw_format* date(bool withTime) {
        lxw_format*& format = withTime ? dateTime_ : date_;
        if (format == nullptr)
            format = book_.numberFormat(
                spreadsheetDateFormat(dbaccess::formatSettings().shortDateFormat, withTime));
        return format;
    }

private:
    Workbook& book_;
    std::map<QString, lxw_format*> numbers_;
    std::map<QString, lxw_format*> times_;
    lxw_format* date_ = nullptr;
    lxw_format* dateTime_ = nullptr;
};

void writeText(Workbook& book, lxw_row_t row, lxw_col_t column, const QString& text, lxw_format* format) {
    // The library rejects longer text with an error, which would end the whole export, so the text
    // is cut to the limit.
    const QByteArray utf8 = text.left(maxTextLength).toUtf8();
    book.check(worksheet_write_string(book.sheet(), row, column, utf8.constData(), format));
}

// Dates and times go out as plain numbers, and only the format makes a spreadsheet show them as
// such. Empty cells and empty texts write nothing at all.
void writeCell(Workbook& book, CellFormats& formats, lxw_row_t row, lxw_col_t column, const SheetCell& cell) {
    lxw_worksheet* sheet = book.sheet();
    switch (cell.kind) {
    case SheetCell::Kind::Empty:
        return;
    case SheetCell::Kind::Text:
        if (!cell.text.isEmpty()) writeText(book, row, column, cell.text, nullptr);
        return;
    case SheetCell::Kind::Number:
        book.check(
            worksheet_write_number(sheet, row, column, cell.number, formats.number(cell.numberFormat)));
        return;
    case SheetCell::Kind::Date:
        book.check(worksheet_write_number(sheet, row, column, cell.number, formats.date(cell.hasTime)));
        return;
    case SheetCell::Kind::Time:
        book.check(worksheet_write_number(sheet, row, column, cell.number, formats.time(cell.numberFormat)));
        return;
    case SheetCell::Kind::Boolean:
        book.check(worksheet_write_boolean(sheet, row, column, cell.checked ? 1 : 0, nullptr));
        return;
    }
}

// Titles take row 0, data starts at row 1 and totals follow the last record: with 3 records they
// land in row 4. This order from top to bottom is what the constant memory mode needs.
void writeSheet(Workbook& book, const GridSheet& sheet) {
    CellFormats formats(book);
    const int columns = sheet.columnCount();
    for (int c = 0; c < columns; ++c) {
        // About seven pixels to a character of the default font.
        const double width = std::max(8.0, sheet.columnWidth(c) / 7.0);
        book.check(worksheet_set_column(book.sheet(), lxw_col_t(c), lxw_col_t(c), width, nullptr));
        writeText(book, 0, lxw_col_t(c), sheet.titles()[std::size_t(c)], book.bold());
    }
    // Keeps the title row in view while the records scroll.
    worksheet_freeze_panes(book.sheet(), 1, 0);
    lxw_row_t row = 1;
    ProgressStep progress(progressText("WritingRows"), sheet.rowCount());
    for (int r = 0; r < sheet.rowCount(); ++r, ++row) {
        for (int c = 0; c < columns; ++c)
            writeCell(book, formats, row, lxw_col_t(c), sheet.cell(r, c));
        progress.set(r + 1);
    }
    if (sheet.hasTotals())
        for (int c = 0; c < columns; ++c)
            writeCell(book, formats, row, lxw_col_t(c), sheet.total(c));
}

} // namespace

void writeXlsx(const GridSheet& sheet, const QString& fileName) {
    // Two rows are set aside for titles and totals, whether or not there are totals, so at most
    // 1048574 records fit.
    if (sheet.rowCount() + 2 > maxRows)
        fail(fileName, QStringLiteral("%1 rows do not fit in a worksheet").arg(sheet.rowCount()));
    const QFileInfo target(fileName);
    if (target.isDir()) fail(fileName, QStringLiteral("it is a folder"));
    // The workbook is written beside the target under a name of its own, created by the
    // library as any file the user makes (the usual permissions), and takes the target's
    // name once complete; a failure removes it.
    struct Partial {
        QString name;
        bool kept = false;
        ~Partial() {
            if (!kept) QFile::remove(name);
        }
    } partial{target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.') +
              QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".part")};
    {
        // Declared before the workbook, so it is destroyed after it and the C number format holds
        // until the library has finished.
        const CNumbersOnThisThread cNumbers;
        Workbook book(partial.name, fileName);
        writeSheet(book, sheet);
        // Must come before the size check and the rename, because the library assembles the actual
        // file only when it closes.
        book.close();
    }
    if (QFileInfo(partial.name).size() <= 0) fail(fileName, QStringLiteral("nothing was written"));
    // A file replaced keeps its permissions (a workbook only its owner may read stays so).
    struct stat existing {};
    // When no target exists yet, stat() fails and the new file keeps the permissions it was
    // created with. The mask takes the permission bits and leaves out the file type.
    if (::stat(QFile::encodeName(fileName).constData(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::chmod(QFile::encodeName(partial.name).constData(), existing.st_mode & 07777) != 0)
        fail(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    // rename() replaces an existing target in one step, so a reader finds either the old workbook
    // or the complete new one.
    if (std::rename(QFile::encodeName(partial.name).constData(), QFile::encodeName(fileName).constData()) !=
        0)
        fail(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    // Set only after the rename has succeeded; on any earlier exit the destructor deletes the
    // partial file.
    partial.kept = true;
}

} // namespace platform
