// lotes-db run as a program: creating demo databases, running statements with typed
// parameters, the text form of its output, and its failures.
#include "support/HostileValues.h"
#include "support/PseudoTerminal.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>

#include <grp.h>
#include <gtest/gtest.h>
#include <iostream>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What one run of the program left behind. exitCode is -1 when it ended by a signal, so a test can
// tell a crash from a refusal, which exits with a positive code.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// fileSizeLimit > 0 runs it as on a nearly full disk: no file it writes may grow past that
// many bytes (a write beyond fails with EFBIG instead of ending the program).
// unprivileged runs it as a user without rights (nobody) when the tests run as root.
ProgramRun lotesDb(const QStringList& args, rlim_t fileSizeLimit = 0, bool unprivileged = false) {
    QProcess process;
    // The modifier runs in the child between fork and exec. Groups and group id go first, because
    // once setuid has given up root the other two calls would fail. If a step fails, the child
    // exits with 126 rather than run the program as root. When the tests do not run as root
    // nothing is changed, as the program has no special rights then.
    if (unprivileged && geteuid() == 0) {
        process.setChildProcessModifier([] {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
        });
    }
    if (fileSizeLimit > 0) {
        // Both settings survive exec, so they hold for the program itself. The limit counts for
        // each file on its own, not for their sum, and SIGXFSZ has to be ignored because its
        // default action ends the process before write can return an error.
        process.setChildProcessModifier([fileSizeLimit] {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_IGN);
        });
    }
    // The arguments go to the program as a list with no shell between, so spaces, quotes and
    // semicolons in a statement arrive as they were written.
    process.start(QStringLiteral(LOTES_DB_PROGRAM), args);
    // EXPECT and not ASSERT: a failed ASSERT returns without a value, which a function that
    // returns a ProgramRun cannot do.
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The tests share one demo database of 30 lots, made once for the suite because each creation is a
// run of the whole program. What a test commits there stays for the tests after it, so tests that
// replace, damage or lock a database make their own file in the same temporary folder.
class LotesDb : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        path = new QString(dir->filePath(QStringLiteral("demo.db")));
        const ProgramRun r =
            lotesDb({QStringLiteral("create"), *path, QStringLiteral("--lots"), QStringLiteral("30"),
                     QStringLiteral("--base-date"), QStringLiteral("13/12/2024")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir also removes the folder with every database the tests made in
        // it.
        delete path;
        delete dir;
    }
    // Runs a statement on the shared database; more holds what follows it on the command line,
    // such as options. Each call is a new process with a new session, so a value that a second
    // call reads back was committed by the first.
    static ProgramRun sql(const QString& statement, const QStringList& more = {}) {
        return lotesDb(QStringList{QStringLiteral("sql"), *path, statement} + more);
    }
    static QTemporaryDir* dir;
    static QString* path;
};

QTemporaryDir* LotesDb::dir = nullptr;
QString* LotesDb::path = nullptr;

TEST_F(LotesDb, CreateRefusesToOverwriteUnlessForced) {
    const QByteArray before = [] {
        QFile f(*path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const ProgramRun refused = lotesDb({QStringLiteral("create"), *path});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("already exists"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--force")));

    // A second file, so that --force does not replace the shared database. It goes from 3 lots to
    // 5: a count of 5 shows that the old rows are gone, where 3 would mean the file was kept and 8
    // that rows were added to it.
    const QString other = dir->filePath(QStringLiteral("other.db"));
    ASSERT_EQ(
        lotesDb({QStringLiteral("create"), other, QStringLiteral("--lots"), QStringLiteral("3")}).exitCode,
        0);
    const ProgramRun forced = lotesDb({QStringLiteral("create"), other, QStringLiteral("--lots"),
                                       QStringLiteral("5"), QStringLiteral("--force")});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    const ProgramRun lots = lotesDb(
        {QStringLiteral("sql"), other, QStringLiteral("select count(*) n from tarvo_pcp.lote_separacao")});
    EXPECT_EQ(lots.out, QStringLiteral("N\n5\n"));
}

TEST_F(LotesDb, QueryOutputFormatsNumbersNullsDatesAndTexts) {
    const ProgramRun r = sql(QStringLiteral(
        "select 3 a, 2.5 b, 0.125 c, 100000000000000000000 d, null e, "
        "to_date('13/12/2024 08:05:09', 'dd/mm/yyyy hh24:mi:ss') f, 'x' || chr(9) || 'y\\z' g from dual"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Column names come in upper case and fields are parted by tabs. The null E is an empty field,
    // hence the two tabs in a row before the date. The tab inside G is written as \t and its
    // backslash is doubled, so a row stays on one line and can be split at its tabs. D is beyond
    // 64-bit integers and still prints without an exponent.
    EXPECT_EQ(r.out, QStringLiteral("A\tB\tC\tD\tE\tF\tG\n3\t2.5\t0.125\t100000000000000000000\t\t2024-12-13 "
                                    "08:05:09\tx\\ty\\\\z\n"));
}

TEST_F(LotesDb, ParametersAreTypedOrForced) {
    struct Case {
        QString param;
        QString value; // as the query gives it back (a date-time travels as its day count)
    };
    // Without a kind the value's look decides: number, date, date with time, else text. A kind
    // after the name forces it, which is how 0042 keeps its zeros and 13/12/2024 stays text. Dates
    // come back as days since 1899-12-30: 13/12/2024 is 45639, and 17:30 adds 17.5 / 24 =
    // 0.7291666667. 01/02/2025 gives 45689, the first of February, so the day is read before the
    // month.
    const Case cases[] = {
        {QStringLiteral("v=42"), QStringLiteral("42")},
        {QStringLiteral("v=-0.5"), QStringLiteral("-0.5")},
        {QStringLiteral("v=13/12/2024"), QStringLiteral("45639")},
        // A number is read to 15 significant digits, the decimal it stands for.
        {QStringLiteral("v=13/12/2024 17:30"), QStringLiteral("45639.7291666667")},
        {QStringLiteral("v=Picanha"), QStringLiteral("Picanha")},
        {QStringLiteral("v:text=0042"), QStringLiteral("0042")},
        {QStringLiteral("v:text=13/12/2024"), QStringLiteral("13/12/2024")},
        {QStringLiteral("v:number=7"), QStringLiteral("7")},
        {QStringLiteral("v:date=01/02/2025"), QStringLiteral("45689")},
    };
    for (const Case& c : cases) {
        const ProgramRun r =
            sql(QStringLiteral("select :v v from dual"), {QStringLiteral("--param"), c.param});
        ASSERT_EQ(r.exitCode, 0) << c.param.toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("V\n") + c.value + QStringLiteral("\n")) << c.param.toStdString();
    }
    // A date parameter compares with a DATE column; the column comes back as a date-time.
    const ProgramRun dated =
        sql(QStringLiteral("select distinct data_lote d from tarvo_pcp.lote_separacao where data_lote = :d"),
            {QStringLiteral("--param"), QStringLiteral("d=13/12/2024")});
    EXPECT_EQ(dated.out, QStringLiteral("D\n2024-12-13 00:00:00\n")) << dated.err.toStdString();
    // Unforced, abc would simply be text, as Picanha is above; forced to a number it has to be
    // refused.
    const ProgramRun bad = sql(QStringLiteral("select :v v from dual"),
                               {QStringLiteral("--param"), QStringLiteral("v:number=abc")});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("not a number")));
}

TEST_F(LotesDb, TenThousandParametersEachGetTheirOwnValue) {
    // Each parameter is looked up once: thousands of them bind as fast as a few.
    constexpr int count = 10000;
    QStringList marks, args;
    // Each value is twice its index, so a value bound to the wrong name shows. Names such as p1,
    // p10, p100 and p1000 begin alike, so a lookup that matched only the start of a name would mix
    // them up. All the marks stand in the IN list, where only p5 equals 10: without its right
    // value the query gives no row at all.
    for (int i = 0; i < count; ++i) {
        marks << QStringLiteral(":p%1").arg(i);
        args << QStringLiteral("--param") << QStringLiteral("p%1=%2").arg(i).arg(i * 2);
    }
    const ProgramRun r = sql(QStringLiteral("select :p1 + :p5000 + :p9999 s from dual where 10 in (%1)")
                                 .arg(marks.join(QStringLiteral(", "))),
                             args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("S\n30000\n")); // 2 + 10000 + 19998, and 10 is p5's
}

TEST_F(LotesDb, AConnectionStringInAnyOrderIsAServerNeverAFile) {
    // Not reachable: an error naming no password, and no file made under that name.
    const QString conninfo = QStringLiteral("password=Secr3t sslmode=disable host=%1 dbname=lotes")
                                 .arg(dir->filePath(QStringLiteral("no-server")));
    // Both commands take a file or a server in the same place, so both must tell them apart. The
    // string starts with password=, so looking for host= at its beginning would not do. The host
    // is a folder that does not exist, which makes the connection fail at once without a server;
    // the message has to name that host but not the password.
    for (const QStringList& args :
         {QStringList{QStringLiteral("sql"), conninfo, QStringLiteral("select 1 from dual")},
          QStringList{QStringLiteral("create"), conninfo}}) {
        const ProgramRun r = lotesDb(args);
        EXPECT_NE(r.exitCode, 0) << args.first().toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("no-server"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("Secr3t")) || r.out.contains(QStringLiteral("Secr3t")));
        EXPECT_FALSE(QFileInfo::exists(conninfo));
    }
}

TEST_F(LotesDb, UserAndCompanyOptions) {
    const ProgramRun r = sql(QStringLiteral("select user u, tarvo.pkg_tarvo.get_empresa e, "
                                            "(select count(*) from tarvo.empresas_permitidas) n from dual"),
                             {QStringLiteral("--user"), QStringLiteral("operador"),
                              QStringLiteral("--company"), QStringLiteral("2")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The user name is passed in lower case and reported in upper case. The company chosen with
    // --company shows in the package's own function, and the session sees two permitted companies.
    EXPECT_EQ(r.out, QStringLiteral("U\tE\tN\nOPERADOR\t2\t2\n"));
}

TEST_F(LotesDb, StatementWithoutRowsPrintsNothingOnStandardOutput) {
    const ProgramRun r =
        sql(QStringLiteral(
                "update tarvo_pcp.lote_separacao set peso_limite_lote = :p where id_lote_separacao = :id"),
            {QStringLiteral("--param"), QStringLiteral("p=900"), QStringLiteral("--param"),
             QStringLiteral("id=1")});
    // The count of affected rows goes to standard error, which leaves standard output to the rows
    // of queries, so a script can read it without sorting out messages.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(QStringLiteral("1 row(s) affected")));
    // Read back by a new process: 900 here means that the update was committed and not only run.
    EXPECT_EQ(sql(QStringLiteral(
                      "select peso_limite_lote p from tarvo_pcp.lote_separacao where id_lote_separacao = 1"))
                  .out,
              QStringLiteral("P\n900\n"));
}

TEST_F(LotesDb, FailuresGoToStandardErrorWithNonZeroExit) {
    struct Case {
        QStringList args;
        QString inMessage;
    };
    const QString missing = dir->filePath(QStringLiteral("missing.db"));
    // The cases fail at different stages: in the SQL engine, in the lookup of a package function,
    // in the matching of parameters to marks, in opening the file, and in reading the command
    // line. In each, standard output stays empty, so a script never takes an error for a result.
    const Case cases[] = {
        {{QStringLiteral("sql"), *path, QStringLiteral("selec 1 from dual")}, QStringLiteral("syntax error")},
        {{QStringLiteral("sql"), *path, QStringLiteral("select tarvo.pkg_tarvo.nao_existe(1) x from dual")},
         QStringLiteral("NAO_EXISTE")},
        {{QStringLiteral("sql"), *path, QStringLiteral("select :x x from dual"), QStringLiteral("--param"),
          QStringLiteral("y=1")},
         QStringLiteral("'y'")},
        {{QStringLiteral("sql"), missing, QStringLiteral("select 1 from dual")},
         QStringLiteral("no such database file")},
        {{QStringLiteral("sql"), *path}, QStringLiteral("usage")},
        {{QStringLiteral("frobnicate")}, QStringLiteral("unknown command")},
        {{QStringLiteral("create")}, QStringLiteral("FILE is missing")},
    };
    for (const Case& c : cases) {
        const ProgramRun r = lotesDb(c.args);
        EXPECT_NE(r.exitCode, 0) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(c.inMessage, Qt::CaseInsensitive)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // Checked because SQLite's plain open call creates a missing file, which would turn a mistyped
    // name into an empty database.
    EXPECT_FALSE(QFile::exists(missing)) << "sql never creates a database";
}

// A database connection another program keeps open, as the host does while it runs.
class OpenConnection {
public:
    explicit OpenConnection(const QString& path) {
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        // SQLite puts off reading the file until the first statement, so opening alone would not
        // make this connection a user of the database. The query does, and so readies the
        // connection for the tests that need the file in use.
        exec("SELECT count(*) FROM TARVO_PCP__LOTE_SEPARACAO");
    }
    ~OpenConnection() { sqlite3_close(db_); }
    OpenConnection(const OpenConnection&) = delete;
    OpenConnection& operator=(const OpenConnection&) = delete;
    // Returns SQLite's result code. Outside a transaction each statement commits by itself, so an
    // update made through it is in the database when it returns SQLITE_OK.
    int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

TEST_F(LotesDb, CreateOnAFullDiskFailsAndLeavesNothingBehind) {
    const QString full = dir->filePath(QStringLiteral("full.db"));
    // The limit is 256 KiB for each file. Exit code 1, not -1, shows that the program met the
    // failed write and reported it, rather than being ended by the signal.
    const ProgramRun r =
        lotesDb({QStringLiteral("create"), full, QStringLiteral("--lots"), QStringLiteral("30")}, 256 * 1024);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // The name was free, so advice to use --force would send the user the wrong way.
    EXPECT_FALSE(r.err.contains(QStringLiteral("--force"))) << r.err.toStdString();
    // The database itself and the companion files SQLite puts beside it: write-ahead log, shared
    // memory and rollback journal.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(full + QLatin1String(suffix))) << suffix;
    // The partial database is built under a hidden name that starts with a dot and the final name.
    // Hidden has to be asked for, as entryList leaves such files out by default.
    EXPECT_TRUE(
        QDir(dir->path()).entryList({QStringLiteral(".full.db*")}, QDir::Hidden | QDir::Files).isEmpty());
    // With room enough the same command succeeds, so the limit was what failed it.
    EXPECT_EQ(
        lotesDb({QStringLiteral("create"), full, QStringLiteral("--lots"), QStringLiteral("30")}).exitCode,
        0);
}

// A creation killed half way leaves nothing under the database's name that a program would
// open as whole; one that fails leaves the user's own files, a symbolic link too, as they were.
TEST_F(LotesDb, AKilledOrFailedCreationLeavesNoDatabaseThatLooksWhole) {
    const QString killed = dir->filePath(QStringLiteral("killed.db"));
    QProcess process;
    // 50000 lots keep the program busy long enough to be killed in the middle of its work.
    process.start(QStringLiteral(LOTES_DB_PROGRAM),
                  {QStringLiteral("create"), killed, QStringLiteral("--lots"), QStringLiteral("50000")});
    ASSERT_TRUE(process.waitForStarted());
    QDir folder(dir->path());
    // Waits up to 10 seconds, looking every 20 ms, for the hidden partial file, the first sign
    // that the creation has begun. Killing the program earlier would test nothing.
    for (int waited = 0; waited < 10000; waited += 20) {
        if (!folder.entryList({QStringLiteral(".killed.db*")}, QDir::Hidden | QDir::Files).isEmpty()) break;
        QThread::msleep(20);
    }
    QThread::msleep(300); // well into the schema and the rows
    // On Unix this is SIGKILL, which the program cannot catch, so it has no chance to clean up.
    // The hidden partial file may therefore remain; what counts is that nothing stands under the
    // final name.
    process.kill();
    process.waitForFinished();
    EXPECT_FALSE(QFile::exists(killed));
    // Succeeds without --force: whatever the killed run left does not block a new creation under
    // the same name.
    const ProgramRun again =
        lotesDb({QStringLiteral("create"), killed, QStringLiteral("--lots"), QStringLiteral("3")});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();

    const QString link = dir->filePath(QStringLiteral("link.db"));
    // A link to a missing target looks like a free name to a check that follows links. The
    // creation then fails for lack of room, and its cleaning up must not take the link away with
    // its own files.
    ASSERT_TRUE(QFile::link(dir->filePath(QStringLiteral("elsewhere.db")), link)); // points at nothing yet
    const ProgramRun failed =
        lotesDb({QStringLiteral("create"), link, QStringLiteral("--lots"), QStringLiteral("30")}, 256 * 1024);
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the user's link stays";
    EXPECT_TRUE(folder.entryList({QStringLiteral(".link.db*")}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST_F(LotesDb, ForceRefusesADatabaseInUseAndItsUserKeepsItsWork) {
    const QString used = dir->filePath(QStringLiteral("used.db"));
    ASSERT_EQ(
        lotesDb({QStringLiteral("create"), used, QStringLiteral("--lots"), QStringLiteral("3")}).exitCode, 0);
    {
        // Lives in its own block so that the connection is closed before the statements after it;
        // the last --force needs a database nobody has open.
        OpenConnection host(used);
        const ProgramRun forced = lotesDb({QStringLiteral("create"), used, QStringLiteral("--force")});
        EXPECT_EQ(forced.exitCode, 1);
        EXPECT_TRUE(forced.err.contains(QStringLiteral("in use"))) << forced.err.toStdString();
        EXPECT_TRUE(forced.err.contains(used)) << forced.err.toStdString();
        // The program that has it open goes on, and what it commits stays.
        ASSERT_EQ(host.exec("UPDATE TARVO_PCP__LOTE_SEPARACAO SET PESO_LIMITE_LOTE = 777 "
                            "WHERE ID_LOTE_SEPARACAO = 1"),
                  SQLITE_OK);
    }
    EXPECT_EQ(lotesDb({QStringLiteral("sql"), used,
                       QStringLiteral("select peso_limite_lote p from tarvo_pcp.lote_separacao "
                                      "where id_lote_separacao = 1")})
                  .out,
              QStringLiteral("P\n777\n"));
    // Once nobody uses it, --force replaces it.
    const ProgramRun replaced = lotesDb({QStringLiteral("create"), used, QStringLiteral("--lots"),
                                         QStringLiteral("5"), QStringLiteral("--force")});
    // The file now has 5 lots instead of 3, so the earlier refusal came from the open connection
    // and not from the file itself.
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    EXPECT_EQ(lotesDb({QStringLiteral("sql"), used,
                       QStringLiteral("select count(*) n from tarvo_pcp.lote_separacao")})
                  .out,
              QStringLiteral("N\n5\n"));
}

TEST_F(LotesDb, CompanyMustBeAWholeNumber) {
    // nan, inf and 1e400 are forms that general number parsers know, the last one too large for a
    // double, and 1.5 is a number but not a whole one. None may slip through as a company.
    for (const char* company : {"nan", "NaN", "inf", "-inf", "1.5", "1e400", "dois", ""}) {
        const ProgramRun r = sql(QStringLiteral("select 1 x from dual"),
                                 {QStringLiteral("--company"), QString::fromLatin1(company)});
        // Exit code 2 marks a mistake on the command line; a run that fails later, as on a full
        // disk or a database in use, ends with 1.
        EXPECT_EQ(r.exitCode, 2) << company;
        EXPECT_TRUE(r.err.contains(QStringLiteral("--company needs a whole number"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << company;
    }
}

} // namespace

namespace {

// Several statements run in order on one connection and session: one fills the session's
// scratch list (or sets the company) for the next, and each query prints its rows in turn.
TEST_F(LotesDb, SeveralStatementsShareOneSession) {
    // The list lives in the session, so the INSERT is seen by the queries only because all four
    // statements share one connection. The DELETE first clears key 1. estado is given once and
    // reaches both statements that name it, while the others, which do not, are no obstacle.
    const ProgramRun r = lotesDb(
        {QStringLiteral("sql"), *path, QStringLiteral("DELETE TARVO.CLAUSULA_IN WHERE CHAVE = 1"),
         QStringLiteral("INSERT INTO TARVO.CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, :estado)"),
         QStringLiteral("SELECT COUNT(*) N FROM TARVO.CLAUSULA_IN WHERE CHAVE = 1"),
         QStringLiteral("SELECT CARACTER FROM TARVO.CLAUSULA_IN WHERE CHAVE = 1 AND CARACTER = :estado"),
         QStringLiteral("--param"), QStringLiteral("estado=A")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The two statements without rows leave no trace here; an empty line parts the results of the
    // two queries.
    EXPECT_EQ(r.out, QStringLiteral("N\n1\n\nCARACTER\nA\n"));

    // A parameter that no statement names is refused before anything runs.
    const ProgramRun unused = lotesDb({QStringLiteral("sql"), *path, QStringLiteral("SELECT 1 FROM DUAL"),
                                       QStringLiteral("--param"), QStringLiteral("nada=1")});
    // It is enough that one statement names a parameter, as estado shows above, but nada is in
    // none, so a mistyped name is reported instead of ignored.
    EXPECT_EQ(unused.exitCode, 1);
    EXPECT_TRUE(unused.err.contains(QStringLiteral("Parameter 'nada' not found")))
        << unused.err.toStdString();
}

// One argument is one statement: a ';' inside it never runs a second one.
// The shared table of hostile values as option values of "sql": a parameter is bound as
// the kind asked (text taken literally, a number or date refused unless it is one), the
// company must be a whole number, the user is only a name; every run either succeeds or
// refuses with a message and a non-zero exit, and no row changes.
TEST_F(LotesDb, TheHostileTableAsOptionValuesIsBoundOrRefused) {
    const QString count = QStringLiteral("select count(*) from tarvo_pcp.lote_separacao");
    // The whole output, heading included, is kept and compared with that of the same query after
    // the last run.
    const QString lots = sql(count).out;
    int tried = 0;
    for (const hostile::Value& v : hostile::values()) {
        // Arguments reach a program as NUL-terminated strings, so such a value would arrive cut
        // short and be a different one.
        if (v.bytes.contains('\0')) continue; // no program argument can hold a NUL
        const QString value = v.text();
        // Every value is tried six ways: as a parameter of guessed kind compared with a column, as
        // forced text, number and date, as the company and as the user.
        const struct {
            QString statement;
            QStringList options;
        } runs[] = {
            {"select count(*) from tarvo_pcp.lote_separacao where numero_lote = :p",
             {"--param", "p=" + value}},
            {"select :p from dual", {"--param", "p:text=" + value}},
            {"select :p + 1 from dual", {"--param", "p:number=" + value}},
            {"select :p from dual", {"--param", "p:date=" + value}},
            {count, {"--company", value}},
            {count, {"--user", value}},
        };
        for (const auto& r : runs) {
            SCOPED_TRACE(testing::Message() << v.what << ": " << r.options.join(' ').left(80).toStdString());
            ++tried;
            const ProgramRun run = sql(r.statement, r.options);
            // A negative code is the -1 that lotesDb gives for a program ended by a signal. Any
            // other code is allowed, as many of these values are rightly refused.
            EXPECT_GE(run.exitCode, 0) << "crashed";
            if (run.exitCode != 0) {
                EXPECT_FALSE(run.err.trimmed().isEmpty()) << "a refusal says why";
            }
            // Values with control characters are left out of the exact comparison, because the
            // output escapes some of them, such as the tab; blank values are left out too.
            const bool printable = std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u' '; });
            // Only the forced text run must succeed and give the value back. The options differ in
            // their prefix, so this condition picks that run alone. A value a\b is expected as
            // a\\b.
            if (r.options[1] == "p:text=" + value && printable && !value.trimmed().isEmpty()) {
                EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
                QString printed = value;
                printed.replace(QLatin1Char('\\'), QStringLiteral("\\\\")); // the output's one escape here
                EXPECT_TRUE(run.out.contains(printed))
                    << "the text comes back as passed: " << run.out.left(80).toStdString();
            }
        }
    }
    EXPECT_EQ(sql(count).out, lots);
    std::cout << "[hostile] lotes-db options: " << tried << " runs\n";
}

TEST_F(LotesDb, OneArgumentNeverRunsTwoStatements) {
    const QString count = QStringLiteral("SELECT COUNT(*) FROM TARVO_PCP.LOTE_SEPARACAO");
    const QString before = sql(count).out;
    // Each half would be valid alone. The whole is refused with Oracle's own error for a stray
    // semicolon, and the unchanged count shows that the DELETE did not run.
    const ProgramRun r = sql(QStringLiteral("SELECT 1 FROM DUAL; DELETE FROM TARVO_PCP.LOTE_SEPARACAO"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("ORA-00911: invalid character"))) << r.err.toStdString();
    EXPECT_EQ(sql(count).out, before);
}

TEST_F(LotesDb, UpgradeInstallsTheLotHistoryOnceAndKeepsTheRows) {
    const QString older = dir->filePath(QStringLiteral("older.db"));
    ASSERT_EQ(
        lotesDb({QStringLiteral("create"), older, QStringLiteral("--lots"), QStringLiteral("4")}).exitCode,
        0);
    {
        // What a database made before the history holds: no table, no rules.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(older.toUtf8().constData(), &db), SQLITE_OK);
        // Works on the engine's own names, where SCHEMA.NAME is SCHEMA__NAME. The rows of
        // ORA_SESSION_OBJECT that mention the history go too, so no definition of it is left
        // behind. sqlite3_exec stops at the first statement that fails, so SQLITE_OK means that
        // all four ran.
        EXPECT_EQ(sqlite3_exec(db,
                               "DROP TRIGGER TARVO_PCP__LOTE_SEPARACAO_HISTORICO_PESO;"
                               "DROP TRIGGER TARVO_PCP__PRE_ETIQUETA_HISTORICO_AMOSTRA;"
                               "DROP TABLE TARVO_PCP__HISTORICO_LOTE;"
                               "DELETE FROM ORA_SESSION_OBJECT WHERE DDL LIKE '%HISTORICO_LOTE%';",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closed before lotes-db runs, so that this connection does not count as another program
        // using the database.
        sqlite3_close(db);
    }
    const QString history = QStringLiteral("select count(*) n from tarvo_pcp.historico_lote");
    // The query has to fail: merely opening an older database with sql must not install the
    // missing table.
    EXPECT_NE(lotesDb({QStringLiteral("sql"), older, history}).exitCode, 0)
        << "the module never upgrades by itself";

    struct Refused {
        QStringList args;
        const char* says;
    };
    // --upgrade works on a database that is kept, while --force and --lots belong to making a new
    // one. Together they are refused as a command line mistake, and the upgrade below finds the
    // history still missing.
    for (const Refused& r :
         {Refused{{QStringLiteral("--upgrade"), QStringLiteral("--force")}, "takes no other option"},
          Refused{{QStringLiteral("--upgrade"), QStringLiteral("--lots"), QStringLiteral("9")},
                  "takes no other option"}}) {
        const ProgramRun run = lotesDb(QStringList{QStringLiteral("create"), older} + r.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(r.says))) << run.err.toStdString();
    }
    // An upgrade needs an existing database; unlike a plain create it does not make one.
    const ProgramRun missing = lotesDb(
        {QStringLiteral("create"), dir->filePath(QStringLiteral("none.db")), QStringLiteral("--upgrade")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("no database"))) << missing.err.toStdString();

    const ProgramRun upgraded = lotesDb({QStringLiteral("create"), older, QStringLiteral("--upgrade")});
    EXPECT_EQ(upgraded.exitCode, 0) << upgraded.err.toStdString();
    EXPECT_TRUE(upgraded.out.contains(
        QStringLiteral("the lots' change feed and this version's rules and indexes are installed")))
        << upgraded.out.toStdString();
    // A second upgrade finds nothing to do, says so and still succeeds, so a script may run it
    // each time.
    const ProgramRun again = lotesDb({QStringLiteral("create"), older, QStringLiteral("--upgrade")});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.out.contains(QStringLiteral("up to date"))) << again.out.toStdString();

    EXPECT_EQ(lotesDb({QStringLiteral("sql"), older,
                       QStringLiteral("select count(*) n from tarvo_pcp.lote_separacao")})
                  .out,
              QStringLiteral("N\n4\n"));
    // The history was installed empty, and the update changes the weight limit of all 4 lots, so 4
    // entries show that the rules work again, one entry for each changed row. Their user is the
    // one given with --user. The query runs in the same call, after the update.
    EXPECT_EQ(lotesDb({QStringLiteral("sql"), older,
                       QStringLiteral(
                           "update tarvo_pcp.lote_separacao set peso_limite_lote = peso_limite_lote + 1"),
                       QStringLiteral("select count(*) n, min(usuario) u from tarvo_pcp.historico_lote"),
                       QStringLiteral("--user"), QStringLiteral("SUPERVISOR")})
                  .out,
              QStringLiteral("N\tU\n4\tSUPERVISOR\n"));
}

TEST_F(LotesDb, UpgradeWhereTheUserMayNotWriteSaysSoAndChangesNothing) {
    // A folder and a database its user may read only (the tests' root runs the tool as nobody).
    QTemporaryDir top;
    // QTemporaryDir makes its folder for the owner alone. Others need read and execute rights on
    // it, or nobody could not even reach the database and the test would meet a different error.
    ASSERT_TRUE(QFile::setPermissions(top.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
    const QString folder = top.filePath(QStringLiteral("somente-leitura"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = folder + QStringLiteral("/lotes.db");
    // Made while the folder can still be written to; the rights are taken away only afterwards.
    ASSERT_EQ(
        lotesDb({QStringLiteral("create"), file, QStringLiteral("--lots"), QStringLiteral("2")}).exitCode, 0);
    const QFile::Permissions readOnly =
        QFile::ReadOwner | QFile::ReadOther | QFile::ExeOwner | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadOther));
    // The folder is closed as well as the file, because SQLite has to create its journal files
    // beside the database in order to write.
    ASSERT_TRUE(QFile::setPermissions(folder, readOnly));
    const QByteArray before = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // 0 sets no file size limit, and true gives up root's rights, since root may write in spite of
    // these permissions.
    const ProgramRun run = lotesDb({QStringLiteral("create"), file, QStringLiteral("--upgrade")}, 0, true);
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("may not write to it or to its folder")))
        << run.err.toStdString();
    // A database that cannot be written to must not be reported as a file of the wrong kind, which
    // would lead the user to replace it.
    EXPECT_FALSE(run.err.contains(QStringLiteral("not a host database"))) << run.err.toStdString();
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    // Deleting a file takes write permission on its folder, so without this the temporary folder
    // could not be removed when the tests run as an ordinary user.
    QFile::setPermissions(folder, readOnly | QFile::WriteOwner);
}

} // namespace

// On a terminal a long creation says what it does on one line redrawn in place; in a pipe
// (a script, a log) it writes nothing but its result.
TEST_F(LotesDb, CreateShowsItsProgressOnATerminalAndNothingOfItInAPipe) {
    const QString onTerminal = dir->filePath(QStringLiteral("terminal.db"));
    const testsupport::TerminalRun shown = testsupport::runOnTerminal(
        QStringLiteral(LOTES_DB_PROGRAM),
        {QStringLiteral("create"), onTerminal, QStringLiteral("--lots"), QStringLiteral("8000")});
    EXPECT_EQ(shown.exitCode, 0) << shown.output.toStdString();
    // The carriage return takes the cursor back to the start of the line, so each drawing covers
    // the one before it. The terminal collects standard output and error together, so the progress
    // and the final message are found in one text.
    EXPECT_TRUE(shown.output.contains("\rCreating: ")) << shown.output.toStdString();
    EXPECT_TRUE(shown.output.contains("\x1b[K")) << "each drawing erases the rest of the line";
    EXPECT_TRUE(shown.output.contains("Created ")) << shown.output.toStdString();

    const QString inPipe = dir->filePath(QStringLiteral("pipe.db"));
    // QProcess connects the program to pipes, not to a terminal. Standard error must then be
    // wholly empty, and standard output without a carriage return shows that no progress line went
    // there either.
    const ProgramRun quiet =
        lotesDb({QStringLiteral("create"), inPipe, QStringLiteral("--lots"), QStringLiteral("8000")});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();
    EXPECT_EQ(quiet.err, QString());
    EXPECT_FALSE(quiet.out.contains(QLatin1Char('\r')));
}

// Ctrl+C stops a creation at once (here while its line counts the lots written) and leaves
// neither the new database nor its partial files; a database the creation was to replace stays
// as it was.
TEST_F(LotesDb, CtrlCStopsCreateAndLeavesNothingHalfWritten) {
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a database" : "a new database");
        const QString target = dir->filePath(QStringLiteral("interrupted.db"));
        // Both rounds use the same name, so whatever the earlier one left is removed and the first
        // really starts without a database.
        QFile::remove(target);
        if (replacing) {
            ASSERT_EQ(
                lotesDb({QStringLiteral("create"), target, QStringLiteral("--lots"), QStringLiteral("3")})
                    .exitCode,
                0);
        }
        const QByteArray before = [&] {
            QFile f(target);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // A million lots leave plenty of work to interrupt. The text waited for appears only while
        // the lots are being counted, so Ctrl+C arrives in the middle of the writing and not
        // before or after it.
        QStringList args{QStringLiteral("create"), target, QStringLiteral("--lots"),
                         QStringLiteral("1000000")};
        if (replacing) args << QStringLiteral("--force");
        const testsupport::TerminalRun run = testsupport::runOnTerminal(
            QStringLiteral(LOTES_DB_PROGRAM), args, " of 1000000 lots (", 60000); // counting the lots
        EXPECT_TRUE(run.interrupted) << run.output.toStdString();
        // 130 is 128 + 2, the shell's usual code for a program stopped by SIGINT. Here the program
        // returns it itself after cleaning up: had the signal ended it, exitCode would be -1.
        EXPECT_EQ(run.exitCode, 130) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("lotes-db: cancelled: nothing was written"))
            << run.output.toStdString();
        // Unlike the killed creation above, an interrupted one can still act, so its hidden
        // partial files must be gone too.
        EXPECT_TRUE(QDir(dir->path())
                        .entryList({QStringLiteral(".interrupted.db*")}, QDir::Hidden | QDir::Files)
                        .isEmpty());
        QFile after(target);
        if (replacing) {
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            // Compared byte for byte: the old database is neither replaced nor touched, though
            // --force had allowed its replacement.
            EXPECT_EQ(after.readAll(), before);
        } else {
            EXPECT_FALSE(after.exists());
        }
    }
}
