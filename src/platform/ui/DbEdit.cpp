#include "DbEdit.h"

#include "platform/db/DatabaseError.h"
#include "platform/ui/Application.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace platform {

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent), link_(new DbFieldLink(this, [this] { showField(); })) {
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& text) { Application::instance().guard([&] { typed(text); }); });
    showField();
}

void DbEdit::showField() {
    const dbaccess::Field* f = link_->field();
    setReadOnly(locked_ || !link_->canModify());
    if (!f) {
        setText(QString());
    } else if (hasFocus()) {
        setText(f->asString());
    } else {
        setText(link_->displayText());
    }
    if (f && f->size() > 0 && f->fieldClass() == dbaccess::Field::Class::Text) setMaxLength(f->size());
    modified_ = false;
}

void DbEdit::typed(const QString& text) {
    if (!link_->canModify()) return;
    modified_ = true;
    link_->startEdit();
    const dbaccess::Field* f = link_->field();
    if (f && f->fieldClass() == dbaccess::Field::Class::Text) {
        link_->writeText(text);
        modified_ = false;
    } else {
        try {
            link_->writeText(text);
            modified_ = false;
        } catch (const dbaccess::ConversionError&) {
            // still being typed; written when the edit is left
        }
    }
}

void DbEdit::exitCheck() {
    if (modified_) {
        link_->writeText(text());
        modified_ = false;
    }
    if (onExit_) onExit_(*this);
}

void DbEdit::setLocked(bool locked) {
    locked_ = locked;
    setReadOnly(locked_ || !link_->canModify());
}

void DbEdit::keyPressEvent(QKeyEvent* event) {
    // Alt with a letter is an access key, never text: one whose button is disabled types
    // nothing into the box.
    if ((event->modifiers() & Qt::AltModifier) && !(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DbEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (const dbaccess::Field* f = link_->field(); f && !modified_) setText(f->asString());
}

void DbEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Only a move to another control is an exit; the window losing activation is not.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Application::instance().guard([this] { exitCheck(); });
    if (!modified_) showField();
}

} // namespace platform
