// Locks between processes survive whatever else the process does with the database's
// files, commits are durable, and two writing processes lose nothing.
#include "support/GuiTestEnvironment.h"
#include "support/HostTestDatabase.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/db/sqlite/SqliteLocking.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

using dbaccess::Variant;
using dbaccess::sqlite::SqliteConnection;
using namespace hosttest;

namespace {

// The exit code stays -1 unless the program ended normally, so a crash or a timeout cannot pass
// for success.
struct Outcome {
    int exitCode = -1;
    QString out, err;
};

// Runs a program to its end and collects both output streams. It blocks the calling thread, so
// whatever transaction the test holds stays open meanwhile.
Outcome runProgram(const QString& program, const QStringList& args, int timeoutMs = 60000) {
    QProcess p;
    p.start(program, args);
    Outcome o;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waits again after the kill, so the process is gone before its QProcess object is
        // destroyed.
        p.waitForFinished();
        o.err = QStringLiteral("timed out");
        return o;
    }
    // QProcess gives a meaningful exit code only after a normal exit; a crash is reported as -1.
    o.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.out = QString::fromUtf8(p.readAllStandardOutput());
    o.err = QString::fromUtf8(p.readAllStandardError());
    return o;
}

// Our own engine in another process (open-file-description locks).
Outcome writer(const QStringList& args, int timeoutMs = 60000) {
    return runProgram(QStringLiteral(SQLITE_WRITER_PATH), args, timeoutMs);
}

// The sqlite3 command line in another process (classic record locks, no busy wait).
Outcome sqliteShell(const QString& db, const QString& sql) {
    // The program is looked up on the PATH, and the SQL is passed as one argument, so no shell
    // quoting applies.
    return runProgram(QStringLiteral("sqlite3"), {db, sql});
}

// Opens, reads and closes the file as a file dialog, a backup or a virus scanner would.
void touchFile(const QString& path) {
    // Closing any descriptor of a file drops the classic record locks the process holds on it,
    // even those taken through another descriptor. This open and close provokes exactly that.
    const int fd = ::open(path.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path.toStdString();
    char buffer[4096];
    [[maybe_unused]] const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
}

// Lists the folder in a real Qt file dialog until its model has read every entry.
void listInFileDialog(const QString& folder) {
    QFileDialog dialog(nullptr, QStringLiteral("Salvar como PDF"), folder);
    // The native dialog would not contain the QFileSystemModel that is looked up below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // The spy is attached before the dialog is shown, so a quick listing cannot finish unseen.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.show();
    loaded.wait(5000);
    // Icons and types are looked up after the listing.
    for (int i = 0; i < 20; ++i) {
        // Twenty rounds with a 10 ms pause give these lookups at least 200 ms, and pumping events
        // lets their results reach the dialog.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    dialog.close();
}

// Gives each test its own database file with one row in T, opened through the engine under test.
class SqliteLocking : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests rely on locks that outlive a foreign close, so where this does not hold the
        // setup fails at once instead of giving puzzling results later.
        ASSERT_TRUE(dbaccess::sqlite::lockingSurvivesForeignCloses());
        path = dir.filePath(QStringLiteral("plant.db"));
        SqliteConnection::Options o;
        o.create = true;
        conn = SqliteConnection::open(path, o);
        conn->execNative(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, V NUMBER);"
                                        "INSERT INTO T VALUES (1, 0)"));
    }

    void write(const QString& sql) { conn->prepare(sql)->execute(); }

    // Members are destroyed in reverse order, so the fixture lets go of the connection before the
    // folder with the database is removed.
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<SqliteConnection> conn;
};

// A write transaction is open; something else in the process opens and closes one of the
// database's files; other processes must still wait for the commit.
TEST_F(SqliteLocking, ForeignDescriptorClosedInTheProcessKeepsOtherProcessesOut) {
    struct Case {
        const char* name;
        std::function<void(const QString& db)> touch;
    } cases[] = {
        {"database file", [](const QString& db) { touchFile(db); }},
        {"-wal", [](const QString& db) { touchFile(db + QStringLiteral("-wal")); }},
        {"-shm", [](const QString& db) { touchFile(db + QStringLiteral("-shm")); }},
        {"file dialog listing the folder", [](const QString& db) { listInFileDialog(QFileInfo(db).absolutePath()); }},
    };
    int value = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round writes a new value, 1 to 4, so a result left over from the round before
        // cannot satisfy the final reads.
        ++value;
        // The update takes the write lock, and the touch must come between it and the commit: that
        // is when a dropped lock would let another process in.
        conn->begin();
        write(QStringLiteral("UPDATE T SET V = %1").arg(value));
        c.touch(path);

        // The intruders write -1 and -2, values the host never uses, so a wrong final value tells
        // which of them got through.
        const Outcome ours = writer({QStringLiteral("exec"), path, QStringLiteral("0"),
                                     QStringLiteral("UPDATE T SET V = -1")});
        EXPECT_EQ(ours.exitCode, 1);
        EXPECT_TRUE(ours.err.contains(QStringLiteral("database is locked"))) << ours.err.toStdString();
        // The shell uses another kind of lock, so this shows that the host's lock is respected by
        // ordinary SQLite programs too.
        const Outcome shell = sqliteShell(path, QStringLiteral("UPDATE T SET V = -2"));
        EXPECT_NE(shell.exitCode, 0);
        EXPECT_TRUE(shell.err.contains(QStringLiteral("database is locked"))) << shell.err.toStdString();

        // The commit comes after both refusals. The two reads that follow check that it went
        // through and is visible to both kinds of process.
        conn->commit();
        const Outcome read = writer({QStringLiteral("exec"), path, QStringLiteral("0"), QStringLiteral("SELECT V FROM T")});
        EXPECT_EQ(read.out.trimmed(), QString::number(value)) << read.err.toStdString();
        EXPECT_EQ(sqliteShell(path, QStringLiteral("SELECT V FROM T")).out.trimmed(), QString::number(value));
    }
}

// The host and another process both write while a file dialog lists the folder; after the
// host quits, both writes are in the file.
TEST(SqliteLockingScene, FileDialogBetweenTwoWorkstationsLosesNoWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    HostTestOptions options;
    options.path = path;
    options.demo = hostTestDemo(6);
    // Picks a single pre-label of lot 1, so the updates and the later checks concern the same row.
    const QString preLabel = QStringLiteral("SELECT MIN(ID_PRE_ETIQUETA) FROM TARVO_PCP.PRE_ETIQUETA "
                                            "WHERE ID_LOTE_SEPARACAO = 1");
    // Declared outside the block because the last check needs it after the host is gone.
    QString id;
    {
        HostTestDatabase host(options);
        id = QString::number(host.scalar(preLabel).toInt());
        host.exec(QStringLiteral("UPDATE TARVO_PCP.PRE_ETIQUETA SET AMOSTRA = 'N' WHERE ID_PRE_ETIQUETA = ") + id);
        // The dialog runs in the host's own process while its database is open, right after a
        // write and before the other process writes.
        listInFileDialog(dir.path());

        // The other process changes a different table from the host, so a write that gets lost
        // shows as one wrong half of the "777.5/S" pair.
        const Outcome other = writer({QStringLiteral("exec"), path, QStringLiteral("5000"),
                                      QStringLiteral("UPDATE TARVO_PCP.LOTE_SEPARACAO SET PESO_LIMITE_LOTE = 777.5 "
                                                     "WHERE ID_LOTE_SEPARACAO = 1")});
        ASSERT_EQ(other.exitCode, 0) << other.err.toStdString();
        // This write follows the other process's commit, so the host has to build on the new
        // content of the file and not on what it had read before.
        host.exec(QStringLiteral("UPDATE TARVO_PCP.PRE_ETIQUETA SET AMOSTRA = 'S' WHERE ID_PRE_ETIQUETA = ") + id);

        // Reads both values in one statement. The same text is run by the host and by the other
        // process, and both must see the same pair.
        const QString both = QStringLiteral("SELECT (SELECT PESO_LIMITE_LOTE FROM TARVO_PCP.LOTE_SEPARACAO WHERE "
                                            "ID_LOTE_SEPARACAO = 1) || '/' || (SELECT AMOSTRA FROM "
                                            "TARVO_PCP.PRE_ETIQUETA WHERE ID_PRE_ETIQUETA = %1) FROM DUAL")
                                 .arg(id);
        EXPECT_EQ(host.scalar(both).toText(), QStringLiteral("777.5/S"));
        const Outcome seen = writer({QStringLiteral("exec"), path, QStringLiteral("5000"), both});
        EXPECT_EQ(seen.out.trimmed(), QStringLiteral("777.5/S")) << seen.err.toStdString();
    } // the host quits
    // The plain shell knows nothing of schemas, so the tables go by their stored names, with two
    // underscores. The integrity check runs in the same call and adds the second expected line,
    // "ok".
    const Outcome after = sqliteShell(
        path, QStringLiteral("SELECT (SELECT PESO_LIMITE_LOTE FROM TARVO_PCP__LOTE_SEPARACAO WHERE ID_LOTE_SEPARACAO = 1)"
                             " || '/' || (SELECT AMOSTRA FROM TARVO_PCP__PRE_ETIQUETA WHERE ID_PRE_ETIQUETA = %1);"
                             "PRAGMA integrity_check;")
                  .arg(id));
    EXPECT_EQ(after.out.split(u'\n', Qt::SkipEmptyParts), QStringList({QStringLiteral("777.5/S"), QStringLiteral("ok")}))
        << after.err.toStdString();
}

// A writer killed at any moment: the file is sound and holds every commit it acknowledged.
TEST_F(SqliteLocking, WriterKilledAtRandomKeepsEveryAcknowledgedCommit) {
    // The counter and the log both start at zero. The check in each round relies on the counter
    // matching the number of log rows.
    conn->execNative(QStringLiteral("CREATE TABLE COUNTER (N NUMBER); INSERT INTO COUNTER VALUES (0);"
                                    "CREATE TABLE COUNTER_LOG (N NUMBER, PAD VARCHAR2(500))"));
    // Closes the fixture's own connection, so during a round the writer is the only one using the
    // file.
    conn.reset();
    auto* random = QRandomGenerator::global();
    // The file is not reset between rounds, so each kill hits what earlier ones left. The second
    // counter tells how many writers printed at least one line.
    int rounds = 0, acknowledgedRounds = 0;
    for (; rounds < 200; ++rounds) {
        QProcess p;
        p.start(QStringLiteral(SQLITE_WRITER_PATH), {QStringLiteral("commits"), path, QStringLiteral("100000")});
        ASSERT_TRUE(p.waitForStarted());
        // Every other writer is killed only after its first acknowledged commit, however slow
        // a loaded machine starts it, so the checks below always have commits to hold.
        if (rounds % 2 == 0) p.waitForReadyRead(30000);
        // Waits between 5 ms and just under 120 ms, so the kill lands at varying points of the
        // writer's work.
        QThread::usleep(random->bounded(5000, 120000));
        ::kill(pid_t(p.processId()), SIGKILL);
        // The process must be gone before its remaining output is read and the file is opened
        // again.
        p.waitForFinished();
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // The last line printed is the latest commit the writer acknowledged; with no output
        // nothing was promised and 0 is used.
        const long acknowledged = lines.isEmpty() ? 0 : lines.back().toLong();
        acknowledgedRounds += lines.isEmpty() ? 0 : 1;

        auto check = SqliteConnection::open(path);
        // Both counts come from one statement, so they describe the same state of the file.
        auto st = check->prepare(QStringLiteral("SELECT (SELECT N FROM COUNTER), (SELECT COUNT(*) FROM COUNTER_LOG)"));
        st->execute();
        ASSERT_TRUE(st->next());
        dbaccess::Cell cells[2];
        st->readRow(cells);
        // The NUMBER column may arrive as an integer or as a real, so the cell's type decides
        // which member is read.
        const long stored = long(cells[0].type == Variant::Type::Int ? cells[0].i : cells[0].d);
        // More than acknowledged is allowed, since the kill can fall between a commit and its
        // printed line: 42 stored after 41 printed is fine, 40 would be a lost commit.
        ASSERT_GE(stored, acknowledged) << "round " << rounds;
        // A difference between counter and log would mean that half a transaction survived.
        ASSERT_EQ(cells[1].i, stored) << "round " << rounds;
        st.reset();
        sqlite3_stmt* integrity = nullptr;
        sqlite3_prepare_v2(check->db(), "PRAGMA integrity_check", -1, &integrity, nullptr);
        ASSERT_EQ(sqlite3_step(integrity), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(integrity, 0)), "ok") << "round " << rounds;
        // This raw statement has no owner, so it is finalized by hand before the connection goes
        // away at the end of the round.
        sqlite3_finalize(integrity);
    }
    // Half the rounds at least got far enough to acknowledge commits.
    EXPECT_GE(acknowledgedRounds, rounds / 2);
}

// Two workstations save limits and flip sample marks on one lot at once.
TEST(SqliteLockingScene, TwoProcessesOnOneLotLoseNoUpdate) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("race.db"));
    HostTestOptions options;
    options.path = path;
    options.demo = hostTestDemo(6);
    auto host = std::make_unique<HostTestDatabase>(options);
    // Every mark in the lot starts as 'N', so the number of flips alone decides how it must end.
    host->exec(QStringLiteral("UPDATE TARVO_PCP.PRE_ETIQUETA SET AMOSTRA = 'N', AMOSTRA_AUTOMATICA = 0 "
                              "WHERE ID_LOTE_SEPARACAO = 1"));
    host->exec(QStringLiteral("UPDATE TARVO_PCP.LOTE_SEPARACAO SET PESO_LIMITE_LOTE = 1000 WHERE ID_LOTE_SEPARACAO = 1"));
    // The host lets go of the file before the two writers start.
    host.reset();

    QProcess a, b;
    // Both processes are started before either is waited for, so that their work overlaps.
    a.start(QStringLiteral(SQLITE_WRITER_PATH), {QStringLiteral("race"), path, QStringLiteral("2500"), QStringLiteral("1")});
    b.start(QStringLiteral(SQLITE_WRITER_PATH), {QStringLiteral("race"), path, QStringLiteral("2500"), QStringLiteral("2")});
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    ASSERT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();

    int saved = 0;
    QMap<QString, int> flips;
    for (QProcess* p : {&a, &b}) {
        for (const QString& line : QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            if (line == QLatin1String("saved"))
                ++saved;
            else if (line.startsWith(QLatin1String("flip ")))
                ++flips[line.mid(5)];
            else
                // A refusal carries the engine's own words.
                EXPECT_TRUE(line.startsWith(QLatin1String("refused database is locked"))) << line.toStdString();
        }
    }
    // Makes sure enough saves took place; with none, the sum below would hold without testing
    // anything.
    EXPECT_GT(saved, 20);

    HostTestOptions reopen;
    reopen.path = path;
    reopen.install = false;
    HostTestDatabase after(reopen);
    // Each saved line stands for one added to the limit of 1000, so 30 saves must give 1030. An
    // update overwritten by the other process would leave the total short.
    EXPECT_EQ(after.scalar(QStringLiteral("SELECT PESO_LIMITE_LOTE FROM TARVO_PCP.LOTE_SEPARACAO WHERE "
                                          "ID_LOTE_SEPARACAO = 1"))
                  .toReal(),
              1000.0 + saved);
    const HostResult marks = after.select(QStringLiteral(
        "SELECT ID_PRE_ETIQUETA, AMOSTRA FROM TARVO_PCP.PRE_ETIQUETA WHERE ID_LOTE_SEPARACAO = 1"));
    for (std::size_t r = 0; r < marks.rows.size(); ++r) {
        const QString id = QString::number(marks.at(r, QStringLiteral("ID_PRE_ETIQUETA")).toInt());
        // An odd number of flips leaves 'S' and an even one 'N': three flips give 'S', two give
        // 'N'. A label never flipped counts as 0 and must still be 'N'.
        const QString expected = flips.value(id) % 2 ? QStringLiteral("S") : QStringLiteral("N");
        EXPECT_EQ(marks.at(r, QStringLiteral("AMOSTRA")).toText(), expected) << "pre-label " << id.toStdString();
    }
}

} // namespace
