#include "HostOptions.h"

#include <QCommandLineParser>

QString hostUsage() {
    return QStringLiteral(
        "Usage: lotes-host [--db FILE] [--language 1|2|3] [--user NAME] [--company N] [--modeless]\n"
        "                  [--screenshot FILE.png]\n"
        "Opens the host database (a SQLite file, created with demo data when missing), loads the\n"
        "module and opens the screen \"Lotes de Produção\". --screenshot renders the opened screen to\n"
        "a PNG and exits, for machines without a display.\n");
}

std::optional<HostOptions> parseHostOptions(const QStringList& arguments, QString& error) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("database file"), QStringLiteral("FILE"),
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
    parser.addOptions({db, language, user, company, modeless, screenshot});
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }
    HostOptions o;
    o.database = parser.value(db);
    bool ok = false;
    o.language = parser.value(language).toInt(&ok);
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
    if (o.user.trimmed().isEmpty()) {
        error = QStringLiteral("--user must not be empty");
        return std::nullopt;
    }
    o.modeless = parser.isSet(modeless);
    o.screenshot = parser.value(screenshot);
    return o;
}
