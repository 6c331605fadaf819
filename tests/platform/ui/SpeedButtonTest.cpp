// Tool bar buttons: look, hint, and the replaceable click handler run through the guard.
#include "platform/ui/SpeedButton.h"

#include "platform/ui/Application.h"
#include "support/GuiTestEnvironment.h"

#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using platform::Application;
using platform::SpeedButton;

namespace {

class SpeedButtonTest : public ::testing::Test {
protected:
    void SetUp() override { Application::instance().scriptMessageAnswers({}); }
    void TearDown() override { Application::shutdown(); }
};

TEST_F(SpeedButtonTest, IsAFlatBoldNavyButtonWithItsHintAsToolTip) {
    SpeedButton button(nullptr, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                       QStringLiteral("Fechar a tela"));
    EXPECT_EQ(button.objectName(), QStringLiteral("B_Sair"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("B_Sair"));
    EXPECT_EQ(button.text(), QStringLiteral("&Sair"));
    EXPECT_TRUE(button.autoRaise());
    EXPECT_EQ(button.size(), QSize(65, 26));
    EXPECT_TRUE(button.font().bold());
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(0, 0, 128));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Fechar a tela"));
    button.setShowHint(false);
    EXPECT_TRUE(button.toolTip().isEmpty());
    EXPECT_EQ(button.hint(), QStringLiteral("Fechar a tela"));
}

TEST_F(SpeedButtonTest, AMouseClickRunsTheHandlerBoundAtThatMoment) {
    SpeedButton button(nullptr, QStringLiteral("B_Novo"), QStringLiteral("&Novo"));
    button.show();
    QStringList ran;
    button.setClickHandler([&] { ran << QStringLiteral("base"); });
    QTest::mouseClick(&button, Qt::LeftButton);
    button.setClickHandler([&] { ran << QStringLiteral("derived"); });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("base"), QStringLiteral("derived")}));
}

TEST_F(SpeedButtonTest, PerformClickWorksOnAHiddenButtonAndLetsExceptionsReachTheCaller) {
    SpeedButton button(nullptr, QStringLiteral("B_Print"), QStringLiteral("&Imprime"));
    int clicks = 0;
    button.setClickHandler([&] { ++clicks; });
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
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(Application::instance().shownMessages().size(), 1u);
    EXPECT_EQ(Application::instance().shownMessages().front().text, QStringLiteral("Falha ao imprimir"));
}

} // namespace
