// The pending-samples printout of a lot written to PDF and read back with pdftotext, and
// its preview in the preview window.
#include "LotFixture.h"

#include "lots/PendingSamplesReport.h"
#include "platform/db/DatabaseError.h"
#include "platform/report/ReportTestSupport.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"
#include "reports/Preview.h"
#include "support/BrazilianSettings.h"
#include "support/GuiTestEnvironment.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using reporttest::PdfContent;
using reporttest::PdfWord;

// Prints the pending-samples report for lots of a test database and compares the words read back
// from the PDF, both as text and by position in millimetres. A test names one distinctive word as
// an anchor, gathers the words at its height, then checks their joined text or the edges of single
// words. The preview tests drive the window through the application object's modal script, which
// is shared state they must clear again. This margin is added to an offset within the printed area
// to get a page position, as in 12.7 + 20.091 = 32.791.
constexpr double margin = 12.7;

// The words of one printed line (tops within a millimetre), left to right.
std::vector<PdfWord> lineOf(const PdfContent& pdf, const PdfWord& anchor) {
    std::vector<PdfWord> out;
    // The page has to match too, since words at the same height on another page belong to a
    // different line.
    for (const PdfWord& w : pdf.words)
        if (w.page == anchor.page && std::abs(w.rect.top() - anchor.rect.top()) < 1.0) out.push_back(w);
    // Sorting by left edge makes front() the leftmost word and back() the rightmost, which the
    // edge checks below depend on.
    std::sort(out.begin(), out.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.rect.left() < b.rect.left(); });
    return out;
}

// Joins with a single space whatever the real gap was, so matching text says nothing about
// spacing; tests that care about gaps or overlap compare the rectangles.
std::string textOf(const std::vector<PdfWord>& words) {
    QStringList parts;
    for (const PdfWord& w : words)
        parts << w.text;
    return parts.join(QLatin1Char(' ')).toStdString();
}

// The only word with that text.
PdfWord one(const PdfContent& pdf, const QString& text) {
    // The size check does not stop the test. With no match the caller gets a blank word on page 0,
    // with several the first one, so later checks still run and report.
    const auto found = pdf.find(text);
    EXPECT_EQ(found.size(), 1u) << "word " << text.toStdString();
    return found.empty() ? PdfWord{0, {}, {}} : found.front();
}

// A new fixture object is made for every test, so each starts with its own database and folder,
// and a test may change rows without disturbing the others. The regional settings are the first
// member, so they are in place before the database is made and outlast it.
class PendingSamplesPdf : public ::testing::Test {
protected:
    // The defaults "0" and 0 narrow nothing: lot 2 then prints the samples of all its orders.
    // Repeated calls in one test write to the same file name, which works because each result is
    // read back before the next call.
    PdfContent print(std::int64_t lot, const QString& product = QStringLiteral("0"), std::int64_t order = 0) {
        lots::PendingSamplesReport report(QStringLiteral("Data_Base"), &host->session);
        // A fixed print time gives the footer a known date, 16/12/2024, whatever day the test
        // runs.
        report.ppRelatorio.printDateTime = QDateTime(QDate(2024, 12, 16), QTime(9, 30));
        report.open(lot, product, order);
        const QString file = dir.filePath(QStringLiteral("pendencias.pdf"));
        lots::writePendingSamplesPdf(report.ppRelatorio, file);
        return reporttest::readPdf(file);
    }

    testsupport::BrazilianSettings brazilian;
    std::unique_ptr<hosttest::HostTestDatabase> host = lotstest::lotDatabase();
    QTemporaryDir dir;
};

TEST_F(PendingSamplesPdf, LotWithBothGroupsPrintsHeaderRowsGroupsAndTotals) {
    const PdfContent pdf = print(2);
    // Stops the test here if the count is wrong, because the next lines index the first page.
    ASSERT_EQ(pdf.pages.size(), 1u);
    EXPECT_NEAR(pdf.pages[0].sizeMm.width(), 210.0, 0.5);
    EXPECT_NEAR(pdf.pages[0].sizeMm.height(), 297.0, 0.5);

    // Title, right-aligned on its frame's right edge.
    const auto title = lineOf(pdf, one(pdf, QStringLiteral("Pendentes")));
    EXPECT_EQ(textOf(title), std::string("Lotes de Produção - Amostras Pendentes"));
    // The last word of the sorted line carries the right edge: 12.7 + 81.492 + 101.865 = 196.057
    // mm.
    EXPECT_NEAR(title.back().rect.right(), margin + 81.492 + 101.865, 1.0);

    // Header fields after their labels.
    const auto company = lineOf(pdf, one(pdf, QStringLiteral("Empresa:")));
    EXPECT_EQ(textOf(company), std::string("Empresa: 1 - Frigorífico Tarvo Ltda."));
    // Element 0 is the label and element 1 the first word of the value, so this pins where the
    // value column starts.
    EXPECT_NEAR(company[1].rect.left(), margin + 20.091, 0.5);
    EXPECT_NEAR(company[0].rect.top(), margin + 18.521, 1.0);
    EXPECT_EQ(textOf(lineOf(pdf, one(pdf, QStringLiteral("Lote:")))),
              std::string("Lote: LOTE DE PRODUCAO 1007 SEQUENCIA 000008 D"));
    EXPECT_EQ(textOf(lineOf(pdf, one(pdf, QStringLiteral("O.P.:")))),
              std::string("O.P.: 1001 - OP 1001 - Desossa traseiro"));
    EXPECT_EQ(textOf(lineOf(pdf, one(pdf, QStringLiteral("Produto:")))),
              std::string("Produto: 1007 - Picanha bovina resfriada"));
    EXPECT_EQ(textOf(lineOf(pdf, one(pdf, QStringLiteral("Sorteio")))),
              std::string("Pré Etiquetas Peças Peso Etiqueta Testeira Sorteio Data Coleta Câmara Descrição "
                          "Endereço Descrição"));
    // This caption word is not on the line checked above, so it is looked up by itself. The
    // title's "Amostras" is a different word and does not count as a second match.
    one(pdf, QStringLiteral("Amostra"));

    // Group 0 (no header line), then the group of the order's closing under its header.
    const PdfWord first = one(pdf, QStringLiteral("0000010070000000021"));
    const PdfWord last = one(pdf, QStringLiteral("0000010070000000024"));
    const PdfWord closing = one(pdf, QStringLiteral("0000010070000000022"));
    const PdfWord groupHeader = one(pdf, QStringLiteral("encerramento"));
    EXPECT_EQ(textOf(lineOf(pdf, groupHeader)),
              std::string("Pré etiquetas sorteadas para amostragem no encerramento da O.P"));
    // The group comes before the number in the print order: 21 and 24 stand above the group header
    // and 22 below it, although 22 is lower than 24.
    EXPECT_LT(first.rect.top(), last.rect.top());
    EXPECT_LT(last.rect.top(), groupHeader.rect.top());
    EXPECT_LT(groupHeader.rect.top(), closing.rect.top());

    // Every value prints whole: one wider than its column is drawn smaller, never cut.
    EXPECT_EQ(textOf(lineOf(pdf, first)),
              std::string("0000010070000000021 4 1.234,500 90001 Primeiro 14/12/2024 C01 Câmara de resfriamento 1 "
                          "R01-P01-N1 Rua 1, prédio 1, nível 1"));
    // No box: empty box and storage columns; a box without position: empty storage columns.
    EXPECT_EQ(textOf(lineOf(pdf, last)), std::string("0000010070000000024 3 27,500 Último"));
    EXPECT_EQ(textOf(lineOf(pdf, closing)), std::string("0000010070000000022 2 30,125 90002 Aleatório"));
    EXPECT_NEAR(first.rect.left(), margin + 1.325, 0.5);

    // Group totals under each group, then the overall total.
    const auto totals0 = pdf.find(QStringLiteral("1.262,000"));
    ASSERT_EQ(totals0.size(), 1u);
    EXPECT_EQ(textOf(lineOf(pdf, totals0.front())), std::string("7 1.262,000"));
    EXPECT_GT(totals0.front().rect.top(), last.rect.top());
    EXPECT_LT(totals0.front().rect.top(), groupHeader.rect.top());
    EXPECT_NEAR(totals0.front().rect.right(), margin + 30.431 + 17.198, 0.5);
    // This group has a single row, so its total repeats the row's weight. The text check on the
    // last match confirms that it is the total, since the row would also carry its number and box.
    const auto totals1 = pdf.find(QStringLiteral("30,125"));
    ASSERT_EQ(totals1.size(), 2u); // the row and its group's total
    EXPECT_EQ(textOf(lineOf(pdf, totals1.back())), std::string("2 30,125"));
    // The overall figures are the sums of the two groups: 7 + 2 = 9 and 1.262,000 + 30,125 =
    // 1.292,125.
    EXPECT_EQ(textOf(lineOf(pdf, one(pdf, QStringLiteral("TOTAL")))), std::string("TOTAL 9 1.292,125"));

    // Page footer ("Usuário:" and the user touch: one word for pdftotext).
    const auto footer = lineOf(pdf, one(pdf, QStringLiteral("Emissão:")));
    // Spaces are removed from both sides, so only the characters and their order count, not where
    // the words were split.
    EXPECT_EQ(QString::fromStdString(textOf(footer)).remove(QLatin1Char(' ')),
              QString(lots::PendingSamplesReport::supplierCaption() +
                      QStringLiteral("Usuário:TARVOEmissão:16/12/2024Pag.:1"))
                  .remove(QLatin1Char(' ')));
    EXPECT_NEAR(footer.front().rect.left(), margin, 0.5);
    EXPECT_NEAR(footer.back().rect.right(), margin + 181.240 + 2.646, 0.5);
    // The footer must start below 297 - 12.7 - 4.233 - 0.1 = 279.967 mm, in the band just above
    // the bottom margin.
    EXPECT_GT(footer.front().rect.top(), 297.0 - margin - 4.233 - 0.1);
}

TEST_F(PendingSamplesPdf, FiltersNarrowTheSamples) {
    const PdfContent byOrder = print(2, QStringLiteral("0"), 1002);
    EXPECT_TRUE(byOrder.find(QStringLiteral("0000010070000000021")).empty());
    EXPECT_EQ(byOrder.find(QStringLiteral("0000010070000000024")).size(), 1u);
    // Pre-labels 24 and 22 remain: 3 + 2 = 5 pieces and 27,500 + 30,125 = 57,625.
    EXPECT_EQ(textOf(lineOf(byOrder, one(byOrder, QStringLiteral("TOTAL")))), std::string("TOTAL 5 57,625"));
}

TEST_F(PendingSamplesPdf, OnlyOrdinarySamplesPrintNoGroupHeader) {
    const PdfContent pdf = print(8);
    EXPECT_EQ(textOf(lineOf(pdf, one(pdf, QStringLiteral("0000010070000000081")))),
              std::string("0000010070000000081 1 20,000 Primeiro"));
    EXPECT_TRUE(pdf.find(QStringLiteral("encerramento")).empty());
    EXPECT_EQ(pdf.find(QStringLiteral("20,000")).size(), 3u); // row, group total, overall total
}

TEST_F(PendingSamplesPdf, NegativeWeightsPrintInParentheses) {
    host->exec(
        QStringLiteral("update tarvo_pcp.pre_etiqueta set peso_liquido = -130 where id_pre_etiqueta = 21"));
    const PdfContent pdf = print(2);
    EXPECT_EQ(pdf.find(QStringLiteral("(130,000)")).size(), 1u);
    // The sign carries through the sums: -130 + 27,5 = -102,5 for the group, and adding 30,125
    // gives -72,375 overall. The piece counts do not change.
    EXPECT_EQ(textOf(lineOf(pdf, one(pdf, QStringLiteral("(102,500)")))), std::string("7 (102,500)"));
    EXPECT_EQ(textOf(lineOf(pdf, one(pdf, QStringLiteral("TOTAL")))), std::string("TOTAL 9 (72,375)"));
}

TEST_F(PendingSamplesPdf, LotWithoutQualifyingSamplesGivesOneBlankPage) {
    for (std::int64_t lot : {9, 4, 3}) {
        const PdfContent pdf = print(lot);
        EXPECT_EQ(pdf.pages.size(), 1u) << "lot " << lot;
        // Not even the title, the column captions or the footer may appear when no sample
        // qualifies.
        EXPECT_TRUE(pdf.words.empty()) << "lot " << lot;
    }
}

TEST_F(PendingSamplesPdf, UnwritableFileIsAnErrorNamingIt) {
    lots::PendingSamplesReport report(QStringLiteral("Data_Base"), &host->session);
    report.open(2, QStringLiteral("0"), 0);
    // The "missing" folder is never created inside the temporary folder, so the file cannot be
    // opened for writing.
    const QString file = dir.filePath(QStringLiteral("missing/pendencias.pdf"));
    // Caught by hand rather than with EXPECT_THROW because the message has to be examined as well;
    // FAIL is reached only if the write returns normally.
    try {
        lots::writePendingSamplesPdf(report.ppRelatorio, file);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(file)) << e.what();
    }
}

TEST(PendingSamplesPreview, ShowsTheReportInThePreviewWindowAndReleasesIt) {
    testsupport::BrazilianSettings brazilian;
    auto host = lotstest::lotDatabase();
    lots::PendingSamplesReport report(QStringLiteral("Data_Base"), &host->session);
    report.open(2, QStringLiteral("0"), 0);
    QWidget owner;
    platform::Application& app = platform::Application::instance();
    TF_Preview* shown = nullptr;
    int pages = 0;
    // The script acts on the window in place of a user. The page count has to be taken in here,
    // while the preview still exists.
    app.setModalScript([&](QWidget& window) {
        shown = qobject_cast<TF_Preview*>(&window);
        if (shown) {
            EXPECT_EQ(shown->parentWidget(), &owner);
            // The pages are laid out first so that there is a count to read.
            shown->ppViewer1->generate();
            pages = shown->ppViewer1->pageCount();
        }
        return 0;
    });
    lots::previewPendingSamples(report.ppRelatorio, &owner);
    // The script captures local variables by reference, so it must be removed before they go out
    // of scope.
    app.setModalScript(nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(pages, 1);
    // After the call the pointer serves only as an address to compare and must not be
    // dereferenced, as the window may be gone.
    EXPECT_FALSE(app.ownsForm(shown));
    EXPECT_TRUE(report.Q_Relatorio.isActive()); // stays open for the next preview
    platform::Application::shutdown();
}

} // namespace

namespace {

// Every field prints whole and apart from its neighbours: a collection date with its time of
// day and a storage place with its level, next to the sampling text and the room.
TEST_F(PendingSamplesPdf, EveryFieldPrintsWholeAndApart) {
    // Both rows get the date because each covers a different risk: 21 has a room and storage place
    // after it, 22 has the longest sampling text before it.
    host->exec(QStringLiteral("update tarvo_pcp.pre_etiqueta set data_coleta_amostra = "
                              "to_date('06/12/2026 22:25:19', 'DD/MM/YYYY HH24:MI:SS') where id_pre_etiqueta in (21, 22)"));
    const PdfContent pdf = print(2);
    const std::string first = textOf(lineOf(pdf, one(pdf, QStringLiteral("0000010070000000021"))));
    EXPECT_NE(first.find("Primeiro 06/12/2026 22:25:19 C01"), std::string::npos) << first;
    EXPECT_NE(first.find("R01-P01-N1"), std::string::npos) << first;
    // The longest sampling text, "Aleatório", ends before the date begins.
    const auto closing = lineOf(pdf, one(pdf, QStringLiteral("0000010070000000022")));
    EXPECT_EQ(textOf(closing), std::string("0000010070000000022 2 30,125 90002 Aleatório 06/12/2026 22:25:19"));
    // Searches only the closing row. A missing word is reported as a failure and yields an empty
    // word, so the comparison below can still run.
    const auto word = [&closing](const char* text) {
        for (const PdfWord& w : closing)
            if (w.text == QString::fromUtf8(text)) return w;
        ADD_FAILURE() << "no word " << text;
        return PdfWord{};
    };
    EXPECT_LT(word("Aleatório").rect.right() + 0.5, word("06/12/2026").rect.left()); // a visible gap
}

} // namespace

namespace {

// Looks through every widget the application has alive, including hidden ones and those without a
// parent, so a preview that was closed but not deleted is still counted.
int previewsAlive() {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        n += qobject_cast<TF_Preview*>(w) != nullptr;
    return n;
}

// A report that fails while the preview shows it leaves no preview behind; a database
// error while the samples are read fails before any window exists.
TEST_F(PendingSamplesPdf, FailuresLeaveNoPreviewBehind) {
    auto& app = platform::Application::instance();
    lots::PendingSamplesReport report(QStringLiteral("Data_Base"), &host->session);
    report.open(2, QStringLiteral("0"), 0);
    // The report opens normally and throws only once it is laid out, which puts the failure inside
    // the preview window.
    report.ppRelatorio.beforePrint = [](report::Report&) {
        throw dbaccess::DatabaseError(QStringLiteral("ORA-01013: user requested cancel of current operation"));
    };
    int shown = 0;
    app.setModalScript([&](QWidget& window) {
        ++shown;
        dynamic_cast<TF_Preview&>(window).ppViewer1->generate(); // lays the report out, and fails
        return 0;
    });
    QStringList errors;
    // Errors from the handler and from the catch below go into the same list, so a size of one
    // shows that the failure arrived by exactly one of the two routes.
    app.setExceptionHandler([&errors](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    // The failure reaches the user (through the guard or to the caller) and the preview goes.
    try {
        lots::previewPendingSamples(report.ppRelatorio, nullptr);
    } catch (const dbaccess::DatabaseError& e) {
        errors << e.message();
    }
    app.setExceptionHandler(nullptr);
    // No event loop runs here to carry out deferred deletions, so they are processed by hand;
    // otherwise a preview already released with deleteLater would still be counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("ORA-01013"))) << errors[0].toStdString();
    EXPECT_EQ(previewsAlive(), 0);

    // Without this table the report's reading of the samples fails, so the error comes from open()
    // itself.
    host->native(QStringLiteral("DROP TABLE TARVO_PCP__LOTE_ENTRADA"));
    lots::PendingSamplesReport broken(QStringLiteral("Data_Base"), &host->session);
    // The modal script is still installed, so any window shown from here on would raise the count
    // above zero.
    shown = 0;
    EXPECT_THROW(broken.open(2, QStringLiteral("0"), 0), dbaccess::DatabaseError);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(previewsAlive(), 0);
    app.setModalScript(nullptr);
}

} // namespace
