#pragma once
// Spreadsheet files read back as other programs read them: an XLSX workbook through
// openpyxl (tests/support/read_xlsx.py run with Debian's python3), a CSV file by the
// rules of RFC 4180.
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <vector>

namespace testsupport {

struct XlsxCell {
    QString kind; // "number", "date", "text", "bool" or "empty"
    QJsonValue value; // a date in ISO form
    QString format;   // the cell's number format
};

struct XlsxSheet {
    std::vector<std::vector<XlsxCell>> rows;
    QString frozen; // the first cell below and right of the frozen panes ("A2")
    QString error;  // what went wrong reading it, if anything
};

// The first worksheet of the workbook.
XlsxSheet readXlsx(const QString& file);

struct CsvFile {
    bool byteOrderMark = false;
    bool crlfOnly = true; // every line ends in CR LF
    std::vector<QStringList> rows;
    QString error;
};

// The rows of a UTF-8 CSV file with the given separator.
CsvFile readCsv(const QString& file, QChar separator);

} // namespace testsupport
