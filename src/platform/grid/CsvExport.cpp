#include "CsvExport.h"

#include "platform/db/Variant.h"
#include "platform/ui/DisplayFormat.h"
#include "platform/grid/GridSheet.h"
#include "platform/grid/SheetFormats.h"
#include "platform/lang/LanguageDispatcher.h"
#include "platform/report/OutputFile.h"
#include "platform/ui/ProgressDialog.h"

#include <QIODevice>
#include <map>

namespace platform {

namespace {

// The plain number formats of the display formats met so far.
class NumberTexts {
public:
    explicit NumberTexts(const QLocale& locale) : locale_(locale) {}
    QString text(double value, const QString& displayFormat) {
        auto found = formats_.find(displayFormat);
        if (found == formats_.end())
            found =
                formats_
                    .emplace(displayFormat, DisplayFormat(plainNumberFormat(DisplayFormat(displayFormat))))
                    .first;
        return found->second.format(value, locale_);
    }

private:
    QLocale locale_;
    std::map<QString, DisplayFormat> formats_;
};

// A spreadsheet program opening the file runs a field that starts with one of these as a
// formula; a text typed by anyone (a description, a user name) must not run. Such a text
// gets the apostrophe that marks a field as text, as spreadsheets themselves write it, and
// so does every place inside it where a program reading the file with the other language's
// separator, or splitting its lines, would start a cell.
QString asPlainText(const QString& text) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    static const QString cellStarts = QStringLiteral(",;\n\r");
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool startsACell = i == 0 || cellStarts.contains(text.at(i - 1));
        if (startsACell && formulaStarts.contains(text.at(i))) plain += QLatin1Char('\'');
        plain += text.at(i);
    }
    return plain;
}

// A field holding either language's separator is quoted: a spreadsheet that reads the file
// with the other one would otherwise start a cell inside it (and run "=..." there).
void appendField(QString& line, const QString& text, QChar separator) {
    const bool quoted = text.contains(separator) || text.contains(QLatin1Char(';')) ||
                        text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quoted) {
        line += text;
        return;
    }
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    line += QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString cellText(const SheetCell& cell, const CsvDialect& dialect, NumberTexts& numbers) {
    switch (cell.kind) {
    case SheetCell::Kind::Empty:
        return {};
    case SheetCell::Kind::Text:
    case SheetCell::Kind::Time:
        return asPlainText(cell.text);
    case SheetCell::Kind::Number:
        return numbers.text(cell.number, cell.numberFormat);
    case SheetCell::Kind::Date:
        // As the grid shows it: the short date, and the time when there is one.
        return dbaccess::Variant(dbaccess::DateTime(cell.number)).toText();
    case SheetCell::Kind::Boolean:
        return cell.checked ? dialect.trueWord : dialect.falseWord;
    }
    return {};
}

void writeLine(QIODevice& device, const QString& line) {
    device.write(line.toUtf8());
    device.write("\r\n", 2);
}

} // namespace

CsvDialect CsvDialect::forLanguage(int language) {
    switch (language) {
    case Language::Spanish:
        return {QLatin1Char(';'), QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("VERDADERO"),
                QStringLiteral("FALSO")};
    case Language::English:
        return {QLatin1Char(','), QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("TRUE"),
                QStringLiteral("FALSE")};
    default:
        return {QLatin1Char(';'), QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("VERDADEIRO"),
                QStringLiteral("FALSO")};
    }
}

void writeCsv(const GridSheet& sheet, const QString& fileName, const CsvDialect& dialect) {
    report::OutputFile file(fileName, QStringLiteral("CSV file"));
    QIODevice& device = file.device();
    device.write("\xEF\xBB\xBF", 3);
    NumberTexts numbers(dialect.locale);
    const auto writeRow = [&](const auto& textOf) {
        QString line;
        for (int c = 0; c < sheet.columnCount(); ++c) {
            if (c > 0) line += dialect.separator;
            appendField(line, textOf(c), dialect.separator);
        }
        writeLine(device, line);
    };
    writeRow([&](int c) { return sheet.titles()[std::size_t(c)]; });
    ProgressStep progress(progressText("WritingRows"), sheet.rowCount());
    for (int r = 0; r < sheet.rowCount(); ++r) {
        writeRow([&](int c) { return cellText(sheet.cell(r, c), dialect, numbers); });
        progress.set(r + 1);
    }
    if (sheet.hasTotals()) writeRow([&](int c) { return cellText(sheet.total(c), dialect, numbers); });
    file.commit();
}

} // namespace platform
