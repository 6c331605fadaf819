// Context menus and their shortcuts: the focused control's own menu wins over its
// parents' and the window's, a disabled item lets the key go on, an item clicks its
// button even while the button is hidden.
#include "platform/ui/ContextMenu.h"

#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "support/GuiTestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using platform::Application;
using platform::ContextMenu;
using platform::MenuItem;
using platform::SpeedButton;

namespace {

// A window with a panel holding a text box; the window, the panel and the text box each
// have a menu with an item on Ctrl+F.
class ContextMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With scripted boxes, an error raised by a menu item can be read from shownMessages
        // instead of blocking the test.
        Application::instance().scriptMessageAnswers({});
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        panel = new QWidget(window.get());
        auto* panelLayout = new QVBoxLayout(panel);
        // This text box lies in the panel, the other one directly in the window. That gives two
        // ways up: edit, panel, window, and other, window.
        edit = new QLineEdit(panel);
        other = new QLineEdit(window.get());
        panelLayout->addWidget(edit);
        layout->addWidget(panel);
        layout->addWidget(other);
        button = new SpeedButton(window.get(), QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"));
        layout->addWidget(button);
        button->setClickHandler([this] { fired << QStringLiteral("window"); });

        windowMenu = new ContextMenu(window.get(), QStringLiteral("PopupMenu1"));
        // The item gets the button instead of a handler of its own, so "window" in fired shows
        // that the button was clicked.
        windowItem = windowMenu->addItem(QStringLiteral("Filtro1"), QStringLiteral("&Filtro"),
                                         QKeySequence(Qt::CTRL | Qt::Key_F), button);
        // The three menus are created with the window as their first argument; it is attachTo that
        // ties each one to its control.
        windowMenu->attachTo(window.get());
        panelMenu = new ContextMenu(window.get(), QStringLiteral("PopupMenuPanel"));
        panelItem = panelMenu->addItem(QStringLiteral("Procura1"), QStringLiteral("&Procura"),
                                       QKeySequence(Qt::CTRL | Qt::Key_F));
        panelItem->setClickHandler([this] { fired << QStringLiteral("panel"); });
        panelMenu->attachTo(panel);
        editMenu = new ContextMenu(window.get(), QStringLiteral("PopupMenu2"));
        editItem = editMenu->addItem(QStringLiteral("Localiza1"), QStringLiteral("&Localiza"),
                                     QKeySequence(Qt::CTRL | Qt::Key_F));
        editItem->setClickHandler([this] { fired << QStringLiteral("edit"); });
        editMenu->attachTo(edit);

        window->show();
        window->activateWindow();
        // Key shortcuts work in the active window, so the tests wait for it. If it does not become
        // active, this ASSERT makes gtest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        // The window goes first and deletes its child widgets, so the plain pointers below are not
        // freed separately. The application object is still there meanwhile.
        window.reset();
        Application::shutdown();
    }

    void pressCtrlF(QWidget* focus) {
        // The focus has to be set before the key is sent, because the search for a menu starts at
        // the focused control.
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F, Qt::ControlModifier);
    }

    std::unique_ptr<QWidget> window;
    QWidget* panel = nullptr;
    QLineEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    SpeedButton* button = nullptr;
    ContextMenu* windowMenu = nullptr;
    ContextMenu* panelMenu = nullptr;
    ContextMenu* editMenu = nullptr;
    MenuItem* windowItem = nullptr;
    MenuItem* panelItem = nullptr;
    MenuItem* editItem = nullptr;
    QStringList fired;
};

TEST_F(ContextMenuTest, TheNearestMenuOnTheFocusedControlsWayUpTakesTheKey) {
    struct Case {
        const char* name;
        bool focusOnEdit;
        bool editEnabled;
        bool panelEnabled;
        const char* expected;
    };
    // The flags are, in order, focusOnEdit, editEnabled and panelEnabled. With true, false, true
    // the text box's item is off and the panel's takes the key; with both off it climbs on to the
    // window. In the last row the panel's item is on, but the focused control is not inside the
    // panel.
    const Case cases[] = {
        {"edit's own menu first", true, true, true, "edit"},
        {"disabled item passes the key to the parent's menu", true, false, true, "panel"},
        {"up to the window's menu", true, false, false, "window"},
        {"a control outside the panel reaches the window's menu", false, true, true, "window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fired.clear();
        // Both states are set in each round, so no case depends on the one before.
        editItem->setEnabled(c.editEnabled);
        panelItem->setEnabled(c.panelEnabled);
        pressCtrlF(c.focusOnEdit ? edit : other);
        // Comparing the whole list also shows that the key fired one item and not several.
        EXPECT_EQ(fired, QStringList{QString::fromLatin1(c.expected)});
    }
}

TEST_F(ContextMenuTest, ADisabledItemDoesNotFireAndTheKeyReachesTheControl) {
    // The window's item is the only one on the way up from this text box, so with it disabled
    // nothing is left to take Ctrl+F.
    windowItem->setEnabled(false);
    other->setFocus();
    QTest::keyClick(other, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(fired.isEmpty());
    // An ordinary key typed afterwards shows that the text box still receives input.
    QTest::keyClick(other, Qt::Key_7);
    EXPECT_EQ(other->text(), QStringLiteral("7"));
}

TEST_F(ContextMenuTest, TheItemClicksItsButtonWhileTheButtonIsHidden) {
    // Both ways to the item are tried, first the shortcut and then trigger(), and each must reach
    // the button's click handler although the button cannot be seen.
    button->hide();
    pressCtrlF(other);
    EXPECT_EQ(fired, QStringList{QStringLiteral("window")});
    fired.clear();
    windowItem->trigger(); // chosen from the menu
    EXPECT_EQ(fired, QStringList{QStringLiteral("window")});
}

TEST_F(ContextMenuTest, ItemsCarryNamesCaptionsAndShortcuts) {
    EXPECT_EQ(windowMenu->item(QStringLiteral("Filtro1")), windowItem);
    EXPECT_EQ(windowItem->text(), QStringLiteral("&Filtro"));
    EXPECT_EQ(windowItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(ContextMenu::attachedTo(edit), editMenu);
    // Only the control's own menu counts here: this text box lies in a window with a menu and
    // still gives nullptr. Climbing to the parents belongs to the handling of the key.
    EXPECT_EQ(ContextMenu::attachedTo(other), nullptr);
    // With this policy Qt emits customContextMenuRequested and does not open the line edit's
    // built-in menu.
    EXPECT_EQ(edit->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(ContextMenuTest, AnExceptionFromAnItemEndsInTheGuard) {
    // The exception starts in the button's handler, which the shortcut reaches through the menu
    // item, and has to end as a message box instead of leaving keyClick.
    button->setClickHandler([] { throw std::runtime_error("Filtro inválido"); });
    pressCtrlF(other);
    ASSERT_EQ(Application::instance().shownMessages().size(), 1u);
    EXPECT_EQ(Application::instance().shownMessages().front().text, QStringLiteral("Filtro inválido"));
}

TEST_F(ContextMenuTest, ADeletedMenuNoLongerAnswers) {
    // With its menu deleted the text box counts as having none, so the key goes on to the panel.
    // The pointer is cleared because it would dangle.
    delete editMenu;
    editMenu = nullptr;
    pressCtrlF(edit);
    EXPECT_EQ(fired, QStringList{QStringLiteral("panel")});
}

} // namespace

namespace {

// Two tool bar captions with one access key: the first one in the tab order that can be
// pressed acts; a hidden or disabled one is passed over.
TEST_F(ContextMenuTest, ASharedAccessKeyPressesTheFirstButtonThatCanBePressed) {
    auto* print = new SpeedButton(window.get(), QStringLiteral("B_Print"), QStringLiteral("&Print"));
    auto* pending = new SpeedButton(window.get(), QStringLiteral("B_Pendencias"), QStringLiteral("&Pendências"));
    // The order of creation and layout puts print before pending, which makes it the first choice
    // when both can be pressed.
    window->layout()->addWidget(print);
    window->layout()->addWidget(pending);
    print->setClickHandler([this] { fired << QStringLiteral("print"); });
    pending->setClickHandler([this] { fired << QStringLiteral("pending"); });
    // Widgets added to a window that is already visible stay hidden until they are shown.
    print->show();
    pending->show();
    other->setFocus();

    // The steps build on each other: the third enables print again before hiding it, so that being
    // hidden is the only obstacle, and the fourth only has to show it.
    struct Step {
        std::function<void()> arrange;
        QString expected;
    } steps[] = {
        {[] {}, QStringLiteral("print")},
        {[&] { print->setEnabled(false); }, QStringLiteral("pending")},
        {[&] { print->setEnabled(true); print->hide(); }, QStringLiteral("pending")},
        {[&] { print->show(); }, QStringLiteral("print")},
    };
    for (const Step& step : steps) {
        step.arrange();
        fired.clear();
        QTest::keyClick(other, Qt::Key_P, Qt::AltModifier);
        QTest::qWait(250); // a button alone with its key clicks itself after a short animation
        EXPECT_EQ(fired, QStringList{step.expected});
    }
}

// The shared access key is the module's rule for its own windows: the windows it owns or
// marks, those holding its menus, and the dialogs these parent. Any other window of the
// process keeps Qt's answer (an ambiguous key clicks nothing), even with the module's
// menus alive beside it.
TEST_F(ContextMenuTest, ASharedAccessKeyIsResolvedInTheModulesWindowsOnly) {
    // make builds the window to test; the second case alone uses its argument, as the dialog's
    // parent. An empty expected list means that Alt+P must click nothing, while "&Print" alone
    // means that the first of the two buttons wins.
    struct Case {
        const char* window;
        std::function<QWidget*(QWidget& module)> make;
        QStringList expected;
    } cases[] = {
        {"a window of the host", [](QWidget&) { return new QWidget(); }, {}},
        {"a dialog of the module's window", [](QWidget& module) { return new QDialog(&module); }, {"&Print"}},
        {"a window marked as the module's",
         [](QWidget&) {
             auto* marked = new QWidget();
             platform::markModuleWindow(*marked);
             return marked;
         },
         {"&Print"}},
        {"a window the module owns",
         [](QWidget&) {
             auto* owned = new QWidget();
             // Puts an existing window under the module's ownership, which is enough for the
             // shared key to work without marking it.
             Application::instance().adoptForm(owned);
             return owned;
         },
         {"&Print"}},
    };
    for (const Case& c : cases) {
        QPointer<QWidget> shown = c.make(*window);
        auto* layout = new QVBoxLayout(shown);
        auto* box = new QLineEdit(shown);
        layout->addWidget(box);
        QStringList clicked;
        for (const char* caption : {"&Print", "&Pendências"}) {
            auto* push = new QPushButton(QString::fromUtf8(caption), shown);
            layout->addWidget(push);
            // clicked is a local captured by reference; the window is deleted at the end of the
            // round, while the list still exists.
            QObject::connect(push, &QPushButton::clicked, [&clicked, push] { clicked << push->text(); });
        }
        shown->show();
        // The fixture's window was active until now, and the access key is looked up in the active
        // window.
        QApplication::setActiveWindow(shown);
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown)) << c.window;
        box->setFocus();
        QTest::keyClick(box, Qt::Key_P, Qt::AltModifier);
        // Gives an animated click time to finish, so that a click in the host's window would be
        // noticed as well.
        QTest::qWait(250);
        // Joined into one string so that a failure prints readable captions; the texts keep their
        // ampersand.
        EXPECT_EQ(clicked.join(u',').toStdString(), c.expected.join(u',').toStdString()) << c.window;
        // Deleted before the next round so that windows with the same access key do not pile up.
        // For the adopted window this is the direct deletion of an owned form.
        delete shown.data();
    }
}

} // namespace
