/*
 * Gives access to one column of a dataset's current row, converting between what the engine stored
 * and the field's kind. A field holds no value of its own: reads ask the owning Query for the
 * current or old value by column index, and writes go into the Query's edit buffer and are then
 * announced to its data sources. Reading tolerates a value that does not convert, while writing
 * lets the conversion error out.
 */
#include "Field.h"

#include "DataSource.h"
#include "DatabaseError.h"
#include "Query.h"

namespace dbaccess {

namespace {

// The value a field of this kind shows, whatever the engine stored.
Variant asKind(FieldKind kind, const Variant& v) {
    // Null stays null for every kind, so the conversions below see real values only.
    if (v.isNull()) return v;
    switch (kind) {
    case FieldKind::Float:
        return v.type() == Variant::Type::Real ? v : Variant(v.toReal());
    case FieldKind::Integer:
        return v.type() == Variant::Type::Int ? v : Variant(v.toInt());
    case FieldKind::DateTime:
        return v.type() == Variant::Type::DateTime ? v : Variant(v.toDateTime());
    case FieldKind::Boolean:
        return v.type() == Variant::Type::Bool ? v : Variant(v.toBool());
    case FieldKind::Text:
        return v.type() == Variant::Type::Text ? v : Variant(v.toText());
    case FieldKind::Blob:
        return v.type() == Variant::Type::Bytes ? v : Variant::fromBytes(v.toBytes());
    case FieldKind::Unknown:
        return v;
    }
    return v;
}

} // namespace

Variant fieldValueOfKind(FieldKind kind, const Variant& v) {
    try {
        return asKind(kind, v);
    } catch (const ConversionError&) {
        return v; // a value the engine stored that does not fit the column: show it as it is
    }
}

Field::Field(Query& owner, int index, const QString& name, FieldKind kind, int size)
    : owner_(&owner), index_(index), name_(name), kind_(kind), size_(size) {}

Field::Class Field::fieldClass() const {
    switch (kind_) {
    case FieldKind::Text:
        return Class::Text;
    case FieldKind::DateTime:
        return Class::DateTime;
    case FieldKind::Float:
    case FieldKind::Integer:
        return Class::Numeric;
    case FieldKind::Blob:
        return Class::Blob;
    case FieldKind::Boolean:
    case FieldKind::Unknown:
        return Class::Other;
    }
    return Class::Other;
}

Variant Field::value() const {
    return fieldValueOfKind(kind_, owner_->currentValue(index_));
}

Variant Field::oldValue() const {
    return fieldValueOfKind(kind_, owner_->currentOldValue(index_));
}

void Field::setValue(const Variant& v) {
    const Query::State state = owner_->state();
    if (state != Query::State::Edit && state != Query::State::Insert)
        throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    // Calls asKind directly, so a value that does not convert raises ConversionError before the
    // buffer is touched, unlike a read, which shows it as it is.
    owner_->setCurrentValue(index_, asKind(kind_, v));
    if (kind_ == FieldKind::Blob) modified_ = true;
    owner_->notify([this](DataSource& ds) { emit ds.dataChanged(this); });
}

void Field::setAsString(const QString& text) {
    // Empty text does not reach the conversion: it makes the field null, text fields included.
    if (text.isEmpty()) {
        setValue(Variant());
        return;
    }
    setValue(Variant(text));
}

} // namespace dbaccess
