// The server's prepared statements a connection keeps between statements of the same text:
// one preparation per text, whatever becomes of the session (the schema changed, the
// statements deallocated behind the engine's back, a failed transaction) the statements
// answer as if each were prepared anew, and a text holding a password is never kept.
#include "platform/db/DatabaseError.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/postgres/PostgresResult.h"
#include "platform/db/postgres/PostgresStatementCache.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

using namespace dbaccess;
using dbaccess::postgres::PostgresConnection;

namespace {

class PostgresKeptStatements : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dbtest::onPostgres()) GTEST_SKIP() << "the server's prepared statements";
        server = std::make_unique<dbtest::ServerDatabase>(dbtest::ServerDatabase::Content::OracleFunctionsOnly);
        engine = dbtest::openServerConnection(*server, QString());
        pg = dynamic_cast<PostgresConnection*>(engine.get());
        ASSERT_NE(pg, nullptr);
        pg->execNative(QStringLiteral("create table peca (codigo numeric primary key, nome varchar(20))"));
        pg->execNative(QStringLiteral("insert into peca values (1, 'um'), (2, 'dois'), (3, 'tres')"));
        pg->refreshCatalog();
    }
    // The session's prepared statements, as the server lists them.
    int prepared() const {
        return pg->execNative(QStringLiteral("select count(*) from pg_prepared_statements")).text(0, 0).toInt();
    }
    // Runs a statement of the module's dialect on its own statement object, which is gone after.
    QString nameOf(double code) {
        auto st = engine->prepare(QStringLiteral("select nome from peca where codigo = :c"));
        st->bind(0, Variant(code));
        st->execute();
        if (!st->next()) return QStringLiteral("<none>");
        Cell cell;
        st->readRow(&cell);
        return cell.type == Variant::Type::Null ? QString() : QString::fromUtf8(cell.data, qsizetype(cell.size));
    }

    std::unique_ptr<dbtest::ServerDatabase> server; // outlives the connection
    std::shared_ptr<EngineConnection> engine;
    PostgresConnection* pg = nullptr;
};

TEST_F(PostgresKeptStatements, AStatementRunAgainIsPreparedOnce) {
    EXPECT_EQ(nameOf(1), QStringLiteral("um"));
    const int afterFirst = prepared();
    EXPECT_EQ(afterFirst, 1);
    for (double code : {2.0, 3.0, 1.0, 4.0})
        nameOf(code);
    EXPECT_EQ(prepared(), afterFirst);
    EXPECT_EQ(nameOf(2), QStringLiteral("dois"));
    // Other kinds of bound value (a text) make a statement of their own.
    auto st = engine->prepare(QStringLiteral("select nome from peca where codigo = :c"));
    st->bind(0, Variant(QStringLiteral("3")));
    st->execute();
    EXPECT_TRUE(st->next());
    EXPECT_EQ(prepared(), afterFirst + 1);
}

TEST_F(PostgresKeptStatements, TwoStatementsOfOneTextAtOnceEachHaveTheirOwn) {
    auto a = engine->prepare(QStringLiteral("select nome from peca where codigo >= :c order by codigo"));
    auto b = engine->prepare(QStringLiteral("select nome from peca where codigo >= :c order by codigo"));
    a->bind(0, Variant(1.0));
    b->bind(0, Variant(3.0));
    a->execute();
    b->execute();
    int rowsA = 0, rowsB = 0;
    while (a->next())
        ++rowsA;
    while (b->next())
        ++rowsB;
    EXPECT_EQ(rowsA, 3);
    EXPECT_EQ(rowsB, 1);
    EXPECT_EQ(prepared(), 2);
    a.reset();
    b.reset();
    // Both kept: two more at once need no new preparation.
    auto c = engine->prepare(QStringLiteral("select nome from peca where codigo >= :c order by codigo"));
    auto d = engine->prepare(QStringLiteral("select nome from peca where codigo >= :c order by codigo"));
    c->bind(0, Variant(2.0));
    d->bind(0, Variant(2.0));
    c->execute();
    d->execute();
    EXPECT_EQ(prepared(), 2);
}

TEST_F(PostgresKeptStatements, TheStatementsAnswerAsIfPreparedAnewAfterTheSessionChanges) {
    const struct {
        const char* change; // what happens to the session between two runs of the same text
        bool insideTransaction;
    } cases[] = {
        {"DISCARD PLANS", false},
        {"DEALLOCATE ALL", false},
        {"DEALLOCATE ALL", true},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.change) + (c.insideTransaction ? " in a transaction" : "");
        EXPECT_EQ(nameOf(1), QStringLiteral("um")) << label;
        // Behind the engine's back, on the native handle (as a host program may do).
        PQclear(PQexec(pg->conn(), c.change));
        if (c.insideTransaction) engine->begin();
        EXPECT_EQ(nameOf(2), QStringLiteral("dois")) << label;
        if (c.insideTransaction) {
            EXPECT_TRUE(engine->inTransaction()) << label;
            engine->prepare(QStringLiteral("update peca set nome = 'DOIS' where codigo = 2"))->execute();
            engine->commit();
            EXPECT_EQ(nameOf(2), QStringLiteral("DOIS")) << label;
            engine->prepare(QStringLiteral("update peca set nome = 'dois' where codigo = 2"))->execute();
        }
        // The engine's own way of saying it forgets at once.
        pg->execNative(QString::fromLatin1(c.change));
        EXPECT_EQ(nameOf(3), QStringLiteral("tres")) << label;
    }
}

TEST_F(PostgresKeptStatements, AChangedTableIsReadWithItsNewColumns) {
    const QString all = QStringLiteral("select * from peca where codigo = :c");
    const auto columnsOf = [&] {
        auto st = engine->prepare(all);
        st->bind(0, Variant(1.0));
        st->execute();
        return st->columnCount();
    };
    EXPECT_EQ(columnsOf(), 2);
    engine->prepare(QStringLiteral("alter table peca add peso number"))->execute();
    EXPECT_EQ(columnsOf(), 3);
}

TEST_F(PostgresKeptStatements, AFailedTransactionKeepsTheStatementsForItsNextRun) {
    engine->begin();
    EXPECT_EQ(nameOf(1), QStringLiteral("um"));
    // A statement's failure is undone to its savepoint; the transaction goes on.
    EXPECT_THROW(engine->prepare(QStringLiteral("insert into peca values (1, 'outro')"))->execute(), DatabaseError);
    EXPECT_EQ(nameOf(2), QStringLiteral("dois"));
    // The whole transaction failed (the server's own text): the statement's release waits.
    PQclear(PQexec(pg->conn(), "select 1/0"));
    ASSERT_EQ(PQtransactionStatus(pg->conn()), PQTRANS_INERROR);
    EXPECT_THROW(nameOf(3), DatabaseError);
    engine->rollback();
    EXPECT_EQ(nameOf(3), QStringLiteral("tres"));
    EXPECT_EQ(prepared(), 2); // the query's and the insert's
}

TEST_F(PostgresKeptStatements, ARolesPasswordIsNeverKeptInTheSession) {
    pg->execNative(QStringLiteral("create role papel_kept password 'segredo99'"));
    pg->execNative(QStringLiteral("grant papel_kept to current_user"));
    try {
        engine->prepare(QStringLiteral("set role papel_kept identified by segredo99"))->execute();
    } catch (const DatabaseError&) {
        // whether the server lets the role in is not what is checked here
    }
    // The statement that checked the password, with its value, is gone with its one run.
    EXPECT_EQ(prepared(), 0);
    pg->execNative(QStringLiteral("reset role; drop role papel_kept"));
}

TEST_F(PostgresKeptStatements, TheSessionKeepsNoMoreThanTheCacheHolds) {
    for (int i = 0; i < 100; ++i)
        engine->prepare(QStringLiteral("select %1 n from dual").arg(i))->execute();
    EXPECT_LE(prepared(), 64);
    EXPECT_GE(prepared(), 32);
}

TEST(PostgresStatementCache, TakesWhatWasGivenForTheSameTextAndTypesOnly) {
    postgres::PostgresStatementCache cache(2);
    EXPECT_FALSE(cache.take("select 1", {}));
    EXPECT_TRUE(cache.give("select $1", {1700}, {"a", {1700}}).empty());
    EXPECT_FALSE(cache.take("select $1", {25}));
    EXPECT_FALSE(cache.take("select $2", {1700}));
    EXPECT_TRUE(cache.give("select $1", {1700}, {"b", {1700}}).empty());
    // Beyond its capacity the least recently given back goes.
    const std::vector<QByteArray> dropped = cache.give("select 2", {}, {"c", {}});
    ASSERT_EQ(dropped.size(), 1U);
    EXPECT_EQ(dropped[0], "a");
    const auto taken = cache.take("select $1", {1700});
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->name, "b");
    EXPECT_FALSE(cache.take("select $1", {1700}));
    EXPECT_EQ(cache.clear(), std::vector<QByteArray>{"c"});
    EXPECT_EQ(cache.size(), 0U);
}

} // namespace
