/*
 * Shows a field as a tick and writes one of two texts back on a click; showField, also the link's
 * callback, sets the box from the field.
 */
#include "DbCheckBox.h"

#include "platform/ui/Application.h"

namespace platform {

DbCheckBox::DbCheckBox(QWidget* parent)
    : QCheckBox(parent), link_(new DbFieldLink(this, [this] { showField(); })) {
    // clicked, unlike toggled, is not emitted by setChecked, so showField does not trigger a
    // write.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) {
        Application::instance().guard([&] {
            if (!link_->canModify()) {
                // The click has already flipped the box; this puts the field's state back.
                showField();
                return;
            }
            try {
                link_->write(dbaccess::Variant(checked ? valueChecked_ : valueUnchecked_));
            } catch (...) {
                showField();
                throw;
            }
        });
    });
    showField();
}

void DbCheckBox::setValueChecked(const QString& v) {
    valueChecked_ = v;
    showField();
}

void DbCheckBox::setValueUnchecked(const QString& v) {
    valueUnchecked_ = v;
    showField();
}

void DbCheckBox::showField() {
    const dbaccess::Field* f = link_->field();
    setChecked(f && !f->isNull() && f->asString() == valueChecked_);
    setEnabled(f != nullptr);
}

} // namespace platform
