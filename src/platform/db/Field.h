#pragma once
// A field of an open dataset, in select-list order. Reads and writes go through the
// dataset's current row (or its edit buffer while editing or inserting).
#include "FieldKind.h"
#include "Variant.h"

#include <QString>

namespace dbaccess {

class Query;

class Field {
public:
    // The class-like kind the screens test.
    enum class Class { Text, DateTime, Numeric, Blob, Other };

    Field(Query& owner, int index, const QString& name, FieldKind kind, int size);

    const QString& name() const { return name_; }
    int index() const { return index_; }
    FieldKind kind() const { return kind_; }
    Class fieldClass() const;
    int size() const { return size_; }
    bool isBlob() const { return kind_ == FieldKind::Blob; }
    Query& dataSet() const { return *owner_; }

    // Value of the current row (the edit buffer while editing or inserting).
    Variant value() const;
    // Value as read from the database (the cache's original for a changed row); null for an inserted row.
    Variant oldValue() const;
    // Raises DatabaseError unless the dataset is in edit or insert state.
    void setValue(const Variant& v);
    void clear() { setValue(Variant()); }

    bool isNull() const { return value().isNull(); }
    QString asString() const { return value().toText(); }
    double asFloat() const { return value().toReal(); }
    std::int64_t asInteger() const { return value().toInt(); }
    DateTime asDateTime() const { return value().toDateTime(); }
    // Converts the text to the field's kind; empty text is null.
    void setAsString(const QString& text);

    // Set when a large-object field was written since the row entered edit or insert.
    bool modified() const { return modified_; }
    void setModified(bool m) { modified_ = m; }

    QString displayLabel;  // caption; the field name when empty
    QString displayFormat; // e.g. "#,0.000"
    bool visible = true;
    bool readOnly = false;

private:
    Query* owner_;
    int index_;
    QString name_;
    FieldKind kind_;
    int size_;
    bool modified_ = false;
};

// The value as a field of that kind shows it (a Float field gives a Real, a DateTime
// field a DateTime); a stored value that does not convert is returned unchanged.
Variant fieldValueOfKind(FieldKind kind, const Variant& v);

} // namespace dbaccess
