#pragma once
// Binds a control to one field of a DataSource's dataset: tells the control when to show
// the field again (open, close, scroll, a change of the field or of the whole row, a state
// change) and writes the control's input into the field, putting the dataset in edit first.
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

namespace platform {

class DbFieldLink : public QObject {
    Q_OBJECT
public:
    DbFieldLink(QObject* parent, std::function<void()> refresh);

    dbaccess::DataSource* dataSource() const { return source_; }
    void setDataSource(dbaccess::DataSource* source);
    const QString& fieldName() const { return fieldName_; }
    void setFieldName(const QString& name);

    dbaccess::Query* dataSet() const { return source_ ? source_->dataSet() : nullptr; }
    // The bound field, null while the dataset is closed or has no such field.
    dbaccess::Field* field() const;
    // The field can take input: an open dataset, a field that is not read-only.
    bool canModify() const;

    // Puts the dataset in edit when it is browsing (an empty dataset appends) and sets the
    // field. The control is not refreshed by its own write.
    void write(const dbaccess::Variant& value);
    void writeText(const QString& text);
    // Puts the dataset in edit without changing anything (the first key typed).
    void startEdit();

    // The text the field shows: its display format for numbers, else the value's text.
    QString displayText() const;

    void refresh();

private:
    QPointer<dbaccess::DataSource> source_;
    QString fieldName_;
    std::function<void()> refresh_;
    std::vector<QMetaObject::Connection> connections_;
    bool writing_ = false;
};

} // namespace platform
