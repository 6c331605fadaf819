#pragma once
// A drop-down list of fixed items over a text field: choosing an item writes its text.
#include "platform/ui/DbFieldLink.h"

#include <QComboBox>

namespace platform {

class DbComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget* parent = nullptr);

    void setDataSource(dbaccess::DataSource* source) { link_->setDataSource(source); }
    void setDataField(const QString& fieldName) { link_->setFieldName(fieldName); }
    dbaccess::Field* field() const { return link_->field(); }
    void setItems(const QStringList& items);

private:
    void showField();

    DbFieldLink* link_;
};

} // namespace platform
