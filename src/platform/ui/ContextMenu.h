#pragma once
// Context menus whose items stand for tool bar buttons and carry the keyboard shortcuts.
//
// An item's click runs its replaceable handler; by default it performs the click of its
// target button, so the item works while the button is hidden. Shortcuts are not Qt
// shortcuts (those become ambiguous when two menus share a key): one key dispatcher looks
// at every key press in the module's own windows first (a host's windows get their keys as
// Qt delivers them) and offers it to the menu attached to the widget that receives it, then
// to the menus of its parents up to the window; the first enabled, visible item with that
// shortcut fires and the key goes no further. A key no menu takes is offered to the
// window's key preview (forms that see keys before their controls), then to the control
// itself.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <functional>

class QKeyEvent;

namespace platform {

class SpeedButton;

class MenuItem : public QAction {
    Q_OBJECT
public:
    using ClickHandler = std::function<void()>;

    MenuItem(QObject* parent, const QString& name, const QString& caption, const QKeySequence& key = {},
             SpeedButton* target = nullptr);

    // The button the default handler clicks.
    void setTarget(SpeedButton* target) { target_ = target; }
    SpeedButton* target() const { return target_; }

    // Replaces what the item does; an empty handler restores the click of the target.
    void setClickHandler(ClickHandler handler) { clickHandler_ = std::move(handler); }

    // Runs the handler (or clicks the target). Exceptions propagate to the caller; a
    // triggered item runs this through the application's guard.
    void performClick();

private:
    QPointer<SpeedButton> target_;
    ClickHandler clickHandler_;
};

class ContextMenu : public QMenu {
    Q_OBJECT
public:
    ContextMenu(QWidget* parent, const QString& name);
    ~ContextMenu() override;

    MenuItem* addItem(const QString& name, const QString& caption, const QKeySequence& key = {},
                      SpeedButton* target = nullptr);
    // A separator line ("-") with a component name.
    QAction* addSeparatorItem(const QString& name);
    MenuItem* item(const QString& name) const;

    // Makes this the context menu of owner: it pops up on a right click there, and its
    // shortcuts work while the focus is on owner or inside it. nullptr detaches.
    void attachTo(QWidget* owner);
    QWidget* owner() const { return owner_; }
    static ContextMenu* attachedTo(const QWidget* widget);

    // The enabled, visible item whose shortcut is this key combination, if any.
    MenuItem* itemForKey(QKeyCombination key) const;

    // Offers a key to the menus of receiver and its parents up to its window, in that
    // order; fires the first matching item and returns true when one did.
    static bool dispatchShortcut(QWidget* receiver, QKeyCombination key);

private:
    QPointer<QWidget> owner_;
};

// A window that sees key presses before its controls (after the menu shortcuts).
// Return true to swallow the key.
class KeyPreview {
public:
    KeyPreview();
    KeyPreview(const KeyPreview&) = delete;
    KeyPreview& operator=(const KeyPreview&) = delete;
    virtual ~KeyPreview();

    virtual bool previewKeyPress(QKeyEvent& event) = 0;
    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on) { keyPreview_ = on; }

private:
    bool keyPreview_ = true;
};

// The key combination a key press stands for (keypad Enter counts as Return).
QKeyCombination keyCombination(const QKeyEvent& event);

} // namespace platform
