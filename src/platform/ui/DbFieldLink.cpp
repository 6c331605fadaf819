/*
 * Sits between a data source's signals and a control's redraw callback. Signals lead to refresh(),
 * which runs the callback unless writing_ is set. Input goes the other way: write() and
 * writeText() find the field, enter edit through startEdit() and set the value with writing_ on.
 * The field is looked up by name at each use, so no Field pointer is kept across a close and
 * reopen.
 */
#include "DbFieldLink.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/FormatSettings.h"
#include "platform/ui/DisplayFormat.h"

namespace platform {

using dbaccess::Field;
using dbaccess::Query;

DbFieldLink::DbFieldLink(QObject* parent, std::function<void()> refresh)
    : QObject(parent), refresh_(std::move(refresh)) {}

void DbFieldLink::setDataSource(dbaccess::DataSource* source) {
    // Without this a replaced source would still refresh the control, and setting the same source
    // twice would refresh it twice per signal.
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    source_ = source;
    if (source) {
        auto again = [this] { refresh(); };
        connections_.push_back(connect(source, &dbaccess::DataSource::opened, this, again));
        connections_.push_back(connect(source, &dbaccess::DataSource::closed, this, again));
        connections_.push_back(connect(source, &dbaccess::DataSource::scrolled, this, again));
        connections_.push_back(connect(source, &dbaccess::DataSource::stateChanged, this, again));
        connections_.push_back(
            connect(source, &dbaccess::DataSource::dataChanged, this, [this](const Field* f) {
                if (!f || f == field()) refresh();
            }));
    }
    refresh();
}

void DbFieldLink::setFieldName(const QString& name) {
    fieldName_ = name;
    refresh();
}

Field* DbFieldLink::field() const {
    Query* q = dataSet();
    return q && q->isActive() && !fieldName_.isEmpty() ? q->findField(fieldName_) : nullptr;
}

bool DbFieldLink::canModify() const {
    const Field* f = field();
    return f && !f->readOnly;
}

void DbFieldLink::startEdit() {
    Query* q = dataSet();
    if (!q || !q->isActive()) return;
    if (q->state() == Query::State::Browse) {
        // A state change signalled from within edit() would otherwise redraw the control from the
        // old value, over what the user has begun to type.
        writing_ = true;
        try {
            q->edit();
        } catch (...) {
            writing_ = false;
            throw;
        }
        writing_ = false;
    }
}

void DbFieldLink::write(const dbaccess::Variant& value) {
    Field* f = field();
    if (!f) throw dbaccess::DatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName_));
    startEdit();
    // Set only after startEdit(), which leaves the flag false once it has entered edit.
    writing_ = true;
    try {
        f->setValue(value);
    } catch (...) {
        // A refused value must not leave the flag on, or the control would ignore later refreshes.
        writing_ = false;
        throw;
    }
    writing_ = false;
}

void DbFieldLink::writeText(const QString& text) {
    Field* f = field();
    if (!f) throw dbaccess::DatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName_));
    startEdit();
    writing_ = true;
    try {
        f->setAsString(text);
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
}

QString DbFieldLink::displayText() const {
    const Field* f = field();
    // A null number shows as blank, not as a formatted zero.
    if (!f || f->isNull()) return QString();
    if (f->fieldClass() == Field::Class::Numeric && !f->displayFormat.isEmpty())
        return formatFloat(f->displayFormat, f->asFloat(), dbaccess::formatSettings().locale);
    return f->asString();
}

void DbFieldLink::refresh() {
    if (!writing_ && refresh_) refresh_();
}

} // namespace platform
