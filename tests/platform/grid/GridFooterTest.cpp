// Footer sums and counts of the grid table view after changes of single rows: edits posted
// or cancelled, a value going to null and back, check-box marks, rows inserted and deleted
// (the last one too), and logged changes undone. After every step the footer must read as
// the footer of a grid opened afresh over the same rows.
#include "platform/grid/GridTableView.h"

#include "platform/db/UpdateSql.h"
#include "platform/ui/Application.h"
#include "support/BrazilianSettings.h"
#include "support/MemoryDatabase.h"
#include "support/ModuleGuiEnvironment.h"

#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using dbaccess::Query;
using dbaccess::Variant;
using platform::GridColumn;
using platform::GridTableView;
using platform::SummaryKind;

namespace {

// Positions of the columns in the view; they must match the order of the addColumn calls in
// configure, since footer and clicks address columns by number.
constexpr int colId = 0;
constexpr int colPeso = 1;
constexpr int colAmostra = 2;

// Pre-labels with a weight and a sample mark; the hidden MARCADA (1 for a marked row) is
// set before each post and summed under the mark column, as the pre-label screen does.
class GridFooterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Exceptions that reach the application handler are kept as text, so a test can end by
        // requiring an empty list. The handler captures this, which is why TearDown removes it
        // before the fixture is destroyed.
        platform::Application::instance().setExceptionHandler(
            [this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
        m.exec(QStringLiteral("create table PRE (ID number primary key, PESO number, AMOSTRA varchar2(1), "
                              "MARCADA number)"));
        m.exec(QStringLiteral("insert into PRE values (1, 1500.25, 'S', 1)"));
        m.exec(QStringLiteral("insert into PRE values (2, 20.5, 'N', 0)"));
        m.exec(QStringLiteral("insert into PRE values (3, 3.125, null, 0)"));
        m.exec(QStringLiteral("insert into PRE values (4, 700, 'S', 1)"));
        update.modifySql = {QStringLiteral(
            "update PRE set PESO = :PESO, AMOSTRA = :AMOSTRA, MARCADA = :MARCADA where ID = :OLD_ID")};
        update.deleteSql = {QStringLiteral("delete from PRE where ID = :OLD_ID")};
        update.insertSql = {QStringLiteral(
            "insert into PRE (ID, PESO, AMOSTRA, MARCADA) values (:ID, :PESO, :AMOSTRA, :MARCADA)")};
        q = m.query(QStringLiteral("select ID, PESO, AMOSTRA, MARCADA from PRE order by ID"));
        q->setUpdateObject(&update);
        // A null AMOSTRA does not equal S and so gives 0. When a click turns the null of record 3
        // into S, this handler is what raises the third footer sum by 1, although MARCADA has no
        // column in the grid.
        q->beforePost = [](Query& d) {
            d.fieldByName(QStringLiteral("MARCADA"))
                .setValue(Variant(
                    d.fieldByName(QStringLiteral("AMOSTRA")).asString() == QLatin1String("S") ? 1 : 0));
        };
        source.setDataSet(q.get());
        q->open();
        configure(view);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    void TearDown() override { platform::Application::instance().setExceptionHandler(nullptr); }

    static GridColumn column(const QString& field, bool checkBox = false) {
        GridColumn c;
        c.name = QStringLiteral("col") + field;
        c.fieldName = field;
        c.caption = field;
        c.checkBox = checkBox;
        return c;
    }

    void configure(GridTableView& v) {
        v.resize(400, 200);
        v.setDataSource(&source);
        v.addColumn(column(QStringLiteral("ID")));
        v.addColumn(column(QStringLiteral("PESO")));
        v.addColumn(column(QStringLiteral("AMOSTRA"), true));
        v.addFooterSummary(colId, SummaryKind::Count, QStringLiteral("Total:,0"));
        v.addFooterSummary(colPeso, SummaryKind::Sum, QStringLiteral("##,###,##0.000"));
        // The last argument names the field to add up, since AMOSTRA itself holds letters. The
        // opening rows give 1 + 0 + 0 + 1 = 2.
        v.addFooterSummary(colAmostra, SummaryKind::Sum, QStringLiteral(",0"), QStringLiteral("MARCADA"));
        v.setFooterVisible(true);
    }

    // The footer texts of this view ("count | weight | marks"), and of a view built now over
    // the same dataset.
    static std::string texts(const GridTableView& v) {
        return QStringList{v.footerText(colId), v.footerText(colPeso), v.footerText(colAmostra)}
            .join(QStringLiteral(" | "))
            .toStdString();
    }
    // Attaches a second view to the same source, in whatever state the dataset is at that moment,
    // even in the middle of an edit. The view is local and goes away on return.
    std::string fresh() {
        GridTableView other;
        configure(other);
        return texts(other);
    }

    // Takes a record number counted from 1, unlike clickMark, whose row counts from 0. A default
    // Variant stores null. The post also runs beforePost, so MARCADA is set again along with the
    // weight.
    void setPeso(int recNo, const Variant& value) {
        q->moveTo(recNo);
        q->edit();
        q->fieldByName(QStringLiteral("PESO")).setValue(value);
        q->post();
    }

    // visualRect answers in viewport coordinates, so the click has to go to the viewport and not
    // to the table widget.
    void clickMark(int row) {
        const QRect r = view.table()->visualRect(view.queryModel()->index(row, colAmostra));
        QTest::mouseClick(view.table()->viewport(), Qt::LeftButton, {}, r.center());
    }

    dbtest::MemoryDatabase m;
    dbaccess::UpdateSql update;
    std::unique_ptr<Query> q;
    dbaccess::DataSource source;
    GridTableView view;
    QStringList errors;
    testsupport::BrazilianSettings brazilian;
};

TEST_F(GridFooterTest, SingleRowChangesKeepSumsAndCountsRight) {
    struct Step {
        const char* name;
        std::function<void()> change;
        std::string expected;
    };
    // The steps run in order on one view, and each starts from the rows the one before it left.
    // Raising record 2 from 20.5 to 1000.5 moves the sum from 2223.875 to 3203.875. A step added
    // in between shifts the expected texts after it.
    const Step steps[] = {
        {"as opened", [] {}, "Total:4 | 2.223,875 | 2"},
        {"weight edited and posted", [this] { setPeso(2, Variant(1000.5)); }, "Total:4 | 3.203,875 | 2"},
        {"weight goes to null", [this] { setPeso(1, Variant()); }, "Total:4 | 1.703,625 | 2"},
        {"null weight gets a value again", [this] { setPeso(1, Variant(1.25)); }, "Total:4 | 1.704,875 | 2"},
        {"value set in edit shows before the post",
         [this] {
             // The footer follows the field before the post: 3.125 becomes 10, so 1704.875 rises
             // by 6.875 to 1711.75. The record stays in edit because the next step cancels this
             // same edit.
             q->moveTo(3);
             q->edit();
             q->fieldByName(QStringLiteral("PESO")).setValue(Variant(10));
         },
         "Total:4 | 1.711,750 | 2"},
        {"edit cancelled", [this] { q->cancel(); }, "Total:4 | 1.704,875 | 2"},
        {"sample marked by a click", [this] { clickMark(2); }, "Total:4 | 1.704,875 | 3"},
        {"sample unmarked by a click", [this] { clickMark(0); }, "Total:4 | 1.704,875 | 2"},
        {"row appended and posted",
         [this] {
             q->append();
             q->fieldByName(QStringLiteral("ID")).setValue(Variant(5));
             q->fieldByName(QStringLiteral("PESO")).setValue(Variant(0.5));
             q->fieldByName(QStringLiteral("AMOSTRA")).setValue(Variant("S"));
             q->post();
         },
         "Total:5 | 1.705,375 | 3"},
        {"insert cancelled",
         [this] {
             q->moveTo(2);
             q->insert();
             q->fieldByName(QStringLiteral("PESO")).setValue(Variant(99));
             q->cancel();
         },
         "Total:5 | 1.705,375 | 3"},
        {"middle row deleted",
         [this] {
             q->moveTo(2);
             q->remove();
         },
         "Total:4 | 704,875 | 3"},
        {"last row deleted",
         [this] {
             q->last();
             q->remove();
         },
         "Total:3 | 704,375 | 2"},
        {"row in edit deleted",
         [this] {
             // The row goes while its unposted weight is 5000. Neither that value nor the 1.25 it
             // replaced may stay in the sum: 704.375 - 1.25 = 703.125.
             q->first();
             q->edit();
             q->fieldByName(QStringLiteral("PESO")).setValue(Variant(5000));
             q->remove();
         },
         "Total:2 | 703,125 | 2"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        EXPECT_EQ(texts(view), s.expected);
        EXPECT_EQ(texts(view), fresh());
    }
    // The weights used here are multiples of one eighth, which a double holds exactly, so the sum
    // can be compared without a tolerance.
    EXPECT_EQ(view.footerValue(colPeso), 703.125);
    EXPECT_EQ(view.footerValue(colId), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(GridFooterTest, UndoingLoggedChangesSumsEveryRowAgain) {
    // From here posts are logged. The three changes give 2223.875 - 1499.25 - 3.125 + 2 = 723.5.
    // One delete and one insert leave the count at 4, and the new row has no AMOSTRA, so it adds
    // no mark.
    q->setCachedUpdates(true);
    setPeso(1, Variant(1));
    q->moveTo(3);
    q->remove();
    q->append();
    q->fieldByName(QStringLiteral("ID")).setValue(Variant(9));
    q->fieldByName(QStringLiteral("PESO")).setValue(Variant(2));
    q->post();
    EXPECT_EQ(texts(view), "Total:4 | 723,500 | 2");
    EXPECT_EQ(texts(view), fresh());

    // Takes back an edit, a delete and an insert in a single call, so the footer cannot get its
    // result by adjusting for one changed row.
    q->cancelUpdates();
    EXPECT_EQ(texts(view), "Total:4 | 2.223,875 | 2");
    EXPECT_EQ(texts(view), fresh());
}

TEST_F(GridFooterTest, ReopenedDataSetIsSummedAgain) {
    // Brings the sum to 724.625 before the table is changed behind the dataset. A total kept
    // across the close would show instead of 0,000, or would add to the 4 * 2 = 8 of the reopened
    // rows.
    setPeso(1, Variant(1));
    m.exec(QStringLiteral("update PRE set PESO = 2"));
    q->close();
    EXPECT_EQ(texts(view), "Total:0 | 0,000 | 0");
    q->open();
    EXPECT_EQ(texts(view), "Total:4 | 8,000 | 2");
}

} // namespace
