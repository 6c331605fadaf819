/*
 * Turns spreadsheet files into rows a test can compare, and reports a failure in the result's
 * error field. The XLSX reader hands the work to a Python script and converts the JSON it prints;
 * the CSV reader walks the decoded text one character at a time and keeps its own quoting state.
 * Callers look at error before they rely on the rows, since a CSV with an error still carries the
 * rows read.
 */
#include "support/SpreadsheetFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace testsupport {

XlsxSheet readXlsx(const QString& file) {
    XlsxSheet sheet;
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(LOTES_READ_XLSX_SCRIPT), file});
    // Covers a script that could not start, ran past 60 seconds, crashed or exited non-zero; its
    // standard error goes into the message.
    if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        sheet.error = QStringLiteral("read_xlsx.py failed: ") + QString::fromUtf8(reader.readAllStandardError());
        return sheet;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reader.readAllStandardOutput(), &parseError);
    if (document.isNull()) {
        sheet.error = parseError.errorString();
        return sheet;
    }
    const QJsonObject root = document.object();
    sheet.frozen = root.value(QStringLiteral("frozen")).toString();
    for (const QJsonValue row : root.value(QStringLiteral("rows")).toArray()) {
        std::vector<XlsxCell> cells;
        for (const QJsonValue cell : row.toArray()) {
            const QJsonObject c = cell.toObject();
            cells.push_back({c.value(QStringLiteral("kind")).toString(), c.value(QStringLiteral("value")),
                             c.value(QStringLiteral("format")).toString()});
        }
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

CsvFile readCsv(const QString& file, QChar separator) {
    CsvFile csv;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        csv.error = in.errorString();
        return csv;
    }
    QByteArray bytes = in.readAll();
    csv.byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    if (csv.byteOrderMark) bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);
    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldWasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != QLatin1Char('"')) {
                field += c;
            } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one: "a""b" gives a"b, and the extra
                // step of i passes over the second quote.
                field += c;
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty() && !fieldWasQuoted) {
            quoted = true;
            fieldWasQuoted = true;
        } else if (c == separator) {
            row << field;
            field.clear();
            fieldWasQuoted = false;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one line end. A lone CR or LF ends the row too, but clears crlfOnly.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            else
                csv.crlfOnly = false;
            row << field;
            csv.rows.push_back(row);
            row.clear();
            field.clear();
            fieldWasQuoted = false;
        } else {
            field += c;
        }
    }
    if (quoted) csv.error = QStringLiteral("a quoted field is not closed");
    // Text after the last line end still becomes a row, with the error set: a,b at the end of the
    // file gives the fields a and b.
    if (!field.isEmpty() || !row.isEmpty()) {
        csv.error = QStringLiteral("the last line has no line end");
        row << field;
        csv.rows.push_back(row);
    }
    return csv;
}

} // namespace testsupport
