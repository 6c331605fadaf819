// Two connections on one database file: what belongs to a session stays private, and a
// write blocked by the other connection's transaction waits or fails clearly, losing nothing.
#include "support/HostTestDatabase.h"

#include "platform/db/DatabaseError.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

using hosttest::HostTestDatabase;
using hosttest::HostTestOptions;

// Opens two connections to one database: a creates it with demo data, and b joins it as OPERADOR.
// Tests use a to hold state or a transaction and b to see what gets through. How long b waits for
// a lock comes from a virtual method, so a derived fixture can change it without repeating the
// setup.
class TwoConnections : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a usable directory there is no file to open, so the setup stops here and the
        // test body does not run.
        ASSERT_TRUE(dir.isValid());
        HostTestOptions first;
        // A database in a real file, so that a second connection can open the same one.
        first.path = dir.filePath(QStringLiteral("host.db"));
        first.demo = hosttest::hostTestDemo(10);
        a = std::make_unique<HostTestDatabase>(first);
        HostTestOptions second;
        // Needs a to exist already, which fixes the order of the two constructions.
        second.sameDatabaseAs = a.get();
        second.user = QStringLiteral("OPERADOR");
        // Reaches the derived fixture's value because googletest calls SetUp after the object is
        // fully constructed; called from the base constructor, it would give 5000.
        second.busyTimeoutMs = busyTimeoutMs();
        b = std::make_unique<HostTestDatabase>(second);
    }
    virtual int busyTimeoutMs() const { return 5000; }

    // Declared first so that it is destroyed last: members go in reverse order, so b closes, then
    // a, and only then is the directory with the database file removed.
    QTemporaryDir dir;
    std::unique_ptr<HostTestDatabase> a, b;
};

// Both sessions write to the same scratch table under the same key, then to session rows and the
// current company, and each must see only its own. The permitted companies at the end come from
// shared data.
TEST_F(TwoConnections, ScratchListSessionRowsAndCompanyArePrivate) {
    const QString insert =
        QStringLiteral("INSERT INTO TARVO.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( :CHAVE , :DADOS )");
    a->exec(insert, {{QStringLiteral("CHAVE"), 1}, {QStringLiteral("DADOS"), QStringLiteral("A")}});
    a->exec(insert, {{QStringLiteral("CHAVE"), 1}, {QStringLiteral("DADOS"), QStringLiteral("I")}});
    b->exec(insert, {{QStringLiteral("CHAVE"), 1}, {QStringLiteral("DADOS"), QStringLiteral("F")}});
    const QString list =
        QStringLiteral("select caracter from tarvo.clausula_in where chave = 1 order by caracter");
    // Three rows were inserted under key 1 in all; a sees its two and b its one.
    EXPECT_EQ(a->select(list).rows.size(), 2u);
    ASSERT_EQ(b->select(list).rows.size(), 1u);
    EXPECT_EQ(b->scalar(list).toText(), QStringLiteral("F"));

    a->native(QStringLiteral("INSERT INTO TARVO__TARVO_SESSION VALUES ('*BDE*PASSWORD', 'segredo', 1)"));
    // The row was added through the native table name on a, and still must not be visible on b.
    EXPECT_EQ(b->scalar(QStringLiteral("select count(*) from tarvo.tarvo_session")).toInt(), 0);

    const QString set = QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;");
    const QString get = QStringLiteral("select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual");
    a->exec(set, {{QStringLiteral("empresa"), 1.0}});
    EXPECT_TRUE(b->scalar(get).isNull()) << "no company until the host sets one";
    b->exec(set, {{QStringLiteral("empresa"), 2.0}});
    // Read after b has set company 2: the later call must not have replaced the value held by a.
    EXPECT_EQ(a->scalar(get).toInt(), 1);
    EXPECT_EQ(b->scalar(get).toInt(), 2);

    // Shared tables are shared: the permitted companies differ by user only.
    const QString permitted = QStringLiteral("select count(*) from tarvo.empresas_permitidas");
    // The same query gives 4 for a's user and 2 for OPERADOR.
    EXPECT_EQ(a->scalar(permitted).toInt(), 4);
    EXPECT_EQ(b->scalar(permitted).toInt(), 2);
}

// Connection a holds an open transaction on lots 1 and 2 while b updates lot 2. The write must
// wait for the commit and then succeed.
TEST_F(TwoConnections, BlockedWriteWaitsForAShortTransaction) {
    const QString update = QStringLiteral(
        "UPDATE TARVO_PCP.LOTE_SEPARACAO SET PESO_LIMITE_LOTE = :P WHERE ID_LOTE_SEPARACAO = :ID");
    a->db.startTransaction();
    a->exec(update, {{QStringLiteral("P"), 1111.0}, {QStringLiteral("ID"), 1.0}});
    // Lot 2 is the row b wants too, so b is blocked even where locks cover single rows and not the
    // whole database.
    a->exec(update, {{QStringLiteral("P"), 1111.0}, {QStringLiteral("ID"), 2.0}});
    // Commits after 300 ms, well inside the 5000 ms that b may wait. From here until the join,
    // only this thread uses a and only the main thread uses b.
    std::thread holder([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        a->db.commit();
    });
    // Waits for the other transaction (busy timeout), then writes.
    EXPECT_NO_THROW(b->exec(update, {{QStringLiteral("P"), 2222.0}, {QStringLiteral("ID"), 2.0}}));
    // Joined before a is used again, so the two threads never work on that connection at the same
    // time.
    holder.join();
    const QString limit =
        QStringLiteral("select peso_limite_lote from tarvo_pcp.lote_separacao where id_lote_separacao = :ID");
    // Lot 1 keeps the 1111 from a; lot 2 ends at 2222 because b wrote after the commit.
    EXPECT_DOUBLE_EQ(a->scalar(limit, {{QStringLiteral("ID"), 1.0}}).toReal(), 1111.0);
    EXPECT_DOUBLE_EQ(a->scalar(limit, {{QStringLiteral("ID"), 2.0}}).toReal(), 2222.0);
}

// Cuts the wait to 50 ms, so that a blocked write gives up while the other transaction is still
// open.
class TwoConnectionsShortTimeout : public TwoConnections {
    int busyTimeoutMs() const override { return 50; }
};

// The same conflict with nobody to end it in time: b must fail with a lock error, a must still be
// able to commit, and b must succeed on a second try.
TEST_F(TwoConnectionsShortTimeout, BlockedWriteFailsClearlyAndLosesNothing) {
    const QString update = QStringLiteral(
        "UPDATE TARVO_PCP.LOTE_SEPARACAO SET PESO_LIMITE_LOTE = :P WHERE ID_LOTE_SEPARACAO = :ID");
    a->db.startTransaction();
    a->exec(update, {{QStringLiteral("P"), 1111.0}, {QStringLiteral("ID"), 1.0}});
    a->exec(update, {{QStringLiteral("P"), 1111.0}, {QStringLiteral("ID"), 2.0}});
    try {
        // Everything runs on one thread, so a cannot commit while this call waits; the timeout is
        // the only way out.
        b->exec(update, {{QStringLiteral("P"), 2222.0}, {QStringLiteral("ID"), 2.0}});
        ADD_FAILURE() << "the write went through an open transaction";
    } catch (const dbaccess::DatabaseError& e) {
        // Checks one common word and not a full message, since the wording depends on the database
        // in use.
        EXPECT_TRUE(e.message().contains(QStringLiteral("lock"))) << e.message().toStdString();
        // The host's message function words it.
        EXPECT_TRUE(b->scalar(QStringLiteral("select tarvo.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                              {{QStringLiteral("1"), e.message()}})
                        .toText()
                        .startsWith(QStringLiteral("O banco de dados está ocupado")));
    }
    // Commits after b has failed, which shows that the failed write did not disturb the open
    // transaction.
    a->db.commit();
    // The failed write can be retried and nothing of the first one was lost.
    EXPECT_NO_THROW(b->exec(update, {{QStringLiteral("P"), 2222.0}, {QStringLiteral("ID"), 2.0}}));
    const QString limit =
        QStringLiteral("select peso_limite_lote from tarvo_pcp.lote_separacao where id_lote_separacao = :ID");
    // Read through b, the connection that failed: it sees the 1111 committed by a and, in lot 2,
    // its own retried value.
    EXPECT_DOUBLE_EQ(b->scalar(limit, {{QStringLiteral("ID"), 1.0}}).toReal(), 1111.0);
    EXPECT_DOUBLE_EQ(b->scalar(limit, {{QStringLiteral("ID"), 2.0}}).toReal(), 2222.0);
}

} // namespace
