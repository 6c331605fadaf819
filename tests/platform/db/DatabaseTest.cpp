// Sessions and databases: aliases, parameter lists, opening from parameters, adopting a
// host's connection.
#include "support/MemoryDatabase.h"

#include "platform/db/DatabaseError.h"

#include "support/ErrorText.h"

#include <gtest/gtest.h>

using namespace dbaccess;

using dbtest::errorOf;

namespace {

// An engine that opens a fresh in-memory SQLite database and counts the connections it makes.
struct CountingEngine {
    // Shared by all tests in the process, so a test compares it with the count it found at its
    // start.
    static inline int opened = 0;
    static inline QString lastServer;
    static void install() {
        // More than one test calls install, so registering the same name again has to be accepted.
        registerEngine(QStringLiteral("COUNTING"), [](const ParameterLookup& lookup) {
            ++opened;
            lastServer = lookup(QStringLiteral("SERVER NAME"));
            // The cast to the base pointer gives the lambda the engine-neutral return type. The
            // server name is only recorded, and each call makes a new, empty database.
            return std::shared_ptr<EngineConnection>(
                sqlite::SqliteConnection::open(QStringLiteral(":memory:")));
        });
    }
};

} // namespace

TEST(SessionTest, AliasIgnoresLetterCase) {
    Session session(QStringLiteral("s"));
    Database db(QStringLiteral("Data_Base"), &session);
    EXPECT_EQ(session.findDatabase(QStringLiteral("DATA_BASE")), &db);
    EXPECT_EQ(&session.database(QStringLiteral("data_base")), &db);
    EXPECT_EQ(errorOf([&] { session.database(QStringLiteral("Other")); }),
              QStringLiteral("Unknown database: Other"));
    // A second database whose alias differs only in letter case is refused by the constructor
    // itself.
    EXPECT_THROW(Database(QStringLiteral("DATA_base"), &session), DatabaseError);

    // Renaming has to move the entry in the session: the old name is free afterwards and the new
    // one is found, again in any letter case.
    db.setAlias(QStringLiteral("Renamed"));
    EXPECT_EQ(session.findDatabase(QStringLiteral("data_base")), nullptr);
    EXPECT_EQ(session.findDatabase(QStringLiteral("RENAMED")), &db);
}

TEST(SessionTest, DatabaseLeavesTheRegistryWhenDestroyed) {
    Session session(QStringLiteral("s"));
    {
        // The inner block destroys the database before its session. If its entry stayed behind,
        // the lookup below would return a pointer to a dead object.
        Database db(QStringLiteral("Temp"), &session);
        EXPECT_NE(session.findDatabase(QStringLiteral("temp")), nullptr);
    }
    EXPECT_EQ(session.findDatabase(QStringLiteral("temp")), nullptr);
}

TEST(DatabaseTest, ParameterLookupIgnoresCaseAndFirstLineWins) {
    Database db;
    db.setParams({QStringLiteral("SERVER NAME=first.db"), QStringLiteral("server name=second.db"),
                  QStringLiteral("USER NAME=tarvo"), QStringLiteral("PASSWORD=a=b"),
                  QStringLiteral("EMPTY=")});
    EXPECT_EQ(db.param(QStringLiteral("Server Name")), QStringLiteral("first.db"));
    EXPECT_EQ(db.param(QStringLiteral("user name")), QStringLiteral("tarvo"));
    // A line is split at its first equals sign only, so "PASSWORD=a=b" keeps "a=b" as the value.
    EXPECT_EQ(db.param(QStringLiteral("PASSWORD")), QStringLiteral("a=b"));
    // A name with nothing after the equals sign is still present; an empty optional would not
    // compare equal here. Only a name that is not listed gives no value.
    EXPECT_EQ(db.param(QStringLiteral("EMPTY")), QString());
    EXPECT_FALSE(db.param(QStringLiteral("MISSING")).has_value());
}

TEST(DatabaseTest, OpeningFromParametersRunsAfterConnectOnce) {
    CountingEngine::install();
    const int before = CountingEngine::opened;
    Session session(QStringLiteral("s"));
    Database db(QStringLiteral("Own"), &session);
    // The driver name is also matched without regard to case: the engine was registered as
    // COUNTING.
    db.setDriverName(QStringLiteral("counting"));
    db.setParams({QStringLiteral("SERVER NAME=plant.db")});
    int connects = 0;
    db.afterConnect = [&](Database& d) {
        ++connects;
        EXPECT_TRUE(d.isOpen());
    };
    db.open();
    // Opening an open database does nothing: one engine connection and one afterConnect for the
    // two calls.
    db.open();
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(CountingEngine::opened, before + 1);
    EXPECT_EQ(CountingEngine::lastServer, QStringLiteral("plant.db"));

    // A query on a closed database opens it first.
    db.close();
    Query q(QStringLiteral("own"), &session);
    q.setSqlText(QStringLiteral("select 1 N from dual"));
    q.open();
    EXPECT_TRUE(db.isOpen());
    // afterConnect runs once for each connection made, not once for each Database object, so
    // session settings made there are applied again after a reopen.
    EXPECT_EQ(connects, 2);
}

TEST(DatabaseTest, FailingAfterConnectLeavesTheConnectionOpen) {
    CountingEngine::install();
    Database db;
    db.setDriverName(QStringLiteral("COUNTING"));
    db.afterConnect = [](Database&) {
        throw DatabaseError(QStringLiteral("ORA-01031: insufficient privileges"));
    };
    EXPECT_EQ(errorOf([&] { db.open(); }), QStringLiteral("ORA-01031: insufficient privileges"));
    // The connection is already in place when afterConnect runs. Its exception reaches the caller
    // but does not undo the opening, so the caller has to close the database.
    EXPECT_TRUE(db.isOpen());
    db.close();
    EXPECT_FALSE(db.isOpen());
}

TEST(DatabaseTest, UnknownDriverIsAnError) {
    Database db;
    db.setDriverName(QStringLiteral("NO SUCH ENGINE"));
    EXPECT_THROW(db.open(), DatabaseError);
    EXPECT_FALSE(db.isOpen());
}

TEST(DatabaseTest, AdoptingUsesTheHostConnectionWithoutAfterConnect) {
    dbtest::MemoryDatabase host(QStringLiteral("Host"));
    // Registered in the host's session, because a handle can only be adopted within the session
    // that owns it.
    Database module(QStringLiteral("Data_Base"), &host.session);
    int connects = 0;
    module.afterConnect = [&](Database&) { ++connects; };
    module.adoptHandle(host.db.handle());
    EXPECT_EQ(connects, 0);
    // The very same connection object and not a second one, so the two also share its
    // transactions.
    EXPECT_EQ(&module.connection(), host.connection.get());

    // Both see the same data: a table made through one is read through the other.
    host.exec(QStringLiteral("create table T (N number)"));
    host.exec(QStringLiteral("insert into T values (7)"));
    Query q(QStringLiteral("DATA_BASE"), &host.session);
    q.setSqlText(QStringLiteral("select N from T"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 7);

    // Releasing the adopted handle does not close the host's connection.
    q.close();
    module.close();
    EXPECT_FALSE(module.isOpen());
    // The host can still read its table after the module has let go of the handle.
    EXPECT_EQ(host.scalar(QStringLiteral("select count(*) from T")).toInt(), 1);
}

TEST(DatabaseTest, HandleOfAnotherSessionIsRefused) {
    dbtest::MemoryDatabase host;
    Session other(QStringLiteral("other"));
    Database db(QStringLiteral("X"), &other);
    // The handle belongs to host.session while db was registered in other. The refusal must leave
    // db closed.
    EXPECT_EQ(errorOf([&] { db.adoptHandle(host.db.handle()); }),
              QStringLiteral("Database handle owned by a different session"));
    EXPECT_FALSE(db.isOpen());
}

TEST(DatabaseTest, TransactionsAndClosingDataSets) {
    dbtest::MemoryDatabase m;
    m.exec(QStringLiteral("create table T (N number)"));
    m.db.startTransaction();
    EXPECT_TRUE(m.db.inTransaction());
    m.exec(QStringLiteral("insert into T values (1)"));
    m.db.rollback();
    EXPECT_FALSE(m.db.inTransaction());
    // Only the insert is undone; the table was created before the transaction began and can still
    // be counted.
    EXPECT_EQ(m.scalar(QStringLiteral("select count(*) from T")).toInt(), 0);

    auto a = m.query(QStringLiteral("select N from T"));
    auto b = m.query(QStringLiteral("select N from T"));
    a->open();
    b->open();
    // Only open queries are listed. Those used by the helpers above are finished, which leaves
    // exactly these two.
    EXPECT_EQ(m.db.dataSets().size(), 2u);
    // Closes the queries without destroying them: both objects live on, inactive, and drop out of
    // the list.
    m.db.closeDataSets();
    EXPECT_FALSE(a->isActive());
    EXPECT_FALSE(b->isActive());
    EXPECT_TRUE(m.db.dataSets().empty());
}
