// The server stops in the middle of a save: the save fails with words that say so, nothing
// of it is written, and once the server is back the old connection says clearly that it
// is gone while a new one works. Runs on a private server of its own, so the other suites'
// server keeps running.
#include "support/TestEngine.h"

#include "host/db/postgres/PostgresHostDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/postgres/PostgresConnection.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PrivateServer {
public:
    PrivateServer() {
        if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
        conninfo_ = run(QStringLiteral("start")).trimmed();
    }
    ~PrivateServer() { run(QStringLiteral("stop")); }
    QString run(const QString& action) {
        QProcess script;
        script.start(QStringLiteral(LOTES_SOURCE_DIR "/scripts/pg-server.sh"), {action, dir_.path()});
        script.waitForFinished(120000);
        if (script.exitCode() != 0)
            throw std::runtime_error("pg-server.sh " + action.toStdString() + ": " +
                                     script.readAllStandardError().toStdString());
        return QString::fromUtf8(script.readAllStandardOutput());
    }
    QString database() const {
        return QString(conninfo_).replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=lotes"));
    }

private:
    QTemporaryDir dir_;
    QString conninfo_;
};

double limitOf(dbaccess::Database& db, dbaccess::Session& session) {
    dbaccess::Query q(db.alias(), &session);
    q.setSqlText(QStringLiteral("select peso_limite_lote from tarvo_pcp.lote_separacao where id_lote_separacao = 1"));
    q.open();
    return q.field(0).asFloat();
}

TEST(ServerGone, ASaveCutOffFailsClearlyWritesNothingAndTheNextActionSaysWhy) {
    if (!dbtest::onPostgres()) GTEST_SKIP() << "the server's test";
    PrivateServer server;
    hostdb::DemoOptions demo;
    demo.lots = 5;
    hostdb::postgres::createDemoDatabase(server.database(), demo, false);

    dbaccess::Session session(QStringLiteral("gone"));
    dbaccess::Database db(QStringLiteral("Gone_Base"), &session);
    dbaccess::postgres::PostgresConnection::Options options;
    options.user = QStringLiteral("TARVO");
    db.adoptHandle(dbaccess::DatabaseHandle(session, dbaccess::postgres::PostgresConnection::open(server.database(), options)));
    const double before = limitOf(db, session);

    db.startTransaction();
    dbaccess::Query save(db.alias(), &session);
    save.setSqlText(QStringLiteral(
        "update tarvo_pcp.lote_separacao set peso_limite_lote = peso_limite_lote + 111 where id_lote_separacao = 1"));
    save.execSQL();
    server.run(QStringLiteral("stop"));
    try {
        db.commit();
        ADD_FAILURE() << "a commit without a server succeeded";
    } catch (const dbaccess::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("connection"), Qt::CaseInsensitive)) << e.message().toStdString();
    }
    server.run(QStringLiteral("start"));

    // The old connection tells why it cannot work, every time, without crashing.
    for (int i = 0; i < 2; ++i) {
        try {
            limitOf(db, session);
            ADD_FAILURE() << "a lost connection read a row";
        } catch (const dbaccess::DatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("The connection to the database server was lost")))
                << e.message().toStdString();
            EXPECT_EQ(e.sqlState(), QStringLiteral("08006"));
        }
    }
    EXPECT_NO_THROW(db.rollback());

    // A new connection works, and nothing of the cut-off save was written.
    dbaccess::Session fresh(QStringLiteral("fresh"));
    dbaccess::Database again(QStringLiteral("Again_Base"), &fresh);
    again.adoptHandle(
        dbaccess::DatabaseHandle(fresh, dbaccess::postgres::PostgresConnection::open(server.database(), options)));
    EXPECT_DOUBLE_EQ(limitOf(again, fresh), before);
}

} // namespace
