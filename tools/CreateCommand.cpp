/*
 * Turns the arguments of create into one of two jobs: bringing an existing host database up to
 * date in place, or building a demo database in a file or on a PostgreSQL server. The whole
 * command line is checked before either job starts, so a usage error leaves with exitUsage and no
 * database touched. During the work a CreateWatch is alive, holding what to do on Ctrl+C.
 * Exceptions from the database calls end here as a message on standard error and exitFailure.
 */
#include "Commands.h"
#include "CreateWatch.h"

#include "host/db/HostDatabase.h"
#include "host/db/postgres/PostgresHostDatabase.h"
#include "platform/db/postgres/PostgresConnection.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <exception>

namespace lotesdb {

// The message is an argument of the format, not the format itself, so a percent sign in a path or
// a server error prints as it is.
void complain(const QString& message) {
    std::fprintf(stderr, "lotes-db: %s\n", message.toUtf8().constData());
}

namespace {

// Installs what an older host database lacks; its rows stay as they are.
int runUpgrade(const QString& path, bool server) {
    // A connection string may carry a password: it is never echoed.
    const QString name = server ? QStringLiteral("the PostgreSQL database") : path;
    try {
        // Declared outside the inner block so that the watch is destroyed before the result is
        // printed.
        bool changed = false;
        {
            // Ctrl+C ends the program; the engine rolls back a write it cut short.
            const CreateWatch watch(QStringLiteral("Upgrading"), [] { return false; });
            changed = server ? hostdb::postgres::upgradeDatabase(path) : hostdb::upgradeDatabase(path);
        }
        std::printf(
            "%s\n",
            (changed ? QStringLiteral(
                           "The lot history, the lots' change feed and this version's rules and indexes are "
                           "installed in %1.")
                     : QStringLiteral("Nothing was changed: %1 is up to date."))
                .arg(name)
                .toUtf8()
                .constData());
    } catch (const std::exception& e) {
        complain(QString::fromUtf8(e.what()));
        return exitFailure;
    }
    return 0;
}

} // namespace

int runCreate(const QStringList& args) {
    QString path;
    hostdb::DemoOptions options;
    bool force = false;
    bool upgrade = false;
    // Remembers that an option other than --upgrade was given, so the conflict is found in
    // whichever order the two were typed.
    bool demoOption = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option that needs a value but comes last matches no branch below and is reported as
        // an unexpected argument.
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--force")) {
            force = true;
        } else if (a == QLatin1String("--upgrade")) {
            upgrade = true;
        } else if (a == QLatin1String("--lots") && hasValue) {
            options.lots = args[++i].toInt(&ok);
            ok = ok && options.lots >= 0;
        } else if (a == QLatin1String("--seed") && hasValue) {
            options.seed = args[++i].toUInt(&ok);
        } else if (a == QLatin1String("--base-date") && hasValue) {
            options.baseDate = QDate::fromString(args[++i], QStringLiteral("dd/MM/yyyy"));
            ok = options.baseDate.isValid();
        } else if (!a.startsWith(QLatin1String("--")) && path.isEmpty()) {
            path = a;
        } else {
            complain(QStringLiteral("create: unexpected argument '%1'").arg(a));
            return exitUsage;
        }
        if (!ok) {
            // The branch has moved i on to the value while a still refers to the option: "--lots
            // abc" gives "invalid value 'abc' for --lots".
            complain(QStringLiteral("create: invalid value '%1' for %2").arg(args[i], a));
            return exitUsage;
        }
        demoOption = demoOption || (a.startsWith(QLatin1String("--")) && a != QLatin1String("--upgrade"));
    }
    if (path.isEmpty()) {
        complain(QStringLiteral(
            "create: the database FILE is missing (a file, or a PostgreSQL connection string)"));
        return exitUsage;
    }
    const bool server = dbaccess::postgres::isConnectionString(path);
    if (upgrade) {
        if (demoOption) {
            complain(QStringLiteral(
                "create: --upgrade keeps the database and its rows; it takes no other option"));
            return exitUsage;
        }
        return runUpgrade(path, server);
    }
    // Only a file is checked here; for a server, force is handed to createDemoDatabase.
    if (!server && !force && QFileInfo::exists(path)) {
        complain(
            QStringLiteral("The file %1 already exists; it is kept as it is (use --force to replace it).")
                .arg(path));
        return exitFailure;
    }
    QElapsedTimer timer;
    timer.start();
    try {
        // Ctrl+C removes what the creation built under a name of its own (a file, or a
        // server's new database); a database that existed is left to the server, which
        // rolls back the transaction the creation had open.
        CreateWatch watch(
            QStringLiteral("Creating"),
            [server, path] {
                if (!server) return removePartialDatabase(path);
                try {
                    return hostdb::postgres::dropPartialDatabase(path, QCoreApplication::applicationPid());
                } catch (const std::exception&) {
                    // A failed clean-up gives the same answer as the upgrade's callback, which has
                    // nothing to remove, and no exception leaves the callback.
                    return false;
                }
            },
            options.lots);
        // The callback refers to watch, which ends with this try block, while options lives on: it
        // must not be called after that.
        options.onLotWritten = [&watch](int written) { watch.lotsWritten(written); };
        if (server)
            hostdb::postgres::createDemoDatabase(path, options, force);
        else
            hostdb::createDemoDatabase(path, options, force);
    } catch (const std::exception& e) {
        // Unwinding has already destroyed the watch by the time this message is written.
        complain(QString::fromUtf8(e.what()));
        return exitFailure;
    }
    // A connection string may carry a password: it is never echoed.
    std::printf("Created %s: %d lots in %.1f s\n",
                server ? "the PostgreSQL database" : path.toUtf8().constData(), options.lots,
                double(timer.elapsed()) / 1000.0);
    return 0;
}

} // namespace lotesdb
