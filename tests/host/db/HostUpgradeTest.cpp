// The upgrade of a host database made by an older version: it gets the lots' change feed
// (notices on the server) and the sample rule that also records a new author or time,
// once, and keeps its rows.
#include "host/db/HostDatabase.h"
#include "host/db/postgres/PostgresHostDatabase.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/postgres/PostgresResult.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "support/HostTestDatabase.h"
#include "support/TestEngine.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <mutex>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Puts back a trigger that fires on AMOSTRA alone; it has the same name as the current one, so the
// DROP must come first. COALESCE makes a null mark equal to 'N', so writing 'N' over null records
// nothing. The date is counted in days from 30/12/1899, rounded to whole seconds: 13/12/2024 12:00
// is Julian day 2460658.0, less 2415018.5 gives 45639.5.
const char* const oldSampleRuleSqlite =
    "DROP TRIGGER TARVO_PCP__PRE_ETIQUETA_HISTORICO_AMOSTRA;"
    "CREATE TRIGGER TARVO_PCP__PRE_ETIQUETA_HISTORICO_AMOSTRA AFTER UPDATE OF AMOSTRA ON "
    "TARVO_PCP__PRE_ETIQUETA "
    "WHEN COALESCE(OLD.AMOSTRA, 'N') <> COALESCE(NEW.AMOSTRA, 'N') BEGIN "
    "INSERT INTO TARVO_PCP__HISTORICO_LOTE (ID_LOTE_SEPARACAO, ID_PRE_ETIQUETA, TIPO, AMOSTRA_ANTERIOR, "
    "AMOSTRA_NOVA, "
    "AMOSTRA_AUTOMATICA, USUARIO, DATA_ALTERACAO) VALUES (NEW.ID_LOTE_SEPARACAO, NEW.ID_PRE_ETIQUETA, 'A', "
    "COALESCE(OLD.AMOSTRA, 'N'), COALESCE(NEW.AMOSTRA, 'N'), COALESCE(NEW.AMOSTRA_AUTOMATICA, 0), NULL, "
    "round((julianday('now', 'localtime') - 2415018.5) * 86400) / 86400.0); END;";
// Just the trigger is replaced here; the function it runs stays as installed. AFTER UPDATE OF
// amostra fires when the statement's SET list names amostra, so an update that writes the author
// alone leaves no history row under this rule.
const char* const oldSampleRulePostgres =
    "DROP TRIGGER pre_etiqueta_historico_amostra ON tarvo_pcp.pre_etiqueta;"
    "CREATE TRIGGER pre_etiqueta_historico_amostra AFTER UPDATE OF amostra ON tarvo_pcp.pre_etiqueta FOR "
    "EACH ROW "
    "WHEN (coalesce(OLD.amostra, 'N') <> coalesce(NEW.amostra, 'N')) "
    "EXECUTE FUNCTION tarvo_pcp.pre_etiqueta_historico_amostra();";
// Takes away the feed's six triggers and then its table. The triggers go by name because SQLite
// drops with a table just the triggers attached to that table.
const char* const noFeedSqlite =
    "DROP TRIGGER TARVO_PCP__LOTE_SEPARACAO_ALTERADO_INS; DROP TRIGGER "
    "TARVO_PCP__LOTE_SEPARACAO_ALTERADO_UPD;"
    "DROP TRIGGER TARVO_PCP__LOTE_SEPARACAO_ALTERADO_DEL; DROP TRIGGER TARVO_PCP__PRE_ETIQUETA_ALTERADO_INS;"
    "DROP TRIGGER TARVO_PCP__PRE_ETIQUETA_ALTERADO_UPD; DROP TRIGGER TARVO_PCP__PRE_ETIQUETA_ALTERADO_DEL;"
    "DROP TABLE TARVO_PCP__LOTE_ALTERADO;";
// The triggers go before the function: PostgreSQL refuses to drop a function while a trigger still
// depends on it.
const char* const noFeedPostgres =
    "DROP TRIGGER lote_separacao_notifica_alteracao ON tarvo_pcp.lote_separacao;"
    "DROP TRIGGER pre_etiqueta_notifica_alteracao ON tarvo_pcp.pre_etiqueta;"
    "DROP FUNCTION tarvo_pcp.lote_notifica_alteracao();";

// What makes a database of the current version an older one, in the engine's own SQL.
struct Older {
    // Shown by SCOPED_TRACE, so a failure says which older form it came from.
    const char* what;
    // Run in order, one native() call each; an entry may itself hold several statements separated
    // by semicolons.
    std::vector<const char*> onSqlite;
    std::vector<const char*> onPostgres;
};

// A host database (a file, or a database on the test server) reached the way lotes-db
// reaches it: by its name alone.
class HostDatabaseOnDisk {
public:
    // Leaves a database of the current version with no connection of this object open. The tests
    // then take parts away with native() to make it an older one.
    HostDatabaseOnDisk() {
        if (dbtest::onPostgres()) {
            server_ = std::make_unique<dbtest::ServerDatabase>(dbtest::ServerDatabase::Content::HostSchema);
        } else {
            // The local database object installs the schema in the file and is destroyed at the
            // end of this block, so later calls find the finished file and open it themselves.
            hosttest::HostTestOptions options;
            options.path = dir_.filePath(QStringLiteral("older.db"));
            hosttest::HostTestDatabase made(options);
        }
    }
    // Runs the engine's own SQL as the owner of the database.
    void native(const char* sql) {
        // The temporary connection lives until the end of the whole statement, so get() stays
        // valid while exec runs, and the connection closes right after.
        if (server_) {
            dbaccess::postgres::exec(dbaccess::postgres::connectBare(server_->conninfo()).get(),
                                     QString::fromUtf8(sql));
            return;
        }
        sqlite3* db = nullptr;
        sqlite3_open(path().toUtf8().constData(), &db);
        char* error = nullptr;
        // sqlite3_exec runs the statements of the string one after the other and stops at the
        // first that fails; those before it stay done unless the string opened a transaction.
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        // The message is copied before sqlite3_free releases it; on success error stays null and
        // the copy is empty.
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        // Thrown after the handle is closed, so a failing statement doesn't leave the file open.
        if (rc != SQLITE_OK) throw std::runtime_error(message);
    }
    // A connection string on the server, the file's path on SQLite.
    QString conninfo() const { return server_ ? server_->conninfo() : path(); }
    bool upgrade() {
        // True means the upgrade changed something, false that nothing was lacking. The call
        // changes no member of this object, which lets several threads make it on one
        // HostDatabaseOnDisk.
        return server_ ? hostdb::postgres::upgradeDatabase(server_->conninfo())
                       : hostdb::upgradeDatabase(path());
    }
    // A connection of the access layer, as the owner.
    std::shared_ptr<dbaccess::EngineConnection> connect() {
        // Each call opens a connection of its own, so two results can play two workstations, one
        // that writes and one that watches.
        if (server_) return dbaccess::postgres::PostgresConnection::open(server_->conninfo());
        return dbaccess::sqlite::SqliteConnection::open(path());
    }

private:
    // Must name the same file the constructor made.
    QString path() const { return dir_.filePath(QStringLiteral("older.db")); }
    // Removes the folder and the file in it when the object goes. It is declared first, so it
    // exists before the constructor's body asks it for a path.
    QTemporaryDir dir_;
    // Null on SQLite; the methods choose the engine by it.
    std::unique_ptr<dbtest::ServerDatabase> server_;
};

// Goes through the access layer, so the SQL may use sysdate, dual and schema.table names on both
// engines, unlike native(), which takes the engine's own dialect.
void run(dbaccess::EngineConnection& conn, const char* sql) {
    conn.prepare(QString::fromUtf8(sql))->execute();
}

// The first column of each row, as text.
QStringList column(dbaccess::EngineConnection& conn, const char* sql) {
    auto st = conn.prepare(QString::fromUtf8(sql));
    st->execute();
    QStringList values;
    // readRow fills a cell for each column, so the buffer has to hold the whole row although just
    // the first cell is used. A query must therefore have at least one column.
    std::vector<dbaccess::Cell> cells(std::size_t(st->columnCount()));
    while (st->next()) {
        st->readRow(cells.data());
        const dbaccess::Cell& cell = cells.front();
        // The same number can come back as an integer, a real or text depending on the engine;
        // turning all into text lets one expected list serve both.
        values << (cell.type == dbaccess::Variant::Type::Int ? QString::number(cell.i)
                   : cell.type == dbaccess::Variant::Type::Real
                       ? QString::number(cell.d)
                       : QString::fromUtf8(cell.data, qsizetype(cell.size)));
    }
    return values;
}

// Lot 7 with pre-label 71, a sample marked by SUPERVISOR; its limit changed once.
void addRows(dbaccess::EngineConnection& conn) {
    // Inserts leave no history, even of a pre-label that is already a sample: the rules watch
    // updates.
    run(conn,
        "insert into tarvo_pcp.lote_separacao (id_lote_separacao, codigo_empresa, sequencial_produto, "
        "data_lote, sequencia_lote, peso_limite_lote, situacao) values (7, 1, 1, sysdate, 1, 100, 'A')");
    run(conn, "insert into tarvo_pcp.pre_etiqueta (id_pre_etiqueta, id_lote_separacao, amostra, "
              "amostra_automatica, "
              "user_separacao_amostra) values (71, 7, 'S', 0, 'SUPERVISOR')");
    // The change from 100 to 120 writes the one history row, of type 'P'. Later checks on type 'A'
    // therefore don't see it.
    run(conn, "update tarvo_pcp.lote_separacao set peso_limite_lote = 120 where id_lote_separacao = 7");
}

// Gives lots, pre-labels and history rows as one text, so "1/1/1" checks that all three tables
// kept their rows.
const char* const rowCounts = "select (select count(*) from tarvo_pcp.lote_separacao) || '/' || "
                              "(select count(*) from tarvo_pcp.pre_etiqueta) || '/' || "
                              "(select count(*) from tarvo_pcp.historico_lote) from dual";

// Makes each older form in a fresh database, fills it, upgrades it twice and then writes through
// one connection while another watches. The last part proves that the installed rules work, not
// merely that they exist.
TEST(HostUpgrade, AnOlderDatabaseGetsWhatItLacksOnceAndKeepsItsRows) {
    // The parts are taken away singly and together, so the upgrade has to look for each by itself.
    // A feed that lacks a single trigger counts as incomplete too.
    const Older olders[] = {
        {"without the change feed", {noFeedSqlite}, {noFeedPostgres}},
        {"without one of the feed's rules",
         {"DROP TRIGGER TARVO_PCP__PRE_ETIQUETA_ALTERADO_DEL"},
         {"DROP TRIGGER pre_etiqueta_notifica_alteracao ON tarvo_pcp.pre_etiqueta"}},
        {"with the sample rule that watched the mark alone", {oldSampleRuleSqlite}, {oldSampleRulePostgres}},
        {"with neither", {noFeedSqlite, oldSampleRuleSqlite}, {noFeedPostgres, oldSampleRulePostgres}},
    };
    for (const Older& older : olders) {
        SCOPED_TRACE(older.what);
        HostDatabaseOnDisk database;
        // The parts go before the rows are added, so the rows are written under the older rules.
        for (const char* sql : dbtest::onPostgres() ? older.onPostgres : older.onSqlite)
            database.native(sql);
        {
            // The block lets go of this connection before the upgrade opens the database.
            const auto conn = database.connect();
            addRows(*conn);
            EXPECT_EQ(column(*conn, rowCounts), QStringList{QStringLiteral("1/1/1")});
        }
        EXPECT_TRUE(database.upgrade());
        EXPECT_FALSE(database.upgrade()) << "a second upgrade changes nothing";

        // Two connections are needed: SQLite's data version tells a connection about commits made
        // by others, not about its own.
        const auto watcher = database.connect();
        const auto writer = database.connect();
        EXPECT_EQ(column(*watcher, rowCounts), QStringList{QStringLiteral("1/1/1")}) << "the rows are kept";
        // Must come before the write, because PostgreSQL delivers to a session just the notices
        // committed after its LISTEN.
        watcher->listen(QStringLiteral("lotes_lote"));
        const std::int64_t version = watcher->dataVersion();
        // The mark written again by someone else: recorded, and the lot's change is seen.
        run(*writer, "update tarvo_pcp.pre_etiqueta set user_separacao_amostra = 'OPERADOR' where "
                     "id_pre_etiqueta = 71");
        // "SS" is the mark before and after: it stayed S while the author went from SUPERVISOR to
        // OPERADOR. The older rule would have recorded nothing, so this row shows that the rule
        // was replaced.
        EXPECT_EQ(column(*writer, "select amostra_anterior || amostra_nova from tarvo_pcp.historico_lote "
                                  "where tipo = 'A'"),
                  QStringList{QStringLiteral("SS")});
        if (dbtest::onPostgres()) {
            std::vector<dbaccess::EngineNotification> arrived;
            // Notices arrive a little after the commit, so this polls up to 250 times with 20 ms
            // between, about 5 seconds, and stops at the first batch.
            for (int poll = 0; poll < 250 && arrived.empty(); ++poll) {
                arrived = watcher->takeNotifications();
                if (arrived.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // ASSERT, not EXPECT: front() on an empty vector is undefined, so the test must stop
            // here when nothing came.
            ASSERT_EQ(arrived.size(), 1u);
            // The payload is the lot's id, 7, and not that of the pre-label written, 71.
            EXPECT_EQ(arrived.front().payload, QStringLiteral("7"));
        } else {
            EXPECT_NE(watcher->dataVersion(), version);
            // The row with the highest version is the latest change. Older rows may be there too,
            // since the feed was partly or wholly in place when addRows ran in some cases.
            EXPECT_EQ(column(*watcher, "select id_lote_separacao from tarvo_pcp.lote_alterado "
                                       "where versao = (select max(versao) from tarvo_pcp.lote_alterado)"),
                      QStringList{QStringLiteral("7")});
        }
    }
}

// Three threads upgrade one database that lacks both the feed and the newer sample rule. One of
// them must do the work, and the others must return false without an error.
TEST(HostUpgrade, UpgradesRunAtOnceInstallOnceAndTheOthersSayNothingChanged) {
    HostDatabaseOnDisk database;
    const std::vector<const char*> older =
        dbtest::onPostgres() ? std::vector<const char*>{noFeedPostgres, oldSampleRulePostgres}
                             : std::vector<const char*>{noFeedSqlite, oldSampleRuleSqlite};
    for (const char* sql : older)
        database.native(sql);
    constexpr int upgrades = 3;
    // ready is the starting gate, changed counts the upgrades that returned true. Both are atomic
    // because the threads write them without the lock.
    std::atomic<int> ready{0}, changed{0};
    std::mutex guard;
    std::vector<std::string> failures;
    std::vector<std::thread> threads;
    for (int i = 0; i < upgrades; ++i) {
        threads.emplace_back([&] {
            // Each thread reports itself and waits for the rest, so that the upgrades start close
            // together and really compete.
            ++ready;
            while (ready.load() < upgrades)
                std::this_thread::yield();
            // An exception that leaves a thread's function ends the whole program, so it is kept
            // as text and judged after the join.
            try {
                if (database.upgrade()) ++changed;
            } catch (const std::exception& e) {
                const std::lock_guard<std::mutex> lock(guard);
                failures.emplace_back(e.what());
            }
        });
    }
    // After the joins no thread touches failures, so it is read below without the lock.
    for (std::thread& t : threads)
        t.join();
    // The message is built just when the check fails, that is when failures has a first element.
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(changed.load(), 1);
    EXPECT_FALSE(database.upgrade());
}

// Brings back a database with wider rights and a settable clock, upgrades it as the owner, and
// then tries as an ordinary user what must no longer work.
TEST(HostUpgrade, AnOlderServerDatabaseGetsTheUsersRightsAndThePlantsClock) {
    if (!dbtest::onPostgres()) GTEST_SKIP() << "the server's rights and clock";
    // Before: every user wrote every table and made tables, and SYSDATE read a setting.
    HostDatabaseOnDisk database;
    // In this older function an empty or unset lotes.sysdate falls back to the server's time: the
    // argument true makes current_setting return null instead of failing, and nullif turns '' into
    // null.
    database.native(
        "DROP TABLE ora.server_clock, ora.fixed_clock;"
        "CREATE OR REPLACE FUNCTION ora.ora_sysdate() RETURNS timestamp(0) LANGUAGE sql STABLE AS "
        "$$ SELECT coalesce(nullif(current_setting('lotes.sysdate', true), '')::timestamp(0), "
        "localtimestamp(0)) $$;"
        "GRANT CREATE ON SCHEMA tarvo_pcp TO tarvo;");
    EXPECT_TRUE(database.upgrade());
    EXPECT_FALSE(database.upgrade()) << "a second upgrade changes nothing";

    const auto owner = dbaccess::postgres::connectBare(database.conninfo());
    // libpq takes the last value when a keyword is repeated, so the added user replaces one
    // already in the string.
    const auto operador =
        dbaccess::postgres::connectBare(database.conninfo() + QStringLiteral(" user=operador"));
    // With the older function this would make SYSDATE read 31/12/1999, and the comparison below
    // would give 'f'. Getting 't' shows that the setting no longer counts.
    dbaccess::postgres::exec(operador.get(), QStringLiteral("SET lotes.sysdate = '1999-12-31'"));
    EXPECT_EQ(
        dbaccess::postgres::exec(operador.get(), QStringLiteral("SELECT ora.ora_sysdate() > '2020-01-01'"))
            .text(0, 0),
        QStringLiteral("t"));
    // Each statement is a transaction of its own, so the first refusal leaves the connection
    // usable for the second.
    for (const char* refused :
         {"INSERT INTO tarvo_pcp.lote_separacao (id_lote_separacao, codigo_empresa, "
          "sequencial_produto, data_lote, sequencia_lote, situacao) VALUES (8, 1, 1, now(), 1, 'A')",
          "CREATE TABLE tarvo_pcp.minha (x int)"}) {
        EXPECT_THROW(dbaccess::postgres::exec(operador.get(), QString::fromUtf8(refused)),
                     dbaccess::DatabaseError)
            << refused;
    }
    // The table dropped above is back with a single row, and the second upgrade added none.
    EXPECT_EQ(dbaccess::postgres::exec(owner.get(), QStringLiteral("SELECT count(*) FROM ora.server_clock"))
                  .text(0, 0),
              QStringLiteral("1"));
}

} // namespace
