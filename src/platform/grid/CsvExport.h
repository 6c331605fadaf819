#pragma once
// A grid sheet written as CSV for the spreadsheet programs of the user's language: UTF-8
// with a byte-order mark, the language's field separator and decimal mark, numbers with
// their column's decimals and no grouping, fields quoted as RFC 4180 asks, CRLF line ends.
#include <QChar>
#include <QLocale>
#include <QString>

namespace platform {

class GridSheet;

struct CsvDialect {
    QChar separator;
    QLocale locale; // its decimal point and minus sign
    QString trueWord;
    QString falseWord;

    // Portuguese and Spanish: ";" and a decimal comma; English: "," and a decimal point.
    // The marks of check-box columns are the words the language's spreadsheets read as
    // true and false.
    static CsvDialect forLanguage(int language);
};

// Writes the file whole or not at all; raises std::runtime_error naming the file when it
// cannot be written.
void writeCsv(const GridSheet& sheet, const QString& fileName, const CsvDialect& dialect);

} // namespace platform
