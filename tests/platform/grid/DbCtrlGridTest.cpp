// The repeating-panel grid follows the dataset's current row, scrolls to keep it visible and
// moves it on clicks and arrow keys; its navigator inserts and deletes (with or without
// asking first).
#include "platform/grid/DbCtrlGrid.h"

#include "platform/db/UpdateSql.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbNavigator.h"
#include "support/MemoryDatabase.h"
#include "support/ModuleGuiEnvironment.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Twenty rows stand against eight visible slots, so moving far enough has to scroll. The grid and
// the source are declared after the query and the database and so are destroyed before them; the
// edit is a child of the grid's panel, which deletes it.
class DbCtrlGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        m.exec(QStringLiteral("create table numeros (n number, nome varchar2(20))"));
        for (int i = 1; i <= 20; ++i)
            m.exec(QStringLiteral("insert into numeros values (%1, 'linha %1')").arg(i));
        q = m.query(QStringLiteral("select n, nome from numeros order by n"));
        // Rows live in the cache only.
        update.modifySql = update.insertSql = update.deleteSql = QStringList{QStringLiteral("/* cache */")};
        q->setCachedUpdates(true);
        q->setUpdateObject(&update);
        source.setDataSet(q.get());
        grid.setRowCount(8);
        grid.setPanelSize(200, 25);
        edit = new platform::DbEdit(grid.panel());
        edit->setGeometry(10, 2, 100, 21);
        edit->setDataSource(&source);
        edit->setDataField(QStringLiteral("NOME"));
        grid.addControl(edit, QStringLiteral("NOME"));
        grid.setDataSource(&source);
        // Opened after the edit and the grid are wired to the source, so the tests also rely on
        // both picking up the rows when the dataset opens.
        q->open();
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // Scripted answers live in the one Application instance, so they are ended here, even if an
    // assertion left the test early.
    void TearDown() override { platform::Application::instance().stopScriptingMessages(); }

    // The slot follows from the panel's position: a top of 175 with panels 25 high is slot 7, the
    // last of the eight.
    int panelSlot() const { return grid.panel()->geometry().top() / grid.panelSize().height(); }

    dbtest::MemoryDatabase m;
    dbaccess::UpdateSql update;
    std::unique_ptr<dbaccess::Query> q;
    dbaccess::DataSource source;
    platform::DbCtrlGrid grid;
    platform::DbEdit* edit = nullptr;
};

TEST_F(DbCtrlGridTest, ThePanelStandsOnTheCurrentRowAndTheGridScrollsToIt) {
    EXPECT_EQ(panelSlot(), 0);
    EXPECT_EQ(edit->text(), "linha 1");
    EXPECT_EQ(grid.rowText(1, "NOME"), "linha 2");
    q->moveTo(15);
    // Record 15 has index 14; the shortest scroll that shows it puts it in the last slot, so the
    // top row is 14 - 7 = 7.
    EXPECT_EQ(grid.topRow(), 7);
    EXPECT_EQ(panelSlot(), 7);
    EXPECT_EQ(edit->text(), "linha 15");
    // A click on a painted row makes it current; the arrow keys step.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.slotRect(2).center() + QPoint(90, 0));
    // Slot 2 under top row 7 shows index 9, which is record 10. The grid does not scroll for it,
    // so the panel moves to slot 2.
    EXPECT_EQ(q->recNo(), 10);
    EXPECT_EQ(panelSlot(), 2);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(q->recNo(), 9);
    q->first();
    EXPECT_EQ(grid.topRow(), 0);
    QTest::keyClick(&grid, Qt::Key_Up);
    // Up on the first record stays there and does not wrap to the last.
    EXPECT_EQ(q->recNo(), 1);
}

TEST_F(DbCtrlGridTest, NavigatorInsertsBeforeTheCurrentRowAndDeletes) {
    auto& app = platform::Application::instance();
    app.clearShownMessages();
    // One answer for each of the three deletions made while confirmation is on: Ok drops the row
    // being inserted, Cancel keeps a row, Ok deletes it.
    app.scriptMessageAnswers(
        {platform::MessageButton::Ok, platform::MessageButton::Cancel, platform::MessageButton::Ok});
    platform::DbNavigator nav;
    nav.setVisibleButtons({platform::DbNavigator::Insert, platform::DbNavigator::Delete});
    nav.setDataSource(&source);
    // The navigator is never shown, so isVisible would be false for both buttons; isVisibleTo
    // tells whether a button would appear along with its parent.
    EXPECT_TRUE(nav.button(platform::DbNavigator::Insert)->isVisibleTo(&nav));
    EXPECT_FALSE(nav.button(platform::DbNavigator::Next)->isVisibleTo(&nav));
    q->moveTo(3);
    QTest::mouseClick(nav.button(platform::DbNavigator::Insert), Qt::LeftButton);
    EXPECT_EQ(q->state(), dbaccess::Query::State::Insert);
    // The new row takes index 2, the place of record 3, and pushes 'linha 3' down to index 3.
    EXPECT_EQ(panelSlot(), 2);
    EXPECT_EQ(grid.rowText(3, "NOME"), "linha 3");
    QTest::keyClicks(edit, "nova");
    // Deleting the row being inserted drops it.
    QTest::mouseClick(nav.button(platform::DbNavigator::Delete), Qt::LeftButton);
    EXPECT_EQ(q->recordCount(), 20);
    EXPECT_EQ(q->state(), dbaccess::Query::State::Browse);

    // Asked first: Cancel keeps the row, OK deletes it.
    QTest::mouseClick(nav.button(platform::DbNavigator::Delete), Qt::LeftButton);
    EXPECT_EQ(q->recordCount(), 20);
    QTest::mouseClick(nav.button(platform::DbNavigator::Delete), Qt::LeftButton);
    EXPECT_EQ(q->recordCount(), 19);
    EXPECT_EQ(app.shownMessages().size(), 3u);
    // Without confirmation nothing is asked.
    nav.setConfirmDelete(false);
    QTest::mouseClick(nav.button(platform::DbNavigator::Delete), Qt::LeftButton);
    EXPECT_EQ(q->recordCount(), 18);
    // Still three messages after a fourth deletion, which shows that this one did not ask.
    EXPECT_EQ(app.shownMessages().size(), 3u);
}

} // namespace
