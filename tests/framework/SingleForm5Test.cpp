// The simple base forms driven as a user would: Esc and the exit button close, the menu
// item works with the button hidden, Enter moves to the next field, descendants extend
// the handlers.
#include "framework/SingleForm5.h"

#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "support/GuiTestEnvironment.h"

#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using platform::Application;

namespace {

// A descendant with three fields that records the handlers it runs.
class TF_Teste : public TF_Single_Form5 {
public:
    // The creation order of the fields is also Qt's default tab order, so the memo comes right
    // after the edit box; the Enter test relies on that. The grid gets 2 rows and 3 columns, the
    // smallest shape the column-wrap test needs for its indexes.
    TF_Teste() {
        auto* layout = new QVBoxLayout(clientArea());
        edtPrimeiro = new QLineEdit(clientArea());
        edtPrimeiro->setObjectName(QStringLiteral("edtPrimeiro"));
        memo = new QPlainTextEdit(clientArea());
        memo->setObjectName(QStringLiteral("memo"));
        grid = new QTableView(clientArea());
        grid->setObjectName(QStringLiteral("grid"));
        model.setRowCount(2);
        model.setColumnCount(3);
        grid->setModel(&model);
        for (QWidget* w :
             {static_cast<QWidget*>(edtPrimeiro), static_cast<QWidget*>(memo), static_cast<QWidget*>(grid)})
            layout->addWidget(w);
    }
    // The name is recorded after the base handler returns, so an entry here also means the base
    // part has finished.
    void FormCreate() override {
        TF_Single_Form5::FormCreate();
        ran << QStringLiteral("FormCreate");
    }
    void FormShow() override {
        TF_Single_Form5::FormShow();
        ran << QStringLiteral("FormShow");
    }
    // Recorded before the base call, because that call is what closes the form.
    void B_SairClick() override {
        ran << QStringLiteral("B_SairClick");
        TF_Single_Form5::B_SairClick();
    }

    // The view does not take ownership of its model, so the form keeps it as a member.
    QStandardItemModel model;
    QLineEdit* edtPrimeiro = nullptr;
    QPlainTextEdit* memo = nullptr;
    QTableView* grid = nullptr;
    // Handler names in the order they ran. SetUp already leaves two entries in it, so a test that
    // checks a single later action clears it first.
    QStringList ran;
};

class SingleForm5Test : public ::testing::Test {
protected:
    // Focus and shortcuts work only in an active window, so a form that does not become active
    // fails here and the test body is skipped.
    void SetUp() override {
        Application::instance().scriptMessageAnswers({});
        form = createForm5<TF_Teste>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    void TearDown() override { Application::shutdown(); }

    // Focus is set first because moving to the next control and matching shortcuts both start from
    // the focused widget.
    void pressOn(QWidget* widget, Qt::Key key) {
        widget->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(widget, key);
    }

    QPointer<TF_Teste> form;
};

TEST_F(SingleForm5Test, HasTheToolBarExitButtonAndMenuItemNamedAsTheScreensUseThem) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(form->findChild<platform::SpeedButton*>(QStringLiteral("B_Sair")), form->B_Sair);
    EXPECT_EQ(form->B_Sair->parentWidget(), form->ToolBar1);
    EXPECT_EQ(form->B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(form->B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_EQ(form->Sair1->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(form->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(platform::ContextMenu::attachedTo(form), form->PopupMenu3);
    EXPECT_EQ(form->Panel_ToolBar->height(), 37);
    EXPECT_EQ(form->Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_FALSE(form->testAttribute(Qt::WA_QuitOnClose));
}

// The three kinds of field handle keys differently, so each gets its own round. Exactly one entry
// in the list shows that Esc reached the exit handler, and reached it once.
TEST_F(SingleForm5Test, EscapeAnywhereClosesTheScreenThroughTheExitButton) {
    for (QWidget* w : {static_cast<QWidget*>(form->edtPrimeiro), static_cast<QWidget*>(form->memo),
                       static_cast<QWidget*>(form->grid)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        // The previous round closed the form, so it has to be shown and active again before the
        // next key.
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        // Cleared after showing, so that entries from creation and showing do not mix with the one
        // expected from Esc.
        form->ran.clear();
        pressOn(w, Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->ran, QStringList{QStringLiteral("B_SairClick")});
    }
}

TEST_F(SingleForm5Test, TheMenuItemClosesWithTheButtonHidden) {
    form->B_Sair->hide();
    pressOn(form->edtPrimeiro, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());

    // A child hidden explicitly stays hidden when its parent is shown again, so the menu item is
    // also triggered without a visible button.
    form->show();
    form->Sair1->trigger();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(SingleForm5Test, ClickingTheExitButtonRunsTheDescendantsOverrideAndTheBase) {
    form->ran.clear();
    QTest::mouseClick(form->B_Sair, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->ran, QStringList{QStringLiteral("B_SairClick")});
}

TEST_F(SingleForm5Test, CreationAndShowHandlersRunOnceEachInOrder) {
    EXPECT_EQ(form->ran, (QStringList{QStringLiteral("FormCreate"), QStringLiteral("FormShow")}));
    // A form built without createForm5 still runs its creation handler before it shows.
    auto* plain = Application::instance().createForm<TF_Teste>();
    // Still empty here: createForm alone does not run the creation handler, and show() then runs
    // it ahead of FormShow.
    EXPECT_TRUE(plain->ran.isEmpty());
    plain->show();
    EXPECT_EQ(plain->ran, (QStringList{QStringLiteral("FormCreate"), QStringLiteral("FormShow")}));
}

// A QLineEdit emits returnPressed when it handles Enter itself, so the flag staying false shows
// the key was taken before the box saw it.
TEST_F(SingleForm5Test, EnterInAnEditBoxMovesToTheNextControlAndTypesNothing) {
    bool returnPressed = false;
    QObject::connect(form->edtPrimeiro, &QLineEdit::returnPressed, [&] { returnPressed = true; });
    form->edtPrimeiro->setText(QStringLiteral("abc"));
    pressOn(form->edtPrimeiro, Qt::Key_Return);
    EXPECT_TRUE(form->memo->hasFocus());
    EXPECT_FALSE(returnPressed);
    EXPECT_EQ(form->edtPrimeiro->text(), QStringLiteral("abc"));
}

TEST_F(SingleForm5Test, EnterInAMultiLineBoxBreaksTheLine) {
    form->memo->setFocus();
    QTest::keyClicks(form->memo, QStringLiteral("um"));
    QTest::keyClick(form->memo, Qt::Key_Return);
    QTest::keyClicks(form->memo, QStringLiteral("dois"));
    EXPECT_TRUE(form->memo->hasFocus());
    EXPECT_EQ(form->memo->toPlainText(), QStringLiteral("um\ndois"));
}

// With 3 columns, Enter goes from (1, 1) to (1, 2) and then back to (1, 0): the row stays 1 and
// focus does not leave the grid.
TEST_F(SingleForm5Test, EnterInADataGridMovesToTheNextColumnAndWrapsOnTheSameRow) {
    form->grid->setFocus();
    form->grid->setCurrentIndex(form->model.index(1, 1));
    QTest::keyClick(form->grid, Qt::Key_Return);
    EXPECT_EQ(form->grid->currentIndex(), form->model.index(1, 2));
    QTest::keyClick(form->grid, Qt::Key_Return);
    EXPECT_EQ(form->grid->currentIndex(), form->model.index(1, 0));
    EXPECT_TRUE(form->grid->hasFocus());
}

TEST_F(SingleForm5Test, OtherKeysPassUntouched) {
    pressOn(form->edtPrimeiro, Qt::Key_7);
    EXPECT_EQ(form->edtPrimeiro->text(), QStringLiteral("7"));
    EXPECT_TRUE(form->edtPrimeiro->hasFocus());
}

// The flag lives outside the form because it is read after the form is gone. It can only become
// true if FormDestroy runs while the TF_Destroy part still exists, since a virtual call from a
// base destructor would not reach this override.
TEST_F(SingleForm5Test, ReleasingTheFormRunsItsDestroyHandler) {
    struct TF_Destroy : TF_Single_Form5 {
        explicit TF_Destroy(bool* flag) : destroyed(flag) {}
        void FormDestroy() override {
            TF_Single_Form5::FormDestroy();
            *destroyed = true;
        }
        bool* destroyed;
    };
    bool destroyed = false;
    QPointer<TF_Destroy> doomed = createForm5<TF_Destroy>(&destroyed);
    Application::instance().releaseForm(doomed);
    // No event loop runs here, so pending deferred deletions are carried out by hand before the
    // checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(doomed.isNull());
}

} // namespace
