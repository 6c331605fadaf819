#include "platform/ui/ContextMenu.h"

#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <algorithm>
#include <vector>

namespace platform {

namespace {

const char* const AttachedMenuProperty = "platformContextMenu";

// The menus alive in the process; each marks the window it lives in as the module's.
std::vector<const ContextMenu*>& liveMenus() {
    static std::vector<const ContextMenu*> menus;
    return menus;
}

bool holdsMenu(const QWidget* window) {
    return std::any_of(liveMenus().begin(), liveMenus().end(), [window](const ContextMenu* menu) {
        return (menu->parentWidget() != nullptr && menu->parentWidget()->window() == window) ||
               (menu->owner() != nullptr && menu->owner()->window() == window);
    });
}

// The key dispatcher sees the keys of every window in the process, but acts only in the
// module's own: a window marked as the module's, a form that previews its keys, a window
// holding one of its menus, or a window these parent (the dialogs the module opens). The
// host's windows get their keys exactly as Qt delivers them.
bool isModuleWindow(const QWidget* window) {
    for (const QWidget* w = window; w != nullptr;
         w = w->parentWidget() != nullptr ? w->parentWidget()->window() : nullptr) {
        if (isMarkedModuleWindow(*w) || dynamic_cast<const KeyPreview*>(w) != nullptr || holdsMenu(w)) return true;
    }
    return false;
}

// Two captions of one window with the same access key ("&Print", "&Pendências"): Qt then
// fires neither. The first button in the window's tab order that can be pressed acts, as
// users of these screens expect.
bool resolveSharedAccessKey(QWidget* receiver, const QShortcutEvent& event) {
    if (!event.isAmbiguous()) return false;
    QWidget* window = receiver->window();
    for (QWidget* w = window->nextInFocusChain(); w != nullptr && w != window; w = w->nextInFocusChain()) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (button == nullptr || button->window() != window || !button->isVisible() || !button->isEnabled())
            continue;
        if (QKeySequence::mnemonic(button->text()) != event.key()) continue;
        button->click();
        return true;
    }
    return false;
}

// Sees every key press of the process before its receiver does; exists while some menu
// or key-preview window does.
class KeyDispatcher : public QObject {
public:
    KeyDispatcher() { QCoreApplication::instance()->installEventFilter(this); }
    ~KeyDispatcher() override {
        if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Shortcut && type != QEvent::KeyPress) || !watched->isWidgetType()) return false;
        auto* receiver = static_cast<QWidget*>(watched);
        if (!isModuleWindow(receiver->window())) return false;
        if (type == QEvent::Shortcut) return resolveSharedAccessKey(receiver, *static_cast<QShortcutEvent*>(event));
        // A key press travels from the focused control up its parents; look once, at the
        // first receiver. Open popup menus handle their own keys.
        QWidget* focus = QApplication::focusWidget();
        if (focus != nullptr && focus != receiver && receiver->isAncestorOf(focus)) return false;
        if (qobject_cast<QMenu*>(receiver) != nullptr) return false;
        auto& keyEvent = *static_cast<QKeyEvent*>(event);
        switch (keyEvent.key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
        case Qt::Key_unknown:
            return false;
        default:
            break;
        }
        if (ContextMenu::dispatchShortcut(receiver, keyCombination(keyEvent))) return true;
        if (auto* preview = dynamic_cast<KeyPreview*>(receiver->window())) {
            if (preview->keyPreview()) return preview->previewKeyPress(keyEvent);
        }
        return false;
    }
};

int dispatcherUsers = 0;
KeyDispatcher* dispatcher = nullptr;

void acquireDispatcher() {
    if (dispatcherUsers++ == 0) {
        Application::instance().ensureQApplication();
        dispatcher = new KeyDispatcher();
    }
}

void releaseDispatcher() {
    if (--dispatcherUsers == 0) {
        delete dispatcher;
        dispatcher = nullptr;
    }
}

} // namespace

QKeyCombination keyCombination(const QKeyEvent& event) {
    int key = event.key();
    if (key == Qt::Key_Enter) key = Qt::Key_Return;
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return QKeyCombination(modifiers, Qt::Key(key));
}

// --- MenuItem ------------------------------------------------------------------------

MenuItem::MenuItem(QObject* parent, const QString& name, const QString& caption, const QKeySequence& key,
                   SpeedButton* target)
    : QAction(caption, parent), target_(target) {
    setObjectName(name);
    // Shown in the menu; fired by the key dispatcher, never by Qt's shortcut map.
    setShortcutContext(Qt::WidgetShortcut);
    setShortcut(key);
    connectGuarded(this, &QAction::triggered, this, [this] { performClick(); });
}

void MenuItem::performClick() {
    if (clickHandler_) {
        const ClickHandler handler = clickHandler_; // the handler may replace itself
        handler();
    } else if (target_) {
        target_->performClick();
    }
}

// --- ContextMenu ---------------------------------------------------------------------

ContextMenu::ContextMenu(QWidget* parent, const QString& name) : QMenu(parent) {
    acquireDispatcher();
    liveMenus().push_back(this);
    setObjectName(name);
}

ContextMenu::~ContextMenu() {
    attachTo(nullptr);
    liveMenus().erase(std::remove(liveMenus().begin(), liveMenus().end(), this), liveMenus().end());
    releaseDispatcher();
}

MenuItem* ContextMenu::addItem(const QString& name, const QString& caption, const QKeySequence& key,
                               SpeedButton* target) {
    auto* item = new MenuItem(this, name, caption, key, target);
    addAction(item);
    return item;
}

QAction* ContextMenu::addSeparatorItem(const QString& name) {
    QAction* separator = addSeparator();
    separator->setObjectName(name);
    return separator;
}

MenuItem* ContextMenu::item(const QString& name) const {
    for (QAction* action : actions()) {
        if (action->objectName() == name) return qobject_cast<MenuItem*>(action);
    }
    return nullptr;
}

void ContextMenu::attachTo(QWidget* owner) {
    if (owner_ == owner) return;
    if (owner_) {
        if (attachedTo(owner_) == this) owner_->setProperty(AttachedMenuProperty, QVariant());
        disconnect(owner_, &QWidget::customContextMenuRequested, this, nullptr);
        owner_->setContextMenuPolicy(Qt::DefaultContextMenu);
    }
    owner_ = owner;
    if (owner == nullptr) return;
    if (ContextMenu* previous = attachedTo(owner)) previous->attachTo(nullptr);
    owner->setProperty(AttachedMenuProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    owner->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(owner, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popup(owner_->mapToGlobal(pos)); });
}

ContextMenu* ContextMenu::attachedTo(const QWidget* widget) {
    if (widget == nullptr) return nullptr;
    return qobject_cast<ContextMenu*>(widget->property(AttachedMenuProperty).value<QObject*>());
}

MenuItem* ContextMenu::itemForKey(QKeyCombination key) const {
    if (!isEnabled()) return nullptr;
    for (QAction* action : actions()) {
        auto* menuItem = qobject_cast<MenuItem*>(action);
        if (menuItem == nullptr || !menuItem->isEnabled() || !menuItem->isVisible()) continue;
        const QKeySequence shortcut = menuItem->shortcut();
        if (shortcut.count() == 1 && shortcut[0] == key) return menuItem;
    }
    return nullptr;
}

bool ContextMenu::dispatchShortcut(QWidget* receiver, QKeyCombination key) {
    for (QWidget* widget = receiver; widget != nullptr;
         widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        if (MenuItem* found = attachedTo(widget) ? attachedTo(widget)->itemForKey(key) : nullptr) {
            found->trigger();
            return true;
        }
    }
    return false;
}

// --- KeyPreview ----------------------------------------------------------------------

KeyPreview::KeyPreview() {
    acquireDispatcher();
}

KeyPreview::~KeyPreview() {
    releaseDispatcher();
}

} // namespace platform
