// The accounting inconsistency screen on a host database in memory: the rows of the
// session's list in the grid with their count, the captions computed at creation, and
// the printout through the print dialog, read back from PDF.
#include "reports/ProcessarContabilizacaoInconsistencia.h"

#include "data/DataModuleLibrary.h"
#include "module/Module.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/grid/GridContextMenu.h"
#include "platform/grid/GridTableView.h"
#include "platform/report/ReportLayout.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "support/HostTestDatabase.h"
#include "support/ModuleGuiEnvironment.h"
#include "support/SpreadsheetFiles.h"

#include "../platform/report/ReportTestSupport.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <QFontMetrics>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using reporttest::PdfContent;
using reporttest::readPdf;

// Drives the inconsistency screen from stored rows to grid, workbook and paper. A test inserts its
// rows, creates the screen, then reads the grid directly or lets a modal script answer the print
// or file dialog and parses the file that results. The fixture owns the database, the session
// handle and a temporary folder, and starts and ends the module around each test. The rows are
// mostly inserted out of order, so that the order by date, then kind, shows in the results.
struct Row {
    int empresa;
    QString data; // dd/mm/yyyy
    int chave;
    QString especie;
    QString documento;
    QString descricao;
};

class InconsistenciaTest : public ::testing::Test {
protected:
    // The module starts before it is given the handle. The clock is fixed at 13/12/2024 09:30 and
    // company 1 chosen before a screen exists, because the screen computes its captions at
    // creation.
    void SetUp() override {
        lotes::startUp();
        lotes::dbSync(&handle);
        host.setServerClock(dbaccess::DateTime::fromDate(2024, 12, 13, 9, 30).days);
        host.exec(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(1); END;"));
        app().scriptMessageAnswers({});
    }
    // The script goes first, so that no dialog opened while the module closes can reach a test's
    // lambda.
    void TearDown() override {
        app().setModalScript(nullptr);
        app().stopScriptingMessages();
        lotes::libExit();
    }
    static platform::Application& app() { return platform::Application::instance(); }

    // The date travels as text and is converted by the statement, so it must be written
    // dd/mm/yyyy.
    void insert(const std::vector<Row>& rows) {
        for (const Row& r : rows)
            host.exec(
                QStringLiteral("insert into tarvo_fis.inconsistencia_contabilizacao (codigo_empresa, data, "
                               "chave, especie, documento, descricao_erro) "
                               "values (:e, to_date(:d, 'dd/mm/yyyy'), :c, :s, :o, :t)"),
                {{"e", r.empresa},
                 {"d", r.data},
                 {"c", r.chave},
                 {"s", r.especie},
                 {"o", r.documento},
                 {"t", r.descricao}});
    }
    TF_ProcessarContabilizacaoInconsistencia* create() {
        return createForm5<TF_ProcessarContabilizacaoInconsistencia>();
    }
    // Clicks B_Imprime and, in the print dialog, prints to a PDF file.
    PdfContent print(TF_ProcessarContabilizacaoInconsistencia& screen, const QString& file) {
        // Set before the click because the dialog is modal: performClick comes back only once the
        // script has answered it.
        app().setModalScript([file](QWidget& window) {
            auto* dialog = qobject_cast<QPrintDialog*>(&window);
            // Any other window gets 0, the value of QDialog::Rejected.
            if (dialog == nullptr) return 0;
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(file);
            return int(QDialog::Accepted);
        });
        screen.B_Imprime->performClick();
        app().setModalScript(nullptr);
        return readPdf(file);
    }

    // Must stay above handle, which is built from host.connection: members are initialised in the
    // order they are declared and destroyed in reverse.
    hosttest::HostTestDatabase host{{.demo = hosttest::hostTestDemo(2)}};
    dbaccess::DatabaseHandle handle{dbaccess::Session::defaultSession(), host.connection};
    QTemporaryDir dir;
};

TEST_F(InconsistenciaTest, TheGridListsTheRowsByDateAndKindWithTheirCount) {
    const QString longText = QString(300, QLatin1Char('x'));
    // Expected order is CTE and NFS, both of 13/12, then NF of 14/12. The row of company 2 is
    // listed as well, although company 1 is the current one.
    insert({{1, "14/12/2024", 30, "NF", "100", "Conta não informada"},
            {1, "13/12/2024", 20, "NFS", "200", longText},
            {2, "13/12/2024", 10, "CTE", "300", "Centro de custo inválido"}});
    auto* screen = create();
    EXPECT_EQ(screen->windowTitle(), "Inconsistências Contábeis");
    platform::GridTableView& grid = *screen->cxGrid1DBTableView1;
    ASSERT_EQ(grid.columnCount(), 6);
    const QStringList captions{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"};
    const QStringList fields{"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO"};
    const int widths[] = {76, 74, 69, 126, 146};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(grid.column(c).caption, captions[c]);
        EXPECT_EQ(grid.column(c).fieldName, fields[c]);
        EXPECT_EQ(grid.column(c).name, "cxGrid1DBTableView1" + fields[c]);
        // widths has five entries, so the last column is left out; the date column has its own
        // check below.
        if (c < 5 && c != 1) {
            EXPECT_EQ(grid.table()->columnWidth(c), widths[c]);
        }
    }
    // The date column holds a whole date in the grid's font, never less than its given width.
    const int dateWidth = QFontMetrics(grid.table()->font()).horizontalAdvance(grid.displayText(2, 1));
    EXPECT_GE(grid.table()->columnWidth(1), std::max(widths[1], dateWidth + 8));
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.displayText(0, 3), "CTE");
    EXPECT_EQ(grid.displayText(1, 3), "NFS");
    EXPECT_EQ(grid.displayText(2, 1), "14/12/2024");
    // The grid shows 250 of the 300 characters. This limit does not apply to paper, where the
    // printout test finds the last word of a 390-character description.
    EXPECT_EQ(grid.displayText(1, 5), QString(250, QLatin1Char('x')));
    EXPECT_EQ(grid.footerText(0), "Total:3");
    EXPECT_TRUE(screen->B_Imprime->text() == "&Imprime");
    // The caption and the button speak the active language.
    const struct {
        int language;
        const char* title;
        const char* button;
    } languages[] = {{2, "Inconsistencias Contables", "&Imprime"},
                     {3, "Accounting Inconsistencies", "&Print"},
                     {1, "Inconsistências Contábeis", "&Imprime"}};
    // The screen stays open while the language changes, so its texts must be renewed in place. The
    // last entry goes back to the first language.
    for (const auto& l : languages) {
        app().languages().setActiveLanguage(l.language);
        EXPECT_EQ(screen->windowTitle(), QString::fromUtf8(l.title));
        EXPECT_EQ(screen->B_Imprime->text(), QString::fromUtf8(l.button));
    }
}

// A right click on the list offers the export beside the screen's items; the workbook
// holds the dates as dates and the count under the first column.
TEST_F(InconsistenciaTest, TheListExportsToAWorkbookFromItsMenu) {
    insert({{1, "14/12/2024", 30, "NF", "100", "Conta não informada"},
            {1, "13/12/2024", 20, "NFS", "200", "Centro de custo inválido"}});
    auto* screen = create();
    screen->show();
    platform::GridTableView& grid = *screen->cxGrid1DBTableView1;
    QWidget* rows = grid.table()->viewport();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), rows->mapToGlobal(QPoint(5, 5)));
    // sendEvent is synchronous, and the menu is still open when it returns, so showing it must not
    // block.
    QApplication::sendEvent(rows, &click);
    QMenu* menu = grid.contextMenu()->menu();
    ASSERT_TRUE(menu->isVisible());
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().last(), grid.contextMenu()->exportAction());
    EXPECT_EQ(menu->actions().last()->text(), "Expor&tar…");
    menu->hide();

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("inconsistencias.xlsx"));
    // Stands in for the user in the file dialog: picks the file and accepts.
    app().setModalScript([file](QWidget& window) {
        auto* files = qobject_cast<QFileDialog*>(&window);
        if (files == nullptr) return 0;
        files->selectFile(file);
        return int(QDialog::Accepted);
    });
    grid.contextMenu()->exportAction()->trigger();
    const testsupport::XlsxSheet sheet = testsupport::readXlsx(file);
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    ASSERT_EQ(sheet.rows.size(), 4u); // titles, two rows, the count
    EXPECT_EQ(sheet.rows[0][1].value.toString(), "Data");
    EXPECT_EQ(sheet.rows[1][1].kind, "date");
    // The first data row is the one inserted second, since 13/12 sorts before 14/12.
    EXPECT_EQ(sheet.rows[1][1].value.toString(), "2024-12-13T00:00:00");
    EXPECT_EQ(sheet.rows[1][1].format, "dd/mm/yyyy");
    EXPECT_EQ(sheet.rows[1][3].value.toString(), "NFS");
    EXPECT_EQ(sheet.rows[3][0].kind, "number");
    // The cell holds the plain number 2; the word "Total:" comes from its format, so the count can
    // still be calculated with.
    EXPECT_EQ(sheet.rows[3][0].value.toDouble(), 2.0);
    EXPECT_EQ(sheet.rows[3][0].format, "\"Total:\"#,##0");
}

TEST_F(InconsistenciaTest, TheCountFollowsTheRegionalSettings) {
    // The settings are shared by the whole process and are put back at the end. The check in
    // between is an EXPECT, which lets that line run even when it fails.
    const QLocale previous = dbaccess::formatSettings().locale;
    dbaccess::formatSettings().locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
    // Numbers 1 to 1200 come from the recursion, whose last step is taken at 1199. It takes at
    // least 1000 rows for the thousands separator to appear, here as "1.200".
    host.native(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                       "INSERT INTO temp.TARVO_FIS__INCONSISTENCIA_CONTABILIZACAO "
                       "(CODIGO_EMPRESA, CHAVE, ESPECIE) SELECT 1, i, 'NF' FROM n"));
    auto* screen = create();
    EXPECT_EQ(screen->cxGrid1DBTableView1->footerText(0), "Total:1.200");
    dbaccess::formatSettings().locale = previous;
}

TEST_F(InconsistenciaTest, ThePrintoutCarriesTheCaptionsAndGrowsWithTheDescription) {
    QString longText;
    // Forty numbered words, 390 characters once trimmed, are enough to wrap over several lines;
    // the first and last can be found by name.
    for (int i = 1; i <= 40; ++i)
        longText += QStringLiteral("palavra%1 ").arg(i);
    insert(
        {{1, "13/12/2024", 11, "NF", "D1", longText.trimmed()}, {1, "14/12/2024", 22, "NF", "D2", "Curta"}});
    auto* screen = create();
    // The period is not the span of the listed dates, which run on to 14/12/2024.
    EXPECT_EQ(screen->sPeriodoContabil, "13/12/2024 a 13/12/2024");
    EXPECT_EQ(screen->sEmpresaContabil, "FRIGORíFICO TARVO LTDA.");
    // Captions are computed once: a later change of company does not reach the printout.
    host.exec(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(2); END;"));

    // Printing twice from one screen shows that the first run leaves the list and the captions fit
    // for another.
    for (const QString& name : {QStringLiteral("first.pdf"), QStringLiteral("second.pdf")}) {
        SCOPED_TRACE(name.toStdString());
        const PdfContent pdf = print(*screen, dir.filePath(name));
        ASSERT_EQ(pdf.pages.size(), 1u);
        ASSERT_EQ(pdf.find("Relação").size(), 1u);
        // Positions are in millimetres. The 6.35 is the page margin, added to a place within the
        // band: here the right edge lies at 203.20.
        EXPECT_NEAR(pdf.find("Contabilização").at(0).rect.right(), 6.35 + 196.85, 1.0);
        ASSERT_EQ(pdf.find("FRIGORíFICO").size(), 1u);
        EXPECT_NEAR(pdf.find("FRIGORíFICO").at(0).rect.left(), 6.35 + 15.61, 0.8);
        EXPECT_EQ(pdf.find("13/12/2024").size(), 3u); // the period twice, the first row's date
        EXPECT_EQ(pdf.find("Emissão:").size(), 1u);
        EXPECT_EQ(pdf.find("Pag.:").size(), 1u);
        // The company of both rows, and the page number right-aligned in the footer.
        const auto ones = pdf.find("1");
        // Three holds because find matches whole words: "11", "D1" and "palavra1" do not count.
        ASSERT_EQ(ones.size(), 3u);
        EXPECT_NEAR(ones.back().rect.right(), 6.35 + 196.85, 0.8);
        // The footer's page number must lie below 297.0 - 19.05 - 5.03 = 272.92 mm.
        EXPECT_GT(ones.back().rect.top(), 297.0 - 19.05 - 5.03);
        // The description wraps inside its column and pushes the second row down.
        const auto first = pdf.find("palavra1").at(0);
        const auto last = pdf.find("palavra40").at(0);
        EXPECT_NEAR(first.rect.left(), 6.35 + 107.95, 0.8);
        // Three line heights of 3.70 less 0.5 of tolerance: the last word lies at least 10.6 mm
        // below the first, so on the fourth line or later.
        EXPECT_GT(last.rect.top(), first.rect.top() + 3 * 3.70 - 0.5);
        const auto second = pdf.find("22").at(0);
        EXPECT_GT(second.rect.top(), last.rect.top() + 3.0);
        EXPECT_NEAR(second.rect.right(), 6.35 + 48.42, 0.8);
        // Header band rows start under the 38.10 mm header.
        EXPECT_NEAR(pdf.find("11").at(0).rect.top(), 6.35 + 38.10, 1.5);
    }
}

// A click on a title orders the grid only: the printout walks the list in its statement's
// order (by date, then kind) whatever order the grid shows.
TEST_F(InconsistenciaTest, AfterATitleClickThePrintoutKeepsTheStatementsOrder) {
    // The documents are named against the statement's order, which gives C, B, A, so that sorting
    // by title visibly changes the grid.
    insert({{1, "14/12/2024", 1, "NF", "DOC-A", "Primeira"},
            {1, "13/12/2024", 2, "NFS", "DOC-B", "Segunda"},
            {1, "13/12/2024", 3, "CTE", "DOC-C", "Terceira"}});
    auto* screen = create();
    platform::GridTableView& grid = *screen->cxGrid1DBTableView1;
    const auto documents = [&] {
        QStringList out;
        for (int r = 0; r < grid.rowCount(); ++r)
            out << grid.displayText(r, 4);
        return out;
    };
    ASSERT_EQ(documents(), (QStringList{"DOC-C", "DOC-B", "DOC-A"}));
    QHeaderView* header = grid.table()->horizontalHeader();
    const auto clickTitle = [&](int column) {
        // The point lies 5 pixels inside the section, clear of the border between two titles, and
        // follows the header if it is scrolled.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    // Clicks add up from case to case: the second case starts from the ascending order and one
    // more click reverses it. The ascending case is the telling one, as the grid then differs from
    // the statement's order.
    const struct {
        int clicks;
        QStringList shown;
    } cases[] = {
        {1, {"DOC-A", "DOC-B", "DOC-C"}}, // "Documento" up
        {1, {"DOC-C", "DOC-B", "DOC-A"}}, // and down
    };
    int printed = 0;
    for (const auto& c : cases) {
        for (int i = 0; i < c.clicks; ++i)
            clickTitle(4);
        EXPECT_EQ(documents(), c.shown);
        // Each run prints to its own file, lista1.pdf and then lista2.pdf, so no result can be
        // read from an earlier printout.
        const PdfContent pdf = print(*screen, dir.filePath(QStringLiteral("lista%1.pdf").arg(++printed)));
        std::vector<std::pair<double, QString>> placed;
        for (const char* name : {"DOC-A", "DOC-B", "DOC-C"}) {
            const auto found = pdf.find(QString::fromLatin1(name));
            ASSERT_EQ(found.size(), 1u) << name;
            placed.emplace_back(found[0].rect.top(), QString::fromLatin1(name));
        }
        // Pairs compare by their first member, the distance from the top, so this gives the order
        // on paper whatever order the text has inside the PDF.
        std::sort(placed.begin(), placed.end());
        QStringList fromTop;
        for (const auto& p : placed)
            fromTop << p.second;
        EXPECT_EQ(fromTop, (QStringList{"DOC-C", "DOC-B", "DOC-A"}));
    }
}

TEST_F(InconsistenciaTest, ACancelledPrintDialogPrintsNothing) {
    insert({{1, "13/12/2024", 1, "NF", "D1", "Texto"}});
    auto* screen = create();
    int dialogs = 0;
    app().setModalScript([&dialogs](QWidget& w) {
        // Adds 1 for a print dialog and 0 for another window; both are rejected.
        dialogs += qobject_cast<QPrintDialog*>(&w) != nullptr;
        return int(QDialog::Rejected);
    });
    screen->B_Imprime->performClick();
    // Without this count the empty folder below would also pass if no dialog had opened at all.
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
