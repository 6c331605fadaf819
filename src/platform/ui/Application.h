#pragma once
// The module's application object. The module lives inside a host process that may run
// its own Qt application, so this is not a QApplication: it creates one only when the
// process has none and never changes process-wide state. It owns the module's forms,
// runs every event handler through one guard, shows message boxes and modal forms, and
// gives the local clock. Tests script the user through the same object (message box
// answers, what a modal form does when it opens, the clock); production code never
// asks whether it runs in a test.
#include "platform/db/DateTime.h"
#include "platform/lang/LanguageDispatcher.h"
#include "platform/lang/TranslationTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SilentAbort.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

class QApplication;
class QDialog;

namespace platform {

// A host that no user can answer (no display, a script, a printout) sets this property
// to true on its QCoreApplication before it loads the module; see interactive().
inline constexpr const char* nonInteractiveProperty = "lotesNonInteractive";

// Makes each caption label of a grid layout under root the label of the box beside it, and
// the one caption label of a panel holding one box that box's label, so a screen reader names
// the box by the caption the user sees (Qt names the rest by their own texts and titles, in
// the active language).
void assignAccessibleNames(QWidget& root);

// Names a box that has no caption beside it. Qt reads a text box's name from the box itself,
// and a list box's (on Linux, where its name is the item it shows) from the label it is
// labelled by: the list box gets a hidden label of that text, made once and then renamed.
void nameBoxForScreenReaders(QWidget& box, const QString& name);

// Marks a window as one of the module's own: the module's key handling applies to it and to
// the windows it parents (see ContextMenu), never to a host's window. The forms the
// application object owns, its hidden window and its message boxes are marked.
void markModuleWindow(QWidget& window);
bool isMarkedModuleWindow(const QWidget& window);

class Application {
public:
    using ExceptionHandler = std::function<void(const std::exception&)>;
    using ModalScript = std::function<int(QWidget&)>;
    using Clock = std::function<dbaccess::DateTime()>;

    // The module's one instance, created on first use.
    static Application& instance();
    static bool exists();
    // Frees the instance and everything it owns: forms still alive, the hidden window and
    // the QApplication when this object created it. The next instance() starts afresh.
    static void shutdown();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    // The process's QApplication, created here only when there is none.
    QApplication* ensureQApplication();
    bool ownsQApplication() const { return ownedApp_ != nullptr; }

    // Whether a user can answer boxes and modal windows: true unless setInteractive(false)
    // or the process's QCoreApplication carries nonInteractiveProperty. Without a user a
    // box is not shown: its title and text go to standard error, an error box also leaves
    // its text as the default session's pending error for the host, and the box answers
    // with its escape button. A modal window that would wait for a user raises instead.
    bool interactive() const;
    void setInteractive(bool interactive) { interactive_ = interactive; }

    // The hidden application window, created on demand; never shown.
    QWidget* ensureMainWindow();
    QWidget* mainWindow() const { return mainWindow_; }

    // --- Exceptions -----------------------------------------------------------------
    void setExceptionHandler(ExceptionHandler handler) { exceptionHandler_ = std::move(handler); }
    const ExceptionHandler& exceptionHandler() const { return exceptionHandler_; }
    // Runs an event handler. A SilentAbort ends it quietly; any other exception reaches the
    // exception handler, or a plain error box when none is installed or the handler fails;
    // an exception of unknown type counts as "Erro desconhecido". Nothing escapes.
    void guard(const std::function<void()>& action) noexcept;
    // The plain error box with the exception's text.
    void showException(const std::exception& error) noexcept;

    // --- Forms ----------------------------------------------------------------------
    // Creates a form owned by this object (freed at shutdown when still alive).
    template <class T, class... A> T* createForm(A&&... args) {
        ensureQApplication();
        auto* form = new T(std::forward<A>(args)...);
        adoptForm(form);
        return form;
    }
    // Takes ownership of a form built elsewhere; the same settings as createForm.
    void adoptForm(QWidget* form);
    // The owned forms still alive, in creation order.
    std::vector<QWidget*> forms() const;
    bool ownsForm(const QWidget* form) const;
    // Gives up a form: it is deleted once control is back in the event loop (safe from
    // its own handlers), or at shutdown at the latest.
    void releaseForm(QWidget* form);

    // --- Modal showing -------------------------------------------------------------
    // While a modal window is up, Qt's own texts follow the active language (ScopedQtTexts).
    // Shows a dialog modally and returns its result.
    int showModal(QDialog& dialog);
    // Shows any window modally: a QDialog as above, other widgets in their own event loop
    // until they are hidden or closed; the result is what setModalResult stored (0 if none).
    int showModal(QWidget& form);
    // Ends a modal window with a result: done(result) for a dialog, hide for other forms.
    static void setModalResult(QWidget& form, int result);
    static int modalResult(const QWidget& form);
    // When set, showModal shows the window, calls the script instead of running a loop,
    // hides the window if it is still visible and returns what the script returns.
    // nullptr restores real modal loops.
    void setModalScript(ModalScript script) { modalScript_ = std::move(script); }

    // --- Message boxes -------------------------------------------------------------
    // Title and button captions follow the active language. Returns the button pressed.
    int messageBox(const QString& text, MessageKind kind, MessageButtons buttons);
    // From now on boxes are not shown: each takes the next answer. A box with no answer
    // left answers with its escape button and is recorded as unanswered.
    void scriptMessageAnswers(std::deque<int> answers);
    void stopScriptingMessages();
    bool scriptingMessages() const { return scriptingMessages_; }
    std::size_t pendingMessageAnswers() const { return messageAnswers_.size(); }
    const std::vector<ShownMessage>& shownMessages() const { return shownMessages_; }
    void clearShownMessages() { shownMessages_.clear(); }

    QString messageTitle(MessageKind kind) const;
    QString buttonCaption(int button) const;
    // The captions of titles and buttons as a translation table (string keys).
    TranslationTable& messageCaptions() { return messageCaptions_; }
    // The module's translation dispatcher; the box captions follow it.
    LanguageDispatcher& languages() { return languages_; }

    // --- Local clock, events, formats ----------------------------------------------
    // Local wall-clock time as a day count; replaceable, nullptr restores the real clock.
    dbaccess::DateTime now() const;
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // Processes the events waiting in the queue.
    void processMessages();

    // Sets the short date format from a classic pattern ("dd/mm/yyyy") in the access
    // layer's format settings, as the equivalent Qt pattern.
    void setShortDateFormat(const QString& classicPattern);

private:
    Application();
    void handleException(const std::exception& error) noexcept;
    void prune();
    int reportWithoutUser(ShownMessage shown);
    void refuseModalWithoutUser(const QWidget& window) const;

    // Order matters: the caption table detaches from the dispatcher before it goes.
    LanguageDispatcher languages_;
    TranslationTable messageCaptions_;

    int argc_ = 1;
    char arg0_[16] = "lotes_separacao";
    char* argv_[2] = {arg0_, nullptr};
    std::unique_ptr<QApplication> ownedApp_;

    QPointer<QWidget> mainWindow_;
    std::vector<QPointer<QWidget>> forms_;
    std::vector<QPointer<QWidget>> released_;

    ExceptionHandler exceptionHandler_;
    ModalScript modalScript_;
    Clock clock_;

    bool interactive_ = true;
    bool scriptingMessages_ = false;
    std::deque<int> messageAnswers_;
    std::vector<ShownMessage> shownMessages_;
};

namespace detail {

// Calls f with the longest leading part of args it accepts, the way Qt passes a signal's
// arguments to a slot that takes fewer.
template <class F, class Tuple, std::size_t... I>
constexpr bool invocableWithLeading(std::index_sequence<I...>) {
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}

template <std::size_t N, class F, class Tuple> void invokeWithLeading(F& f, Tuple& args) {
    if constexpr (invocableWithLeading<F, Tuple>(std::make_index_sequence<N>{})) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            std::invoke(f, std::get<I>(args)...);
        }
        (std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the handler cannot be called with the signal's arguments");
        if constexpr (N > 0) invokeWithLeading<N - 1>(f, args);
    }
}

} // namespace detail

// Connects a signal to a handler that runs through the application's guard, so no
// exception leaves the slot. The handler may take fewer arguments than the signal.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, const QObject* context,
                                       Handler handler) {
    return QObject::connect(sender, signal, context, [handler = std::move(handler)](auto&&... args) mutable {
        Application::instance().guard([&] {
            auto tuple = std::forward_as_tuple(args...);
            detail::invokeWithLeading<sizeof...(args)>(handler, tuple);
        });
    });
}

} // namespace platform
