// How connections to one database learn of each other's changes, on each engine: the
// server's notices (LISTEN, NOTIFY) on PostgreSQL, the file's data version on SQLite.
#include "platform/db/DatabaseError.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "support/TestEngine.h"

#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace dbaccess {

// Lets one connection change a database and checks what a second one learns of it. TwoConnections
// builds a new database for each test; the tests mostly act on first and poll second, through
// takeNotifications for PostgreSQL's notices or dataVersion for the SQLite file, and skip
// themselves where the engine lacks the mechanism. Notices arrive some time after the commit, so
// awaitNotices polls with a limit instead of expecting them at once. The comparison and print
// operators stand in the namespace of EngineNotification because gtest finds them there by the
// argument's type.
bool operator==(const EngineNotification& a, const EngineNotification& b) {
    return a.channel == b.channel && a.payload == b.payload;
}

// gtest prints a failed comparison with this, for example as "lotes_lote:2".
std::ostream& operator<<(std::ostream& out, const EngineNotification& n) {
    return out << n.channel.toStdString() << ':' << n.payload.toStdString();
}

} // namespace dbaccess

using namespace dbaccess;

namespace {

// Two connections to one new database: a file, or a database on the test server (as its
// superuser, who may also end the other's session).
struct TwoConnections {
    TwoConnections() {
        if (dbtest::onPostgres()) {
            server = std::make_unique<dbtest::ServerDatabase>(
                dbtest::ServerDatabase::Content::OracleFunctionsOnly);
            first = dbtest::openServerConnection(*server, QString());
            second = dbtest::openServerConnection(*server, QString());
        } else {
            sqlite::SqliteConnection::Options options;
            // Set for both connections: the first creates the file and the second finds it there.
            options.create = true;
            // It has to be a file, since each plain in-memory SQLite database is private to its
            // own connection.
            const QString path = dir.filePath(QStringLiteral("shared.db"));
            first = sqlite::SqliteConnection::open(path, options);
            second = sqlite::SqliteConnection::open(path, options);
        }
        run(*first, QStringLiteral("create table contagem (n number)"));
    }
    // Runs the engine's own text.
    static void native(EngineConnection& conn, const QString& sql) {
        // The pointer cast gives null for another engine and so selects the branch. The reference
        // cast below throws std::bad_cast should the connection be neither of the two.
        if (auto* pg = dynamic_cast<postgres::PostgresConnection*>(&conn))
            pg->execNative(sql);
        else
            dynamic_cast<sqlite::SqliteConnection&>(conn).execNative(sql);
    }
    // Runs a statement of the module's dialect.
    static void run(EngineConnection& conn, const QString& sql) { conn.prepare(sql)->execute(); }

    // Declared first and so destroyed last: the directory is removed only after both connections
    // to the file in it are gone.
    QTemporaryDir dir;
    std::unique_ptr<dbtest::ServerDatabase> server; // outlives the connections
    std::shared_ptr<EngineConnection> first;
    std::shared_ptr<EngineConnection> second;
};

// What arrives until `count` notices are in, polling a bounded number of times.
std::vector<EngineNotification> awaitNotices(EngineConnection& conn, std::size_t count) {
    std::vector<EngineNotification> arrived;
    // At most 250 polls with 20 ms between them, about five seconds. If notices are missing, the
    // shorter list is returned and the caller's comparison fails instead of the test hanging. One
    // poll may also bring more than count.
    for (int poll = 0; poll < 250 && arrived.size() < count; ++poll) {
        for (EngineNotification& n : conn.takeNotifications())
            arrived.push_back(std::move(n));
        if (arrived.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return arrived;
}

const QString lotsChannel = QStringLiteral("lotes_lote");
// A channel name that only reaches the server whole when quoted as a name.
const QString mixedChannel = QStringLiteral("Canal \"Misto\"; DROP TABLE contagem");

TEST(EngineNotices, OnlyCommittedNoticesOnListenedChannelsArriveInCommitOrder) {
    if (!dbtest::onPostgres()) GTEST_SKIP() << "the server's notices";
    TwoConnections c;
    // Listening has to come first, because PostgreSQL delivers a notice only to sessions already
    // listening when it is committed.
    c.second->listen(lotsChannel);
    c.second->listen(mixedChannel);
    c.first->begin();
    // A notice sent inside a transaction goes out with its commit, so this one must disappear with
    // the rollback.
    TwoConnections::native(*c.first, QStringLiteral("SELECT pg_notify('lotes_lote', 'rolled back')"));
    c.first->rollback();
    TwoConnections::native(*c.first, QStringLiteral("SELECT pg_notify('outro', 'not listened to')"));
    // Here the channel is a string value, but LISTEN takes it as a name. Its quotes have to be
    // doubled there and the whole name quoted, or the semicolon would end the statement.
    TwoConnections::native(*c.first,
                           QStringLiteral("SELECT pg_notify('Canal \"Misto\"; DROP TABLE contagem', '1')"));
    c.first->begin();
    // Two notices of one transaction arrive in the order they were sent, so 2 comes before 3.
    TwoConnections::native(
        *c.first, QStringLiteral("SELECT pg_notify('lotes_lote', '2'), pg_notify('lotes_lote', '3')"));
    c.first->commit();
    // Delivered in commit order: once the last is in, an earlier one would be too.
    const std::vector<EngineNotification> expected{{mixedChannel, QStringLiteral("1")},
                                                   {lotsChannel, QStringLiteral("2")},
                                                   {lotsChannel, QStringLiteral("3")}};
    EXPECT_EQ(awaitNotices(*c.second, expected.size()), expected);
    EXPECT_TRUE(c.second->takeNotifications().empty()) << "each notice is handed over once";
    EXPECT_EQ(c.second->dataVersion(), -1) << "the server has no data version";
    // The insert shows that the table still exists after the channel name containing DROP TABLE,
    // and that the connection still works.
    TwoConnections::run(*c.second, QStringLiteral("insert into contagem values (1)"));
}

TEST(EngineNotices, ANoticeThatCameWithAStatementsAnswerIsKept) {
    if (!dbtest::onPostgres()) GTEST_SKIP() << "the server's notices";
    TwoConnections c;
    c.second->listen(lotsChannel);
    // A session's own notice reaches it with the answer to its commit, before any poll.
    TwoConnections::native(*c.second, QStringLiteral("NOTIFY lotes_lote, 'own'"));
    // The notice is there before this statement runs. Reading the statement's answer must not
    // throw it away.
    TwoConnections::run(*c.second, QStringLiteral("insert into contagem values (1)"));
    const std::vector<EngineNotification> expected{{lotsChannel, QStringLiteral("own")}};
    // A single call without waiting is enough, since the notice has already been received.
    EXPECT_EQ(c.second->takeNotifications(), expected);
}

TEST(EngineNotices, AnIdlePollFindsNothingAndDisturbsNothing) {
    TwoConnections c;
    // Both engines run this test, so listen must also be accepted by SQLite, where it brings no
    // notices.
    c.second->listen(lotsChannel);
    // This is -1 on PostgreSQL and the file's version on SQLite; in both cases polling alone must
    // not change it.
    const std::int64_t version = c.second->dataVersion();
    for (int poll = 0; poll < 5; ++poll) {
        EXPECT_TRUE(c.second->takeNotifications().empty());
        EXPECT_EQ(c.second->dataVersion(), version);
    }
    // Polling must not leave a transaction open behind it, which on the server would hold the
    // session in that state while idle.
    EXPECT_FALSE(c.second->inTransaction());
    TwoConnections::run(*c.second, QStringLiteral("insert into contagem values (1)"));
    c.second->unlisten(lotsChannel);
    if (!dbtest::onPostgres()) {
        // The file has no notices: a commit of another connection brings none.
        TwoConnections::run(*c.first, QStringLiteral("insert into contagem values (2)"));
        EXPECT_TRUE(c.second->takeNotifications().empty());
    }
}

TEST(EngineNotices, AfterUnlistenNothingArrivesAndALostConnectionSaysSo) {
    if (!dbtest::onPostgres()) GTEST_SKIP() << "the server's notices";
    TwoConnections c;
    c.second->listen(lotsChannel);
    // A marker channel: its notice is committed after the one on the channel no longer listened
    // to. Once the marker is in, the earlier notice would have arrived too, so its absence is
    // proved without a fixed wait.
    c.second->listen(QStringLiteral("marca"));
    c.second->unlisten(lotsChannel);
    TwoConnections::native(*c.first, QStringLiteral("NOTIFY lotes_lote, 'after unlisten'"));
    TwoConnections::native(*c.first, QStringLiteral("NOTIFY marca, 'later'"));
    const std::vector<EngineNotification> expected{{QStringLiteral("marca"), QStringLiteral("later")}};
    EXPECT_EQ(awaitNotices(*c.second, 1), expected);

    // The server ends the listening session: polling says so, unlisten stays quiet.
    const int pid = PQbackendPID(static_cast<PGconn*>(c.second->nativeHandle()));
    TwoConnections::native(*c.first, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    QString error;
    // The session ends some time after the request, so the first polls may still succeed and find
    // nothing. The loop stops at the first error.
    for (int poll = 0; poll < 250 && error.isEmpty(); ++poll) {
        try {
            EXPECT_TRUE(c.second->takeNotifications().empty());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } catch (const DatabaseError& e) {
            error = e.message();
            // 08006 is the SQLSTATE for a connection failure; callers can tell a lost connection
            // from a failed statement by it.
            EXPECT_EQ(e.sqlState(), QStringLiteral("08006"));
        }
    }
    EXPECT_TRUE(error.contains(QStringLiteral("connection"), Qt::CaseInsensitive)) << error.toStdString();
    // The server dropped the registration together with the session, so there is nothing left to
    // undo and cleaning up must not raise an error.
    EXPECT_NO_THROW(c.second->unlisten(QStringLiteral("marca")));
    // Polling goes on failing after the first report. An empty result would look like a quiet
    // channel.
    EXPECT_THROW(c.second->takeNotifications(), DatabaseError);
}

TEST(EngineDataVersion, ChangesWhenAnotherConnectionCommits) {
    if (dbtest::onPostgres()) GTEST_SKIP() << "the embedded engine's data version";
    TwoConnections c;
    struct Case {
        const char* what;
        std::function<void(TwoConnections&)> change;
        bool changes;
    };
    const Case cases[] = {
        {"another connection commits",
         [](TwoConnections& t) {
             TwoConnections::run(*t.first, QStringLiteral("insert into contagem values (1)"));
         },
         true},
        {"another connection rolls back",
         [](TwoConnections& t) {
             t.first->begin();
             TwoConnections::run(*t.first, QStringLiteral("insert into contagem values (2)"));
             t.first->rollback();
         },
         false},
        {"another connection only reads",
         [](TwoConnections& t) {
             TwoConnections::run(*t.first, QStringLiteral("select count(*) from contagem"));
         },
         false},
        {"this connection commits",
         [](TwoConnections& t) {
             // A connection's own commit leaves its version alone, so whoever polls it does not
             // mistake its own writes for those of others.
             TwoConnections::run(*t.second, QStringLiteral("insert into contagem values (3)"));
         },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The cases run one after another on the same pair, so the version is read afresh; the
        // commit of the first case is already in it for the second.
        const std::int64_t before = c.second->dataVersion();
        // Zero or more marks a real version, as -1 stands for an engine without one.
        EXPECT_GE(before, 0);
        k.change(c);
        // Only a difference is tested, not a direction or a step, so callers should compare
        // versions for equality alone.
        EXPECT_EQ(c.second->dataVersion() != before, k.changes);
    }
}

} // namespace
