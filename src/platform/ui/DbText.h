/*
 * Hands the source and field name to a link that calls back into the label; nothing here writes to
 * the field.
 */
#pragma once
// A label showing a field's display text.
#include "platform/ui/DbFieldLink.h"

#include <QLabel>

namespace platform {

class DbText : public QLabel {
    Q_OBJECT
public:
    explicit DbText(QWidget* parent = nullptr);

    void setDataSource(dbaccess::DataSource* source) { link_->setDataSource(source); }
    void setDataField(const QString& fieldName) { link_->setFieldName(fieldName); }
    dbaccess::Field* field() const { return link_->field(); }

private:
    // Deleted by Qt as the label's child.
    DbFieldLink* link_;
};

} // namespace platform
