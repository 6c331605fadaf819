#pragma once
// The 100,000-lot demo database the server benchmarks share: on LOTES_PG (a connection string
// of a database; the host schema is created there when missing) or else on a private server
// in $TMPDIR/lotes_pg_bench, which is started (and left running for the next run). The
// database is made once (about 30 s), its newest lots dated newestLots.
#include "host/db/postgres/PostgresHostDatabase.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/postgres/PostgresResult.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QString>
#include <stdexcept>

namespace bench {

inline QString lotBenchServerDatabase(const QDate& newestLots) {
    QString conninfo = qEnvironmentVariable("LOTES_PG");
    if (conninfo.isEmpty()) {
        QProcess script;
        script.start(QStringLiteral(LOTES_SOURCE_DIR "/scripts/pg-server.sh"),
                     {QStringLiteral("start"), QDir::temp().filePath(QStringLiteral("lotes_pg_bench"))});
        script.waitForFinished(120000);
        if (script.exitCode() != 0) throw std::runtime_error(script.readAllStandardError().toStdString());
        conninfo = QString::fromUtf8(script.readAllStandardOutput())
                       .trimmed()
                       .replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=lotes_bench"));
    }
    bool ready = false;
    try {
        ready = dbaccess::postgres::exec(dbaccess::postgres::connectBare(conninfo).get(),
                                         QStringLiteral("SELECT 1 FROM tarvo_pcp.lote_separacao LIMIT 1"))
                    .rows() > 0;
    } catch (const dbaccess::DatabaseError&) {
        // no database yet, or no host schema in it
    }
    if (!ready) {
        hostdb::DemoOptions options;
        options.lots = 100000;
        options.baseDate = newestLots;
        hostdb::postgres::createDemoDatabase(conninfo, options, true);
    }
    return conninfo;
}

} // namespace bench
