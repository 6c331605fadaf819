// lotes-host writing printouts without a screen, run as a script would: the pending
// samples of a lot, the opening lot list and the cold-room worklist into PDF files, the lot
// list exported to XLSX and CSV, and the refusals of an unknown lot, a file that cannot be
// written, an incomplete command line and a bad period.
#include "host/db/HostDatabase.h"
#include "lots/LotFixture.h"
#include "support/PseudoTerminal.h"
#include "support/SpreadsheetFiles.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/resource.h>

namespace {

// What the system says of an error: in the language of the environment, or in Qt's own
// English words, which Qt gives for some errors (a full device) whatever the language.
bool saysTheSystemsReason(const QString& errors, int error) {
    for (const char* language : {"", "C"}) {
        const locale_t locale = newlocale(LC_MESSAGES_MASK, language, static_cast<locale_t>(nullptr));
        const QString words = QString::fromLocal8Bit(strerror_l(error, locale));
        freelocale(locale);
        if (errors.contains(words)) return true;
    }
    return false;
}

struct HostRun {
    int exitCode = -1;
    QString errors;
};

// Runs the host without a display, or with a display that cannot be reached. With
// fileSizeLimit > 0 it runs as on a nearly full disk: no file it writes may grow past that
// many bytes (a write beyond fails with EFBIG instead of ending the program).
HostRun runHost(const QStringList& arguments, const QString& display = QString(), rlim_t fileSizeLimit = 0,
                const QString& locale = QString()) {
    QProcess p;
    if (fileSizeLimit > 0) {
        p.setChildProcessModifier([fileSizeLimit] {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_IGN);
        });
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
    if (!locale.isEmpty()) env.insert(QStringLiteral("LC_ALL"), locale);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LOTES_HOST_PROGRAM), arguments);
    if (!p.waitForFinished(120000)) return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

QString pdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

class HostPrint : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        lotstest::lotDatabase(database); // built, then closed before the host opens it
    }
    // Runs SQLite's own SQL on the database file, closed again before the host opens it;
    // %1 in it is today's day count.
    void onDatabase(const QString& sql) const {
        hosttest::HostTestOptions options;
        options.path = database;
        options.install = false;
        hosttest::HostTestDatabase host(options);
        host.native(sql.contains(QLatin1String("%1"))
                        ? sql.arg(double(QDate(1899, 12, 30).daysTo(QDate::currentDate())))
                        : sql);
    }
    // Today's open (30) and inconsistent (31) lots of the current company, which the lot
    // screen opens with; a closed one (32) it leaves out.
    static QString todaysLots() {
        return QStringLiteral(
            "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (30, 1, 1, %1, 31, 900, 734.5, 2, 'A', NULL, NULL);"
            "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (31, 1, 2, %1, 32, 300, 10, 0, 'I', NULL, NULL);"
            "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (32, 1, 1, %1, 33, 300, 0, 0, 'F', NULL, NULL);");
    }
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("lotes.db"));
};

TEST_F(HostPrint, PendingSamplesOfALotGoToThePdfForAnyOrderAndProduct) {
    const QString pdf = dir.filePath(QStringLiteral("pendencias.pdf"));
    const HostRun run = runHost({"--db", database, "--print-pending", "2", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Lotes de Produção - Amostras Pendentes")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Lote: LOTE DE PRODUCAO 1007 SEQUENCIA 000008 D")));
    EXPECT_TRUE(text.contains(QStringLiteral("Usuário:TARVO")) ||
                text.contains(QStringLiteral("Usuário: TARVO")));
    // Samples of both production orders, in their groups.
    const auto at = [&](const char* word) { return text.indexOf(QString::fromUtf8(word)); };
    EXPECT_GE(at("0000010070000000021"), 0);
    EXPECT_GT(at("0000010070000000024"), at("0000010070000000021"));
    EXPECT_GT(at("encerramento da O.P"), at("0000010070000000024"));
    EXPECT_GT(at("0000010070000000022"), at("encerramento da O.P"));
    EXPECT_GT(at("TOTAL"), at("0000010070000000022"));
}

// Weights print with the computer's regional settings; where none is named (C, a bare
// server) the demo host uses Brazil's.
TEST_F(HostPrint, WeightsFollowTheRegionalSettings) {
    const struct {
        const char* locale;
        const char* weight;
    } cases[] = {{"C", "1.234,500"}, {"pt_BR.UTF-8", "1.234,500"}, {"en_US.UTF-8", "1,234.500"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const QString pdf =
            dir.filePath(QStringLiteral("pendencias-%1.pdf").arg(QString::fromUtf8(c.locale)));
        const HostRun run =
            runHost({"--db", database, "--print-pending", "2", pdf}, {}, 0, QString::fromUtf8(c.locale));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(pdfText(pdf).contains(QString::fromUtf8(c.weight))) << pdfText(pdf).toStdString();
    }
}

TEST_F(HostPrint, PrintsWithoutOpeningTheDisplayThatIsSet) {
    const QString pdf = dir.filePath(QStringLiteral("pendencias.pdf"));
    const HostRun run = runHost({"--db", database, "--print-pending", "8", pdf}, QStringLiteral(":97"));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("0000010070000000081")));
}

TEST_F(HostPrint, UnknownLotFailsWithTheReasonAndWritesNothing) {
    const QString pdf = dir.filePath(QStringLiteral("pendencias.pdf"));
    const HostRun run = runHost({"--db", database, "--print-pending", "99999", pdf});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("lot 99999 does not exist"))) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(HostPrint, FileThatCannotBeWrittenFailsWithTheReason) {
    const QString pdf = dir.filePath(QStringLiteral("no-such-folder/pendencias.pdf"));
    const HostRun run = runHost({"--db", database, "--print-pending", "2", pdf});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Cannot write the PDF file ") + pdf))
        << run.errors.toStdString();
}

// A printout that cannot be written whole fails with the reason and leaves no partial
// file: not on a full device, not cut short by a full disk, and a file of the same name
// that was there before stays as it was.
TEST_F(HostPrint, AFullDiskFailsThePrintoutAndLeavesNoPartialFile) {
    const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
    {
        QFile previous(kept);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("the previous printout");
    }
    struct Case {
        const char* what;
        QStringList print;
        QString target;
        rlim_t fileSizeLimit;
        int reason; // the system's error, in its own words under the test's locale
    };
    const QString pending = dir.filePath(QStringLiteral("pendencias.pdf"));
    const QString list = dir.filePath(QStringLiteral("lista.pdf"));
    const Case cases[] = {
        {"pending samples on a full device", {"--print-pending", "2", "/dev/full"}, "/dev/full", 0, ENOSPC},
        {"lot list on a full device", {"--print-list", "/dev/full"}, "/dev/full", 0, ENOSPC},
        {"pending samples cut short", {"--print-pending", "2", pending}, pending, 4096, EFBIG},
        {"lot list cut short", {"--print-list", list}, list, 4096, EFBIG},
        {"over a previous file", {"--print-pending", "2", kept}, kept, 4096, EFBIG},
    };
    // Kept open meanwhile, the database's shared-memory file stays at its full size, so the
    // host's own connection needs no file to grow and only the printout meets the limit.
    hosttest::HostTestOptions options;
    options.path = database;
    options.install = false;
    hosttest::HostTestDatabase keeper(options);
    keeper.native(QStringLiteral("SELECT count(*) FROM TARVO_PCP__LOTE_SEPARACAO"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HostRun run =
            runHost(QStringList{"--db", database, "--language", "3"} + c.print, QString(), c.fileSizeLimit);
        EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("Cannot write the PDF file ") + c.target))
            << run.errors.toStdString();
        EXPECT_TRUE(saysTheSystemsReason(run.errors, c.reason)) << run.errors.toStdString();
        if (c.fileSizeLimit > 0 && c.target != kept) {
            EXPECT_FALSE(QFile::exists(c.target));
        }
    }
    QFile previous(kept);
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), QByteArray("the previous printout"));
    // Nothing half-written stays beside the targets either.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files),
              QStringList{QStringLiteral("kept.pdf")});
}

TEST_F(HostPrint, IncompleteOrConflictingPrintOptionsAreRefused) {
    struct Case {
        QStringList arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"--print-pending", "2"}, "--print-pending needs a lot number and a PDF file"},
        {{"--print-pending", "dois", "x.pdf"}, "--print-pending needs a lot number and a PDF file"},
        {{"--print-pending", "2", "x.pdf", "y.pdf"}, "Unexpected argument: y.pdf"},
        {{"--print-pending", "2", "x.pdf", "--screenshot", "x.png"}, "exclude each other"},
    };
    for (const Case& c : cases) {
        QStringList arguments{"--db", database};
        arguments << c.arguments;
        const HostRun run = runHost(arguments);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message))) << run.errors.toStdString();
    }
}

TEST_F(HostPrint, LotListPrintsTheListTheScreenOpensWith) {
    // Another company's lot of today is not listed either.
    onDatabase(todaysLots() +
               QStringLiteral("INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (33, 2, 1, %1, 34, 300, "
                              "0, 0, 'A', NULL, NULL);"));
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    const HostRun run = runHost({"--db", database, "--print-list", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QString text = pdfText(pdf);
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_TRUE(text.contains(QStringLiteral("Listagem Lotes de Produção"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Código Produto"))) << text.toStdString();
    // Highest sequence first (the inconsistent lot 32, then the open lot 31); the closed lot and
    // the other company's lot are not listed. The listing's column cuts the lot number.
    const qsizetype inconsistent = text.indexOf(day + QStringLiteral("-1014-003"));
    const qsizetype open = text.indexOf(day + QStringLiteral("-1007-003"));
    EXPECT_GE(inconsistent, 0) << text.toStdString();
    EXPECT_GT(open, inconsistent) << text.toStdString();
    EXPECT_EQ(text.count(day + QLatin1Char('-')), 2) << text.toStdString();
}

// --export-list writes the same opening list as a workbook or as CSV in the language's
// separators, by the file's extension, and refuses any other extension.
TEST_F(HostPrint, ExportListWritesTheOpeningListToXlsxOrCsv) {
    onDatabase(todaysLots());
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString xlsx = dir.filePath(QStringLiteral("lista.xlsx"));
    HostRun run = runHost({"--db", database, "--export-list", xlsx});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const testsupport::XlsxSheet sheet = testsupport::readXlsx(xlsx);
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    // Titles, then the inconsistent lot 31 and the open lot 30 (highest sequence first).
    ASSERT_EQ(sheet.rows.size(), 3u);
    EXPECT_EQ(sheet.rows[0][0].value.toString(), QStringLiteral("Código Produto"));
    EXPECT_TRUE(sheet.rows[1][2].value.toString().startsWith(day))
        << sheet.rows[1][2].value.toString().toStdString();
    EXPECT_EQ(sheet.rows[2][4].kind, QStringLiteral("number"));
    EXPECT_EQ(sheet.rows[2][4].value.toDouble(), 734.5);

    const QString csv = dir.filePath(QStringLiteral("lista.csv"));
    run = runHost({"--db", database, "--language", "3", "--export-list", csv});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const testsupport::CsvFile rows = testsupport::readCsv(csv, QLatin1Char(','));
    ASSERT_TRUE(rows.error.isEmpty()) << rows.error.toStdString();
    EXPECT_TRUE(rows.byteOrderMark);
    ASSERT_EQ(rows.rows.size(), 3u);
    EXPECT_EQ(rows.rows[2][4], QStringLiteral("734.500"));

    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    run = runHost({"--db", database, "--export-list", pdf});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("--export-list needs a file ending in .xlsx or .csv")))
        << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

// On a terminal the printout and the export draw their progress on one line redrawn in
// place, and clear it at the end; in a pipe (a script, a log) they write none of it.
TEST_F(HostPrint, ProgressShowsOnATerminalAndNotInAPipe) {
    onDatabase(todaysLots());
    struct Case {
        const char* option;
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {"--print-list", "lista.pdf", "\rPáginas montadas: "},
        {"--export-list", "lista.xlsx", "\rLinhas gravadas: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const QString file = dir.filePath(QString::fromLatin1(c.file));
        const QStringList args{"--db", database, QString::fromLatin1(c.option), file};
        const testsupport::TerminalRun shown =
            testsupport::runOnTerminal(QStringLiteral(LOTES_HOST_PROGRAM), args);
        EXPECT_EQ(shown.exitCode, 0) << shown.output.toStdString();
        EXPECT_TRUE(shown.output.contains(QByteArray(c.line))) << shown.output.toStdString();
        EXPECT_TRUE(shown.output.endsWith("\r\x1b[K")) << "the line is cleared at the end";
        ASSERT_TRUE(QFile::remove(file));

        const HostRun quiet = runHost(args);
        EXPECT_EQ(quiet.exitCode, 0) << quiet.errors.toStdString();
        EXPECT_FALSE(quiet.errors.contains(QLatin1Char('\r'))) << quiet.errors.toStdString();
        EXPECT_TRUE(QFile::exists(file));
    }
}

// Ctrl+C while a printout runs stops it at its next count: no PDF and no partial file are
// left, and the host says so with exit code 130.
TEST_F(HostPrint, CtrlCStopsAPrintoutAndLeavesNoFile) {
    QTemporaryDir big;
    const QString plant = big.filePath(QStringLiteral("fabrica.db"));
    hostdb::DemoOptions options;
    options.lots = 20000;
    hostdb::createDemoDatabase(plant, options, false);
    const QString pdf = big.filePath(QStringLiteral("roteiro.pdf"));
    const testsupport::TerminalRun run =
        testsupport::runOnTerminal(QStringLiteral(LOTES_HOST_PROGRAM),
                                   {"--db", plant, "--print-worklist", pdf, "--from", "01/01/2000", "--to",
                                    QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))},
                                   "P\xc3\xa1ginas montadas: ");
    EXPECT_TRUE(run.interrupted) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 130) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("cancelled: " + pdf.toLocal8Bit() + " was not written"))
        << run.output.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(
        QDir(big.path())
            .entryList({QStringLiteral("*.pdf*"), QStringLiteral(".*pdf*")}, QDir::Files | QDir::Hidden)
            .isEmpty());
}

TEST_F(HostPrint, LotListEndsWithTheErrorOfTheScreenInsteadOfWaitingForAnAnswer) {
    onDatabase(QStringLiteral("DROP TABLE TARVO_PCP__LOTE_SEPARACAO"));
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    const HostRun run = runHost({"--db", database, "--print-list", pdf});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("LOTE_SEPARACAO"))) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(HostPrint, LotListNeedsAFile) {
    const HostRun run = runHost({"--db", database, "--print-list"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("print-list"))) << run.errors.toStdString();
}

} // namespace

namespace {

// The worklist of the current company: for the period given, or for today as the screen
// opens; a date that is no date, a period that ends before it starts and dates without the
// worklist are refused before anything runs.
TEST_F(HostPrint, WorklistPrintsThePeriodGivenOrTodayAndRefusesABadPeriod) {
    onDatabase(QStringLiteral(
        "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (40, 1, 1, %1, 41, 300, 20, 1, 'I', NULL, "
        "NULL);"
        "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (401, 40, 1001, 1, 1, 1, %1, 'OPERADOR', 20, "
        "1, 'S', 1, NULL, NULL, 0, NULL);"));
    const QString pdf = dir.filePath(QStringLiteral("roteiro.pdf"));
    const auto labels = [](const QString& text) {
        QStringList found;
        for (const char* label : {"0000010070000000021", "0000010070000000022", "0000010070000000024",
                                  "0000010070000000081", "0000010070000000401"})
            if (text.contains(QLatin1String(label))) found << QString::fromLatin1(label).right(3);
        return found;
    };

    HostRun run =
        runHost({"--db", database, "--print-worklist", pdf, "--from", "13/12/2024", "--to", "13/12/2024"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Roteiro de Amostras Pendentes"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("13/12/2024 a 13/12/2024"))) << text.toStdString();
    EXPECT_EQ(labels(text), (QStringList{"021", "022", "024", "081"})) << text.toStdString();

    QFile::remove(pdf);
    run = runHost({"--db", database, "--print-worklist", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    text = pdfText(pdf);
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(text.contains(today + QStringLiteral(" a ") + today)) << text.toStdString();
    EXPECT_EQ(labels(text), QStringList{"401"}) << text.toStdString();

    struct Case {
        QStringList arguments;
        const char* message;
    };
    const Case refused[] = {
        {{"--print-worklist", "x.pdf", "--from", "31/02/2024", "--to", "01/03/2024"},
         "--from must be a date DD/MM/YYYY: 31/02/2024"},
        {{"--print-worklist", "x.pdf", "--from", "01/03/2024", "--to", "2024-03-02"},
         "--to must be a date DD/MM/YYYY: 2024-03-02"},
        {{"--print-worklist", "x.pdf", "--from", "02/03/2024", "--to", "01/03/2024"},
         "--from 02/03/2024 is after --to 01/03/2024"},
        {{"--print-worklist", "x.pdf", "--from", "01/03/2024"}, "--from and --to go together"},
        {{"--print-list", "x.pdf", "--from", "01/03/2024", "--to", "02/03/2024"},
         "--from and --to go with --print-worklist"},
        {{"--print-worklist"}, "print-worklist"},
    };
    for (const Case& c : refused) {
        QStringList arguments{"--db", database};
        arguments << c.arguments;
        const HostRun failed = runHost(arguments);
        EXPECT_EQ(failed.exitCode, 2) << c.message;
        EXPECT_TRUE(failed.errors.contains(QString::fromUtf8(c.message))) << failed.errors.toStdString();
    }
}

} // namespace
