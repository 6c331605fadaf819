// lotes-host as a user or a script runs it: the screenshot mode on a machine without a
// display, and the refusals of a bad command line or a file that is not a database.
#include "lots/LotFixture.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct HostRun {
    int exitCode = -1;
    QString errors;
};

// Runs the host without a display, as on a server or in CI.
HostRun runHost(const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LOTES_HOST_PROGRAM), arguments);
    if (!p.waitForFinished(120000)) return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

TEST(LotesHost, WithoutADisplayItSaysHowToGetAScreenshot) {
    QTemporaryDir dir;
    const HostRun run = runHost({"--db", dir.filePath("demo.db")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains("--screenshot")) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("demo.db")));
}

TEST(LotesHost, ScreenshotCreatesTheDemoDatabaseAndRendersTheWindow) {
    QTemporaryDir dir;
    const QString shot = dir.filePath("host.png");
    const HostRun run = runHost({"--db", dir.filePath("demo.db"), "--screenshot", shot, "--language", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("demo.db")));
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

TEST(LotesHost, ScreenshotOfAScreenThatFailsEndsWithTheErrorInsteadOfWaitingForAClick) {
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("lotes.db"));
    lotstest::lotDatabase(database);
    {
        hosttest::HostTestOptions options;
        options.path = database;
        options.install = false;
        hosttest::HostTestDatabase host(options);
        host.native(QStringLiteral("DROP TABLE TARVO_PCP__LOTE_SEPARACAO"));
    }
    const QString shot = dir.filePath(QStringLiteral("x.png"));
    const HostRun run = runHost({"--db", database, "--screenshot", shot});
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("LOTE_SEPARACAO"))) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(shot));
}

} // namespace
