#pragma once
// A screen's context menu built from a table of its entries, in order: an item with its
// name, caption and key, the button it stands for (the item's state follows it) and its
// click handler, or a separator of that name.
#include <QKeySequence>
#include <QString>

#include <functional>
#include <initializer_list>

class QAction;
class QWidget;

namespace platform {
class ContextMenu;
class MenuItem;
class SpeedButton;
} // namespace platform

namespace framework {

struct ScreenMenuEntry {
    platform::MenuItem** item = nullptr; // where the item goes; null for a separator
    QAction** separator = nullptr;       // where the separator goes; null for an item
    QString name;
    QString caption;
    QKeySequence key;
    platform::SpeedButton* button = nullptr;
    std::function<void()> click;
};

// Separator entries: {nullptr, &N1, "N1"}.
platform::ContextMenu* buildScreenMenu(QWidget* form, const QString& name,
                                       std::initializer_list<ScreenMenuEntry> entries);

} // namespace framework
