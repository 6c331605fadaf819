// The DB grid: Enter walks the columns, title clicks, the read-only flag.
#include "platform/grid/DbGrid.h"

#include "support/MemoryDatabase.h"
#include "support/ModuleGuiEnvironment.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One row with three columns is enough, as the tests look at the selected column, the titles and
// the edit flag. The grid is declared last and so goes before the source and the query it shows.
class DbGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        q = m.query(QStringLiteral("select 1 A, 'x' B, 'y' C from DUAL"));
        source.setDataSet(q.get());
        grid.setDataSource(&source);
        q->open();
        grid.resize(400, 200);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();
    }

    dbtest::MemoryDatabase m;
    std::unique_ptr<dbaccess::Query> q;
    dbaccess::DataSource source;
    platform::DbGrid grid;
};

TEST_F(DbGridTest, EnterMovesTheSelectedColumnAndWrapsToTheFirst) {
    EXPECT_EQ(grid.selectedIndex(), 0);
    // From column 0 the four presses give 1, 2, 0, 1: the third wraps, and the fourth shows that
    // the walk goes on after it.
    for (int expected : {1, 2, 0, 1}) {
        QTest::keyClick(&grid, Qt::Key_Return);
        EXPECT_EQ(grid.selectedIndex(), expected);
    }
    EXPECT_EQ(grid.selectedField()->name(), QStringLiteral("B"));
}

TEST_F(DbGridTest, TitleClickNamesTheColumn) {
    QSignalSpy clicks(&grid, &platform::DbGrid::titleClick);
    QHeaderView* header = grid.horizontalHeader();
    // The header's viewport receives the mouse, and its coordinates start where the sections do; 5
    // pixels past the start of section 2 lies inside the third title.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 2);
}

TEST_F(DbGridTest, ReadOnlyGridIgnoresTyping) {
    grid.setReadOnly(true);
    QTest::keyClicks(&grid, QStringLiteral("abc"));
    // Typing that opened an editor and changed the field would take the dataset out of Browse.
    EXPECT_EQ(q->state(), dbaccess::Query::State::Browse);
    EXPECT_FALSE(grid.queryModel()->flags(grid.currentIndex()) & Qt::ItemIsEditable);
    // Switching back shows that the flag follows the grid's setting and is not fixed by the query.
    grid.setReadOnly(false);
    EXPECT_TRUE(grid.queryModel()->flags(grid.currentIndex()) & Qt::ItemIsEditable);
}

} // namespace
