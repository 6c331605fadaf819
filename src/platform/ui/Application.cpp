/*
 * Runs the module's windows and message boxes inside a process that may already have a Qt
 * application. One lazily made object tracks forms through QPointers, so a form deleted elsewhere
 * drops out by itself. Event handlers pass through guard(), which turns an exception into a call
 * of the installed handler or an error box. messageBox() builds its box and shows it through
 * showModal(), which runs a real loop or a script in its place; scripted answers or the lack of a
 * user end it before a box is built. The destructor deletes windows before the QApplication it may
 * own, an order Qt requires.
 */
#include "platform/ui/Application.h"

#include "platform/db/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/DateFormat.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace platform {

namespace {

// Holds the one instance for instance(), exists() and shutdown(). Being a local static, the slot
// is set up on its first use, whatever the order in which other globals are initialised.
std::unique_ptr<Application>& instanceSlot() {
    static std::unique_ptr<Application> slot;
    return slot;
}

// The result of a modal form that is not a QDialog is kept on the form itself under this property,
// so the static setModalResult() and modalResult() need no table of open forms. A QDialog uses its
// own result instead.
const char* const ModalResultProperty = "platformModalResult";
const char* const ModuleWindowProperty = "lotesModuleWindow";

// This overload gives title keys and the int overload below gives button keys; both index the same
// caption table. A kind outside the enum falls through to the warning title.
QString captionKey(MessageKind kind) {
    switch (kind) {
    case MessageKind::Confirmation:
        return QStringLiteral("Title.Confirmation");
    case MessageKind::Error:
        return QStringLiteral("Title.Error");
    case MessageKind::Information:
        return QStringLiteral("Title.Information");
    case MessageKind::Warning:
        break;
    }
    return QStringLiteral("Title.Warning");
}

// The key carries the button's numeric value, so a button of value 4 would get "Button.4".
// Changing a button's value therefore changes its key for storing and lookup alike.
QString captionKey(int button) {
    return QStringLiteral("Button.%1").arg(button);
}

// The texts after the key are Portuguese, Spanish and English, in that order; {} leaves the
// Spanish one empty. A button added to AllMessageButtons needs an entry here too, since
// messageBox() takes its caption from this table.
void fillMessageCaptions(TranslationTable& table) {
    using MB = MessageButton;
    table.addString(captionKey(MessageKind::Confirmation), QStringLiteral("Confirmação"), {},
                    QStringLiteral("Confirm"));
    table.addString(captionKey(MessageKind::Error), QStringLiteral("Erro"), QStringLiteral("Error"),
                    QStringLiteral("Error"));
    table.addString(captionKey(MessageKind::Information), QStringLiteral("Informação"),
                    QStringLiteral("Informacíon"), QStringLiteral("Information"));
    table.addString(captionKey(MessageKind::Warning), QStringLiteral("Advertência"), {},
                    QStringLiteral("Warning"));
    table.addString(captionKey(MB::Yes), QStringLiteral("&Sim"), QStringLiteral("&Si"),
                    QStringLiteral("&Yes"));
    table.addString(captionKey(MB::No), QStringLiteral("&Não"), QStringLiteral("&No"), QStringLiteral("&No"));
    table.addString(captionKey(MB::Ok), QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("OK"));
    table.addString(captionKey(MB::Cancel), QStringLiteral("Cancela"), QStringLiteral("Cancela"),
                    QStringLiteral("Cancel"));
    table.addString(captionKey(MB::Abort), QStringLiteral("&Aborta"), {}, QStringLiteral("&Abort"));
    // The rarer buttons keep their English words in every language.
    table.addString(captionKey(MB::Retry), QStringLiteral("&Retry"));
    table.addString(captionKey(MB::Ignore), QStringLiteral("&Ignore"));
    table.addString(captionKey(MB::All), QStringLiteral("&All"));
    table.addString(captionKey(MB::NoToAll), QStringLiteral("N&o to All"));
    table.addString(captionKey(MB::YesToAll), QStringLiteral("Yes to &All"));
    table.addString(captionKey(MB::Help), QStringLiteral("&Help"));
}

QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        break;
    }
    return QMessageBox::Warning;
}

// The role tells Qt how to place and treat a button; the answer does not depend on it, because
// messageBox() finds the pressed button by its pointer. Ok, Retry and Ignore take the default,
// AcceptRole.
QMessageBox::ButtonRole roleOf(int button) {
    switch (button) {
    case MessageButton::Yes:
    case MessageButton::All:
    case MessageButton::YesToAll:
        return QMessageBox::YesRole;
    case MessageButton::No:
    case MessageButton::NoToAll:
        return QMessageBox::NoRole;
    case MessageButton::Cancel:
    case MessageButton::Abort:
        return QMessageBox::RejectRole;
    case MessageButton::Help:
        return QMessageBox::HelpRole;
    default:
        return QMessageBox::AcceptRole;
    }
}

// A script may close or even delete the window it was given.
void hideIfVisible(QWidget* window) {
    if (window != nullptr && !window->isHidden()) window->hide();
}

// The order of AllMessageButtons decides which button comes first, not the order in which the
// caller combined the flags. None means the set holds no known button, which messageBox() uses to
// detect an empty request.
int firstButton(MessageButtons buttons) {
    for (int button : AllMessageButtons) {
        if (buttons & button) return button;
    }
    return MessageButton::None;
}

// Ends the event loop of a modal form when the form is hidden, closed or destroyed.
class ModalWatcher : public QObject {
public:
    ModalWatcher(QWidget& form, QEventLoop& loop) : loop_(loop) {
        // The form can go away without a hide event reaching this filter, for instance when it is
        // deleted, so destroyed() quits the loop as well. Without it the loop could wait for a
        // form that no longer exists.
        form.installEventFilter(this);
        connect(&form, &QObject::destroyed, &loop, &QEventLoop::quit);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Minimising a window can also deliver a Hide event, but isHidden() stays false then,
        // since nobody hid the widget explicitly. The second test keeps a minimised form modal.
        // The event is passed on, not swallowed.
        if (event->type() == QEvent::Hide && static_cast<QWidget*>(watched)->isHidden()) loop_.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& loop_;
};

} // namespace

// Yes wins over Ok; a set with neither takes its first known button. Yes with No gives Yes, while
// Retry with Cancel gives whichever AllMessageButtons lists first.
int defaultMessageButton(MessageButtons buttons) {
    for (int button : {MessageButton::Yes, MessageButton::Ok}) {
        if (buttons & button) return button;
    }
    return firstButton(buttons);
}

// The answer for a box that is dismissed or that nobody can answer, tried from the mildest refusal
// on. Yes, No and Cancel together give Cancel, Yes with No gives No, and a lone Ok gives Ok. Code
// that asks a question must therefore be able to live with this button as the reply.
int escapeMessageButton(MessageButtons buttons) {
    for (int button : {MessageButton::Cancel, MessageButton::No, MessageButton::Abort, MessageButton::Ignore,
                       MessageButton::Ok}) {
        if (buttons & button) return button;
    }
    return firstButton(buttons);
}

namespace {

// Null counts as no box, so callers can pass the result of a failed cast or an empty layout item
// directly.
bool isBox(const QWidget* w) {
    return w && (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
                 qobject_cast<const QAbstractSpinBox*>(w));
}

// Searches the whole window rather than one panel, because the label naming a box may sit under
// another parent.
bool hasCaptionLabel(const QWidget& root, const QWidget* box) {
    const QList<QLabel*> labels = root.findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [box](const QLabel* l) { return l->buddy() == box; });
}

} // namespace

// Works in two passes, grids first, so that the looser panel rule sees the buddies set by the grid
// rule and leaves those boxes alone. Existing buddies are kept, which makes a second call on the
// same window harmless. Controls added later are not covered until it is called again.
void assignAccessibleNames(QWidget& root) {
    // Qt names a button, a check box, a label and a window by the text they show, in the
    // active language, and a box by the label whose buddy it is: only the buddies are
    // missing. A caption label in a grid layout names the box in the next column of its row.
    for (QGridLayout* grid : root.findChildren<QGridLayout*>()) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            QLayoutItem* first = grid->itemAtPosition(row, 0);
            QLayoutItem* second = grid->itemAtPosition(row, 1);
            auto* label = first ? qobject_cast<QLabel*>(first->widget()) : nullptr;
            // A label that already has a buddy was linked on purpose, and a blank one would give
            // the box an empty name; both are passed over.
            if (!label || !second || label->buddy() || label->text().trimmed().isEmpty()) continue;
            // The box itself, or the first box of a row of them (a period's first date).
            QWidget* box = second->widget();
            if (!box && second->layout())
                for (int i = 0; i < second->layout()->count() && !isBox(box); ++i)
                    box = second->layout()->itemAt(i)->widget();
            // The search above may end on a widget that is no box, such as a button, or on null,
            // so the find is checked again before it is linked.
            if (isBox(box)) label->setBuddy(box);
        }
    }
    // A panel holding one caption label and one box (a tool bar's labelled group, "Zoom"
    // over its list): the label names the box.
    for (QWidget* panel : root.findChildren<QWidget*>()) {
        // Counted afresh for each panel and over its direct children only; a box nested in an
        // inner panel belongs to that panel's count.
        QLabel* caption = nullptr;
        QWidget* box = nullptr;
        int labels = 0;
        int boxes = 0;
        for (QObject* child : panel->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().trimmed().isEmpty()) {
                ++labels;
                caption = label;
            } else if (isBox(w)) {
                ++boxes;
                box = w;
            }
        }
        // With two labels or two boxes the pairing would be a guess, so nothing is set. For
        // example, a panel with one label and two date boxes stays as it is.
        if (labels == 1 && boxes == 1 && !caption->buddy() && !hasCaptionLabel(root, box)) caption->setBuddy(box);
    }
}

void nameBoxForScreenReaders(QWidget& box, const QString& name) {
    box.setAccessibleName(name);
    // Only a list box needs the label as well, and the label needs a parent to live in; other
    // boxes are done once the accessible name is set.
    if (!qobject_cast<QComboBox*>(&box) || !box.parentWidget()) return;
    for (QLabel* label : box.parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // Being hidden tells the label made here by an earlier call from a caption the user sees,
        // whose text must not be overwritten.
        if (label->buddy() == &box && label->isHidden()) {
            label->setText(name);
            return;
        }
    }
    auto* label = new QLabel(name, box.parentWidget());
    label->setBuddy(&box);
    // Hidden explicitly, so that showing the parent later does not bring the label up with it. The
    // parent owns and frees it.
    label->hide();
}

void markModuleWindow(QWidget& window) {
    window.setProperty(ModuleWindowProperty, true);
}

// A window never marked has no such property; the empty QVariant then converts to false.
bool isMarkedModuleWindow(const QWidget& window) {
    return window.property(ModuleWindowProperty).toBool();
}

// --- Instance ------------------------------------------------------------------------

Application& Application::instance() {
    auto& slot = instanceSlot();
    // Made with new because the constructor is private and std::make_unique could not reach it.
    if (!slot) slot.reset(new Application());
    return *slot;
}

bool Application::exists() {
    return instanceSlot() != nullptr;
}

void Application::shutdown() {
    // reset() empties the slot before it deletes the object, so exists() already answers false
    // while the forms are being destroyed.
    instanceSlot().reset();
}

Application::Application() : messageCaptions_(nullptr, &languages_) {
    fillMessageCaptions(messageCaptions_);
}

Application::~Application() {
    // Forms first (they may use the hidden window as parent), then the window, then the
    // QApplication this object made; deleting a form may delete others it parents.
    auto deleteAll = [](std::vector<QPointer<QWidget>>& list) {
        // Newest first, so later forms go before the ones they may build on. The null test matters
        // because deleting one form can delete a child form listed earlier, whose QPointer then
        // reads null.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (*it) delete it->data();
        }
        list.clear();
    };
    deleteAll(released_);
    deleteAll(forms_);
    delete mainWindow_.data();
    if (ownedApp_) {
        // Objects still waiting for deleteLater() are destroyed here, while the QApplication they
        // rely on still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ownedApp_.reset();
    }
}

QApplication* Application::ensureQApplication() {
    // QApplication keeps a reference to argc and the argv pointer for its whole life, which is why
    // both are members and not locals.
    if (QCoreApplication::instance() == nullptr) ownedApp_ = std::make_unique<QApplication>(argc_, argv_);
    // Null when the host runs a plain QCoreApplication: the cast fails and no second application
    // is created, as Qt allows one per process.
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

bool Application::interactive() const {
    const QCoreApplication* app = QCoreApplication::instance();
    // Either source can switch the user off, and neither can override the other. The property is
    // read on each call, so a change by the host takes effect at once.
    return interactive_ && !(app != nullptr && app->property(nonInteractiveProperty).toBool());
}

QWidget* Application::ensureMainWindow() {
    // A QPointer guards the window, so if something deletes it the next call builds a new one.
    if (!mainWindow_) {
        ensureQApplication();
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("Application"));
        // Keeps this window out of Qt's rule of quitting when the last window closes, which could
        // otherwise end the host's event loop. Forms, dialogs and message boxes get the same
        // setting.
        window->setAttribute(Qt::WA_QuitOnClose, false);
        window->setAccessibleName(QStringLiteral("Application"));
        markModuleWindow(*window);
        mainWindow_ = window;
    }
    return mainWindow_;
}

// --- Exceptions ----------------------------------------------------------------------

void Application::guard(const std::function<void()>& action) noexcept {
    try {
        action();
    } catch (const SilentAbort&) {
    } catch (const std::exception& error) {
        handleException(error);
    } catch (...) {
        // The handler takes a std::exception, so a thrown object of any other type is replaced by
        // one with a fixed text.
        handleException(std::runtime_error("Erro desconhecido"));
    }
}

void Application::handleException(const std::exception& error) noexcept {
    if (!exceptionHandler_) {
        showException(error);
        return;
    }
    try {
        // A copy: the handler may replace itself while it runs.
        const ExceptionHandler handler = exceptionHandler_;
        handler(error);
    } catch (const SilentAbort&) {
    } catch (const std::exception& failure) {
        // A failing handler is not called again for its own failure; going straight to the box
        // rules out endless recursion.
        showException(failure);
    } catch (...) {
        showException(std::runtime_error("Erro desconhecido"));
    }
}

void Application::showException(const std::exception& error) noexcept {
    try {
        // The text is read as UTF-8, so exceptions thrown in this module should carry UTF-8. Going
        // through messageBox() means scripted answers and the report to standard error apply to
        // errors too.
        messageBox(QString::fromUtf8(error.what()), MessageKind::Error, MessageButton::Ok);
    } catch (...) {
        // Nothing may leave the guard; a box that cannot be shown is given up.
    }
}

// --- Forms ---------------------------------------------------------------------------

void Application::adoptForm(QWidget* form) {
    // Adopting the same form twice would list it twice, so a form already owned is left untouched.
    if (form == nullptr || ownsForm(form)) return;
    prune();
    form->setAttribute(Qt::WA_QuitOnClose, false);
    markModuleWindow(*form);
    assignAccessibleNames(*form);
    forms_.emplace_back(form);
}

std::vector<QWidget*> Application::forms() const {
    std::vector<QWidget*> alive;
    for (const QPointer<QWidget>& form : forms_) {
        if (form) alive.push_back(form.data());
    }
    return alive;
}

bool Application::ownsForm(const QWidget* form) const {
    return form != nullptr && std::any_of(forms_.begin(), forms_.end(),
                                          [form](const QPointer<QWidget>& p) { return p == form; });
}

void Application::releaseForm(QWidget* form) {
    if (form == nullptr) return;
    // The form moves from the owned list to the released one, so forms() stops listing it at once
    // although the object still lives for a while. Dead entries are cleared in the same pass.
    forms_.erase(std::remove_if(forms_.begin(), forms_.end(),
                                [form](const QPointer<QWidget>& p) { return p.isNull() || p == form; }),
                 forms_.end());
    released_.erase(std::remove_if(released_.begin(), released_.end(),
                                   [](const QPointer<QWidget>& p) { return p.isNull(); }),
                    released_.end());
    // Remembered until it is really gone: if the event loop never runs again, the destructor finds
    // the form here and deletes it.
    released_.emplace_back(form);
    form->deleteLater();
}

void Application::prune() {
    auto dead = [](const QPointer<QWidget>& p) { return p.isNull(); };
    forms_.erase(std::remove_if(forms_.begin(), forms_.end(), dead), forms_.end());
    released_.erase(std::remove_if(released_.begin(), released_.end(), dead), released_.end());
}

// --- Modal showing -------------------------------------------------------------------

void Application::refuseModalWithoutUser(const QWidget& window) const {
    // A modal script stands in for the user, so with one installed the window may open even when
    // interactive() is false.
    if (modalScript_ || interactive()) return;
    const QString name = window.windowTitle().isEmpty() ? window.objectName() : window.windowTitle();
    throw std::runtime_error(
        QStringLiteral(
            "The window \"%1\" waits for a user's answer and cannot be shown here (no one can answer it)")
            .arg(name)
            .toStdString());
}

int Application::showModal(QDialog& dialog) {
    refuseModalWithoutUser(dialog);
    // A named object, so the texts stay switched until the function returns, which covers the
    // whole time the dialog is up.
    const ScopedQtTexts qtTexts(languages_);
    dialog.setAttribute(Qt::WA_QuitOnClose, false);
    if (!modalScript_) return dialog.exec();

    const ModalScript script = modalScript_; // the script may replace itself
    // The script may delete the dialog; the QPointer then reads null and hideIfVisible() does
    // nothing.
    QPointer<QDialog> guardPtr(&dialog);
    dialog.setResult(0);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    const int result = script(dialog);
    hideIfVisible(guardPtr.data());
    return result;
}

int Application::showModal(QWidget& form) {
    // The static type may be QWidget while the object is a QDialog, which must run its own exec()
    // and keep its own result.
    if (auto* dialog = qobject_cast<QDialog*>(&form)) return showModal(*dialog);
    refuseModalWithoutUser(form);
    const ScopedQtTexts qtTexts(languages_);

    form.setAttribute(Qt::WA_QuitOnClose, false);
    // Modality works on windows only, so a form built as a child widget is turned into one first.
    if (!form.isWindow()) form.setWindowFlag(Qt::Window, true);
    // Clears the result of an earlier showing; otherwise a form closed without an answer would
    // return the old one.
    form.setProperty(ModalResultProperty, 0);
    const Qt::WindowModality previous = form.windowModality();
    form.setWindowModality(Qt::ApplicationModal);
    QPointer<QWidget> guardPtr(&form);
    int result = 0;
    if (modalScript_) {
        const ModalScript script = modalScript_;
        form.show();
        result = script(form);
        hideIfVisible(guardPtr.data());
    } else {
        QEventLoop loop;
        ModalWatcher watcher(form, loop);
        form.show();
        // A handler run by show() may already have hidden the form. A quit() sent before exec()
        // has no effect, so entering the loop then would wait for a hide that has already
        // happened.
        if (form.isVisible()) loop.exec(QEventLoop::DialogExec);
        // A form destroyed during the loop has no property left to read, so the result stays 0.
        if (guardPtr) result = modalResult(*guardPtr);
    }
    if (QWidget* alive = guardPtr.data()) {
        alive->hide();
        alive->setWindowModality(previous);
    }
    return result;
}

void Application::setModalResult(QWidget& form, int result) {
    if (auto* dialog = qobject_cast<QDialog*>(&form)) {
        dialog->done(result);
        return;
    }
    // Stored before hiding, because the hide makes ModalWatcher quit the loop and showModal() then
    // reads this property.
    form.setProperty(ModalResultProperty, result);
    form.hide();
}

int Application::modalResult(const QWidget& form) {
    if (auto* dialog = qobject_cast<const QDialog*>(&form)) return dialog->result();
    return form.property(ModalResultProperty).toInt();
}

// --- Message boxes -------------------------------------------------------------------

QString Application::messageTitle(MessageKind kind) const {
    return messageCaptions_.text(captionKey(kind));
}

QString Application::buttonCaption(int button) const {
    return messageCaptions_.text(captionKey(button));
}

int Application::messageBox(const QString& text, MessageKind kind, MessageButtons buttons) {
    // A box without a known button could not be answered, so it gets Ok.
    if (firstButton(buttons) == MessageButton::None) buttons = MessageButton::Ok;
    ShownMessage shown{kind, messageTitle(kind), text, buttons, MessageButton::None, true};

    // Scripted answers come before the test for a user, so they work in a process without one and
    // no widget is created.
    if (scriptingMessages_) {
        if (messageAnswers_.empty()) {
            shown.answer = escapeMessageButton(buttons);
            shown.answered = false;
        } else {
            shown.answer = messageAnswers_.front();
            messageAnswers_.pop_front();
        }
        shownMessages_.push_back(shown);
        return shown.answer;
    }
    if (!interactive()) return reportWithoutUser(std::move(shown));

    ensureQApplication();
    QMessageBox box(iconOf(kind), shown.title, text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setAttribute(Qt::WA_QuitOnClose, false);
    box.setObjectName(QStringLiteral("MessageBox"));
    markModuleWindow(box);
    box.setAccessibleName(shown.title);
    std::vector<std::pair<QAbstractButton*, int>> made;
    for (int button : AllMessageButtons) {
        if (!(buttons & button)) continue;
        QPushButton* pushButton = box.addButton(buttonCaption(button), roleOf(button));
        // The ampersand marks the shortcut letter on screen; the spoken name drops it, so "&Yes"
        // is read as "Yes".
        pushButton->setAccessibleName(buttonCaption(button).remove(QLatin1Char('&')));
        made.emplace_back(pushButton, button);
        if (button == defaultMessageButton(buttons)) box.setDefaultButton(pushButton);
        if (button == escapeMessageButton(buttons)) box.setEscapeButton(pushButton);
    }
    const int scripted = showModal(box);
    // Stands when no button was clicked, for instance when a script hides the box and returns
    // something that is not one of its buttons.
    shown.answer = escapeMessageButton(buttons);
    if (QAbstractButton* clicked = box.clickedButton()) {
        for (const auto& [pushButton, button] : made) {
            if (pushButton == clicked) shown.answer = button;
        }
    } else if (modalScript_ && (buttons & scripted) && firstButton(scripted) == scripted) {
        // A script may answer by returning a button instead of clicking one. It counts only if it
        // is a single button that the box offers: Yes and No combined fails, since firstButton()
        // gives back just one of the two.
        shown.answer = scripted;
    }
    shownMessages_.push_back(shown);
    return shown.answer;
}

int Application::reportWithoutUser(ShownMessage shown) {
    const QByteArray line = (shown.title + QStringLiteral(": ") + shown.text).toLocal8Bit();
    std::fprintf(stderr, "lotes_separacao: %s\n", line.constData());
    std::fflush(stderr);
    if (shown.kind == MessageKind::Error) {
        // The first error stays: it is usually the cause of the ones after it.
        auto& session = dbaccess::Session::defaultSession();
        // Takes the pending error out and puts it back, or stores this text when there was none.
        // After errors "A" and then "B" the session still holds "A".
        session.setPendingError(session.takePendingError().value_or(shown.text));
    }
    shown.answer = escapeMessageButton(shown.buttons);
    shown.answered = false;
    shownMessages_.push_back(shown);
    return shown.answer;
}

void Application::scriptMessageAnswers(std::deque<int> answers) {
    // Scripting stays on after the last answer is used up; later boxes take their escape button
    // until stopScriptingMessages() is called. A new call replaces the answers left over.
    scriptingMessages_ = true;
    messageAnswers_ = std::move(answers);
}

void Application::stopScriptingMessages() {
    // The record of boxes shown is kept, so it can still be read after scripting ends.
    scriptingMessages_ = false;
    messageAnswers_.clear();
}

// --- Clock, events, formats ----------------------------------------------------------

dbaccess::DateTime Application::now() const {
    return clock_ ? clock_() : dbaccess::DateTime::now();
}

void Application::processMessages() {
    // Does nothing before an application exists, as there is no event queue to serve yet.
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Application::setShortDateFormat(const QString& classicPattern) {
    // The pattern must be converted because Qt writes months as MM and reads mm as minutes:
    // "dd/mm/yyyy" has to become "dd/MM/yyyy". The setting is shared, so it affects other users of
    // formatSettings() too.
    dbaccess::formatSettings().shortDateFormat = qtDatePattern(classicPattern);
}

} // namespace platform
