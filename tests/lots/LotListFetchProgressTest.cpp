// The lot list's search over a long period with very many lots, on each engine with a real
// event loop: the progress dialog opens counting the rows read, "Cancela" stops the search,
// the filter stays as typed, the list is left empty (the search had let the former rows go),
// the user is told nothing was read, and the next search on the same connection lists its
// lots. The worklist of such a period the same: cancelled, it previews nothing.
#include "lots/SeparacaoLotes.h"

#include "ModuleOnLotDatabase.h"
#include "platform/db/Session.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "support/ModuleGuiEnvironment.h"
#include "support/ProgressDialogs.h"

#include <QDateEdit>
#include <QTest>
#include <memory>
#include <gtest/gtest.h>

namespace {

using platform::Application;

// Lots 1001 .. 1000 + count of company 1, a month before day D, open.
void addOldLots(hosttest::HostTestDatabase& host, int count) {
    host.native(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO TARVO_PCP__LOTE_SEPARACAO SELECT 1000 + i, 1, 1, 45609, 100 + i, "
                               "300, 0, 0, 'A', NULL, NULL FROM n")
                    .arg(count));
}

// The lot screen over a lot database with many old lots, shown with a real event loop;
// every window the screen opens modally is counted and closed at once, and every message
// is noted, not shown.
class LotListFetchProgressTest : public ::testing::Test {
protected:
    void open(void (*addLots)(hosttest::HostTestDatabase&, int), int count) {
        host_ = lotstest::lotDatabase();
        addLots(*host_, count);
        handle_ = std::make_unique<dbaccess::DatabaseHandle>(dbaccess::Session::defaultSession(),
                                                             host_->connection);
        module_ = std::make_unique<lotstest::ModuleOnLotDatabase>(*host_, *handle_);
        app.scriptMessageAnswers({});
        app.clearShownMessages();
        app.setModalScript([this](QWidget&) {
            ++modals;
            return 0;
        });
        screen = createSeparacaoLotes();
        screen->show();
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    }
    void TearDown() override {
        app.setModalScript(nullptr);
        app.stopScriptingMessages();
    }

    Application& app = Application::instance();
    TF_SeparacaoLotes* screen = nullptr;
    int modals = 0;

private:
    std::unique_ptr<hosttest::HostTestDatabase> host_;
    std::unique_ptr<dbaccess::DatabaseHandle> handle_;
    std::unique_ptr<lotstest::ModuleOnLotDatabase> module_;
};

TEST_F(LotListFetchProgressTest, ACancelledSearchKeepsTheFilterAndTheNextSearchListsItsLots) {
    // A cancel that escaped as another action's error would open the error window (modals).
    ASSERT_NO_FATAL_FAILURE(open(addOldLots, 300000));
    ASSERT_TRUE(screen->MainTable.isActive());
    const int today = screen->MainTable.recordCount();
    ASSERT_GT(today, 0);
    EXPECT_TRUE(app.shownMessages().empty()) << "a short search shows no dialog and says nothing";

    // The month before: every old lot.
    const QDate from(2024, 11, 13);
    screen->edtPeriodoIni->setDate(from);
    {
        testsupport::CancelWhenShown user(100);
        screen->B_Localiza->click();
        ASSERT_TRUE(user.pressed) << "the dialog opened and was cancelled";
        ASSERT_FALSE(user.labels.isEmpty());
        EXPECT_TRUE(user.labels.back().startsWith(QStringLiteral("Linhas lidas: "))) << user.labels.back().toStdString();
    }
    EXPECT_EQ(testsupport::visibleProgressDialog(), nullptr);
    EXPECT_FALSE(screen->MainTable.isActive()) << "no half-read list";
    EXPECT_EQ(screen->edtPeriodoIni->date(), from) << "the filter stays as typed";
    ASSERT_EQ(app.shownMessages().size(), 1u);
    EXPECT_EQ(app.shownMessages().front().text, QStringLiteral("Cancelado: nada foi lido."));

    // The same connection runs the next search.
    screen->edtPeriodoIni->setDate(QDate(2024, 12, 13));
    screen->B_Localiza->click();
    ASSERT_TRUE(screen->MainTable.isActive());
    EXPECT_EQ(screen->MainTable.recordCount(), today);
    EXPECT_EQ(app.shownMessages().size(), 1u);
    EXPECT_EQ(modals, 0) << "no error window";

    // The list a record screen refreshes when it closes, over the long period, cancelled:
    // the list stays closed and nothing fails after.
    screen->edtPeriodoIni->setDate(from);
    {
        testsupport::CancelWhenShown user(100);
        screen->B_Altera->click();
        ASSERT_TRUE(user.pressed) << "the refresh's dialog opened and was cancelled";
    }
    EXPECT_EQ(modals, 1) << "the record screen, and no error window";
    EXPECT_FALSE(screen->MainTable.isActive());
    ASSERT_EQ(app.shownMessages().size(), 2u);
    EXPECT_EQ(app.shownMessages().back().text, QStringLiteral("Cancelado: nada foi lido."));
}

// Inconsistent lots 1001 .. 1000 + count of company 1, a month before day D, each with one
// pending sample of order 1001.
void addOldInconsistentLots(hosttest::HostTestDatabase& host, int count) {
    host.native(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO TARVO_PCP__LOTE_SEPARACAO SELECT 1000 + i, 1, 1, 45609, 100 + i, "
                               "300, 20, 1, 'I', NULL, NULL FROM n")
                    .arg(count));
    host.native(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO TARVO_PCP__PRE_ETIQUETA SELECT 100000 + i, 1000 + i, 1001, 1, 1, 1, "
                               "45609.3, 'OPERADOR', 20, 1, 'S', 1, NULL, NULL, 0, NULL FROM n")
                    .arg(count));
}

TEST_F(LotListFetchProgressTest, ACancelledWorklistPreviewsNothingAndTheNextSearchRuns) {
    ASSERT_NO_FATAL_FAILURE(open(addOldInconsistentLots, 100000));
    const int today = screen->MainTable.recordCount();

    screen->edtPeriodoIni->setDate(QDate(2024, 11, 13));
    {
        testsupport::CancelWhenShown user(100);
        screen->btnRoteiro->click();
        ASSERT_TRUE(user.pressed) << "the dialog opened and was cancelled";
    }
    EXPECT_EQ(modals, 0) << "no preview of a half-read worklist";
    ASSERT_EQ(app.shownMessages().size(), 1u);
    EXPECT_EQ(app.shownMessages().front().text, QStringLiteral("Cancelado: nada foi lido."));

    screen->edtPeriodoIni->setDate(QDate(2024, 12, 13));
    screen->B_Localiza->click();
    ASSERT_TRUE(screen->MainTable.isActive());
    EXPECT_EQ(screen->MainTable.recordCount(), today);
}

} // namespace
