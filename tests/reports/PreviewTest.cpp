// The report preview window driven as a user would: keys and clicks while Execute holds
// it open (a modal script acts in the open window), over a three-page report of 100 rows
// in a database in memory.
#include "reports/Preview.h"

#include "framework/NumEdit.h"
#include "platform/db/FormatSettings.h"
#include "platform/report/ReportTestSupport.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContextMenu.h"
#include "platform/ui/SpeedButton.h"
#include "support/GuiTestEnvironment.h"
#include "support/ProgressDialogs.h"

#include "support/BrazilianSettings.h"
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <functional>

#include <QScreen>
#include <gtest/gtest.h>
#include <vector>

namespace {

using report::ReportViewer;
using Zoom = ReportViewer::ZoomMode;

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        query = reporttest::sampleQuery(db, reporttest::rowsOfGroup(0, 100));
        reporttest::buildSampleReport(report, query.get());
        preview = platform::Application::instance().createForm<TF_Preview>();
    }
    void TearDown() override {
        platform::Application::instance().setModalScript(nullptr);
        platform::Application::instance().stopScriptingMessages();
        platform::Application::shutdown();
    }

    // Runs Execute; actions run while the window is open. A print dialog opened meanwhile
    // prints to pdfFile when one is set, and is cancelled otherwise.
    void execute(const std::function<void(TF_Preview&)>& actions) {
        bool ran = false;
        platform::Application::instance().setModalScript([&](QWidget& window) {
            if (auto* dialog = qobject_cast<QPrintDialog*>(&window)) {
                ++printDialogs;
                if (pdfFile.isEmpty()) return int(QDialog::Rejected);
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(pdfFile);
                return int(QDialog::Accepted);
            }
            EXPECT_EQ(&window, preview);
            // The offscreen platform keeps a hidden window as its focus window, so a second
            // showing is not activated by the platform as it is on a desktop.
            if (!window.isActiveWindow()) QApplication::setActiveWindow(&window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            QApplication::processEvents();
            ran = true;
            actions(*preview);
            return 0;
        });
        preview->Execute(report);
        platform::Application::instance().setModalScript(nullptr);
        EXPECT_TRUE(ran);
    }

    static void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(k), modifiers);
    }
    // Types a page number into the page box (its text is selected) and presses Enter.
    static void typePage(TF_Preview& p, const QString& digits) {
        ASSERT_EQ(QApplication::focusWidget(), p.NumEdit1);
        QTest::keyClicks(p.NumEdit1, digits);
        QTest::keyClick(p.NumEdit1, Qt::Key_Return);
    }
    // Chooses a zoom entry as a user does: Ctrl+Z to the list, then arrow keys (each choice
    // sends the focus back to the page box).
    static void chooseZoom(TF_Preview& p, const QString& entry) {
        const int target = p.AdrockComboBox1->findText(entry);
        ASSERT_GE(target, 0) << entry.toStdString();
        while (p.AdrockComboBox1->currentIndex() != target) {
            key(Qt::Key_Z, Qt::ControlModifier);
            ASSERT_EQ(QApplication::focusWidget(), p.AdrockComboBox1);
            key(p.AdrockComboBox1->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        }
    }
    static int page(const TF_Preview& p) { return p.ppViewer1->currentPage(); }
    static int box(const TF_Preview& p) { return int(p.NumEdit1->value()); }
    static int bottomOf(const TF_Preview& p) {
        return std::max(0, p.ppViewer1->verticalRange() - p.ppViewer1->clientHeight());
    }

    testsupport::BrazilianSettings brazilian;
    dbtest::MemoryDatabase db;
    std::unique_ptr<dbaccess::Query> query;
    report::Report report;
    TF_Preview* preview = nullptr;
    QString pdfFile;
    int printDialogs = 0;
};

TEST_F(PreviewTest, OpeningGeneratesThePagesAndShowsPageOne) {
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Visualização"));
    EXPECT_EQ(preview->L_Status->text(), QStringLiteral("..."));
    preview->resize(300, 100); // as small as a layout may leave it
    execute([](TF_Preview& p) {
        EXPECT_TRUE(p.Executed);
        EXPECT_TRUE(p.ppViewer1->isGenerated());
        EXPECT_EQ(p.ppViewer1->pageCount(), 3);
        EXPECT_EQ(page(p), 1);
        EXPECT_EQ(p.NumEdit1->text(), QStringLiteral("1"));
        EXPECT_EQ(QApplication::focusWidget(), p.NumEdit1);
        EXPECT_EQ(p.L_Status->text(), QStringLiteral("Página 1 de 3"));
        EXPECT_EQ(p.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(p.ppViewer1->zoomMode(), Zoom::PageWidth);
        EXPECT_TRUE(p.isMaximized());
        // Where nothing maximises it (no window manager), it still covers most of the screen.
        const QRect free = p.screen()->availableGeometry();
        EXPECT_GE(p.width(), free.width() * 8 / 10);
        EXPECT_GE(p.height(), free.height() * 8 / 10);
        typePage(p, QStringLiteral("3"));
    });
    EXPECT_FALSE(preview->isVisible());
    // A second showing generates afresh and starts on page 1 again.
    execute([](TF_Preview& p) {
        EXPECT_TRUE(p.Executed);
        EXPECT_EQ(page(p), 1);
        EXPECT_EQ(box(p), 1);
    });
}

TEST_F(PreviewTest, PageBoxGoesToTheTypedPageWithinThePages) {
    struct Case {
        const char* typed;
        int page;
    };
    const std::vector<Case> cases = {{"3", 3}, {"2", 2}, {"9", 3}, {"7", 3}, {"3", 3},
                                     {"0", 1}, {"0", 1}, {"1", 1}, {"12", 3}};
    execute([&cases](TF_Preview& p) {
        for (const Case& c : cases) {
            typePage(p, QString::fromLatin1(c.typed));
            EXPECT_EQ(page(p), c.page) << "typed " << c.typed;
            // The box shows the page in view, also when the typed number was out of bounds.
            EXPECT_EQ(box(p), c.page) << "typed " << c.typed;
            EXPECT_EQ(p.L_Status->text(), QStringLiteral("Página %1 de 3").arg(c.page));
            EXPECT_EQ(QApplication::focusWidget(), p.NumEdit1);
        }
        // Leaving the box goes to the typed page as Enter does; Ctrl+G comes back.
        QTest::keyClicks(p.NumEdit1, QStringLiteral("2"));
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), p.AdrockComboBox1);
        EXPECT_EQ(page(p), 2);
        key(Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), p.NumEdit1);
        EXPECT_EQ(p.NumEdit1->selectedText(), QStringLiteral("2"));
    });
}

TEST_F(PreviewTest, PagingButtonsStopAtTheFirstAndLastPage) {
    struct Case {
        const char* button;
        int page;
    };
    const std::vector<Case> cases = {{"SpeedButton5", 2}, {"SpeedButton6", 3}, {"SpeedButton5", 3},
                                     {"SpeedButton4", 2}, {"SpeedButton3", 1}, {"SpeedButton4", 1}};
    execute([&cases](TF_Preview& p) {
        for (const Case& c : cases) {
            auto* button = p.findChild<platform::SpeedButton*>(QString::fromLatin1(c.button));
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(page(p), c.page) << c.button;
            EXPECT_EQ(box(p), c.page) << c.button;
            EXPECT_EQ(p.L_Status->text(), QStringLiteral("Página %1 de 3").arg(c.page));
            // The buttons leave the focus in the page box.
            EXPECT_EQ(QApplication::focusWidget(), p.NumEdit1);
        }
    });
}

TEST_F(PreviewTest, PageDownAndPageUpScrollThroughThePagesInSteps) {
    execute([](TF_Preview& p) {
        ReportViewer& v = *p.ppViewer1;
        const int step = 10 * v.verticalIncrement();
        const int bottom = bottomOf(p);
        ASSERT_GT(bottom, step); // the page is taller than the view at page width
        // Down through page 1 in steps of 10, the last one stopping at the bottom.
        std::vector<int> expected;
        for (int position = step; position < bottom; position += step)
            expected.push_back(position);
        expected.push_back(bottom);
        std::vector<int> seen;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            key(Qt::Key_PageDown);
            seen.push_back(v.verticalPosition());
        }
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(page(p), 1);
        // At the bottom: the top of the next page.
        key(Qt::Key_PageDown);
        EXPECT_EQ(page(p), 2);
        EXPECT_EQ(box(p), 2);
        EXPECT_EQ(v.verticalPosition(), 0);
        // At the top: the bottom of the page before.
        key(Qt::Key_PageUp);
        EXPECT_EQ(page(p), 1);
        EXPECT_EQ(v.verticalPosition(), bottom);
        key(Qt::Key_PageUp);
        EXPECT_EQ(v.verticalPosition(), bottom - step);
        // At the top of the first page, Page Up has nowhere to go.
        key(Qt::Key_Home);
        key(Qt::Key_PageUp);
        EXPECT_EQ(page(p), 1);
        EXPECT_EQ(v.verticalPosition(), 0);
        // At the bottom of the last page, neither has Page Down.
        key(Qt::Key_End, Qt::ControlModifier);
        key(Qt::Key_End);
        key(Qt::Key_PageDown);
        EXPECT_EQ(page(p), 3);
        EXPECT_EQ(v.verticalPosition(), bottom);
    });
}

TEST_F(PreviewTest, HomeEndAndArrowKeys) {
    execute([](TF_Preview& p) {
        ReportViewer& v = *p.ppViewer1;
        const int step = v.verticalIncrement();
        // End alone scrolls to the bottom of the page in view; Ctrl+End shows the last page.
        key(Qt::Key_End);
        EXPECT_EQ(page(p), 1);
        EXPECT_EQ(v.verticalPosition(), bottomOf(p));
        key(Qt::Key_Home);
        EXPECT_EQ(v.verticalPosition(), 0);
        key(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(page(p), 3);
        EXPECT_EQ(box(p), 3);
        key(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(page(p), 1);
        // Ctrl with another modifier acts as the key alone.
        key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(page(p), 1);
        EXPECT_EQ(v.verticalPosition(), bottomOf(p));
        key(Qt::Key_Up);
        EXPECT_EQ(v.verticalPosition(), bottomOf(p) - step);
        key(Qt::Key_Down);
        EXPECT_EQ(v.verticalPosition(), bottomOf(p));
        // The horizontal bar moves once the page is wider than the view.
        chooseZoom(p, QStringLiteral("150%"));
        ASSERT_GT(v.horizontalRange(), v.clientWidth());
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        EXPECT_EQ(v.horizontalPosition(), 2 * v.horizontalIncrement());
        key(Qt::Key_Left);
        EXPECT_EQ(v.horizontalPosition(), v.horizontalIncrement());
        // The keys scroll the view, not the caret: the box still holds the page number.
        EXPECT_EQ(p.NumEdit1->text(), QStringLiteral("1"));
    });
}

TEST_F(PreviewTest, ZoomEntriesSetTheViewerAndReturnToThePageBox) {
    struct Case {
        const char* entry;
        Zoom mode;
        int percent; // 0: fitted to the view
    };
    const std::vector<Case> cases = {
        {"Página Inteira", Zoom::WholePage, 0},
        {"Tamanho Normal", Zoom::Percentage, 100},
        {"10%", Zoom::Percentage, 10},
        {"25%", Zoom::Percentage, 25},
        {"50%", Zoom::Percentage, 50},
        {"75%", Zoom::Percentage, 75},
        {"100%", Zoom::Percentage, 100},
        {"150%", Zoom::Percentage, 150},
        {"Largura da Página", Zoom::PageWidth, 0},
    };
    execute([&cases](TF_Preview& p) {
        ReportViewer& v = *p.ppViewer1;
        typePage(p, QStringLiteral("2"));
        for (const Case& c : cases) {
            const QString entry = QString::fromUtf8(c.entry);
            chooseZoom(p, entry);
            EXPECT_EQ(v.zoomMode(), c.mode) << c.entry;
            if (c.percent != 0) {
                EXPECT_EQ(v.zoomPercentage(), c.percent) << c.entry;
            }
            EXPECT_EQ(p.AdrockComboBox1->currentText(), entry);
            EXPECT_EQ(QApplication::focusWidget(), p.NumEdit1) << c.entry;
            // Not generated again: still on the page chosen before.
            EXPECT_EQ(page(p), 2) << c.entry;
        }
        chooseZoom(p, QStringLiteral("Página Inteira"));
        EXPECT_LE(v.verticalRange(), v.clientHeight() + 1);
        chooseZoom(p, QStringLiteral("Largura da Página"));
        EXPECT_NEAR(v.horizontalRange(), v.clientWidth(), 1);
    });
}

TEST_F(PreviewTest, EscAndSairCloseTheWindow) {
    execute([](TF_Preview& p) {
        key(Qt::Key_Escape);
        EXPECT_FALSE(p.isVisible());
    });
    execute([](TF_Preview& p) {
        QTest::mouseClick(p.B_Sair, Qt::LeftButton);
        EXPECT_FALSE(p.isVisible());
    });
    EXPECT_TRUE(platform::Application::instance().ownsForm(preview)); // the caller releases it
}

TEST_F(PreviewTest, CtrlPAndImprimePrintThroughTheViewer) {
    QTemporaryDir dir;
    pdfFile = dir.filePath(QStringLiteral("preview.pdf"));
    execute([this](TF_Preview& p) {
        key(Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(printDialogs, 1);
        ASSERT_TRUE(QFile::exists(pdfFile));
        EXPECT_EQ(reporttest::readPdf(pdfFile).pages.size(), 3u);
        QFile::remove(pdfFile);
        QTest::mouseClick(p.B_Imprime, Qt::LeftButton);
        EXPECT_EQ(printDialogs, 2);
        EXPECT_EQ(reporttest::readPdf(pdfFile).pages.size(), 3u);
        EXPECT_EQ(p.L_Status->text(), QStringLiteral("Página 1 de 3"));
        EXPECT_TRUE(p.isVisible());
    });
    // A cancelled print dialog prints nothing.
    QFile::remove(pdfFile);
    pdfFile.clear();
    execute([](TF_Preview& p) { QTest::mouseClick(p.B_Imprime, Qt::LeftButton); });
    EXPECT_EQ(printDialogs, 3);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("preview.pdf"))));
}

// A layout cancelled in the progress dialog closes the window with no pages in it, and the
// user is told that nothing was written.
TEST_F(PreviewTest, ACancelledLayoutClosesTheWindowWithNoPages) {
    report.band(report::BandKind::Detail).beforePrint = [](report::Band&) { QThread::msleep(10); };
    auto& app = platform::Application::instance();
    app.scriptMessageAnswers({});
    app.clearShownMessages();
    const testsupport::CancelWhenShown cancel(100);
    bool closed = false;
    app.setModalScript([&](QWidget& window) {
        // The window's activation lays the pages out; the cancel closes it.
        QApplication::setActiveWindow(&window);
        QElapsedTimer waited;
        waited.start();
        while (window.isVisible() && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        closed = !window.isVisible();
        return 0;
    });
    preview->Execute(report);
    app.setModalScript(nullptr);
    EXPECT_TRUE(cancel.pressed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(preview->ppViewer1->pageCount(), 0);
    EXPECT_FALSE(preview->Executed);
    ASSERT_EQ(app.shownMessages().size(), 1u);
    EXPECT_EQ(app.shownMessages().front().text, QStringLiteral("Cancelado: nada foi gravado."));
}

TEST_F(PreviewTest, PageNumberBeyondAWholeNumberReachesTheErrorHandlerAndTheWindowStays) {
    platform::Application::instance().scriptMessageAnswers({});
    execute([](TF_Preview& p) {
        typePage(p, QStringLiteral("99999999999"));
        EXPECT_TRUE(p.isVisible());
        EXPECT_EQ(page(p), 1);
    });
    const auto& shown = platform::Application::instance().shownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.front().text.contains(QStringLiteral("99999999999")));
}

} // namespace
