// The compiled statements a connection keeps between statements of the same text: compiled
// once, answering as if compiled anew after the schema changed, never holding a password,
// and none left open on a connection the host owns and closes.
#include "platform/db/DatabaseError.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>

using namespace dbaccess;
using dbaccess::sqlite::SqliteConnection;

namespace {

std::set<sqlite3_stmt*> openStatements(sqlite3* db) {
    std::set<sqlite3_stmt*> all;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
        all.insert(st);
    return all;
}

QString nameOf(EngineConnection& conn, double code) {
    auto st = conn.prepare(QStringLiteral("select nome from peca where codigo = :c"));
    st->bind(0, Variant(code));
    st->execute();
    if (!st->next()) return QStringLiteral("<none>");
    Cell cell;
    st->readRow(&cell);
    return QString::fromUtf8(cell.data, qsizetype(cell.size));
}

class SqliteKeptStatements : public ::testing::Test {
protected:
    void SetUp() override {
        conn = SqliteConnection::open(QStringLiteral(":memory:"));
        conn->execNative(QStringLiteral("create table peca (codigo number primary key, nome varchar2(20));"
                                        "insert into peca values (1, 'um'), (2, 'dois'), (3, 'tres')"));
        conn->refreshCatalog();
    }
    std::shared_ptr<SqliteConnection> conn;
};

TEST_F(SqliteKeptStatements, AStatementRunAgainIsCompiledOnce) {
    EXPECT_EQ(nameOf(*conn, 1), QStringLiteral("um"));
    const std::set<sqlite3_stmt*> afterFirst = openStatements(conn->db());
    for (double code : {2.0, 3.0, 1.0})
        nameOf(*conn, code);
    EXPECT_EQ(openStatements(conn->db()), afterFirst);
    EXPECT_EQ(nameOf(*conn, 3), QStringLiteral("tres"));
    // Two of one text at once each have their own; both are kept after.
    auto a = conn->prepare(QStringLiteral("select nome from peca where codigo = :c"));
    auto b = conn->prepare(QStringLiteral("select nome from peca where codigo = :c"));
    a->bind(0, Variant(1.0));
    b->bind(0, Variant(2.0));
    a->execute();
    b->execute();
    ASSERT_TRUE(a->next());
    ASSERT_TRUE(b->next());
    Cell ca, cb;
    a->readRow(&ca);
    b->readRow(&cb);
    EXPECT_EQ(QString::fromUtf8(ca.data, qsizetype(ca.size)), QStringLiteral("um"));
    EXPECT_EQ(QString::fromUtf8(cb.data, qsizetype(cb.size)), QStringLiteral("dois"));
    EXPECT_EQ(openStatements(conn->db()).size(), afterFirst.size() + 1);
}

TEST_F(SqliteKeptStatements, AKeptStatementHoldsNoLockOnTheFile) {
    // A query left half read gives its rows back when released: the next writer is not
    // refused by a read that nobody holds any more.
    {
        auto st = conn->prepare(QStringLiteral("select nome from peca order by codigo"));
        st->execute();
        ASSERT_TRUE(st->next());
    }
    for (sqlite3_stmt* st : openStatements(conn->db()))
        EXPECT_FALSE(sqlite3_stmt_busy(st));
}

TEST_F(SqliteKeptStatements, TheSchemaChangedIsReadWithItsNewColumns) {
    const auto columnsOf = [&] {
        auto st = conn->prepare(QStringLiteral("select * from peca where codigo = :c"));
        st->bind(0, Variant(1.0));
        st->execute();
        return st->columnCount();
    };
    EXPECT_EQ(columnsOf(), 2);
    conn->prepare(QStringLiteral("alter table peca add peso number"))->execute();
    EXPECT_EQ(columnsOf(), 3);
    conn->prepare(QStringLiteral("drop table peca"))->execute();
    conn->prepare(QStringLiteral("create table peca (codigo number, nome varchar2(20), a number, b number)"))
        ->execute();
    EXPECT_EQ(columnsOf(), 4);
}

TEST_F(SqliteKeptStatements, ARolesPasswordIsNeverKept) {
    const std::set<sqlite3_stmt*> before = openStatements(conn->db());
    try {
        conn->prepare(QStringLiteral("set role tarvo_user identified by segredo99"))->execute();
    } catch (const DatabaseError&) {
        // whether the role is let in is not what is checked here
    }
    EXPECT_EQ(openStatements(conn->db()), before);
}

TEST(SqliteKeptStatementsOnTheHostsConnection, NoneIsLeftOpenForTheHostsClose) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    {
        std::shared_ptr<SqliteConnection> conn = SqliteConnection::adopt(db);
        conn->execNative(QStringLiteral("create table peca (codigo number, nome varchar2(20));"
                                        "insert into peca values (1, 'um')"));
        conn->refreshCatalog();
        EXPECT_EQ(nameOf(*conn, 1), QStringLiteral("um"));
        EXPECT_TRUE(openStatements(db).empty());
    }
    // The host's own close (not the lenient one) succeeds.
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

} // namespace
