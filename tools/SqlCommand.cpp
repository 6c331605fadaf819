/*
 * Runs SQL statements from the command line against a database file or a server and prints what
 * they return. runSql turns the arguments into a SqlArguments and refuses a missing file, then run
 * opens one connection and registers it under an alias through which each query reaches it.
 * Parameters are checked against all statements before the first of them runs. Rows go to standard
 * output, while row counts go to standard error, so a script can read the rows alone.
 */
#include "Commands.h"
#include "ValueText.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/oracle/OracleDialect.h"
#include "platform/db/oracle/OracleTokenizer.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace lotesdb {

namespace {

struct SqlArguments {
    QString path;
    QStringList statements; // run in order on one connection and session
    std::vector<NamedValue> params;
    std::optional<QString> user; // TARVO on a file; a server's login comes from the connection string
    std::optional<double> company;
};

// Writes by length, not as a C string, so a zero byte inside a value does not cut the line. Fields
// are joined as they come: values were escaped by formatValue, column names are not escaped.
void writeLine(const QStringList& fields) {
    const QByteArray line = fields.join(QLatin1Char('\t')).toUtf8();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

int run(const SqlArguments& a) {
    using namespace dbaccess;
    std::shared_ptr<EngineConnection> connection;
    if (postgres::isConnectionString(a.path)) {
        postgres::PostgresConnection::Options options;
        options.user = a.user.value_or(QString());
        connection = postgres::PostgresConnection::open(a.path, options);
    } else {
        sqlite::SqliteConnection::Options options;
        options.user = a.user.value_or(QStringLiteral("TARVO"));
        // The open is told not to create the file either, which covers a file that disappears
        // after runSql has checked for it.
        options.create = false;
        connection = sqlite::SqliteConnection::open(a.path, options);
    }

    Database database(QStringLiteral("LOTES_DB"));
    // The queries below are given only the alias, so the connection has to be adopted before the
    // first of them runs.
    database.adoptHandle(DatabaseHandle(Session::defaultSession(), connection));

    // The company is set on the same connection ahead of the statements, and also ahead of the
    // parameter check, so a failure here ends the run first.
    if (a.company) {
        Query setCompany(database.alias());
        setCompany.setSqlText(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"));
        setCompany.paramByName(QStringLiteral("empresa")).setValue(*a.company);
        setCompany.execSQL();
    }

    // Each parameter given must be named by some statement; each statement takes those it names.
    // Names are looked up in sets, so binding stays linear in the number of parameters.
    QHash<QString, Variant> given;
    // Names are keyed in upper case, and a repeated name keeps its last value: with a=1 and then
    // A=2, the statements get 2.
    for (const NamedValue& p : a.params)
        given.insert(p.name.toUpper(), p.value);
    // The names from parameterNames are stored as returned and compared with upper-case ones
    // below, so the check counts on that function giving upper case.
    QSet<QString> named;
    for (const QString& sql : a.statements)
        for (const QString& name : oracle::parameterNames(sql))
            named.insert(name);
    // Checking the whole list first means a mistyped name stops the run before any statement has
    // changed data. The message shows the name as it was typed.
    for (const NamedValue& p : a.params)
        if (!named.contains(p.name.toUpper()))
            throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(p.name));
    bool printedRows = false;
    for (const QString& statement : a.statements) {
        Query query(database.alias());
        query.setSqlText(statement);
        for (Param& param : query.params()) {
            // A parameter that the statement names but the command line does not give is left as
            // the query made it; no error is raised here.
            const auto value = given.constFind(param.name().toUpper());
            if (value != given.constEnd()) param.setValue(*value);
        }
        if (!oracle::isQuery(statement)) {
            query.execSQL();
            std::fprintf(stderr, "%lld row(s) affected\n", static_cast<long long>(query.rowsAffected()));
            continue;
        }
        query.open();
        // One blank line between the results of two queries.
        if (printedRows) std::fputc('\n', stdout);
        // Set even when the query returns no rows, because its line of column names is printed all
        // the same.
        printedRows = true;
        QStringList line;
        for (const auto& field : query.fields())
            line << field->name();
        writeLine(line);
        for (query.first(); !query.eof(); query.next()) {
            line.clear();
            for (const auto& field : query.fields())
                line << formatValue(field->value());
            writeLine(line);
        }
        query.close();
    }
    return 0;
}

} // namespace

// Returns exitUsage for a bad command line, exitFailure for a missing file or a failed run, and
// otherwise what run returns. Statements that ran before a failing one have already printed their
// results.
int runSql(const QStringList& args) {
    SqlArguments a;
    int positional = 0;
    try {
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& arg = args[i];
            // An option given last, without its value, matches none of the option branches and
            // ends as an unexpected argument. When something follows, it is taken as the value
            // even if it starts with two dashes.
            const bool hasValue = i + 1 < args.size();
            if (arg == QLatin1String("--param") && hasValue) {
                a.params.push_back(parseParameter(args[++i]));
            } else if (arg == QLatin1String("--user") && hasValue) {
                a.user = args[++i];
            } else if (arg == QLatin1String("--company") && hasValue) {
                // A company code is a whole number: "nan", "inf" or "1.5" name no company.
                bool ok = false;
                const qlonglong code = args[++i].toLongLong(&ok);
                if (!ok)
                    throw std::invalid_argument(QStringLiteral("--company needs a whole number, not '%1'")
                                                    .arg(args[i])
                                                    .toStdString());
                // The code travels as a double, which holds whole numbers exactly up to 2^53.
                a.company = double(code);
            } else if (positional == 0 && !arg.startsWith(QLatin1String("--"))) {
                a.path = arg;
                ++positional;
            } else if (positional >= 1 && !arg.startsWith(QLatin1String("--"))) {
                a.statements << arg;
                ++positional;
            } else {
                throw std::invalid_argument(
                    QStringLiteral("unexpected argument '%1'").arg(arg).toStdString());
            }
        }
        if (positional < 2)
            throw std::invalid_argument("usage: lotes-db sql FILE|CONNINFO STATEMENT [STATEMENT ...] "
                                        "[--param NAME=VALUE ...] [--user NAME] "
                                        "[--company N]");
    } catch (const std::invalid_argument& e) {
        complain(QStringLiteral("sql: ") + QString::fromUtf8(e.what()));
        return exitUsage;
    }
    // Never create a database here: a mistyped path must not leave an empty file.
    if (!dbaccess::postgres::isConnectionString(a.path) && !QFileInfo(a.path).isFile()) {
        complain(QStringLiteral("%1: no such database file").arg(a.path));
        return exitFailure;
    }
    try {
        std::fflush(stdout);
        return run(a);
    } catch (const dbaccess::DatabaseError& e) {
        // Rows still in the buffer go out before the message, so the two keep their order when
        // both streams end in the same place.
        std::fflush(stdout);
        complain(e.message());
    } catch (const std::exception& e) {
        std::fflush(stdout);
        complain(QString::fromUtf8(e.what()));
    }
    return exitFailure;
}

} // namespace lotesdb
