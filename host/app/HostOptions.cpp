/*
 * Turns the command line into checked HostOptions, or into one error text and no options.
 * QCommandLineParser first splits the arguments; the code then settles which single output mode
 * was asked for, checks the worklist period, which depends on that mode, and ends with the
 * database, language, company and user. The first failed check ends the parse, so a half-filled
 * HostOptions never reaches the caller.
 */
#include "HostOptions.h"

#include "platform/grid/GridExport.h"

#include <QCommandLineParser>
#include <utility>

// Written by hand, not built from the option descriptions below, so an option that is added or
// renamed there must be changed here too.
QString hostUsage() {
    return QStringLiteral(
        "Usage: lotes-host [--db FILE|CONNINFO] [--language 1|2|3] [--user NAME] [--company N] [--modeless]\n"
        "                  [--screenshot FILE.png | --print-pending LOT_ID OUT.pdf | --print-list OUT.pdf |\n"
        "                   --export-list OUT.xlsx|OUT.csv |\n"
        "                   --print-worklist OUT.pdf [--from DD/MM/YYYY --to DD/MM/YYYY]]\n"
        "Opens the host database (a SQLite file, created with demo data when missing, or a PostgreSQL\n"
        "connection string such as \"host=/srv/lotes dbname=lotes\"), loads the\n"
        "module and opens the screen \"Lotes de Produção\". --screenshot renders the opened screen to\n"
        "a PNG and exits, for machines without a display. --print-pending writes the pending samples\n"
        "of a lot (any production order, any product) to a PDF file and exits; --print-list writes\n"
        "the lot list as the screen shows it when it opens; --export-list writes that list to a\n"
        "spreadsheet, XLSX or CSV by the file's extension; --print-worklist writes the pending\n"
        "samples of every inconsistent lot of the current company in the cold-room walking order,\n"
        "for the period --from .. --to or else the period the screen opens with. None of them\n"
        "needs a display.\n");
}

// error is written only on the paths that return nothing; on success it keeps what the caller
// passed in.
std::optional<HostOptions> parseHostOptions(const QStringList& arguments, QString& error) {
    QCommandLineParser parser;
    // Makes a single dash work like a double one: -db x.db is read as --db x.db, not as the short
    // options d and b.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // For an option with a default, value() gives that default when the option is absent, while
    // isSet() stays false. The checks of language, company and user below therefore pass on an
    // empty command line.
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("database file or connection string"), QStringLiteral("FILE|CONNINFO"),
                                QStringLiteral("demo.db"));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("1, 2 or 3"),
                                      QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("database user"),
                                  QStringLiteral("NAME"), QStringLiteral("TARVO"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("current company"),
                                     QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption modeless(QStringLiteral("modeless"), QStringLiteral("show the screen modeless"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("PNG file"),
                                        QStringLiteral("FILE"));
    // An option takes one value, so this one holds the lot, and the PDF file arrives as a
    // positional argument.
    const QCommandLineOption printPending(QStringLiteral("print-pending"),
                                          QStringLiteral("lot whose pending samples to print"),
                                          QStringLiteral("LOT_ID"));
    const QCommandLineOption printList(QStringLiteral("print-list"),
                                       QStringLiteral("PDF file of the lot list"), QStringLiteral("FILE"));
    const QCommandLineOption exportList(QStringLiteral("export-list"),
                                        QStringLiteral("XLSX or CSV file of the lot list"), QStringLiteral("FILE"));
    const QCommandLineOption printWorklist(QStringLiteral("print-worklist"),
                                           QStringLiteral("PDF file of the cold-room worklist"),
                                           QStringLiteral("FILE"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("first day of the worklist"),
                                  QStringLiteral("DD/MM/YYYY"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("last day of the worklist"),
                                QStringLiteral("DD/MM/YYYY"));
    parser.addOptions({db, language, user, company, modeless, screenshot, printPending, printList, exportList,
                       printWorklist, from, to});
    // parse() hands back an unknown option or a missing value as an error text, where process()
    // would end the program.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    // A copy that can be changed: --print-pending removes its file from it, and whatever is left
    // at the end is refused.
    QStringList positional = parser.positionalArguments();
    HostOptions o;
    // A mode adds 1 however often it is repeated. --print-list a.pdf with --screenshot b.png makes
    // 2 and is refused; 0 is allowed and leaves print at None.
    const int modes = int(parser.isSet(screenshot)) + int(parser.isSet(printPending)) +
                      int(parser.isSet(printList)) + int(parser.isSet(exportList)) +
                      int(parser.isSet(printWorklist));
    if (modes > 1) {
        error = QStringLiteral(
            "--screenshot, --print-pending, --print-list, --export-list and --print-worklist exclude each other");
        return std::nullopt;
    }
    // --print-pending 12 out.pdf gives printLot 12 and takes out.pdf from the positional
    // arguments. Text that is not a whole number is refused, as is a missing or empty file name;
    // whether the lot exists is checked only when printing.
    if (parser.isSet(printPending)) {
        bool ok = false;
        o.printLot = parser.value(printPending).toLongLong(&ok);
        if (!ok || positional.isEmpty() || positional.first().isEmpty()) {
            error =
                QStringLiteral("--print-pending needs a lot number and a PDF file: --print-pending LOT_ID "
                               "OUT.pdf");
            return std::nullopt;
        }
        o.print = HostOptions::Print::PendingSamples;
        o.printFile = positional.takeFirst();
    }
    if (parser.isSet(printList)) {
        o.print = HostOptions::Print::LotList;
        o.printFile = parser.value(printList);
        if (o.printFile.isEmpty()) {
            error = QStringLiteral("--print-list needs a PDF file");
            return std::nullopt;
        }
    }
    if (parser.isSet(exportList)) {
        o.print = HostOptions::Print::LotListExport;
        o.printFile = parser.value(exportList);
        // Checked here so that an extension the export cannot write is refused before any database
        // work starts.
        if (!platform::isExportFileName(o.printFile)) {
            error = QStringLiteral("--export-list needs a file ending in .xlsx or .csv: %1").arg(o.printFile);
            return std::nullopt;
        }
    }
    if (parser.isSet(printWorklist)) {
        o.print = HostOptions::Print::Worklist;
        o.printFile = parser.value(printWorklist);
        if (o.printFile.isEmpty()) {
            error = QStringLiteral("--print-worklist needs a PDF file");
            return std::nullopt;
        }
    }
    // Relies on the blocks above having set o.print. With neither date given, printFrom and
    // printTo stay null, and printWorklist then keeps the period the screen opens with.
    if (parser.isSet(from) || parser.isSet(to)) {
        if (o.print != HostOptions::Print::Worklist) {
            error = QStringLiteral("--from and --to go with --print-worklist");
            return std::nullopt;
        }
        if (!parser.isSet(from) || !parser.isSet(to)) {
            error = QStringLiteral("--from and --to go together");
            return std::nullopt;
        }
        // Pairs each option with the field it fills, so both dates pass the same check and the
        // message names the right option. A day that does not exist, such as 31/02/2024, gives an
        // invalid date and is refused.
        for (const auto& [option, date] : {std::pair{&from, &o.printFrom}, std::pair{&to, &o.printTo}}) {
            const QString text = parser.value(*option);
            *date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            if (!date->isValid()) {
                error = QStringLiteral("--%1 must be a date DD/MM/YYYY: %2").arg(option->names().first(), text);
                return std::nullopt;
            }
        }
        // Both dates are valid by now, so they can be compared. Equal dates pass and make a period
        // of one day.
        if (o.printFrom > o.printTo) {
            error = QStringLiteral("--from %1 is after --to %2")
                        .arg(parser.value(from), parser.value(to));
            return std::nullopt;
        }
    }
    // Must come after --print-pending has taken its file. --print-list a.pdf b.pdf leaves b.pdf
    // here and is refused.
    if (!positional.isEmpty()) {
        error = QStringLiteral("Unexpected argument: %1").arg(positional.first());
        return std::nullopt;
    }
    o.database = parser.value(db);
    bool ok = false;
    o.language = parser.value(language).toInt(&ok);
    // ok catches text such as abc, and the range catches numbers such as 4.
    if (!ok || o.language < 1 || o.language > 3) {
        error = QStringLiteral("--language must be 1, 2 or 3");
        return std::nullopt;
    }
    o.company = parser.value(company).toInt(&ok);
    if (!ok) {
        error = QStringLiteral("--company must be a number");
        return std::nullopt;
    }
    o.user = parser.value(user);
    // A name of blanks alone counts as empty; any other name is kept as typed, surrounding spaces
    // included.
    if (o.user.trimmed().isEmpty()) {
        error = QStringLiteral("--user must not be empty");
        return std::nullopt;
    }
    o.modeless = parser.isSet(modeless);
    // Has no default, so it is empty when --screenshot was not given.
    o.screenshot = parser.value(screenshot);
    return o;
}
