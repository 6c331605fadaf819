/*
 * Writes the chosen item's text to the field and selects the item that matches the field's text.
 */
#include "DbComboBox.h"

#include "platform/ui/Application.h"

namespace platform {

DbComboBox::DbComboBox(QWidget* parent)
    : QComboBox(parent), link_(new DbFieldLink(this, [this] { showField(); })) {
    // activated comes from a user's choice, not from setCurrentIndex, so showField writes nothing
    // back.
    connect(this, &QComboBox::activated, this, [this](int index) {
        Application::instance().guard([&] {
            if (!link_->canModify()) {
                showField();
                return;
            }
            link_->writeText(itemText(index));
        });
    });
}

void DbComboBox::setItems(const QStringList& items) {
    clear();
    addItems(items);
    showField();
}

void DbComboBox::showField() {
    const dbaccess::Field* f = link_->field();
    // Text that is not in the list gives -1, which selects nothing.
    setCurrentIndex(f ? findText(f->asString()) : -1);
}

} // namespace platform
