/*
 * Keeps typed text in the box until the edit is left, when commit parses it and writes a date or
 * null to the field. showField goes the other way and clears modified_, so an untouched box writes
 * nothing.
 */
#include "DbDateEdit.h"

#include "platform/db/ValueMessages.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/Application.h"

#include <QDate>
#include <QFocusEvent>

namespace platform {

namespace {
QString dateMask() {
    return QStringLiteral("00/00/0000;_");
}
QString datePattern() {
    return QStringLiteral("dd/MM/yyyy");
}
} // namespace

DbDateEdit::DbDateEdit(QWidget* parent)
    : QLineEdit(parent), link_(new DbFieldLink(this, [this] { showField(); })) {
    setInputMask(dateMask());
    // setText does not emit textEdited, so a refresh by showField does not count as typing.
    connect(this, &QLineEdit::textEdited, this, [this] {
        Application::instance().guard([this] {
            if (!link_->canModify()) return;
            modified_ = true;
            link_->startEdit();
        });
    });
    showField();
}

void DbDateEdit::showField() {
    const dbaccess::Field* f = link_->field();
    setReadOnly(!link_->canModify());
    if (!f || f->isNull())
        setText(QString());
    else
        setText(f->asDateTime().date().toString(datePattern()));
    modified_ = false;
}

void DbDateEdit::commit() {
    if (!modified_) return;
    QString typed = text();
    // With nothing typed the mask still leaves "//" in text(), so the slashes go before the empty
    // test.
    typed.remove(QLatin1Char('/'));
    if (typed.trimmed().isEmpty()) {
        link_->write(dbaccess::Variant());
    } else {
        const QDate date = QDate::fromString(text(), datePattern());
        // 31/02/2026 ends here; modified_ stays true, so the next exit checks the text again.
        if (!date.isValid())
            throw dbaccess::invalidValue(text(), dbaccess::ValueKind::Date);
        link_->write(dbaccess::Variant(dbaccess::DateTime::fromQDate(date)));
    }
    modified_ = false;
}

void DbDateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Only a move to another control is an exit; the window losing activation is not.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Application::instance().guard([this] { commit(); });
}

} // namespace platform
