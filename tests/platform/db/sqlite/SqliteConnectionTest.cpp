// The SQLite engine: opening and adopting connections, stored routines, session-private
// objects, the translation cache, and sharing one file between connections.
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FetchProgress.h"
#include "platform/db/Progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbaccess;
using dbaccess::sqlite::SqliteConnection;

namespace {

// Runs a statement and returns its rows as text ("" for null), for compact checks.
std::vector<std::vector<QString>> rows(EngineConnection& conn, const QString& sql,
                                       const std::vector<Variant>& params = {}) {
    auto st = conn.prepare(sql);
    // Positions count from zero and follow the distinct parameter names, not their uses, so ":a +
    // :a" takes one value.
    for (std::size_t i = 0; i < params.size(); ++i)
        st->bind(int(i), params[i]);
    st->execute();
    std::vector<std::vector<QString>> out;
    // One buffer of cells, sized to the column count, serves all rows; each readRow overwrites it,
    // which is why the values are turned into strings before the next step.
    std::vector<Cell> cells(std::size_t(st->columnCount()));
    while (st->next()) {
        st->readRow(cells.data());
        std::vector<QString> row;
        for (const Cell& c : cells) {
            switch (c.type) {
            case Variant::Type::Null:
                // A default QString compares equal to "", so these checks cannot tell a null from
                // an empty text.
                row.push_back({});
                break;
            case Variant::Type::Int:
                row.push_back(QString::number(c.i));
                break;
            case Variant::Type::Real:
            case Variant::Type::DateTime:
                // A date-time arrives as its day count. QString::number keeps six significant
                // digits here, so a larger number or a time of day would be rounded; this form
                // suits small values.
                row.push_back(QString::number(c.d));
                break;
            default:
                // The length is passed along because the cell gives a pointer and a size; fromUtf8
                // then copies the bytes out of it.
                row.push_back(QString::fromUtf8(c.data, qsizetype(c.size)));
                break;
            }
        }
        out.push_back(row);
    }
    return out;
}

// Like rows, but any result is left unread and the statement is released on return.
void exec(EngineConnection& conn, const QString& sql, const std::vector<Variant>& params = {}) {
    auto st = conn.prepare(sql);
    for (std::size_t i = 0; i < params.size(); ++i)
        st->bind(int(i), params[i]);
    st->execute();
}

// A database with a stored function, a stored procedure and a session-private table.
void installRoutines(SqliteConnection& conn) {
    // Dots in a routine or table name become double underscores in the catalog: app.pkg.double_it
    // is looked up as APP__PKG__DOUBLE_IT. The bodies are kept as Oracle text and take their
    // arguments as :1 and so on. The native call accepts several statements in one text, which the
    // translated path refuses.
    conn.execNative(QStringLiteral(
        "CREATE TABLE ORA_ROUTINE (NAME TEXT PRIMARY KEY, KIND TEXT NOT NULL, ARG_COUNT INTEGER NOT NULL,"
        "  BODY TEXT NOT NULL);"
        "CREATE TABLE ORA_SESSION_OBJECT (SEQ INTEGER PRIMARY KEY, DDL TEXT NOT NULL);"
        "CREATE TABLE APP__LOG (MSG VARCHAR2(100), WHEN_ DATE);"
        "INSERT INTO ORA_SESSION_OBJECT VALUES (1, 'CREATE TEMP TABLE IF NOT EXISTS APP__SCRATCH (K NUMBER, "
        "V VARCHAR2(10))');"
        "INSERT INTO ORA_ROUTINE VALUES ('APP__PKG__DOUBLE_IT', 'FUNCTION', 1, 'select :1 * 2 from dual');"
        "INSERT INTO ORA_ROUTINE VALUES ('APP__PKG__SCRATCH_COUNT', 'FUNCTION', 0, 'select count(*) from "
        "app.scratch');"
        "INSERT INTO ORA_ROUTINE VALUES ('APP__PKG__LOG', 'PROCEDURE', 1,"
        "  'BEGIN insert into app.log (msg) values (:1); insert into app.log (msg) values (:1 || ''!''); "
        "END;');"));
    // Comes after the inserts because the scratch table is created from the DDL rows just stored.
    // Tests that add routines later call it again, which the IF NOT EXISTS in that DDL allows.
    conn.loadSessionObjects();
}

} // namespace

TEST(SqliteConnection, StoredRoutinesRunAsFunctionsAndProcedures) {
    auto conn = SqliteConnection::open(QStringLiteral(":memory:"));
    installRoutines(*conn);

    EXPECT_EQ(rows(*conn, "select app.pkg.double_it(21) r from dual")[0][0], "42");
    // A package function called without parentheses.
    exec(*conn, "insert into app.scratch (k) values (1)");
    // The function's own query must run on the calling connection: the row it counts lies in a
    // temporary table that no other connection can see.
    EXPECT_EQ(rows(*conn, "select app.pkg.scratch_count from dual")[0][0], "1");
    // A procedure called from a block, its parameter bound by name once for both uses.
    exec(*conn, "BEGIN app.pkg.log(:m); END;", {Variant("oi")});
    const auto log = rows(*conn, "select msg from app.log order by msg");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0][0], "oi");
    EXPECT_EQ(log[1][0], "oi!");
}

TEST(SqliteConnection, ErrorsInsideRoutinesReachTheCaller) {
    auto conn = SqliteConnection::open(QStringLiteral(":memory:"));
    installRoutines(*conn);
    conn->execNative(
        QStringLiteral("INSERT INTO ORA_ROUTINE VALUES ('APP__FAIL', 'PROCEDURE', 0, "
                       "'select raise_application_error(-20001, ''Lote bloqueado'') from dual')"));
    // The routine was added after installRoutines had loaded the catalog, so it is loaded again
    // before the call.
    conn->loadSessionObjects();
    try {
        exec(*conn, "BEGIN APP.FAIL; END;");
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        // The code and text raised inside the body must survive the way out through the procedure
        // and the block. Looking for a part of the message leaves room for words around it.
        EXPECT_TRUE(e.message().contains("ORA-20001: Lote bloqueado")) << e.message().toStdString();
    }
    EXPECT_THROW(exec(*conn, "select app.pkg.no_such_routine(1) from dual"), DatabaseError);
}

// A fetch whose rows each call a stored function: the cancel is mostly heard inside the
// function's own statement, and must still stop the fetch as a cancel, never as an error
// of the function carrying the cancel's words.
TEST(SqliteConnection, ACancelHeardInsideAStoredFunctionStopsTheFetchAsACancel) {
    auto conn = SqliteConnection::open(QStringLiteral(":memory:"));
    installRoutines(*conn);
    // The table holds the digits 0 to 9, so each call of the function counts 10 x 10 x 10 x 10 =
    // 10,000 combinations, and the query below makes up to 1,000 such calls. Most of the work thus
    // lies inside the function, where the cancel has to be noticed.
    conn->execNative(QStringLiteral(
        "CREATE TABLE APP__DIGIT (N NUMBER);"
        "WITH RECURSIVE D(N) AS (SELECT 0 UNION ALL SELECT N + 1 FROM D WHERE N < 9) "
        "INSERT INTO APP__DIGIT SELECT N FROM D;"
        "INSERT INTO ORA_ROUTINE VALUES ('APP__PKG__HEAVY', 'FUNCTION', 1, 'select count(*) from app.digit a, "
        "app.digit b, app.digit c, app.digit d where a.n + :1 >= 0');"));
    conn->loadSessionObjects();

    // Cancels at its second look, once the fetch is under way.
    struct CancelSoon : platform::ProgressMonitor {
        int looks = 0;
        // The first look returns true and lets the work go on; the second returns false, which
        // asks for the cancel.
        bool update(const QString&, qint64, qint64) override { return ++looks < 2; }
    } watcher;
    // Makes the watcher the active monitor until the end of the test, so it must be declared after
    // the watcher and be destroyed before it.
    const platform::ProgressScope scope(watcher);
    auto st = conn->prepare(QStringLiteral("select app.pkg.heavy(a.n) from app.digit a, app.digit b, app.digit c"));
    try {
        FetchProgress progress;
        st->executeToFetch();
        std::vector<Cell> cells(1);
        while (st->next())
            st->readRow(cells.data());
        FAIL() << "the fetch read to the end";
    } catch (const platform::ProgressCancelled&) {
    } catch (const std::exception& e) {
        FAIL() << "the cancel came back as: " << e.what();
    }
    // Gives up the interrupted result set before the connection is used for another query.
    st->discardRows();
    // Exactly two looks: once the answer was to stop, neither the inner statement nor the outer
    // fetch may ask again.
    EXPECT_EQ(watcher.looks, 2);
    EXPECT_EQ(rows(*conn, "select app.pkg.double_it(21) r from dual")[0][0], "42") << "the connection goes on";
}

TEST(SqliteConnection, SameTextIsTranslatedOnce) {
    auto conn = SqliteConnection::open(QStringLiteral(":memory:"));
    // The counter is read as a difference, so whatever was translated while opening does not
    // matter.
    const int before = conn->translationCount();
    const QString sql = QStringLiteral("select :a + :a x from dual");
    EXPECT_EQ(rows(*conn, sql, {Variant(2)})[0][0], "4");
    // A new value with the same text must reuse the translation and still give its own result, 5 +
    // 5, not the earlier 4.
    EXPECT_EQ(rows(*conn, sql, {Variant(5)})[0][0], "10");
    EXPECT_EQ(conn->translationCount(), before + 1);
    // DDL changes the catalog: cached translations are dropped.
    exec(*conn, "create table app__t (d date)");
    // Read after the DDL so that its own translation is left out; the one added below is the
    // repeated query, translated afresh.
    const int afterDdl = conn->translationCount();
    rows(*conn, sql, {Variant(1)});
    EXPECT_EQ(conn->translationCount(), afterDdl + 1);
}

TEST(SqliteConnection, AdoptingAHostConnectionOpensNoSecondOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("host.db");
    SqliteConnection::Options options;
    options.create = true;
    options.user = "operador";
    auto host = SqliteConnection::open(path, options);
    installRoutines(*host);
    exec(*host, "insert into app.scratch (k) values (7)");

    // The scratch table is private to a connection: seeing the host's row proves the
    // adopted connection is the host's own.
    auto adopted = SqliteConnection::adopt(host->db());
    EXPECT_EQ(adopted->db(), host->db());
    EXPECT_EQ(rows(*adopted, "select k from app.scratch")[0][0], "7");
    // No user was passed to adopt, so the name is the one the host was opened with, in upper case.
    EXPECT_EQ(rows(*adopted, "select user from dual")[0][0], "OPERADOR");
    // Letting go of the adopter must not close the shared handle or remove the functions
    // registered on it, since the host still uses both.
    adopted.reset();
    // The host's connection and its functions outlive the adopter.
    EXPECT_EQ(rows(*host, "select app.pkg.double_it(2) from dual")[0][0], "4");
}

TEST(SqliteConnection, AdoptingABareConnectionSetsItUpForTheConnectionsLife) {
    // The test opened this handle and closes it itself at the end; adopting does not take over
    // ownership.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    auto adopted = SqliteConnection::adopt(raw, "fulano");
    EXPECT_EQ(rows(*adopted, "select nvl(null, user) from dual")[0][0], "FULANO");
    // Adopting the same handle again gives the same connection and state.
    EXPECT_EQ(SqliteConnection::adopt(raw, "outro"), adopted);
    adopted.reset();
    // The functions stay usable after the adopter lets go; they go with the connection.
    auto again = SqliteConnection::adopt(raw);
    EXPECT_EQ(rows(*again, "select user from dual")[0][0], "FULANO");
    again.reset();
    // sqlite3_close refuses with SQLITE_BUSY while a prepared statement is still open, so
    // SQLITE_OK also shows that the adopter left none behind.
    EXPECT_EQ(sqlite3_close(raw), SQLITE_OK);
}

TEST(SqliteConnection, SessionObjectsArePrivateToEachConnection) {
    QTemporaryDir dir;
    const QString path = dir.filePath("shared.db");
    SqliteConnection::Options options;
    options.create = true;
    auto a = SqliteConnection::open(path, options);
    installRoutines(*a);
    // Opened without running installRoutines: its scratch table has to come from the DDL that the
    // first connection stored in the file.
    auto b = SqliteConnection::open(path);

    exec(*a, "insert into app.scratch (k, v) values (1, 'A')");
    exec(*b, "insert into app.scratch (k, v) values (1, 'B')");
    EXPECT_EQ(rows(*a, "select v from app.scratch"), (std::vector<std::vector<QString>>{{"A"}}));
    EXPECT_EQ(rows(*b, "select v from app.scratch"), (std::vector<std::vector<QString>>{{"B"}}));
}

TEST(SqliteConnection, WriteBlockedByAnotherTransactionWaitsOrFailsClearly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("busy.db");
    SqliteConnection::Options options;
    options.create = true;
    // A short wait keeps the blocked write below from holding up the test.
    options.busyTimeoutMs = 100;
    auto a = SqliteConnection::open(path, options);
    exec(*a, "create table app__t (n number)");
    auto b = SqliteConnection::open(path, options);

    // From the insert until the commit this connection holds SQLite's single write lock, so the
    // other one waits out its 100 ms and then gets the error.
    a->begin();
    exec(*a, "insert into app.t values (1)");
    try {
        exec(*b, "insert into app.t values (2)");
        FAIL() << "the second writer was not blocked";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("locked")) << e.message().toStdString();
    }
    a->commit();
    // Once the lock is gone the same write goes through; nothing is lost.
    exec(*b, "insert into app.t values (2)");
    EXPECT_EQ(rows(*a, "select count(*) from app.t")[0][0], "2");
}

TEST(SqliteConnection, OpeningRefusesMissingFilesAndNonDatabases) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.db");
    EXPECT_THROW(SqliteConnection::open(missing), DatabaseError);
    // SQLite's plain open call would create the file; a mistyped path must not leave a new
    // database behind.
    EXPECT_FALSE(QFile::exists(missing));

    const QString text = dir.filePath("notes.txt");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    try {
        SqliteConnection::open(text);
        FAIL() << "a text file was opened as a database";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("not a database")) << e.message().toStdString();
    }
    QFile check(text);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // The refusal must leave the file byte for byte as it was.
    EXPECT_EQ(check.readAll(), QByteArray(4096, 'x'));
}

TEST(SqliteConnection, DeclaredTypesGiveFieldKinds) {
    auto conn = SqliteConnection::open(QStringLiteral(":memory:"));
    exec(*conn, "create table app__k (t varchar2(40), n number, d date, b blob, i integer)");
    // The table is empty and the statement is not executed, so the kinds can only come from the
    // declared types and the expressions. A NUMBER counts as Float because it may hold fractions,
    // while the concatenation and sysdate have no declared type and are judged by what they
    // compute.
    auto st = conn->prepare("select t, n, d, b, i, t || 'x' tx, sysdate s from app.k");
    ASSERT_EQ(st->columnCount(), 7);
    EXPECT_EQ(st->column(0).kind, FieldKind::Text);
    EXPECT_EQ(st->column(0).size, 40);
    EXPECT_EQ(st->column(1).kind, FieldKind::Float);
    EXPECT_EQ(st->column(2).kind, FieldKind::DateTime);
    EXPECT_EQ(st->column(3).kind, FieldKind::Blob);
    EXPECT_EQ(st->column(4).kind, FieldKind::Integer);
    EXPECT_EQ(st->column(5).kind, FieldKind::Text);
    EXPECT_EQ(st->column(5).name, "TX");
    EXPECT_EQ(st->column(6).kind, FieldKind::DateTime);
}

TEST(SqliteConnection, LikeTellsLetterCaseApartAsOracleDoes) {
    auto conn = SqliteConnection::open(QStringLiteral(":memory:"));
    exec(*conn, "create table app__s (name varchar2(30))");
    exec(*conn, "insert into app.s values ('*BDE*LANGUAGE')");
    exec(*conn, "insert into app.s values ('*bde*language')");
    // SQLite's own LIKE ignores the case of ASCII letters and would return both rows. The
    // asterisks are ordinary characters in a LIKE pattern.
    EXPECT_EQ(rows(*conn, "select name from app.s where name like '*BDE*%'"),
              (std::vector<std::vector<QString>>{{"*BDE*LANGUAGE"}}));
}

TEST(SqliteConnection, ADoubleQuotedWordIsANameOnlyAsInOracle) {
    auto conn = SqliteConnection::open(QStringLiteral(":memory:"));
    exec(*conn, "create table app__s (ativo number)");
    exec(*conn, "insert into app.s values (1)");
    EXPECT_EQ(rows(*conn, "select \"ATIVO\" from app.s"), (std::vector<std::vector<QString>>{{"1"}}));
    // An unknown quoted name fails instead of becoming the text 'INATIVO'.
    EXPECT_THROW(rows(*conn, "select 1 from app.s where \"INATIVO\" = 1"), dbaccess::DatabaseError);
}

// One text is one statement: nothing after a ';' or a NUL ever runs, and what SQLite does not
// read is refused rather than dropped.
TEST(SqliteConnection, ATextRunsAsOneStatementOrNotAtAll) {
    auto conn = SqliteConnection::open(QStringLiteral(":memory:"));
    conn->execNative(QStringLiteral("CREATE TABLE APP__LOT (ID NUMBER); INSERT INTO APP__LOT VALUES (1), (2)"));
    // Read as a C string, this text ends at the NUL, and what is left is a DELETE without its
    // WHERE clause, which would empty the table.
    const QString nul = QStringLiteral("DELETE FROM app.lot") + QChar(0) + QStringLiteral(" WHERE id = 1");
    const QString cases[] = {
        QStringLiteral("SELECT 1 FROM DUAL; DELETE FROM app.lot"),
        QStringLiteral("select 1 from dual;"),
        QStringLiteral("DELETE FROM app.lot WHERE id = 1; DELETE FROM app.lot"),
        QStringLiteral("DELETE FROM app.lot WHERE id IN (SELECT 1 FROM dual; DELETE FROM app.lot)"),
        QStringLiteral("BEGIN DELETE FROM app.lot WHERE id IN (1; DELETE FROM app.lot); END;"),
        nul,
    };
    for (const QString& sql : cases) {
        try {
            exec(*conn, sql);
            ADD_FAILURE() << "ran: " << sql.toStdString();
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith("ORA-00911: invalid character")) << e.message().toStdString();
        }
        // Both rows must still be there after each text, so the part before the ';' did not run
        // either: the refusal comes before anything is executed. A lone ';' at the end is refused
        // too.
        EXPECT_EQ(rows(*conn, "select count(*) from app.lot")[0][0], "2") << sql.toStdString();
    }
    // Literals and comments may hold ';'.
    EXPECT_EQ(rows(*conn, "select 'a;b' /* ; */ from dual -- ;")[0][0], "a;b");
}

// A failing block leaves nothing of what it did before the failure, as on Oracle; a good
// block and a block inside an open transaction keep theirs.
TEST(SqliteConnection, AFailingBlockIsUndoneWhole) {
    auto conn = SqliteConnection::open(QStringLiteral(":memory:"));
    installRoutines(*conn);
    conn->execNative(QStringLiteral(
        "CREATE TABLE APP__LOT (ID NUMBER PRIMARY KEY, V NUMBER NOT NULL); INSERT INTO APP__LOT VALUES (1, 10);"
        "INSERT INTO ORA_ROUTINE VALUES ('APP__PKG__TWO_WRITES', 'PROCEDURE', 0, "
        "'BEGIN update app.lot set v = 20; insert into app.lot values (1, 30); END;')"));
    conn->loadSessionObjects();

    // The first update succeeds and sets 11, then the null breaks the NOT NULL rule. Reading 10
    // afterwards shows that the first update was taken back too.
    EXPECT_THROW(exec(*conn, "BEGIN update app.lot set v = 11; update app.lot set v = null; END;"), DatabaseError);
    EXPECT_EQ(rows(*conn, "select v from app.lot")[0][0], "10");
    // A procedure's writes are undone with it, called bare or from a block.
    EXPECT_THROW(exec(*conn, "app.pkg.two_writes"), DatabaseError);
    EXPECT_THROW(exec(*conn, "BEGIN app.pkg.two_writes; END;"), DatabaseError);
    EXPECT_EQ(rows(*conn, "select v from app.lot")[0][0], "10");

    conn->begin();
    exec(*conn, "update app.lot set v = 12");
    // Inside an open transaction the undo reaches back just to the start of the block: 13 is
    // dropped, the earlier 12 stays, and the transaction remains open for the caller to commit.
    EXPECT_THROW(exec(*conn, "BEGIN update app.lot set v = 13; insert into app.lot values (1, 0); END;"),
                 DatabaseError);
    EXPECT_TRUE(conn->inTransaction());
    EXPECT_EQ(rows(*conn, "select v from app.lot")[0][0], "12");
    // Starts from the 12 that survived, so the value after the commit is 13.
    exec(*conn, "BEGIN update app.lot set v = v + 1; insert into app.log (msg) values ('ok'); END;");
    conn->commit();
    EXPECT_EQ(rows(*conn, "select v from app.lot")[0][0], "13");
    EXPECT_EQ(rows(*conn, "select count(*) from app.log")[0][0], "1");
}

TEST(SqliteConnection, ARoutineCallingItselfEndsInAClearError) {
    auto conn = SqliteConnection::open(QStringLiteral(":memory:"));
    installRoutines(*conn);
    // The first routine has no end condition and runs until the limit of 50 levels stops it. The
    // second adds one per level down to 1, so depth(40) makes 40 nested calls, stays under the
    // limit and returns 40.
    conn->execNative(QStringLiteral(
        "INSERT INTO ORA_ROUTINE VALUES ('APP__LOOP', 'FUNCTION', 1, 'select app.loop(:1 + 1) from dual');"
        "INSERT INTO ORA_ROUTINE VALUES ('APP__DEPTH', 'FUNCTION', 1, "
        "'select case when :1 <= 1 then 1 else app.depth(:1 - 1) + 1 end from dual')"));
    conn->loadSessionObjects();
    try {
        rows(*conn, "select app.loop(1) from dual");
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("ORA-00036: maximum number of recursive SQL levels (50) exceeded"))
            << e.message().toStdString();
    }
    // Bounded recursion still works, and the connection is usable afterwards.
    EXPECT_EQ(rows(*conn, "select app.depth(40) from dual")[0][0], "40");
}

// Opening says what is wrong with the file instead of making or hiding something.
TEST(SqliteConnection, OpeningTellsTheRealReason) {
    QTemporaryDir dir;
    // An empty file is not taken for a new database.
    const QString empty = dir.filePath("empty.db");
    // The temporary QFile closes at the end of the statement and leaves a file of zero bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    try {
        SqliteConnection::open(empty);
        FAIL() << "an empty file was opened";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("the file is empty, not a database")) << e.message().toStdString();
    }
    // Still zero bytes: the refused open must not have written a database header into it.
    EXPECT_EQ(QFileInfo(empty).size(), 0);

    // A damaged catalog reports the damage, not a missing table.
    const QString damaged = dir.filePath("damaged.db");
    {
        SqliteConnection::Options o;
        o.create = true;
        auto conn = SqliteConnection::open(damaged, o);
        installRoutines(*conn);
        // Moves everything from the write-ahead log into the main file and gives the log up, so
        // the bytes overwritten below are the ones the next open reads.
        conn->execNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE"));
    }
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The first 100 bytes are the SQLite file header. They stay intact so that the file is
        // still recognised as a database and the failure comes from its contents.
        f.seek(100);
        f.write(QByteArray(3000, '\x5a')); // the schema page's cells
    }
    try {
        SqliteConnection::open(damaged);
        FAIL() << "a damaged file was opened";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("malformed")) << e.message().toStdString();
    }
}

// Root writes into any folder, so the check runs as an ordinary user in a child process;
// its exit code names the first check that failed.
TEST(SqliteConnection, ADatabaseInAReadOnlyFolderIsReadAndSaysWhyItCannotBeWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("plant.db");
    const uid_t user = geteuid() == 0 ? 65534 : geteuid(); // nobody
    // The folder goes to the user the child will run as, so that the child can create the database
    // there and later change the folder's permissions.
    ASSERT_EQ(chown(dir.path().toUtf8().constData(), user, user), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, because after setuid the process no longer has the right to
        // change it.
        if (geteuid() == 0 && (setgid(user) != 0 || setuid(user) != 0)) _exit(10);
        try {
            {
                SqliteConnection::Options o;
                o.create = true;
                auto conn = SqliteConnection::open(path, o);
                conn->execNative(QStringLiteral("CREATE TABLE APP__LOT (ID NUMBER); INSERT INTO APP__LOT VALUES (7)"));
            }
            // Read and enter, but not write: the database file itself stays writable, yet SQLite
            // can create no journal next to it.
            if (!QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner)) _exit(11);
            auto conn = SqliteConnection::open(path);
            if (conn->readOnlyReason().isEmpty()) _exit(12);
            if (rows(*conn, "select id from app.lot")[0][0] != "7") _exit(13);
            try {
                exec(*conn, "update app.lot set id = 8");
                _exit(14);
            } catch (const DatabaseError& e) {
                if (!e.message().contains("is not writable, so the database is open read-only")) _exit(15);
            }
        } catch (...) {
            // Nothing may escape the child: an exception reaching the test framework would let
            // this second process carry on with the remaining tests.
            _exit(16);
        }
        // _exit skips destructors and exit handlers, so the child's copy of the temporary folder
        // object does not delete the folder the parent still owns.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Write permission is needed again for QTemporaryDir to remove the folder, so it is restored
    // before the assertion below can return.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A child killed by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SqliteConnection, LongConcatenationChainsRun) {
    auto conn = SqliteConnection::open(QStringLiteral(":memory:"));
    // A plain chain of || nests one level deeper per operand, and SQLite's default limit on
    // expression depth is 1000, so the longest chain cannot be passed on as written.
    for (int n : {127, 128, 300, 12000}) {
        QStringList operands;
        // Neighbouring operands differ, so pieces swapped or lost in a long chain show up in the
        // result: for twelve operands it would be 012345678901.
        for (int i = 0; i < n; ++i)
            operands << QString::number(i % 10);
        QString expected;
        for (int i = 0; i < n; ++i)
            expected += QString::number(i % 10);
        EXPECT_EQ(rows(*conn, "select " + operands.join(" || ") + " from dual")[0][0], expected) << n;
    }
}

// A date-shaped text compared with a parameter: a date when the parameter is bound as one,
// the text itself when it is bound as text, as Oracle converts by the parameter's kind.
TEST(SqliteConnection, ADateParameterComparedWithADateText) {
    auto conn = SqliteConnection::open(QStringLiteral(":memory:"));
    const DateTime day = DateTime::fromDate(2026, 12, 15);
    // The same literal is compared in two ways: against a bound date it is read as a date, against
    // bound text it is compared character by character. A null parameter equals nothing, so the
    // count is 0, not a missing row.
    struct Case {
        Variant value;
        const char* count;
    } cases[] = {
        {Variant(day), "1"},
        {Variant(DateTime::fromDate(2026, 12, 16)), "0"},
        {Variant(QStringLiteral("15/12/2026")), "1"},
        {Variant(QStringLiteral("16/12/2026")), "0"},
        {Variant(), "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rows(*conn, "select count(*) from dual where :d = '15/12/2026'", {c.value})[0][0], c.count)
            << c.value.toText().toStdString();
        // The same comparison with its sides swapped, since the conversion must not depend on
        // which side the parameter stands.
        EXPECT_EQ(rows(*conn, "select count(*) from dual where '15/12/2026' = :d", {c.value})[0][0], c.count)
            << c.value.toText().toStdString();
    }
}
