// The period's date boxes take typed digits and let Tab leave them.
#include "platform/ui/DateBox.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using platform::DateBox;

// The date box sits between two line edits, so focus can enter from one neighbour and leave to
// either. Tests send it key events and then read its date or ask which edit holds the focus. SetUp
// leaves the box focused with 17 December 2026 in it.
class DateBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        // Qt's default tab order follows the order of creation, so making the widgets in this
        // order is what puts the box between its neighbours.
        before = new QLineEdit(&window);
        box = new DateBox(&window);
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(box);
        layout->addWidget(after);
        box->setDate(QDate(2026, 12, 17));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        box->setFocus(Qt::TabFocusReason);
    }
    QWidget window;
    QLineEdit* before = nullptr;
    DateBox* box = nullptr;
    QLineEdit* after = nullptr;
};

TEST_F(DateBoxTest, DigitsFillDayMonthAndYearAfterTheFocusHomeOrSelectAll) {
    const struct {
        const char* how;
        std::function<void(DateBox&)> start;
        const char* digits;
        QDate expected;
    } cases[] = {
        {"on taking the focus", [](DateBox&) {}, "01112026", QDate(2026, 11, 1)},
        {"after Home", [](DateBox& b) { QTest::keyClick(&b, Qt::Key_Home); }, "29022024", QDate(2024, 2, 29)},
        {"after Ctrl+A", [](DateBox& b) { QTest::keyClick(&b, Qt::Key_A, Qt::ControlModifier); }, "05032025",
         QDate(2025, 3, 5)},
        {"a day the month lacks: refused, the date kept",
         [](DateBox& b) { QTest::keyClick(&b, Qt::Key_Home); }, "31022026", QDate(2026, 12, 17)},
        {"a thirteenth month: its digits refused", [](DateBox& b) { QTest::keyClick(&b, Qt::Key_Home); },
         "1013112026", QDate(2026, 11, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        box->setDate(QDate(2026, 12, 17));
        // Focus has to leave first: setting it on a widget that already has it does nothing, and
        // the case would start where the last one stopped. In the thirteenth month case 10 is the
        // day, 13 is refused, 11 becomes the month and 2026 the year.
        before->setFocus(Qt::TabFocusReason);
        box->setFocus(Qt::TabFocusReason);
        c.start(*box);
        QTest::keyClicks(box, QString::fromLatin1(c.digits));
        EXPECT_EQ(box->date(), c.expected) << box->text().toStdString();
    }
    // The day alone shows as soon as it is whole.
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClicks(box, QStringLiteral("07"));
    EXPECT_EQ(box->date().day(), 7);
}

TEST_F(DateBoxTest, TabLeavesTheBoxAndShiftTabGoesBack) {
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    box->setFocus(Qt::TabFocusReason);
    // Qt reports Shift+Tab as Backtab, so the way back needs that key together with the modifier.
    QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
}

} // namespace
