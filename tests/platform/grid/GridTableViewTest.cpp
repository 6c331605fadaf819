// The grid table view driven as a user does, over a real database in memory: check-box
// columns that write at once, footer summaries, per-cell colours, proportional widths.
#include "platform/grid/GridTableView.h"

#include "platform/db/FormatSettings.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Application.h"
#include "support/MemoryDatabase.h"
#include "support/ModuleGuiEnvironment.h"

#include <QAccessible>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include "support/BrazilianSettings.h"

#include <gtest/gtest.h>
#include <stdexcept>

using platform::GridColumn;
using platform::GridTableView;
using platform::SummaryKind;

namespace {

// Pre-labels of a lot: weight, sample mark ("S", "N" or null), automatic flag, state.
class GridTableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Texts of exceptions that reach the application handler land in errors, whose size tells
        // a reported failure from a silent one. The handler captures this, so it must be removed
        // before the members go.
        platform::Application::instance().setExceptionHandler(
            [this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
        m.exec(QStringLiteral("create table PRE (ID number primary key, PESO number, AMOSTRA varchar2(1), "
                              "AUTO number, SITUACAO varchar2(1))"));
        m.exec(QStringLiteral("insert into PRE values (1, 1500.25, 'S', 1, 'A')"));
        m.exec(QStringLiteral("insert into PRE values (2, 20.5, 'N', 0, 'F')"));
        m.exec(QStringLiteral("insert into PRE values (3, 3.125, null, null, 'I')"));
        update.modifySql = {
            QStringLiteral("update PRE set PESO = :PESO, AMOSTRA = :AMOSTRA where ID = :OLD_ID")};
        update.deleteSql = {QStringLiteral("delete from PRE where ID = :OLD_ID")};
        update.insertSql = {
            QStringLiteral("insert into PRE (ID, PESO, AMOSTRA) values (:ID, :PESO, :AMOSTRA)")};
        q = m.query(QStringLiteral("select ID, PESO, AMOSTRA, AUTO, SITUACAO from PRE order by ID"));
        q->setUpdateObject(&update);
        source.setDataSet(q.get());
        q->open();

        view.resize(500, 300);
        view.setDataSource(&source);
        view.addColumn(column(QStringLiteral("colId"), QStringLiteral("ID"), QStringLiteral("Código"), 100));
        view.addColumn(
            column(QStringLiteral("colPeso"), QStringLiteral("PESO"), QStringLiteral("Peso"), 200));
        GridColumn amostra =
            column(QStringLiteral("colAmostra"), QStringLiteral("AMOSTRA"), QStringLiteral("Amostra"), 100);
        amostra.checkBox = true;
        // Receives the value about to be stored, S or N, and not a check state. The value is noted
        // before refuse runs, so a refused one appears in validated too. While refuse is an empty
        // function, the value is accepted.
        amostra.validate = [this](GridTableView&, int, const dbaccess::Variant& v) {
            validated << v.toText();
            if (refuse) refuse();
        };
        view.addColumn(amostra);
        GridColumn situacao =
            column(QStringLiteral("colSituacao"), QStringLiteral("SITUACAO"), QString(), 50);
        // Hidden, but still a column of the view: it keeps index 3 and its text can be read
        // through displayText, which the custom drawing test relies on.
        situacao.visible = false;
        view.addColumn(situacao);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    void TearDown() override { platform::Application::instance().setExceptionHandler(nullptr); }

    static GridColumn column(const QString& name, const QString& field, const QString& caption, int width) {
        GridColumn c;
        c.name = name;
        c.fieldName = field;
        c.caption = caption;
        c.width = width;
        return c;
    }

    // Asks the database and not q, so it tells what was written and not what the dataset holds in
    // memory. A null comes back as '-', which keeps it apart from S and N.
    QString stored(int id) {
        return m.scalar(QStringLiteral("select nvl(AMOSTRA, '-') from PRE where ID = %1").arg(id)).toText();
    }

    // Row and column are those of the view, counted from 0. On a sorted grid the row is the one
    // shown in that place, not a position in the dataset.
    void clickCell(int row, int col) {
        const QRect r = view.table()->visualRect(view.queryModel()->index(row, col));
        QTest::mouseClick(view.table()->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Members are destroyed in reverse order, so the view goes before the source, the query and
    // the database it draws on. Keep that order when adding members.
    dbtest::MemoryDatabase m;
    dbaccess::UpdateSql update;
    std::unique_ptr<dbaccess::Query> q;
    dbaccess::DataSource source;
    GridTableView view;
    QStringList validated;
    QStringList errors;
    std::function<void()> refuse;
    testsupport::BrazilianSettings brazilian;
};

constexpr int amostraColumn = 2;

TEST_F(GridTableViewTest, EveryTitleIsWholeInItsToolTip) {
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(view.table()->horizontalHeader()->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole),
                  view.table()->horizontalHeader()->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole));
    // Two empty answers would also compare equal in the loop above, so one title is pinned to its
    // actual text.
    EXPECT_EQ(view.table()->model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QStringLiteral("Peso"));
}

TEST_F(GridTableViewTest, ClickOnCheckBoxCellWritesTheStoredValueAtOnce) {
    // Row 1 is record 2, as rows count from 0 and records from 1. It holds N, so the click must
    // store S. Being back in Browse shows that the post came with the click and did not wait for
    // the user to leave the row.
    clickCell(1, amostraColumn);
    EXPECT_EQ(q->recNo(), 2);
    EXPECT_EQ(q->state(), dbaccess::Query::State::Browse);
    EXPECT_EQ(stored(2), QStringLiteral("S"));
    EXPECT_EQ(validated, QStringList{QStringLiteral("S")});

    clickCell(0, amostraColumn);
    EXPECT_EQ(stored(1), QStringLiteral("N"));
    EXPECT_EQ(view.queryModel()->index(0, amostraColumn).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(GridTableViewTest, NullValueShowsUncheckedAndIsCheckedByAClick) {
    EXPECT_EQ(view.queryModel()->index(2, amostraColumn).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // From null the click goes to S. If null were taken for a checked box, N would be stored
    // instead.
    clickCell(2, amostraColumn);
    EXPECT_EQ(stored(3), QStringLiteral("S"));
}

TEST_F(GridTableViewTest, RefusedValidationRestoresTheValueAndWritesNothing) {
    struct Case {
        const char* name;
        std::function<void()> refusal;
        bool reported;
    };
    // Three ways for a validator to stop a click: an abort that is not reported, an ordinary
    // exception that reaches the handler once, and a cancel that ends the edit while the validator
    // is still running, so that no edit is left to post.
    const Case cases[] = {
        {"silent abort", [] { platform::abortSilently(); }, false},
        {"error", [] { throw std::runtime_error("Amostra bloqueada"); }, true},
        {"validator cancels the edit", [this] { q->cancel(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        // Record 1 holds S at the start of each case, so a write that slipped through would leave
        // N and also spoil the start of the next case.
        refuse = c.refusal;
        clickCell(0, amostraColumn);
        EXPECT_EQ(q->state(), dbaccess::Query::State::Browse);
        EXPECT_EQ(q->fieldByName(QStringLiteral("AMOSTRA")).asString(), QStringLiteral("S"));
        EXPECT_EQ(stored(1), QStringLiteral("S"));
        EXPECT_EQ(errors.size(), c.reported ? 1 : 0);
    }
}

TEST_F(GridTableViewTest, ReadOnlyColumnIgnoresClicks) {
    // A copy is changed and handed back with setColumn. It still carries the validate callback, so
    // the empty list below shows that the click is dropped before validation, not refused by it.
    GridColumn c = view.column(amostraColumn);
    c.readOnly = true;
    view.setColumn(amostraColumn, c);
    clickCell(1, amostraColumn);
    EXPECT_TRUE(validated.isEmpty());
    EXPECT_EQ(stored(2), QStringLiteral("N"));
    EXPECT_EQ(q->state(), dbaccess::Query::State::Browse);
}

TEST_F(GridTableViewTest, FooterSumsAndCountsFollowTheData) {
    view.setFooterVisible(true);
    view.addFooterSummary(1, SummaryKind::Sum, QStringLiteral("##,###,##0.000"));
    view.addFooterSummary(0, SummaryKind::Count, QStringLiteral("Total:,0"));
    // 1500.25 + 20.5 + 3.125 = 1523.875, written with a point for thousands and a comma for
    // decimals.
    EXPECT_EQ(view.footerText(1), QStringLiteral("1.523,875"));
    EXPECT_EQ(view.footerText(0), QStringLiteral("Total:3"));

    q->moveTo(2);
    q->edit();
    q->fieldByName(QStringLiteral("PESO")).setValue(1000.5);
    q->post();
    EXPECT_EQ(view.footerText(1), QStringLiteral("2.503,875"));

    // Removes record 2, still current after the post, with its new weight: 2503.875 - 1000.5 =
    // 1503.375. Taking off the old 20.5 would leave 2483.375.
    q->remove();
    EXPECT_EQ(view.footerText(1), QStringLiteral("1.503,375"));
    EXPECT_EQ(view.footerText(0), QStringLiteral("Total:2"));
    EXPECT_EQ(view.footerView()->model()->index(0, 1).data().toString(), QStringLiteral("1.503,375"));
}

TEST_F(GridTableViewTest, FooterStaysAlignedWithColumnsOnResizeAndScroll) {
    view.setFooterVisible(true);
    view.addFooterSummary(1, SummaryKind::Sum, QStringLiteral("#,0.00"));
    // The three visible columns now need 100 + 400 + 100 = 600 pixels in a view 500 wide, which
    // gives the scroll bar a range.
    view.table()->setColumnWidth(1, 400);
    EXPECT_EQ(view.footerView()->columnWidth(1), 400);
    QApplication::processEvents();
    QScrollBar* bar = view.table()->horizontalScrollBar();
    // Without a range the next call would move nothing, and the positions compared below would say
    // nothing about scrolling.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int x = view.table()->columnViewportPosition(1);
    EXPECT_EQ(view.footerView()->columnViewportPosition(1), x);
}

TEST_F(GridTableViewTest, WidthsAreProportionsOfTheGridWidth) {
    view.setColumnAutoWidth(true);
    // The view grows and then shrinks. At 320 the columns must go below their declared widths of
    // 100, 200 and 100, which add up to 400.
    for (int width : {500, 800, 320}) {
        SCOPED_TRACE(width);
        view.resize(width, 300);
        QApplication::processEvents();
        const int available = view.table()->viewport()->width();
        const int a = view.table()->columnWidth(0), b = view.table()->columnWidth(1),
                  c = view.table()->columnWidth(2);
        // Widths are whole pixels, so a division can leave a remainder that some column has to
        // take. The sum must fill the viewport exactly, while the 1:2:1 ratios get a small
        // tolerance. The hidden column's 50 has no share.
        EXPECT_EQ(a + b + c, available);
        EXPECT_NEAR(double(b) / a, 2.0, 0.05);
        EXPECT_NEAR(double(c) / a, 1.0, 0.05);
        EXPECT_TRUE(view.table()->isColumnHidden(3));
    }
}

// Dragging a title's edge widens a fitted column; the others give way in their proportions,
// and the new widths are kept when the grid is resized.
TEST_F(GridTableViewTest, ADraggedFittedColumnWidensAndTheOthersGiveWay) {
    view.setColumnAutoWidth(true);
    view.resize(500, 300);
    QApplication::processEvents();
    const int available = view.table()->viewport()->width();
    // Resizing the section from code stands in for the mouse drag. Columns 1 and 2 share the other
    // half in their 2:1 ratio: in a viewport of 480 pixels the three would be 240, 160 and 80
    // wide.
    view.table()->horizontalHeader()->resizeSection(0, available / 2);
    const int a = view.table()->columnWidth(0), b = view.table()->columnWidth(1),
              c = view.table()->columnWidth(2);
    EXPECT_EQ(a, available / 2);
    EXPECT_EQ(a + b + c, available);
    EXPECT_NEAR(double(b) / c, 2.0, 0.1);
    EXPECT_EQ(view.footerView()->columnWidth(0), a);

    view.resize(800, 300);
    QApplication::processEvents();
    const int wider = view.table()->viewport()->width();
    // The dragged width is kept as a share: about half of the old viewport stays about half of the
    // wider one, and does not fall back to the declared quarter, 100 of 400.
    EXPECT_NEAR(double(view.table()->columnWidth(0)) / wider, double(a) / available, 0.02);
    EXPECT_EQ(view.table()->columnWidth(0) + view.table()->columnWidth(1) + view.table()->columnWidth(2),
              wider);
}

// A cell too narrow for its value shows the whole value as a tool tip; one that fits shows none.
TEST_F(GridTableViewTest, ACutCellShowsItsWholeValueAsAToolTip) {
    view.setColumnAutoWidth(false);
    // Sends the help event that Qt delivers when the mouse rests on a cell, with the point in
    // viewport coordinates and again in screen coordinates. An empty string means that no tool tip
    // is visible.
    const auto tipAt = [this](int row, int col) {
        const QRect r = view.table()->visualRect(view.queryModel()->index(row, col));
        QHelpEvent help(QEvent::ToolTip, r.center(), view.table()->viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(view.table()->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The wide column comes first, while no tool tip is up. Qt hides a tip with a delay, so one
    // left from the narrow case could still be visible here.
    view.table()->setColumnWidth(1, 300);
    EXPECT_EQ(tipAt(0, 1), QString());
    view.table()->setColumnWidth(1, 12);
    EXPECT_EQ(tipAt(0, 1), view.displayText(0, 1));
    // tipAt also answers with an empty string when no tip shows, so the comparison above proves
    // something only if the cell has a text.
    EXPECT_FALSE(view.displayText(0, 1).isEmpty());
}

TEST_F(GridTableViewTest, CustomDrawColoursCellsFromAHiddenColumn) {
    const QColor blue(0, 0, 255), red(255, 0, 0), yellow(255, 255, 0);
    view.setCustomDraw([&](GridTableView& v, platform::CustomDrawCell& cell) {
        if (cell.selected) return;
        const QString state = v.displayText(cell.row, v.columnByName(QStringLiteral("colSituacao")));
        cell.textColor = state == QLatin1String("A") ? blue : state == QLatin1String("F") ? Qt::black : red;
        if (state == QLatin1String("I")) cell.background = yellow;
    });
    q->moveTo(2); // the current row is drawn with the selection colours
    EXPECT_EQ(view.cellStyle(0, 1).textColor, blue);
    EXPECT_EQ(view.cellStyle(1, 1).textColor, QColor(Qt::white));
    EXPECT_EQ(view.cellStyle(1, 1).background, view.gridStyle().selection);
    EXPECT_EQ(view.cellStyle(2, 0).textColor, red);

    // cellStyle tells which colours are asked for, the grabbed image which ones are painted. A
    // pixel two in from the cell's corner is taken to hit the background and not the text.
    const QImage image = view.table()->viewport()->grab().toImage();
    const QRect cell = view.table()->visualRect(view.queryModel()->index(2, 0));
    EXPECT_EQ(QColor(image.pixel(cell.left() + 2, cell.top() + 2)), yellow);
    const QRect selected = view.table()->visualRect(view.queryModel()->index(1, 0));
    EXPECT_EQ(QColor(image.pixel(selected.left() + 2, selected.top() + 2)), view.gridStyle().selection);
}

TEST_F(GridTableViewTest, OddAndEvenRowsTakeTheStyleColours) {
    platform::GridStyle style;
    // The number holds blue, green and red from the high byte down: 15593713 is 0xEDF0F1, so red
    // is 0xF1, green 0xF0 and blue 0xED.
    style.evenRow = platform::colorFromBgr(15593713);
    view.setGridStyle(style);
    EXPECT_EQ(style.evenRow, QColor(0xF1, 0xF0, 0xED));
    // Moves the current record away from rows 0 and 1, which would otherwise take the selection
    // colour. Even is meant counting from 1: index 1 is the second row.
    q->moveTo(3);
    EXPECT_EQ(view.cellStyle(0, 0).background, QColor(Qt::white));
    EXPECT_EQ(view.cellStyle(1, 0).background, style.evenRow);
}

// A click on a title orders the rows by that column; a second click, or Ctrl+click, orders
// them downward; nulls go last upward, as on Oracle; the current record stays current, the
// database is untouched, and a new search keeps the order.
// The mark of a checked box shows on the selected (navy) row as on any other.
TEST_F(GridTableViewTest, ACheckMarkShowsOnTheSelectedRow) {
    // Counts the pixels of the cell whose red, green and blue are each below 80. A navy of 0, 0,
    // 128 fails on its blue, so such a background is not mistaken for the mark.
    const auto blackInBox = [this](int row) {
        const QRect r = view.table()->visualRect(view.queryModel()->index(row, amostraColumn));
        const QImage image = view.table()->viewport()->grab(r).toImage();
        int black = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                black += c.red() < 80 && c.green() < 80 && c.blue() < 80;
            }
        return black;
    };
    q->first(); // row 0 (checked) is current: drawn selected
    QApplication::processEvents();
    view.grab(); // lays out and paints the rows once
    EXPECT_GT(blackInBox(0), 3);
    q->next();
    QApplication::processEvents();
    EXPECT_GT(blackInBox(0), 3);
}

TEST_F(GridTableViewTest, ClickingATitleSortsTheRows) {
    QHeaderView* header = view.table()->horizontalHeader();
    const auto clickTitle = [&](int column, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers,
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    const auto ids = [&] {
        QStringList out;
        for (int r = 0; r < view.rowCount(); ++r)
            out << view.displayText(r, 0);
        return out.join(u',');
    };
    // Makes ID 2 the current record. The loop reads its ID again after each step, because sorting
    // must not move the dataset to another record.
    q->locate(QStringLiteral("ID"), {dbaccess::Variant(2)});
    // Each step starts from the sort the one before it left: repeated clicks on column 1 turn the
    // order round and back. Weights upward are 3.125, 20.5 and 1500.25, hence 3,2,1. The last step
    // reaches descending with one Ctrl+click on a column that was not the sorted one.
    struct Step {
        int column;
        Qt::KeyboardModifiers modifiers;
        const char* order;
        Qt::SortOrder indicator;
    } steps[] = {
        {1, {}, "3,2,1", Qt::AscendingOrder},
        {1, {}, "1,2,3", Qt::DescendingOrder},
        {1, {}, "3,2,1", Qt::AscendingOrder},
        {2, {}, "2,1,3", Qt::AscendingOrder}, // N, S, null
        {0, Qt::ControlModifier, "3,2,1", Qt::DescendingOrder},
    };
    for (const Step& step : steps) {
        clickTitle(step.column, step.modifiers);
        EXPECT_EQ(ids().toStdString(), step.order) << "column " << step.column;
        EXPECT_EQ(header->sortIndicatorSection(), step.column);
        EXPECT_EQ(header->sortIndicatorOrder(), step.indicator);
        EXPECT_EQ(q->fieldByName(QStringLiteral("ID")).value().toInt(), 2);
    }
    // The statement itself returns 1,2,3, so reading 3,2,1 after the reopening shows that the grid
    // applied its sort to the newly read rows.
    q->close();
    q->open();
    EXPECT_EQ(ids(), QStringLiteral("3,2,1"));
    EXPECT_EQ(m.scalar(QStringLiteral("select count(*) from PRE")).toInt(), 3);
    EXPECT_TRUE(errors.isEmpty());
}

// A title click orders what the grid shows and nothing else: the data set is walked in its
// statement's order, the current record stays current, and clicks, edits, deletes and
// inserts on the sorted grid reach the records the rows show.
TEST_F(GridTableViewTest, ATitleClickOrdersTheViewAndLeavesTheDataSetInItsOrder) {
    view.setFooterVisible(true);
    view.addFooterSummary(1, SummaryKind::Sum, QStringLiteral("##,###,##0.000"));
    const auto shown = [&] {
        QStringList out;
        for (int r = 0; r < view.rowCount(); ++r)
            out << view.displayText(r, 0);
        return out.join(u',');
    };
    // Walks the dataset from first to last, then goes back to the record it started from, so a
    // call between two checks does not change which record is current.
    const auto walked = [&] {
        const int at = q->recNo();
        QStringList out;
        for (q->first(); !q->eof(); q->next())
            out << q->fieldByName(QStringLiteral("ID")).asString();
        q->moveTo(at);
        return out.join(u',');
    };
    const auto currentId = [&] { return q->fieldByName(QStringLiteral("ID")).asString(); };
    // The current row of the table widget, in view order. Read together with currentId, it shows
    // whether view and dataset point at the same record.
    const auto viewRowOfCurrent = [&] { return view.table()->currentIndex().row(); };

    q->locate(QStringLiteral("ID"), {dbaccess::Variant(2)});
    view.sortByColumn(1); // PESO up: 3.125, 20.5, 1500.25
    EXPECT_EQ(shown(), QStringLiteral("3,2,1"));
    EXPECT_EQ(walked(), QStringLiteral("1,2,3"));
    EXPECT_EQ(currentId(), QStringLiteral("2"));
    EXPECT_EQ(viewRowOfCurrent(), 1);

    view.sortByColumn(0, true); // ID down
    EXPECT_EQ(shown(), QStringLiteral("3,2,1"));
    q->locate(QStringLiteral("ID"), {dbaccess::Variant(1)});
    EXPECT_EQ(viewRowOfCurrent(), 2);
    view.sortByColumn(1, true); // PESO down: the current record moves to the top
    EXPECT_EQ(shown(), QStringLiteral("1,2,3"));
    EXPECT_EQ(currentId(), QStringLiteral("1"));
    EXPECT_EQ(viewRowOfCurrent(), 0);

    view.sortByColumn(1); // up again: 3, 2, 1
    // A click in a row moves the data set to the record that row shows.
    clickCell(0, 1);
    EXPECT_EQ(currentId(), QStringLiteral("3"));
    // View row 2 is record 1. If the row were used as a dataset position, the click would reach
    // record 3 and turn its null into S, which the check of stored(3) rules out.
    clickCell(2, amostraColumn); // ID 1: "S" -> "N"
    EXPECT_EQ(stored(1), QStringLiteral("N"));
    EXPECT_EQ(stored(3), QStringLiteral("-"));
    EXPECT_EQ(currentId(), QStringLiteral("1"));

    // The footer sums the rows as the grid lists them: an edit changes its own row's share.
    q->locate(QStringLiteral("ID"), {dbaccess::Variant(3)});
    q->edit();
    q->fieldByName(QStringLiteral("PESO")).setValue(10.0);
    q->post();
    // Record 3 went from 3.125 to 10, so the sum is 1523.875 + 6.875 = 1530.75.
    EXPECT_EQ(view.footerText(1), QStringLiteral("1.530,750"));
    EXPECT_EQ(shown(), QStringLiteral("3,2,1")); // an edited row keeps its place

    // Record 2 leaves with its own weight: 1530.75 - 20.5 = 1510.25.
    q->locate(QStringLiteral("ID"), {dbaccess::Variant(2)});
    q->remove();
    EXPECT_EQ(shown(), QStringLiteral("3,1"));
    EXPECT_EQ(walked(), QStringLiteral("1,3"));
    EXPECT_EQ(view.footerText(1), QStringLiteral("1.510,250"));

    // A new row shows above the record it was inserted before.
    q->locate(QStringLiteral("ID"), {dbaccess::Variant(1)});
    q->insert();
    // Record 1 was at view row 1, under record 3, and the new row takes that place. Its weight of
    // 1 would sort above the 10 of record 3, yet it stays where it was inserted.
    EXPECT_EQ(viewRowOfCurrent(), 1);
    q->fieldByName(QStringLiteral("ID")).setValue(4);
    q->fieldByName(QStringLiteral("PESO")).setValue(1.0);
    q->post();
    EXPECT_EQ(shown(), QStringLiteral("3,4,1"));
    EXPECT_EQ(walked(), QStringLiteral("4,1,3"));
    EXPECT_EQ(view.footerText(1), QStringLiteral("1.511,250"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(GridTableViewTest, HeaderClickDoubleClickFocusedColumnAndSortIndicator) {
    QSignalSpy headerClicks(&view, &GridTableView::columnHeaderClick);
    QSignalSpy doubleClicks(&view, &GridTableView::dblClick);
    QHeaderView* header = view.table()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    ASSERT_EQ(headerClicks.size(), 1);
    EXPECT_EQ(headerClicks.at(0).at(0).toInt(), 1);

    const QRect r = view.table()->visualRect(view.queryModel()->index(2, 1));
    QTest::mouseDClick(view.table()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(doubleClicks.size(), 1);
    // The title click sorted the grid by weight (3, 2, 1): the third row is the record of
    // ID 1, still the first of the data set.
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID")).value().toInt(), 1);
    EXPECT_EQ(q->recNo(), 1);
    EXPECT_EQ(view.focusedColumn(), 1);

    // The order is set from code this time. The title click had left column 1 ascending, so the
    // indicator has to turn round.
    view.setSortOrder(1, platform::GridSortOrder::Descending);
    EXPECT_EQ(view.column(1).sortOrder, platform::GridSortOrder::Descending);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(header->sortIndicatorSection(), 1);
}

} // namespace

namespace {

TEST_F(GridTableViewTest, TypingGoesOnlyIntoEditableColumns) {
    GridColumn id = view.column(0);
    id.readOnly = true;
    view.setColumn(0, id);
    platform::QueryModel& model = *view.queryModel();
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, amostraColumn)) & Qt::ItemIsEditable); // clicks, not typing
    // Switches off the grid as a whole: column 1 loses the flag it had a moment ago, and the click
    // below no longer toggles the check box, which did not have that flag even before.
    view.setEditable(false);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    clickCell(1, amostraColumn);
    EXPECT_EQ(stored(2), QStringLiteral("N"));
}

TEST_F(GridTableViewTest, TheFooterIsReadAsTheTotalsOfItsGridsColumns) {
    view.setObjectName(QStringLiteral("grdPreEtiquetaDBTableView1"));
    EXPECT_TRUE(view.table()->accessibleName().isEmpty()) << "never the internal name";
    const QAbstractItemModel* footer = view.footerView()->model();
    EXPECT_EQ(footer->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Peso"));
    EXPECT_EQ(footer->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("Total"));
}

// A screen reader reads the titles of the columns that show, then each row's cells under
// them: a hidden column is no part of the table, and the child a cell is numbered by is the
// one the table gives back for it (the number the focus event carries).
TEST_F(GridTableViewTest, AScreenReaderSeesOnlyTheColumnsThatShow) {
    view.setAccessibleName(QStringLiteral("Pré-etiquetas"));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view.table());
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    // The first columnCount children are the titles. The interface is asked anew on each call, so
    // a later call sees the columns changed through setColumn.
    const auto titles = [&] {
        QStringList names;
        for (int c = 0; c < table->tableInterface()->columnCount(); ++c)
            names << table->child(c)->text(QAccessible::Name);
        return names;
    };
    EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Pré-etiquetas"));
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(titles(), (QStringList{"Código", "Peso", "Amostra"}));
    EXPECT_EQ(table->tableInterface()->rowCount(), 3);
    // Three titles and three rows of three cells make 12. Counting the hidden column as well would
    // give 4 + 3 * 4 = 16.
    EXPECT_EQ(table->childCount(), 3 + 3 * 3);
    EXPECT_EQ(table->tableInterface()->cellAt(1, 1)->text(QAccessible::Name), view.displayText(1, 1));
    EXPECT_TRUE(table->tableInterface()->cellAt(0, 2)->state().checkable);

    // View and accessible column numbers agree in this loop because the hidden column comes last.
    // The table is given the focus before focusChild is asked for the focused cell.
    for (const auto& [row, col] : {std::pair{0, 0}, {2, 1}, {1, 2}}) {
        view.table()->setCurrentIndex(view.queryModel()->index(row, col));
        view.table()->setFocus();
        QAccessibleInterface* focused = table->focusChild();
        ASSERT_NE(focused, nullptr);
        if (col == amostraColumn) // a check box: read as checked or not
            EXPECT_EQ(focused->state().checked, view.displayText(row, col) == QStringLiteral("S"));
        else
            EXPECT_EQ(focused->text(QAccessible::Name), view.displayText(row, col));
        EXPECT_EQ(table->child(table->indexOfChild(focused)), focused);
        EXPECT_EQ(focused->tableCellInterface()->columnIndex(), col);
        EXPECT_EQ(focused->tableCellInterface()->rowIndex(), row);
    }

    // Showing the column again brings it into the table; hiding another takes it out.
    GridColumn situacao = view.column(3);
    situacao.visible = true;
    situacao.caption = QStringLiteral("Situação");
    view.setColumn(3, situacao);
    GridColumn id = view.column(0);
    id.visible = false;
    view.setColumn(0, id);
    EXPECT_EQ(titles(), (QStringList{"Peso", "Amostra", "Situação"}));
    // With ID hidden and SITUACAO shown the two numberings part: accessible column 2 is view
    // column 3.
    EXPECT_EQ(table->tableInterface()->cellAt(2, 2)->text(QAccessible::Name), view.displayText(2, 3));

    // The footer is read as the grid's totals.
    QAccessibleInterface* footer = QAccessible::queryAccessibleInterface(view.footerView());
    EXPECT_EQ(footer->text(QAccessible::Name), QStringLiteral("Total"));
    // The view holds four columns, but the footer too counts just those that show: PESO, AMOSTRA
    // and SITUACAO.
    EXPECT_EQ(footer->tableInterface()->columnCount(), 3);
}

} // namespace
