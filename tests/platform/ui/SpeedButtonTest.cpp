// Tool bar buttons: look, hint, and the replaceable click handler run through the guard.
#include "platform/ui/SpeedButton.h"

#include "platform/ui/Application.h"
#include "support/GuiTestEnvironment.h"

#include <QAccessible>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using platform::Application;
using platform::SpeedButton;

namespace {

// Exercises one tool bar button through its constructor, its drawing and its two click routes.
// Each test builds a button without a parent, reads it back through Qt's own getters, or installs
// a handler and fires it. The routes treat a throwing handler differently: performClick passes the
// exception to its caller, while a mouse click turns it into a message that Application records.
// The fixture therefore scripts the message answers before each test and shuts Application down
// after it.
class SpeedButtonTest : public ::testing::Test {
protected:
    void SetUp() override { Application::instance().scriptMessageAnswers({}); }
    void TearDown() override { Application::shutdown(); }
};

TEST_F(SpeedButtonTest, IsAFlatBoldNavyButtonWithItsHintAsToolTip) {
    SpeedButton button(nullptr, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                       QStringLiteral("Fechar a tela"));
    EXPECT_EQ(button.objectName(), QStringLiteral("B_Sair"));
    // The accessible name drops the shortcut mark, "&Sair" being read as "Sair", while text()
    // keeps it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Name),
              QStringLiteral("Sair"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Description),
              QStringLiteral("Fechar a tela"));
    EXPECT_EQ(button.text(), QStringLiteral("&Sair"));
    EXPECT_TRUE(button.autoRaise());
    EXPECT_EQ(button.size(), QSize(65, 26));
    EXPECT_TRUE(button.font().bold());
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(0, 0, 128));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Fechar a tela"));
    // Switching hints off empties the tool tip alone; the hint text stays stored.
    button.setShowHint(false);
    EXPECT_TRUE(button.toolTip().isEmpty());
    EXPECT_EQ(button.hint(), QStringLiteral("Fechar a tela"));
}

// Drawn on screen: navy caption pixels while enabled, none once disabled (grey instead).
TEST_F(SpeedButtonTest, ADisabledButtonLooksDisabled) {
    SpeedButton button(nullptr, QStringLiteral("B_Altera"), QStringLiteral("&Altera"));
    QPixmap picture(16, 16);
    picture.fill(QColor(0, 0, 128));
    // A solid navy icon comes under the same count as the caption, so disabling has to grey both.
    button.setIcon(QIcon(picture));
    const auto navyPixels = [&button] {
        const QImage image = button.grab().toImage();
        int navy = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Each match adds 1. Navy (0, 0, 128) passes; the disabled grey (128, 128, 128)
                // fails on red and green.
                navy += c.blue() > 100 && c.red() < 40 && c.green() < 40;
            }
        return navy;
    };
    EXPECT_GT(navyPixels(), 20);
    button.setEnabled(false);
    EXPECT_EQ(navyPixels(), 0);
    EXPECT_EQ(button.palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(128, 128, 128));
}

TEST_F(SpeedButtonTest, AMouseClickRunsTheHandlerBoundAtThatMoment) {
    SpeedButton button(nullptr, QStringLiteral("B_Novo"), QStringLiteral("&Novo"));
    button.show();
    QStringList ran;
    button.setClickHandler([&] { ran << QStringLiteral("base"); });
    QTest::mouseClick(&button, Qt::LeftButton);
    // The new handler replaces the old one; if both were kept, ran would hold base, base, derived.
    button.setClickHandler([&] { ran << QStringLiteral("derived"); });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("base"), QStringLiteral("derived")}));
}

TEST_F(SpeedButtonTest, PerformClickWorksOnAHiddenButtonAndLetsExceptionsReachTheCaller) {
    SpeedButton button(nullptr, QStringLiteral("B_Print"), QStringLiteral("&Imprime"));
    int clicks = 0;
    button.setClickHandler([&] { ++clicks; });
    // No show() comes first, so the handler must not depend on the button being visible.
    button.performClick();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.isVisible());

    button.setClickHandler([] { throw std::runtime_error("Falha ao imprimir"); });
    EXPECT_THROW(button.performClick(), std::runtime_error);
}

TEST_F(SpeedButtonTest, AnExceptionFromAUserClickEndsInTheGuard) {
    SpeedButton button(nullptr, QStringLiteral("B_Print"), QStringLiteral("&Imprime"));
    button.show();
    button.setClickHandler([] { throw std::runtime_error("Falha ao imprimir"); });
    // An exception that escaped the click would leave through this call and fail the test before
    // the message is checked.
    QTest::mouseClick(&button, Qt::LeftButton);
    // Must be an ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(Application::instance().shownMessages().size(), 1u);
    EXPECT_EQ(Application::instance().shownMessages().front().text, QStringLiteral("Falha ao imprimir"));
}

} // namespace
