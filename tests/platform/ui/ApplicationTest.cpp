// The module's application object: the guard, owned forms, modal showing, the clock and
// the short date format. Runs on real widgets with the offscreen platform.
#include "platform/ui/Application.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Session.h"

#include "support/ModuleGuiEnvironment.h"
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using platform::Application;
using platform::MessageButton;
using platform::MessageKind;

namespace {

// Every test starts from a fresh application object whose message boxes are scripted.
class ApplicationTest : public ::testing::Test {
protected:
    // An empty list of answers is enough to switch to scripted boxes, which a test then reads from
    // shownMessages.
    void SetUp() override { app().scriptMessageAnswers({}); }
    void TearDown() override { Application::shutdown(); }
    // Asked for on each use instead of being stored, because shutdown destroys the object and a
    // kept reference would dangle.
    static Application& app() { return Application::instance(); }
};

// --- Guard -----------------------------------------------------------------------------

class GuardTest : public ApplicationTest {
protected:
    void installRecordingHandler() {
        // The text is copied, since the exception need not outlive the call. The handler captures
        // the fixture, which is fine because TearDown ends the application object before the
        // fixture goes.
        app().setExceptionHandler([this](const std::exception& e) { handled.emplace_back(e.what()); });
    }
    std::vector<std::string> handled;
};

TEST_F(GuardTest, SilentAbortEndsTheActionQuietly) {
    installRecordingHandler();
    bool afterAbort = false;
    app().guard([&] {
        // Leaves the action by throwing, so the next line is not reached. The guard swallows this
        // one exception: no handler call, no box.
        platform::abortSilently();
        afterAbort = true;
    });
    EXPECT_FALSE(afterAbort);
    EXPECT_TRUE(handled.empty());
    EXPECT_TRUE(app().shownMessages().empty());
}

TEST_F(GuardTest, AnExceptionReachesTheHandlerExactlyOnce) {
    installRecordingHandler();
    // With a handler set, the guard passes the exception on and shows no box of its own.
    app().guard([] { throw std::runtime_error("Lote inexistente"); });
    EXPECT_EQ(handled, std::vector<std::string>{"Lote inexistente"});
    EXPECT_TRUE(app().shownMessages().empty());
}

TEST_F(GuardTest, AnExceptionOfUnknownTypeBecomesUnknownError) {
    installRecordingHandler();
    // An int is no std::exception and has no text, yet the handler takes nothing else, so the
    // guard has to supply an exception with a fixed text.
    app().guard([] { throw 42; });
    EXPECT_EQ(handled, std::vector<std::string>{"Erro desconhecido"});
}

TEST_F(GuardTest, WithoutHandlerAPlainErrorBoxShowsTheText) {
    app().guard([] { throw std::runtime_error("ORA-00001: chave duplicada"); });
    // ASSERT, not EXPECT: front() on an empty list would be undefined.
    ASSERT_EQ(app().shownMessages().size(), 1u);
    const platform::ShownMessage& box = app().shownMessages().front();
    EXPECT_EQ(box.kind, MessageKind::Error);
    EXPECT_EQ(box.title, QStringLiteral("Erro"));
    EXPECT_EQ(box.text, QStringLiteral("ORA-00001: chave duplicada"));
    EXPECT_EQ(box.buttons, MessageButton::Ok);
}

TEST_F(GuardTest, AFailingHandlerDoesNotEscapeAndItsErrorIsShown) {
    // The handler itself fails in three ways in turn: with a standard exception, with an int, and
    // with a silent abort.
    app().setExceptionHandler([](const std::exception&) { throw std::runtime_error("dialog failed"); });
    app().guard([] { throw std::runtime_error("first"); });
    app().setExceptionHandler([](const std::exception&) { throw 7; });
    app().guard([] { throw std::runtime_error("second"); });
    app().setExceptionHandler([](const std::exception&) { platform::abortSilently(); });
    app().guard([] { throw std::runtime_error("third"); });

    // Three failures leave two boxes. What is shown is the handler's own error, not "first" or
    // "second", and the silent abort in the third round shows nothing.
    ASSERT_EQ(app().shownMessages().size(), 2u);
    EXPECT_EQ(app().shownMessages()[0].text, QStringLiteral("dialog failed"));
    EXPECT_EQ(app().shownMessages()[1].text, QStringLiteral("Erro desconhecido"));
}

TEST_F(GuardTest, NothingEscapesAGuardedSignalWhateverTheHandlerTakes) {
    installRecordingHandler();
    QPushButton button;
    QLineEdit edit;
    QString typed;
    // A guarded handler may take fewer arguments than its signal carries: clicked has a bool and
    // textChanged a QString, and both are connected here with and without it.
    platform::connectGuarded(&button, &QPushButton::clicked, &button,
                             [] { throw std::runtime_error("no args"); });
    platform::connectGuarded(&button, &QPushButton::clicked, &button,
                             [](bool) { throw std::runtime_error("one arg"); });
    platform::connectGuarded(&edit, &QLineEdit::textChanged, &edit, [&](const QString& text) {
        // Stored before the throw, so the test can see that the argument arrived.
        typed = text;
        throw std::logic_error("typed");
    });
    platform::connectGuarded(&edit, &QLineEdit::textChanged, &edit, [] { throw 1; });

    button.click();
    edit.setText(QStringLiteral("abc"));

    EXPECT_EQ(typed, QStringLiteral("abc"));
    // Handlers of one signal run in the order they were connected. Each is guarded by itself, so
    // the first one's exception does not keep the second from running: the click gives the first
    // two entries and the text change the last two.
    EXPECT_EQ(handled, (std::vector<std::string>{"no args", "one arg", "typed", "Erro desconhecido"}));
}

TEST_F(GuardTest, TheHandlerMayReplaceItselfWhileRunning) {
    int calls = 0;
    app().setExceptionHandler([&](const std::exception&) {
        ++calls;
        // Clears the handler from inside its own call. The lambda touches nothing it captured
        // after this line, so it does not depend on still being stored.
        app().setExceptionHandler(nullptr);
    });
    app().guard([] { throw std::runtime_error("x"); });
    app().guard([] { throw std::runtime_error("y"); });
    // "x" went to the handler, which removed itself; "y" found none and ended in an error box.
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(app().shownMessages().size(), 1u);
    EXPECT_EQ(app().shownMessages()[0].text, QStringLiteral("y"));
}

// --- Owned forms and the hidden window ---------------------------------------------------

TEST_F(ApplicationTest, UsesTheHostsQApplication) {
    // The test program already has a QApplication. The module takes that one and does not count it
    // as its own.
    EXPECT_EQ(app().ensureQApplication(), qApp);
    EXPECT_FALSE(app().ownsQApplication());
}

// The object names differ from the visible texts, so a test can tell which of the two a screen
// reader is given.
class SampleForm : public QDialog {
public:
    explicit SampleForm(const QString& caption) {
        setObjectName(QStringLiteral("F_Sample"));
        setWindowTitle(caption);
        // The dialog is the buttons' parent and deletes them with itself.
        auto* save = new QPushButton(QStringLiteral("&Grava"), this);
        save->setObjectName(QStringLiteral("B_Grava"));
        new QPushButton(QStringLiteral("&Sair"), this);
    }
};

TEST_F(ApplicationTest, CreatedFormsNeverEndTheHostAndCarryAccessibleNames) {
    // createForm hands its arguments to the form's constructor and keeps the ownership; the
    // returned pointer is only for use, not for keeping past shutdown.
    auto* form = app().createForm<SampleForm>(QStringLiteral("Amostra"));
    auto* plain = app().createForm<QWidget>();

    // With this attribute set, closing the last such window could end the host's event loop.
    EXPECT_FALSE(form->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(plain->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Amostra"));
    // A screen reader hears what the user sees: the caption, the button's text without its
    // access key's mark; never an internal name.
    const auto spoken = [](QWidget* w) {
        // QAccessible owns the interface it returns, so it is not deleted here.
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };
    EXPECT_EQ(spoken(form), QStringLiteral("Amostra"));
    const auto buttons = form->findChildren<QPushButton*>();
    // findChildren lists the buttons in the order they were made, Grava before Sair; the size is
    // checked before the indexes are used.
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(spoken(buttons[0]), QStringLiteral("Grava"));
    EXPECT_EQ(spoken(buttons[1]), QStringLiteral("Sair"));
    EXPECT_EQ(app().forms(), (std::vector<QWidget*>{form, plain}));
}

TEST_F(ApplicationTest, ShutdownFreesEveryOwnedFormAndTheHiddenWindow) {
    // A QPointer turns null when its widget is destroyed, whoever does it, so the checks after
    // shutdown touch no freed memory.
    QPointer<QWidget> kept = app().createForm<QWidget>();
    QPointer<QWidget> released = app().createForm<QDialog>();
    QPointer<QWidget> deletedByCaller = app().createForm<QWidget>();
    QWidget* const hidden = app().ensureMainWindow();
    QPointer<QWidget> window = hidden;
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(hidden->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(app().ensureMainWindow(), hidden);
    // An owned form may also be deleted directly. It then drops out of forms(), which the check
    // below relies on.
    delete deletedByCaller.data();
    // Ownership ends at once but the deletion is only posted. No event loop runs here, so the form
    // lives on until shutdown, which frees it as well.
    app().releaseForm(released);

    EXPECT_EQ(app().forms(), std::vector<QWidget*>{kept.data()});
    EXPECT_FALSE(app().ownsForm(released));
    EXPECT_TRUE(released); // deleted later, not under the caller's feet

    Application::shutdown();
    EXPECT_FALSE(Application::exists());
    EXPECT_TRUE(kept.isNull());
    EXPECT_TRUE(released.isNull());
    EXPECT_TRUE(window.isNull());
}

TEST_F(ApplicationTest, AReleasedFormGoesOnceTheEventLoopRuns) {
    QPointer<QWidget> form = app().createForm<QWidget>();
    app().releaseForm(form);
    // Delivers the posted deletions by hand, since no event loop runs in this test; nullptr stands
    // for any receiver.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

// --- Modal showing ------------------------------------------------------------------------

TEST_F(ApplicationTest, AModalScriptPokesTheDialogAndGivesTheResult) {
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    bool visibleWhileScripted = false;
    // The script runs in place of the wait for a user, when the window is already visible and
    // modal, and what it returns becomes the result of showModal.
    app().setModalScript([&](QWidget& shown) {
        visibleWhileScripted = shown.isVisible() && shown.isModal();
        edit->setText(QStringLiteral("1234"));
        // Setting and reading the result go through the same window, so 7 comes back on the next
        // line and then from showModal.
        Application::setModalResult(shown, 7);
        return Application::modalResult(shown);
    });

    EXPECT_EQ(app().showModal(dialog), 7);
    EXPECT_TRUE(visibleWhileScripted);
    EXPECT_EQ(edit->text(), QStringLiteral("1234"));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ApplicationTest, AScriptThatLeavesTheWindowOpenStillEndsTheModalShow) {
    QWidget form;
    // The script neither closes the window nor sets a result on it, so showModal has to hide the
    // window itself and use the returned 3.
    app().setModalScript([](QWidget&) { return 3; });
    EXPECT_EQ(app().showModal(form), 3);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.testAttribute(Qt::WA_QuitOnClose));
}

TEST_F(ApplicationTest, ModalLoopsRunUntilTheWindowEnds) {
    QDialog dialog;
    // showModal blocks, so the end has to be arranged beforehand. The timer fires only when events
    // are handled, that is, inside the modal loop.
    QTimer::singleShot(0, &dialog, [&] { Application::setModalResult(dialog, 4); });
    EXPECT_EQ(app().showModal(dialog), 4);

    // A plain QWidget has no exec() of its own, so the same is tried on one.
    QWidget form;
    QTimer::singleShot(0, &form, [&] { Application::setModalResult(form, 5); });
    EXPECT_EQ(app().showModal(form), 5);
    EXPECT_FALSE(form.isVisible());

    QWidget closed; // closing without a result gives 0
    QTimer::singleShot(0, &closed, [&] { closed.close(); });
    EXPECT_EQ(app().showModal(closed), 0);
}

// --- Clock and formats ------------------------------------------------------------------

// --- Without a user ------------------------------------------------------------------------

// A host that nobody can answer marks its QApplication: boxes report instead of waiting.
class WithoutAUserTest : public ApplicationTest {
protected:
    // Leaves out the base class's SetUp on purpose of the test: scripted answers would hide how
    // boxes behave without a user.
    void SetUp() override {
        app().stopScriptingMessages();
        // The property sits on the host's QApplication, which outlives the module's object, so
        // TearDown has to take it away again.
        qApp->setProperty(platform::nonInteractiveProperty, true);
        // Called for its side effect: taking the error also clears it. The default session is
        // shared, so an error left by an earlier test would spoil the check for the first one.
        dbaccess::Session::defaultSession().takePendingError();
    }
    void TearDown() override {
        // An invalid QVariant removes a dynamic property altogether instead of setting it to
        // false.
        qApp->setProperty(platform::nonInteractiveProperty, QVariant());
        dbaccess::Session::defaultSession().takePendingError();
        ApplicationTest::TearDown();
    }
};

TEST_F(ApplicationTest, IsInteractiveUntilToldOtherwise) {
    EXPECT_TRUE(app().interactive());
    // Not set back here, because TearDown discards the whole application object.
    app().setInteractive(false);
    EXPECT_FALSE(app().interactive());
}

TEST_F(WithoutAUserTest, BoxesGoToStandardErrorAndTheFirstErrorIsLeftForTheHost) {
    EXPECT_FALSE(app().interactive());
    testing::internal::CaptureStderr();
    // Nobody can answer, so a question with Yes and No returns No, and a caller asking about a
    // deletion does not go ahead.
    EXPECT_EQ(app().messageBox(QStringLiteral("Confirma a exclusão?"), MessageKind::Confirmation,
                               MessageButton::Yes | MessageButton::No),
              MessageButton::No);
    app().guard([] { throw std::runtime_error("Lote inexistente"); }); // no handler: an error box
    app().messageBox(QStringLiteral("Segundo erro"), MessageKind::Error, MessageButton::Ok);
    const QString errors = QString::fromStdString(testing::internal::GetCapturedStderr());
    for (const char* text : {"Confirma a exclusão?", "Lote inexistente", "Segundo erro"})
        EXPECT_TRUE(errors.contains(QString::fromUtf8(text))) << errors.toStdString();
    // The first error stays: neither the later "Segundo erro" nor the confirmation before it takes
    // its place.
    EXPECT_EQ(dbaccess::Session::defaultSession().takePendingError(), QStringLiteral("Lote inexistente"));
    ASSERT_EQ(app().shownMessages().size(), 3u);
    // The boxes are recorded even though they were not shown to anyone, and answered tells them
    // from those that got a reply.
    for (const platform::ShownMessage& shown : app().shownMessages())
        EXPECT_FALSE(shown.answered) << shown.text.toStdString();
}

TEST_F(WithoutAUserTest, AModalWindowRaisesInsteadOfWaitingUnlessScripted) {
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Pendências"));
    // A try block instead of EXPECT_THROW, because the text matters too: it has to contain the
    // window's title, so a reader of the error knows which window was meant.
    try {
        app().showModal(dialog);
        ADD_FAILURE() << "the dialog was shown";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Pendências"))) << e.what();
    }
    QWidget form;
    EXPECT_THROW(app().showModal(form), std::runtime_error);
    // A script can answer for the user, so the same dialog that raised above now returns a result.
    app().setModalScript([](QWidget&) { return 7; });
    EXPECT_EQ(app().showModal(dialog), 7);
}

TEST_F(ApplicationTest, TheClockCanBeReplacedAndRestored) {
    const auto fixed = dbaccess::DateTime::fromDate(2024, 3, 15, 10, 30);
    // Captures the date by value, so the clock holds its own copy.
    app().setClock([fixed] { return fixed; });
    EXPECT_EQ(app().now(), fixed);

    // A null clock brings the real time back.
    app().setClock(nullptr);
    const double real = dbaccess::DateTime::fromQDateTime(QDateTime::currentDateTime()).days;
    // Values count in days, so 1.0 / 24 / 60, about 0.00069, is one minute.
    EXPECT_NEAR(app().now().days, real, 1.0 / 24 / 60); // within a minute of the wall clock
}

struct DatePatternCase {
    const char* classic;
    const char* qt;
};

class ShortDateFormatTest : public ApplicationTest, public ::testing::WithParamInterface<DatePatternCase> {
protected:
    void TearDown() override {
        dbaccess::formatSettings().shortDateFormat = saved_;
        ApplicationTest::TearDown();
    }

private:
    // Read when the fixture is constructed, before the test changes it. The format settings are
    // not part of the application object, so shutdown would not bring them back.
    QString saved_ = dbaccess::formatSettings().shortDateFormat;
};

TEST_P(ShortDateFormatTest, BecomesTheQtPattern) {
    app().setShortDateFormat(QString::fromUtf8(GetParam().classic));
    EXPECT_EQ(dbaccess::formatSettings().shortDateFormat, QString::fromUtf8(GetParam().qt));
}

// The cases fix how letters translate. An m is the month, "dd/mm" to "dd/MM", but right after the
// hours it means minutes and "hh:mm" stays. An n is minutes and becomes m. Capitals are accepted,
// so "DD/MM/YYYY" gives "dd/MM/yyyy". Text in double quotes moves to Qt's single quotes, and a
// quoted t stays quoted, as Qt would read a bare t as the time zone.
INSTANTIATE_TEST_SUITE_P(Patterns, ShortDateFormatTest,
                         ::testing::Values(DatePatternCase{"dd/mm/yyyy", "dd/MM/yyyy"},
                                           DatePatternCase{"d/m/yy", "d/M/yy"},
                                           DatePatternCase{"yyyy-mm-dd hh:nn:ss", "yyyy-MM-dd hh:mm:ss"},
                                           DatePatternCase{"dd/mm/yyyy hh:mm", "dd/MM/yyyy hh:mm"},
                                           DatePatternCase{"DD/MM/YYYY", "dd/MM/yyyy"},
                                           DatePatternCase{"dd \"de\" mmmm", "dd 'de' MMMM"},
                                           DatePatternCase{"mm't'", "MM't'"}));

TEST_F(ApplicationTest, ShortDateFormatFormatsDates) {
    const QString saved = dbaccess::formatSettings().shortDateFormat;
    app().setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    // Day and month are different and below ten, so swapped parts or a missing zero would show.
    EXPECT_EQ(QLocale::c().toString(QDate(2024, 3, 5), dbaccess::formatSettings().shortDateFormat),
              QStringLiteral("05/03/2024"));
    // This fixture does not restore the format, so it is done here; a failed EXPECT above does not
    // skip it.
    dbaccess::formatSettings().shortDateFormat = saved;
}

} // namespace
