// lotes-host as a user or a script runs it: the screenshot mode on a machine without a
// display, and the refusals of a bad command line or a file that is not a database.
#include "lots/LotFixture.h"

#include "support/HostileValues.h"
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <iostream>

namespace {

// Starts lotes-host as a separate process and judges it by what a caller can see: the exit code,
// the two output streams and the files left on disk. A test builds its arguments, mostly around a
// temporary folder, passes them to runHost and checks the HostRun that comes back. The codes
// expected are 0 for work done, 1 for a database or screen that fails, and 2 for a refused command
// line or a missing display. An exitCode of -1 stands for a run that gave no usable code, so it
// matches none of them.
struct HostRun {
    int exitCode = -1;
    QString errors;
    QString output;
};

// Runs the host without a display, as on a server or in CI (in the folder given, when one is).
HostRun runHost(const QStringList& arguments, const QString& folder = {}) {
    QProcess p;
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is inherited; these three go so that a developer's desktop
    // session, or a Qt platform forced for the tests, cannot change how the host starts.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LOTES_HOST_PROGRAM), arguments);
    // The limit is two minutes. A program that cannot be started also ends here, and both cases
    // return the default HostRun: exitCode -1 and no text.
    if (!p.waitForFinished(120000)) return {};
    // QProcess gives a meaningful exit code after a normal exit, so a crash is turned into -1
    // here.
    if (p.exitStatus() != QProcess::NormalExit) return {-1, QStringLiteral("crashed"), {}};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError()),
            QString::fromLocal8Bit(p.readAllStandardOutput())};
}

TEST(LotesHost, WithoutADisplayItSaysHowToGetAScreenshot) {
    QTemporaryDir dir;
    const HostRun run = runHost({"--db", dir.filePath("demo.db")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains("--screenshot")) << run.errors.toStdString();
    // The refusal has to come before the database is created, or a failed start would leave a file
    // behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("demo.db")));
}

TEST(LotesHost, ScreenshotCreatesTheDemoDatabaseAndRendersTheWindow) {
    QTemporaryDir dir;
    const QString shot = dir.filePath("host.png");
    const HostRun run = runHost({"--db", dir.filePath("demo.db"), "--screenshot", shot, "--language", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("demo.db")));
    // A missing or unreadable file gives a null image of width 0, so the checks below cover that
    // as well.
    const QImage image(shot);
    EXPECT_FALSE(image.isNull());
    // The picture is the lot screen the module opened (863 pixels wide), not the host's window.
    EXPECT_GE(image.width(), 863);
    EXPECT_FALSE(run.errors.contains("não está disponível")) << run.errors.toStdString();
}

TEST(LotesHost, RefusesAFileThatIsNotADatabaseAndLeavesItAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.db");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The content has to be wrong, not absent: SQLite takes an empty file as a new database, while
    // 8192 letters fill the place of its header with something else.
    const QByteArray content(8192, 'n');
    f.write(content);
    f.close();
    const HostRun run = runHost({"--db", path, "--screenshot", dir.filePath("x.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains("not a database")) << run.errors.toStdString();
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), content);
}

TEST(LotesHost, RefusesABadCommandLine) {
    struct Case {
        QStringList arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"--language", "abc", "--screenshot", "x.png"}, "--language must be 1, 2 or 3"},
        {{"--language", "4", "--screenshot", "x.png"}, "--language must be 1, 2 or 3"},
        {{"--company", "x", "--screenshot", "x.png"}, "--company must be a number"},
        {{"--company", "nan", "--screenshot", "x.png"}, "--company must be a number"},
        {{"--company", "inf", "--screenshot", "x.png"}, "--company must be a number"},
        {{"--company", "1.5", "--print-list", "x.pdf"}, "--company must be a number"},
        {{"--no-such-option", "--screenshot", "x.png"}, "no-such-option"},
    };
    for (const Case& c : cases) {
        const HostRun run = runHost(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
    }
}

TEST(LotesHost, HelpPrintsTheUsageWithoutADisplay) {
    const HostRun run = runHost({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The usage belongs on standard output, with nothing printed before it.
    EXPECT_TRUE(run.output.startsWith(QStringLiteral("Usage: lotes-host"))) << run.output.toStdString();
    EXPECT_FALSE(run.errors.contains(QStringLiteral("Unknown option"))) << run.errors.toStdString();
}

// The shared table of hostile values as each option's value: the host takes it (a file name
// as a file name, a printout written) or refuses it with its message and exit code 2;
// it never crashes and never waits for a click.
TEST(LotesHost, TheHostileTableAsOptionValuesIsTakenOrRefused) {
    QTemporaryDir folder;
    const QString db = folder.filePath(QStringLiteral("demo.db"));
    const QString pdf = folder.filePath(QStringLiteral("out.pdf"));
    // A baseline with ordinary values: if it fails, the runs below would say nothing about the
    // hostile ones.
    ASSERT_EQ(runHost({"--db", db, "--print-list", pdf}, folder.path()).exitCode, 0);
    int tried = 0;
    for (const hostile::Value& v : hostile::values()) {
        if (v.bytes.contains('\0')) continue; // no program argument can hold a NUL
        const QString value = v.text();
        // One value goes through four places: company, language, the first argument of
        // --print-pending, and the database path.
        const QStringList runs[] = {
            {"--db", db, "--company", value, "--print-list", pdf},
            {"--db", db, "--language", value, "--print-list", pdf},
            {"--db", db, "--print-pending", value, pdf},
            {"--db", value, "--print-list", pdf},
        };
        for (const QStringList& arguments : runs) {
            SCOPED_TRACE(testing::Message() << v.what << ": " << arguments.join(' ').left(80).toStdString());
            ++tried;
            // Without this, the printout of an earlier run would pass for the output of one that
            // wrote nothing.
            QFile::remove(pdf);
            // A value taken as a relative file name lands in the temporary folder and is removed
            // with it.
            const HostRun run = runHost(arguments, folder.path());
            EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 2)
                << run.errors.toStdString();
            if (run.exitCode == 0) {
                EXPECT_TRUE(QFile::exists(pdf));
            } else {
                EXPECT_FALSE(run.errors.trimmed().isEmpty()) << "a refusal says why";
            }
        }
    }
    std::cout << "[hostile] lotes-host options: " << tried << " runs\n";
}

TEST(LotesHost, ScreenshotOfAScreenThatFailsEndsWithTheErrorInsteadOfWaitingForAClick) {
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("lotes.db"));
    lotstest::lotDatabase(database);
    {
        // The inner block destroys this database object before the host process opens the same
        // file.
        hosttest::HostTestOptions options;
        options.path = database;
        options.install = false;
        hosttest::HostTestDatabase host(options);
        host.native(QStringLiteral("DROP TABLE TARVO_PCP__LOTE_SEPARACAO"));
    }
    const QString shot = dir.filePath(QStringLiteral("x.png"));
    const HostRun run = runHost({"--db", database, "--screenshot", shot});
    // A host waiting for a click would reach the time limit in runHost and come back as -1.
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("LOTE_SEPARACAO"))) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(shot));
}

} // namespace
