/*
 * Walks the table once, in order, turns each entry into a menu item or a separator, and hands the
 * created objects back through the pointers held in the entry.
 */
#include "framework/ScreenMenu.h"

#include "platform/ui/ContextMenu.h"
#include "platform/ui/SpeedButton.h"

namespace framework {

platform::ContextMenu* buildScreenMenu(QWidget* form, const QString& name,
                                       std::initializer_list<ScreenMenuEntry> entries) {
    auto* menu = new platform::ContextMenu(form, name);
    for (const ScreenMenuEntry& e : entries) {
        // The separator pointer alone decides the case, so caption, key, button and click of such
        // an entry are ignored.
        if (e.separator) {
            *e.separator = menu->addSeparatorItem(e.name);
            continue;
        }
        platform::MenuItem* item = menu->addItem(e.name, e.caption, e.key, e.button);
        if (e.click) item->setClickHandler(e.click);
        if (e.item) *e.item = item;
    }
    return menu;
}

} // namespace framework
