// Message boxes: scripted answers, the record of what was shown, and the real boxes'
// titles and button captions in each language.
#include "platform/ui/Application.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <gtest/gtest.h>
#include <ostream>

using platform::Application;
using platform::MessageButton;
using platform::MessageKind;
using platform::Language::English;
using platform::Language::Portuguese;
using platform::Language::Spanish;

namespace {

// Tests either queue answers, so that no real box opens, or let a real box open and act on it
// through a modal script. Both ways end in the list of shown messages, which the tests then read.
// The application object is shut down after each test, and app() fetches it anew on every call, so
// no test keeps a reference across that.
class MessageBoxTest : public ::testing::Test {
protected:
    void TearDown() override { Application::shutdown(); }
    static Application& app() { return Application::instance(); }
};

TEST_F(MessageBoxTest, ScriptedAnswersAreTakenInOrderAndRecorded) {
    app().scriptMessageAnswers({MessageButton::No, MessageButton::Yes});
    // Buttons are flags, so a set of them travels as one integer and the answer comes back as a
    // single flag.
    const int yesNo = MessageButton::Yes | MessageButton::No;

    EXPECT_EQ(app().messageBox(QStringLiteral("Deseja excluir registro?"), MessageKind::Confirmation, yesNo),
              MessageButton::No);
    EXPECT_EQ(app().messageBox(QStringLiteral("Deseja gravar?"), MessageKind::Confirmation, yesNo),
              MessageButton::Yes);
    // Both answers are used up, one for each box, in the order they were queued.
    EXPECT_EQ(app().pendingMessageAnswers(), 0u);

    ASSERT_EQ(app().shownMessages().size(), 2u);
    const platform::ShownMessage& first = app().shownMessages()[0];
    // The caller passes only a text, a kind and the buttons; the title is derived from the kind.
    EXPECT_EQ(first.title, QStringLiteral("Confirmação"));
    EXPECT_EQ(first.text, QStringLiteral("Deseja excluir registro?"));
    EXPECT_EQ(first.buttons, yesNo);
    EXPECT_TRUE(first.answered);
}

TEST_F(MessageBoxTest, AnUnexpectedBoxAnswersWithItsEscapeButtonAndIsMarked) {
    // An empty script still counts as scripting: the box is recorded and answered without waiting
    // for a user. Cancel is the escape button of this set, and the cleared mark tells such an
    // answer from a queued one.
    app().scriptMessageAnswers({});
    EXPECT_EQ(app().messageBox(QStringLiteral("Atenção!"), MessageKind::Confirmation,
                               MessageButton::Yes | MessageButton::No | MessageButton::Cancel),
              MessageButton::Cancel);
    ASSERT_EQ(app().shownMessages().size(), 1u);
    EXPECT_FALSE(app().shownMessages()[0].answered);
}

struct ButtonChoiceCase {
    int buttons;
    int defaultButton;
    int escapeButton;
};

// The default is what Enter would choose, the escape button what closing the box means. Yes and No
// give Yes and No; adding Cancel moves the escape to Cancel. A single button serves as both, as
// with Retry alone.
TEST(MessageButtons, DefaultAndEscapeButtons) {
    using MB = MessageButton;
    const ButtonChoiceCase cases[] = {
        {MB::Ok, MB::Ok, MB::Ok},
        {MB::Yes | MB::No, MB::Yes, MB::No},
        {MB::Yes | MB::No | MB::Cancel, MB::Yes, MB::Cancel},
        {MB::Ok | MB::Cancel, MB::Ok, MB::Cancel},
        {MB::Abort | MB::Retry | MB::Ignore, MB::Abort, MB::Abort},
        {MB::Retry | MB::Ignore, MB::Retry, MB::Ignore},
        {MB::Retry, MB::Retry, MB::Retry},
    };
    for (const ButtonChoiceCase& c : cases) {
        SCOPED_TRACE(c.buttons);
        EXPECT_EQ(platform::defaultMessageButton(c.buttons), c.defaultButton);
        EXPECT_EQ(platform::escapeMessageButton(c.buttons), c.escapeButton);
    }
}

// A real box, answered by a modal script that reads what the box shows.
struct RealBoxCase {
    int language;
    MessageKind kind;
    int buttons;
    const char* title;
    // The last caption is the button the script presses, so it must belong to the set's last flag
    // in the order of AllMessageButtons.
    std::vector<const char*> captions; // in layout order of the flags
};

// GoogleTest finds this by argument-dependent lookup and uses it to name a failing case; it must
// stay in the namespace of the type. Without it the parameter would be printed as raw bytes.
void PrintTo(const RealBoxCase& c, std::ostream* os) {
    *os << "language " << c.language << ", " << c.title;
}

// Takes the shutdown after each test from the fixture and the case from the parameter interface.
class RealMessageBoxTest : public MessageBoxTest, public ::testing::WithParamInterface<RealBoxCase> {};

TEST_P(RealMessageBoxTest, TitleAndButtonCaptionsFollowTheLanguage) {
    const RealBoxCase& c = GetParam();
    app().languages().setActiveLanguage(c.language);
    QString title;
    QStringList captions;
    // Runs while messageBox() below is waiting, so the texts are read from the live box and copied
    // out before it goes.
    app().setModalScript([&](QWidget& window) {
        // Casting to a reference throws if the window is not a message box, so another dialog
        // cannot pass unnoticed.
        auto& box = dynamic_cast<QMessageBox&>(window);
        title = box.windowTitle();
        for (QAbstractButton* button : box.buttons())
            captions << button->text();
        // Qt arranges the buttons by the platform's own layout rules, so both lists are sorted and
        // only their contents are compared.
        captions.sort();
        // The last button offered is the one pressed.
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == QString::fromUtf8(c.captions.back())) button->click();
        }
        // The same value is returned whichever button was pressed; the answer expected below comes
        // from the click.
        return 0;
    });

    int last = 0;
    // Walks the flags in their fixed order and keeps the last one in the set. For Yes, No and
    // Cancel that is Cancel, the flag behind the last caption.
    for (int button : platform::AllMessageButtons) {
        if (c.buttons & button) last = button;
    }
    EXPECT_EQ(app().messageBox(QStringLiteral("texto"), c.kind, c.buttons), last);
    EXPECT_EQ(title, QString::fromUtf8(c.title));
    QStringList expected;
    for (const char* caption : c.captions)
        expected << QString::fromUtf8(caption);
    expected.sort();
    EXPECT_EQ(captions, expected);
    ASSERT_EQ(app().shownMessages().size(), 1u);
    EXPECT_EQ(app().shownMessages()[0].answer, last);
}

using MB = MessageButton;
// An ampersand marks a button's shortcut letter and is part of the text Qt returns, so the
// expected captions must carry it too.
INSTANTIATE_TEST_SUITE_P(
    Languages, RealMessageBoxTest,
    ::testing::Values(
        RealBoxCase{Portuguese,
                    MessageKind::Confirmation,
                    MB::Yes | MB::No | MB::Cancel,
                    "Confirmação",
                    {"&Sim", "&Não", "Cancela"}},
        RealBoxCase{Portuguese, MessageKind::Error, MB::Ok | MB::Abort, "Erro", {"OK", "&Aborta"}},
        RealBoxCase{Portuguese, MessageKind::Information, MB::Ok, "Informação", {"OK"}},
        RealBoxCase{
            Portuguese, MessageKind::Warning, MB::Retry | MB::Ignore, "Advertência", {"&Retry", "&Ignore"}},
        RealBoxCase{Spanish,
                    MessageKind::Confirmation,
                    MB::Yes | MB::No | MB::Cancel,
                    "Confirmação",
                    {"&Si", "&No", "Cancela"}},
        RealBoxCase{Spanish, MessageKind::Error, MB::Ok | MB::Abort, "Error", {"OK", "&Aborta"}},
        RealBoxCase{Spanish, MessageKind::Information, MB::Ok, "Informacíon", {"OK"}},
        RealBoxCase{Spanish, MessageKind::Warning, MB::Ok, "Advertência", {"OK"}},
        RealBoxCase{English,
                    MessageKind::Confirmation,
                    MB::Yes | MB::No | MB::Cancel,
                    "Confirm",
                    {"&Yes", "&No", "Cancel"}},
        RealBoxCase{English, MessageKind::Error, MB::Ok | MB::Abort, "Error", {"OK", "&Abort"}},
        RealBoxCase{English, MessageKind::Information, MB::Ok, "Information", {"OK"}},
        RealBoxCase{English,
                    MessageKind::Warning,
                    MB::YesToAll | MB::NoToAll | MB::All,
                    "Warning",
                    {"&All", "N&o to All", "Yes to &All"}}));

TEST_F(MessageBoxTest, ABoxClosedWithoutAButtonAnswersWithItsEscapeButton) {
    app().setModalScript([](QWidget& box) {
        // Closes the window without pressing a button; with Yes and No offered, that has to count
        // as No.
        box.close();
        return 0;
    });
    EXPECT_EQ(app().messageBox(QStringLiteral("Sair?"), MessageKind::Confirmation, MB::Yes | MB::No), MB::No);
}

TEST_F(MessageBoxTest, ThePlainErrorBoxSpeaksTheActiveLanguage) {
    app().scriptMessageAnswers({});
    app().languages().setActiveLanguage(English);
    // guard() catches the exception and reports it in a box. The empty script set above keeps that
    // box from opening and waiting for a user.
    app().guard([] { throw std::runtime_error("boom"); });
    ASSERT_EQ(app().shownMessages().size(), 1u);
    EXPECT_EQ(app().shownMessages()[0].title, QStringLiteral("Error"));
}

} // namespace
