// The model over a dataset: it follows the dataset's changes, keeps the view's current row
// and the dataset's in step both ways, and reads only the rows a view shows.
#include "platform/grid/DbGrid.h"

#include "platform/db/UpdateSql.h"
#include "support/MemoryDatabase.h"
#include "support/ModuleGuiEnvironment.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>
#include <set>

using dbaccess::Query;
using platform::QueryModel;

namespace {

// Five known rows of ITEM sit behind a query, a data source and a shown grid, so each test starts
// from a closed dataset and drives either end. The members are declared in the order they depend
// on each other, so the grid is destroyed before the source, the query and the database under it.
class QueryModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // What reaches the application's handler is kept in errors, so a test can assert that none
        // was reported.
        platform::Application::instance().setExceptionHandler(
            [this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
        m.exec(QStringLiteral("create table ITEM (ID number primary key, NOME varchar2(20))"));
        // arg(i) fills both places marked %1, so i = 3 inserts (3, 'item 3').
        for (int i = 1; i <= 5; ++i)
            m.exec(QStringLiteral("insert into ITEM values (%1, 'item %1')").arg(i));
        update.modifySql = {QStringLiteral("update ITEM set NOME = :NOME where ID = :OLD_ID")};
        update.insertSql = {QStringLiteral("insert into ITEM (ID, NOME) values (:ID, :NOME)")};
        update.deleteSql = {QStringLiteral("delete from ITEM where ID = :OLD_ID")};
        q = m.query(QStringLiteral("select ID, NOME from ITEM order by ID"));
        q->setUpdateObject(&update);
        // Tests compare this count as a difference, so scrolls made while opening or positioning
        // don't matter.
        q->afterScroll = [this](Query&) { ++scrolls; };
        source.setDataSet(q.get());
        grid.setDataSource(&source);
        grid.resize(400, 300);
        grid.show();
        // Clicks and visualRect() need a laid-out window. A fatal failure here keeps the test body
        // from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // The handler captures this fixture, which is destroyed after each test, so it must not stay
    // installed.
    void TearDown() override { platform::Application::instance().setExceptionHandler(nullptr); }

    QueryModel& model() { return *grid.queryModel(); }
    QString cell(int row, int column) { return model().index(row, column).data().toString(); }
    int viewRow() { return grid.currentIndex().row(); }

    dbtest::MemoryDatabase m;
    dbaccess::UpdateSql update;
    std::unique_ptr<Query> q;
    dbaccess::DataSource source;
    platform::DbGrid grid;
    int scrolls = 0;
    QStringList errors;
};

TEST_F(QueryModelTest, FollowsOpenCloseAndEdits) {
    EXPECT_EQ(model().rowCount(), 0);
    q->open();
    ASSERT_EQ(model().rowCount(), 5);
    ASSERT_EQ(model().columnCount(), 2);
    EXPECT_EQ(model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOME"));
    EXPECT_EQ(cell(4, 1), QStringLiteral("item 5"));

    // Record numbers start at 1 and model rows at 0, so record 2 is row 1.
    q->moveTo(2);
    q->edit();
    q->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("alterado"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("alterado")); // the edit buffer shows while editing
    q->post();
    EXPECT_EQ(cell(1, 1), QStringLiteral("alterado"));

    // The blank row takes row 1 and pushes the edited one to row 2; cancel() takes it out and the
    // rows close up again.
    q->insert(); // before the current row
    EXPECT_EQ(model().rowCount(), 6);
    EXPECT_EQ(viewRow(), 1);
    EXPECT_EQ(cell(1, 1), QString());
    EXPECT_EQ(cell(2, 1), QStringLiteral("alterado"));
    q->cancel();
    EXPECT_EQ(model().rowCount(), 5);
    EXPECT_EQ(cell(1, 1), QStringLiteral("alterado"));

    q->append();
    q->fieldByName(QStringLiteral("ID")).setValue(6);
    q->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("novo"));
    q->post();
    EXPECT_EQ(model().rowCount(), 6);
    EXPECT_EQ(cell(5, 1), QStringLiteral("novo"));

    // Removing record 1 leaves its successor, ID 2, current in row 0.
    q->moveTo(1);
    q->remove();
    EXPECT_EQ(model().rowCount(), 5);
    EXPECT_EQ(cell(0, 1), QStringLiteral("alterado"));
    EXPECT_EQ(viewRow(), 0);

    q->close();
    EXPECT_EQ(model().rowCount(), 0);
}

TEST_F(QueryModelTest, CurrentRowsMoveTogetherBothWays) {
    q->open();
    EXPECT_EQ(viewRow(), 0);
    q->moveTo(4);
    EXPECT_EQ(viewRow(), 3);

    const int before = scrolls;
    const QRect r = grid.visualRect(model().index(1, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(q->recNo(), 2);
    // Exactly one scroll: the click moves the dataset, and the dataset's answer to the view must
    // not come back as a second move.
    EXPECT_EQ(scrolls, before + 1);

    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(q->recNo(), 3);
    EXPECT_EQ(grid.currentIndex().column(), 1); // the column stays
}

// Typed text stays in the dataset's edit buffer until the dataset leaves the record; that move
// posts it through modifySql.
TEST_F(QueryModelTest, MovingOffARowPostsItsTextEdit) {
    q->open();
    grid.setFocus();
    q->moveTo(3);
    grid.setSelectedIndex(1);
    // The D that opens the editor is also its first letter, so with the keys below the text
    // becomes "digitado".
    QTest::keyClick(&grid, Qt::Key_D); // opens the cell editor with the key typed
    auto* editor = grid.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("igitado"));
    QTest::keyClick(editor, Qt::Key_Return); // closes the editor, writing the field (queued)
    QApplication::processEvents();
    // Closing the cell editor writes the field but does not post, so record 3 is still in edit.
    EXPECT_EQ(q->state(), Query::State::Edit);
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID")).asInteger(), 3);
    q->moveTo(1);
    // Read from the table itself, not through the dataset, so the value shows that the post
    // reached the database.
    EXPECT_EQ(m.scalar(QStringLiteral("select NOME from ITEM where ID = 3")).toText(),
              QStringLiteral("digitado"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// Counts the rows data() is asked for.
class CountingModel : public QueryModel {
public:
    using QueryModel::QueryModel;
    QVariant data(const QModelIndex& index, int role) const override {
        // A set counts a row once, however many roles and columns the view asks for.
        rows.insert(index.row());
        return QueryModel::data(index, role);
    }
    // Mutable because data() is const.
    mutable std::set<int> rows;
};

TEST(QueryModelLarge, AHundredThousandRowsAreReadOnlyAsShown) {
    dbtest::MemoryDatabase m;
    m.exec(QStringLiteral("create table BIG (ID number, NOME varchar2(20))"));
    m.exec(QStringLiteral("insert into BIG with recursive n(i) as (select 1 union all select i + 1 from n "
                          "where i < 100000) select i, 'linha ' || i from n"));
    auto q = m.query(QStringLiteral("select ID, NOME from BIG order by ID"));
    dbaccess::DataSource source;
    source.setDataSet(q.get());
    CountingModel model;
    model.setDataSource(&source);
    q->open();
    QTableView view;
    view.setModel(&model);
    model.followCurrent(&view);
    // A header that sizes rows to their contents would call data() to measure them and add to the
    // count.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_EQ(model.rowCount(), 100000);
    q->last();
    QApplication::processEvents();
    EXPECT_EQ(view.currentIndex().row(), 99999);
    EXPECT_EQ(model.index(99999, 1).data().toString(), QStringLiteral("linha 100000"));
    // A view 300 pixels high shows few rows at the top and again at the end; 200 leaves room for
    // both and is far below 100000.
    EXPECT_LT(model.rows.size(), 200u);
}

} // namespace
