// Bands span the columns under them and follow resizes and horizontal scrolling.
#include "platform/grid/GridBandedTableView.h"

#include "support/MemoryDatabase.h"
#include "support/ModuleGuiEnvironment.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(GridBandedTableView, BandsSpanTheirColumnsAndFollowResizeAndScroll) {
    dbtest::MemoryDatabase m;
    auto q = m.query(QStringLiteral("select 1 A, 2 B, 3 C, 4 D from DUAL"));
    dbaccess::DataSource source;
    source.setDataSet(q.get());
    q->open();

    platform::GridBandedTableView view;
    view.resize(300, 200);
    view.setDataSource(&source);
    // The value addBand returns ties things together: a column names its band by it, and bandRect
    // is asked with it.
    const int lot = view.addBand({QStringLiteral("Lote"), true});
    const int weight = view.addBand({QStringLiteral("Peso"), true});
    for (const char* name : {"A", "B", "C", "D"}) {
        platform::GridColumn c;
        c.fieldName = QString::fromUtf8(name);
        c.width = 80;
        // A and B fall under the first band, C and D under the second; D is hidden, so the second
        // band is as wide as C alone.
        c.band = c.fieldName < QStringLiteral("C") ? lot : weight;
        c.visible = c.fieldName != QStringLiteral("D");
        view.addColumn(c);
    }
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QTableView* t = view.table();
    EXPECT_EQ(view.bandRect(lot).width(), t->columnWidth(0) + t->columnWidth(1));
    EXPECT_EQ(view.bandRect(weight).width(), t->columnWidth(2)); // the hidden column takes no room
    // QRect::right() is the last pixel inside, so the + 1 means that the bands touch without a
    // gap.
    EXPECT_EQ(view.bandRect(weight).left(), view.bandRect(lot).right() + 1);

    // Three columns of 80 make 240 and fit in the 300 wide view; with the first at 150 they need
    // 310, which gives the scroll bar a range.
    t->setColumnWidth(0, 150);
    EXPECT_EQ(view.bandRect(lot).width(), 150 + t->columnWidth(1));
    // Lets pending layout work finish, so that the band position and the bar's maximum are read
    // after the resize has settled.
    QApplication::processEvents();
    const int before = view.bandRect(weight).left();
    QScrollBar* bar = t->horizontalScrollBar();
    // With a maximum of 0 the last check would compare the band with its own unchanged place and
    // prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(view.bandRect(weight).left(), before - bar->maximum());
}

} // namespace
