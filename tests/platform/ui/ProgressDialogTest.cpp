// Long work under Qt's progress dialog, with a real event loop: the dialog opens after half a
// second in the active language, advances, keeps the windows painted, and its "Cancela"
// stops the work at the next count and tells the user that nothing was written. Also the
// counting itself: how often a monitor hears of it and where a cancel takes effect.
#include "platform/ui/ProgressDialog.h"

#include "platform/ui/Application.h"
#include "platform/ui/WaitCursor.h"
#include "support/GuiTestEnvironment.h"
#include "support/ProgressDialogs.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A window of the screen that counts its paintings.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    // Draws nothing; it only shows that paint events still arrive while the work runs.
    void paintEvent(QPaintEvent*) override { ++paints; }
};

using testsupport::visibleProgressDialog;

struct LanguageCase {
    int language;
    const char* cancel;
    const char* told;
    // Only the start of the label, since the running count follows it.
    const char* label;
};

// A timer plays the user while a thousand rows of 3 ms each are counted. It notes when the dialog
// opens, collects its labels and presses the cancel button part of the way through. The timer
// fires only while its thread handles events, so the samples themselves show that the event loop
// is being served.
TEST(ProgressDialogTest, OpensAfterHalfASecondAdvancesKeepsPaintingAndCancelStopsTheWork) {
    const LanguageCase cases[] = {
        {1, "Cancela", "Cancelado: nada foi gravado.", "Linhas gravadas: "},
        {3, "Cancel", "Cancelled: nothing was written.", "Rows written: "},
    };
    auto& app = platform::Application::instance();
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.cancel);
        app.languages().setActiveLanguage(c.language);
        // The message that follows a cancel would otherwise open a real box and block the test;
        // with an empty script it is recorded and answered at once.
        app.scriptMessageAnswers({});
        app.clearShownMessages();
        PaintCounter screen;
        screen.resize(200, 100);
        screen.show();
        QApplication::processEvents();

        QElapsedTimer clock;
        qint64 shownAt = -1;
        qint64 cancelledAt = -1;
        int paintsBefore = 0;
        std::vector<QString> labels;
        QString cancelText;
        bool arrowOverWait = false;
        QTimer watcher;
        watcher.setInterval(10);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            // Asks for a repaint on every tick; the count of paintings grows only if the events
            // are really delivered.
            screen.update();
            QProgressDialog* dialog = visibleProgressDialog();
            // Nothing is sampled after the click, so the button is pressed once and the last label
            // is the one seen at the cancel.
            if (!dialog || cancelledAt >= 0) return;
            if (shownAt < 0) {
                shownAt = clock.elapsed();
                paintsBefore = screen.paints;
                const QCursor* cursor = QGuiApplication::overrideCursor();
                // Override cursors form a stack and this call returns the top one, or null when it
                // is empty. The arrow must lie over the wait cursor set before the work.
                arrowOverWait = cursor && cursor->shape() == Qt::ArrowCursor;
            }
            // A label is kept only when it changes, so two entries are enough to prove that the
            // count moves.
            if (labels.empty() || labels.back() != dialog->labelText()) labels.push_back(dialog->labelText());
            // Waiting for 300 gives the dialog time to show several counts first, and leaves most
            // of the work to be cut off.
            if (dialog->value() >= 300) {
                auto* button = dialog->findChild<QPushButton*>();
                ASSERT_NE(button, nullptr);
                cancelText = button->text();
                // Set before the click, so a tick that arrives while the click is being handled
                // does not press again.
                cancelledAt = clock.elapsed();
                button->click();
            }
        });
        watcher.start();
        clock.start();
        qint64 stoppedAt = -1;
        int counted = 0;
        bool finished = false;
        {
            // Lives only in this block: inside it the wait cursor must be back after the work, and
            // after it no override cursor may remain.
            const platform::WaitCursor wait;
            finished = platform::runWithProgress(&screen, [&] {
                platform::ProgressStep step(platform::progressText("WritingRows"), 1000);
                for (int i = 1; i <= 1000; ++i) {
                    QThread::msleep(3); // a row that takes its time
                    // Written before step.set(), where a cancel takes effect, so both values
                    // describe the last row that was reached.
                    counted = i;
                    stoppedAt = clock.elapsed();
                    step.set(i);
                }
            });
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor)
                << "the wait cursor is back";
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        watcher.stop();
        app.stopScriptingMessages();

        // A cancel comes back as false; the exception that ends the work does not reach the
        // caller.
        EXPECT_FALSE(finished);
        // The 50 ms below the half second leave room for inexact timers.
        EXPECT_GE(shownAt, 450) << "not before half a second";
        EXPECT_LE(shownAt, 1500);
        EXPECT_LT(counted, 1000) << "the work stopped";
        ASSERT_GE(cancelledAt, 0);
        // A row takes about 3 ms, so 200 ms allow for a slow machine but not for work that ignores
        // the cancel.
        EXPECT_LT(stoppedAt - cancelledAt, 200) << "promptly";
        EXPECT_EQ(cancelText, QString::fromUtf8(c.cancel));
        ASSERT_GE(labels.size(), 2u) << "the count advances";
        EXPECT_TRUE(labels.back().startsWith(QString::fromUtf8(c.label))) << labels.back().toStdString();
        EXPECT_GT(screen.paints, paintsBefore) << "the screen keeps painting";
        EXPECT_TRUE(arrowOverWait) << "the arrow points at the button over the wait cursor";
        EXPECT_EQ(visibleProgressDialog(), nullptr) << "the dialog is gone";
        ASSERT_EQ(app.shownMessages().size(), 1u);
        EXPECT_EQ(app.shownMessages().front().text, QString::fromUtf8(c.told));
    }
    // The application object is shared by later tests, so the language is set back.
    app.languages().setActiveLanguage(1);
}

// Short work never shows a dialog nor says anything.
TEST(ProgressDialogTest, WorkShorterThanHalfASecondShowsNothing) {
    auto& app = platform::Application::instance();
    app.scriptMessageAnswers({});
    app.clearShownMessages();
    bool seen = false;
    const bool finished = platform::runWithProgress(nullptr, [&] {
        platform::ProgressStep step(QStringLiteral("Linhas"), 100);
        for (int i = 1; i <= 100; ++i) {
            QThread::msleep(1);
            step.set(i);
            // Looked up after every count and kept once true, so a dialog that came and went would
            // still be noticed. A hundred rows of 1 ms stay well below the half second.
            seen = seen || visibleProgressDialog() != nullptr;
        }
    });
    app.stopScriptingMessages();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(seen);
    EXPECT_TRUE(app.shownMessages().empty());
}

// Records what the monitor hears and cancels after a given number of reports.
class RecordingMonitor : public platform::ProgressMonitor {
public:
    explicit RecordingMonitor(int cancelAfter) : cancelAfter_(cancelAfter) {}
    bool update(const QString& label, qint64 done, qint64 total) override {
        reports.push_back({label, done, total});
        // The report is stored before the answer, so the refused one is in the list too. With a
        // limit of 2, the first report gives 1 < 2 and goes on, the second gives 2 < 2 and
        // cancels.
        return int(reports.size()) < cancelAfter_;
    }
    struct Report {
        QString label;
        qint64 done, total;
    };
    std::vector<Report> reports;

private:
    int cancelAfter_;
};

TEST(ProgressStepTest, TheMonitorHearsAtTheStartThenAtMostEvery50MsAndACancelStopsTheNextCount) {
    {
        // Without a monitor, counting does nothing.
        platform::ProgressStep step(QStringLiteral("Sem monitor"), 10);
        for (int i = 0; i < 10; ++i)
            step.advance();
        EXPECT_EQ(step.done(), 10);
    }
    // The limit is far above what 260 ms can bring, so this monitor never cancels.
    RecordingMonitor monitor(1000);
    {
        // Must come before the step, which reports a count of 0 as soon as it is made.
        const platform::ProgressScope scope(monitor);
        EXPECT_EQ(platform::ProgressScope::current(), &monitor);
        platform::ProgressStep step(QStringLiteral("Páginas"), 0);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 260)
            step.advance();
        // Reports at 0, 50, 100, 150, 200 and 250 ms make six; one more or one fewer is accepted
        // for timing.
        ASSERT_GE(monitor.reports.size(), 5u);
        EXPECT_LE(monitor.reports.size(), 7u) << "about one report in 50 ms, not one per count";
        EXPECT_EQ(monitor.reports.front().done, 0) << "the step's start is told at once";
        EXPECT_EQ(monitor.reports.front().label, QStringLiteral("Páginas"));
        for (std::size_t i = 1; i < monitor.reports.size(); ++i)
            EXPECT_GT(monitor.reports[i].done, monitor.reports[i - 1].done);
    }
    EXPECT_EQ(platform::ProgressScope::current(), nullptr) << "the scope puts the previous monitor back";

    RecordingMonitor cancelling(2);
    const platform::ProgressScope scope(cancelling);
    platform::ProgressStep step(QStringLiteral("Linhas"), 5);
    int counted = 0;
    // The step's creation is the first report. The loop then counts unheard until 50 ms have
    // passed, when the second report is refused and advance() throws, the loop's only way out. The
    // count runs past the total of 5 by then, so the total does not limit it.
    EXPECT_THROW(
        {
            for (;;) {
                step.advance();
                ++counted;
            }
        },
        platform::ProgressCancelled);
    EXPECT_EQ(cancelling.reports.size(), 2u) << "nothing is counted after the cancel";
    EXPECT_EQ(cancelling.reports.back().total, 5);
}

} // namespace
