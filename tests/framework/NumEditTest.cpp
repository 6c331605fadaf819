// The numeric edit control with Brazilian regional settings (decimal comma, thousands
// dot), driven by typed keys on real widgets.
#include "framework/NumEdit.h"

#include "platform/db/FormatSettings.h"
#include "platform/ui/Application.h"
#include "support/GuiTestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include "support/BrazilianSettings.h"

#include "support/HostileValues.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {

// Drives a real TNumEdit inside a shown window and compares its text, value, painted text, focus
// and signals with expected results. The fixture builds the control beside a plain line edit,
// which serves as the place the focus can go when it leaves. Tests either type keys through the
// focused control, where single keys can be refused, or write text and values directly, which
// skips that filter. Gaining focus, losing focus and changing the decimals can all rewrite the
// text, so the order of those calls matters throughout.
class NumEditTest : public ::testing::Test {
protected:
    // Focus changes take effect only in an active window, so the fixture waits for activation. If
    // the wait fails, the fatal assertion keeps the test body from running, while TearDown still
    // does its work.
    void SetUp() override {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        edit = new TNumEdit(window.get(), QStringLiteral("NumEdit1"));
        other = new QLineEdit(window.get());
        other->setObjectName(QStringLiteral("other"));
        layout->addWidget(edit);
        layout->addWidget(other);
        window->resize(300, 100);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The window goes first and deletes its child controls with it, so no widget is left when the
    // application is shut down.
    void TearDown() override {
        window.reset();
        platform::Application::shutdown();
    }

    // Keys in a case: '\b' Backspace, '~' Delete, '<' '>' Left and Right, '^' Home,
    // '$' End, '*' select all; any other character is typed as it is.
    void type(const QString& keys) {
        // Keys are sent straight to the control one at a time, so a case can move the caret
        // between characters. '*' is the exception: it calls selectAll without a key event and so
        // cannot count as a refused key.
        for (QChar c : keys) {
            switch (c.unicode()) {
            case '\b':
                QTest::keyClick(edit, Qt::Key_Backspace);
                break;
            case '~':
                QTest::keyClick(edit, Qt::Key_Delete);
                break;
            case '<':
                QTest::keyClick(edit, Qt::Key_Left);
                break;
            case '>':
                QTest::keyClick(edit, Qt::Key_Right);
                break;
            case '^':
                QTest::keyClick(edit, Qt::Key_Home);
                break;
            case '$':
                QTest::keyClick(edit, Qt::Key_End);
                break;
            case '*':
                edit->selectAll();
                break;
            default:
                QTest::keyClick(edit, c.toLatin1());
                break;
            }
        }
    }

    // Focus on the control with the given text, caret at the end.
    void focusWithText(int decimals, const QString& text) {
        // The order keeps the text as given. Setting the decimals and gaining the focus both
        // rewrite the content, so with 2 decimals an earlier "12" would become "12,00", and the
        // focus would leave it selected. Writing the text last undoes both effects.
        edit->setDecimals(decimals);
        edit->setFocus(Qt::TabFocusReason);
        edit->setText(text);
    }

    // A fixture member, so the settings are in place before SetUp creates the control, and, being
    // declared ahead of the window, they are destroyed after it.
    testsupport::BrazilianSettings brazilian;
    // Owns the two controls below through Qt parenting; the raw pointers must not be used after
    // the reset in TearDown.
    std::unique_ptr<QWidget> window;
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(NumEditTest, TypedKeysMakeOnlyWellFormedNumbers) {
    struct Case {
        const char* name;
        int decimals;
        const char* initial;
        const char* keys;
        const char* text;
        double value;
        // Expected number of keyRefused signals. A key without effect is not always refused: minus
        // on "0" changes nothing and still counts 0.
        int refused;
    };
    // Two traces: "12345" with "^>," puts the caret behind the 1, the comma makes it 1,2345, and
    // the cut to two decimals leaves "1,23". "12,5" with "^>>-0" puts the caret behind the 2, the
    // minus shifts it along with the digits, and the 0 lands there, giving "-120,5".
    const Case cases[] = {
        {"full stop becomes the decimal comma", 2, "", "1.5", "1,5", 1.5, 0},
        {"comma typed as it is", 2, "", "1,5", "1,5", 1.5, 0},
        {"no separator with 0 decimals", 0, "12", ",.", "12", 12, 2},
        {"second separator moves the caret behind the first", 2, "1,5", "^,2", "1,25", 1.25, 0},
        {"full decimal part refuses a digit at the end", 2, "12,34", "5", "12,34", 12.34, 1},
        {"inside a full decimal part the digit takes the last one's room", 2, "12,34", "<7", "12,37", 12.37,
         0},
        {"minus toggles a number", 0, "1234", "-", "-1234", -1234, 0},
        {"minus twice toggles back", 0, "1234", "--", "1234", 1234, 0},
        {"minus on zero does nothing", 0, "0", "-", "0", 0, 0},
        {"minus keeps the caret among the digits", 1, "12,5", "^>>-0", "-120,5", -120.5, 0},
        {"nothing in front of the minus sign", 0, "-5", "^3", "-5", -5, 1},
        {"minus starts an empty box", 2, "", "-7", "-7", -7, 0},
        {"minus alone reads as zero", 2, "", "-", "-", 0, 0},
        {"select all and type replaces the text", 2, "12,34", "*9", "9", 9, 0},
        {"select all and minus starts a negative number", 2, "12,34", "*-5", "-5", -5, 0},
        {"letters and spaces refused", 2, "12", "a b", "12", 12, 3},
        {"separator cuts the digits beyond the decimals", 2, "12345", "^>,", "1,23", 1.23, 0},
        {"backspace at the end of a full decimal part", 2, "12,34", "\b", "12,3", 12.3, 0},
        {"backspace inside a full decimal part deletes one digit only", 2, "12,34", "<\b", "12,4", 12.4, 0},
        {"delete passes to the box", 2, "12,34", "^~", "2,34", 2.34, 0},
        {"digits in the integer part are free", 2, "12,34", "^>9", "192,34", 192.34, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        focusWithText(c.decimals, QString::fromLatin1(c.initial));
        // Created after the starting text is in place, so it counts only signals caused by the
        // case's own keys.
        QSignalSpy refused(edit, &TNumEdit::keyRefused);
        type(QString::fromLatin1(c.keys));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(edit->value(), c.value);
        EXPECT_EQ(refused.count(), c.refused);
    }
}

// The shared table of hostile values, typed key by key and put in as a paste would: typing
// leaves a well-formed number; any text reads as a finite number, paints, and is either
// in range or stops the focus with the range check.
TEST_F(NumEditTest, TheHostileTableAlwaysReadsAsAFiniteNumber) {
    int tried = 0;
    for (const hostile::Value& v : hostile::values()) {
        SCOPED_TRACE(v.what);
        ++tried;
        focusWithText(3, QString());
        // Typing stops after 200 characters to bound the number of key events; the whole text is
        // still put in further down.
        for (QChar c : v.text().left(200)) {
            if (c.unicode() >= 32 && c.unicode() < 127)
                QTest::keyClick(edit, char(c.unicode()));
            else // QTest maps printable ASCII only; anything else comes as its text
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        // At most three digits may follow the comma, matching the 3 decimals set above. Unfinished
        // input passes too: an empty box, a lone minus or a lone comma.
        static const QRegularExpression wellFormed(QStringLiteral("^-?[0-9]*(,[0-9]{0,3})?$"));
        EXPECT_TRUE(wellFormed.match(edit->text()).hasMatch()) << edit->text().toStdString();
        EXPECT_TRUE(std::isfinite(edit->value()));

        // Goes round the key filter, so the text may be malformed here and only the reading of it
        // has to cope.
        edit->setText(v.text());
        EXPECT_TRUE(std::isfinite(edit->value())) << edit->text().left(40).toStdString();
        // The range is set only now, so that the Tab below tests it: the focus may reach the other
        // box only if the value lies within 0 to 1000000.
        edit->setMinValue(0);
        edit->setMaxValue(1000000);
        EXPECT_EQ(edit->inRange(), edit->value() >= 0 && edit->value() <= 1000000);
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget() == other, edit->inRange());
        // A number too large for a double reads as the largest finite one, with its sign. That is
        // outside the range, so the Tab was refused and the text must not have been rewritten.
        if (std::fabs(edit->value()) == std::numeric_limits<double>::max()) {
            EXPECT_EQ(edit->text(), v.text()) << "a text beyond any number stays as typed";
        }
        (void)edit->paintedText();
        // Both bounds at 0 mean no range, which frees the control for the next value.
        edit->setMinValue(0);
        edit->setMaxValue(0);
    }
    std::cout << "[hostile] numeric edit: " << tried << " values tried\n";
}

TEST_F(NumEditTest, PasteGoesToTheBox) {
    focusWithText(2, QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("7,5"));
    // The shortcut arrives as a key press like typed input, so the filter must let it through
    // although it refuses plain letters.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("7,5"));
    EXPECT_DOUBLE_EQ(edit->value(), 7.5);
}

TEST_F(NumEditTest, FocusRewritesInFixedNotationSelectedAndLeavingShowsSeparators) {
    focusWithText(2, QString());
    type(QStringLiteral("1.5"));
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_TRUE(other->hasFocus());
    EXPECT_EQ(edit->paintedText(), QStringLiteral("1,50"));

    // The value is rounded to the two decimals in force and read back from that text, so the third
    // decimal is lost: 1234567.891 returns as 1234567.89.
    edit->setValue(1234567.891);
    EXPECT_EQ(edit->paintedText(), QStringLiteral("1.234.567,89"));
    EXPECT_DOUBLE_EQ(edit->value(), 1234567.89);
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->text(), QStringLiteral("1234567,89"));
    EXPECT_EQ(edit->selectedText(), edit->text());
}

TEST_F(NumEditTest, PaintedTextFollowsDecimalsAndSeparatorSetting) {
    struct Case {
        double value;
        int decimals;
        bool separators;
        const char* painted;
    };
    // In the last case rounding comes before grouping: 999.999 becomes 1000,00, which then needs a
    // thousands dot.
    const Case cases[] = {
        {1234567.891, 2, true, "1.234.567,89"},
        {1234567.891, 2, false, "1234567,89"},
        {1234, 0, true, "1.234"},
        {-1234.5, 2, true, "-1.234,50"},
        {0, 3, true, "0,000"},
        {999.999, 2, true, "1.000,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.painted);
        // Decimals come before the value because setValue rounds to those in force. In the other
        // order, -1234.5 following the case with 0 decimals would lose its fraction.
        edit->setDecimals(c.decimals);
        edit->setShowSeparator(c.separators);
        edit->setValue(c.value);
        EXPECT_EQ(edit->paintedText(), QString::fromLatin1(c.painted));
    }
}

TEST_F(NumEditTest, ValueIsWorkedOutFromTheText) {
    struct Case {
        const char* text;
        double value;
    };
    // Dots are skipped, a second comma is ignored while its digits still count ("1,2,3" gives
    // 1.23), repeated minus signs do not cancel out, and a minus behind the digits has no effect.
    // Text that starts with letters gives 0, even with a digit in it.
    const Case cases[] = {
        {"abc", 0}, {"-", 0},        {"--7", -7},  {"5,", 5},       {"1.234,5", 1234.5},
        {"7-", 7},  {"1,2,3", 1.23}, {"-0,00", 0}, {"NumEdit1", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        edit->setText(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(edit->value(), c.value);
    }
}

TEST_F(NumEditTest, WritingDecimalsRewritesTheValue) {
    // No decimals are set beforehand, so "1,50" also pins the default of two.
    edit->setValue(1.5);
    EXPECT_EQ(edit->text(), QStringLiteral("1,50"));
    edit->setDecimals(3);
    EXPECT_EQ(edit->text(), QStringLiteral("1,500"));
    edit->setDecimals(0);
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
}

TEST_F(NumEditTest, LeavingChecksTheRange) {
    struct Case {
        const char* name;
        double minValue;
        double maxValue;
        double value;
        bool handler;
        bool passes;
    };
    // Bounds are inclusive, and the check is off only when both are 0. With 1 and 0 the upper
    // bound still applies, so 5 is refused for being above 0.
    const Case cases[] = {
        {"no range", 0, 0, 5, true, true},
        {"inside the range", 1, 10, 5, true, true},
        {"on the bounds", 1, 10, 10, true, true},
        {"above the range calls the handler", 1, 10, 11, true, false},
        {"below the range without a handler beeps", 1, 10, 0, false, false},
        {"a lower bound alone keeps the upper bound 0", 1, 0, 5, true, false},
        {"negative range", -10, -1, -5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new control per case keeps bounds and signal connections from carrying over.
        auto* numEdit = new TNumEdit(window.get(), QStringLiteral("edtFaixa"));
        window->layout()->addWidget(numEdit);
        numEdit->show();
        numEdit->setMinValue(c.minValue);
        numEdit->setMaxValue(c.maxValue);
        numEdit->setValue(c.value);
        int outOfRange = 0;
        // Counted by a lambda rather than a spy, because a spy is itself a connection and the case
        // without a handler needs the signal unconnected.
        if (c.handler) QObject::connect(numEdit, &TNumEdit::outOfRange, [&] { ++outOfRange; });
        QSignalSpy exited(numEdit, &TNumEdit::exited);
        numEdit->setFocus(Qt::TabFocusReason);
        // The result is checked right after this call, with no event processing in between, so a
        // refused exit must have put the focus back already.
        other->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(numEdit->hasFocus(), !c.passes);
        EXPECT_EQ(exited.count(), c.passes ? 1 : 0);
        EXPECT_EQ(outOfRange, c.handler && !c.passes ? 1 : 0);
        if (!c.passes) {
            EXPECT_EQ(numEdit->selectedText(), numEdit->text());
        }
        // Deleted while the counter captured by reference still exists; this also releases the
        // focus that a refused control is holding.
        delete numEdit;
    }
}

TEST_F(NumEditTest, TwoControlsOutOfRangeDoNotFightOverTheFocus) {
    auto* second = new TNumEdit(window.get(), QStringLiteral("edtSegundo"));
    window->layout()->addWidget(second);
    second->show();
    for (TNumEdit* e : {edit, second}) {
        e->setMinValue(1);
        e->setMaxValue(10);
        e->setValue(50);
    }
    QSignalSpy firstOut(edit, &TNumEdit::outOfRange);
    QSignalSpy secondOut(second, &TNumEdit::outOfRange);
    edit->setFocus(Qt::TabFocusReason);
    // Both controls hold 50 with a range of 1 to 10. The first takes the focus back, and the
    // second, on losing it, must not run its own check, or the two would keep pulling the focus
    // from each other.
    second->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(firstOut.count(), 1);
    EXPECT_EQ(secondOut.count(), 0);
}

TEST_F(NumEditTest, AClickThatBringsTheFocusSelectsTheWholeText) {
    edit->setValue(42);
    other->setFocus(Qt::TabFocusReason);
    // A click normally places the caret and drops the selection, so the control has to select the
    // text despite the mouse press. The focus was moved away first, since only a click that brings
    // it counts.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("42,00"));
}

TEST_F(NumEditTest, KeyHandlersMaySwallowKeys) {
    focusWithText(2, QStringLiteral("1"));
    QObject::connect(edit, &TNumEdit::keyDown, [](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_F3) key = 0;
    });
    // The handler receives the key by reference, and a null character drops it. Of "92" only the 2
    // gets through, turning "1" into "12".
    QObject::connect(edit, &TNumEdit::keyPress, [](QChar& key) {
        if (key == QLatin1Char('9')) key = QChar();
    });
    type(QStringLiteral("92"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
}

} // namespace
