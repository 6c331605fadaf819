#pragma once
// A drop-down list filled from another dataset: each item shows the list field and stands
// for the key field's value; choosing one writes its key into the bound field.
#include "platform/ui/DbFieldLink.h"

#include <QComboBox>

namespace platform {

class DbLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DbLookupComboBox(QWidget* parent = nullptr);

    void setDataSource(dbaccess::DataSource* source) { link_->setDataSource(source); }
    void setDataField(const QString& fieldName) { link_->setFieldName(fieldName); }
    dbaccess::Field* field() const { return link_->field(); }

    // The dataset of the list, its key field and the field it shows.
    void setListSource(dbaccess::DataSource* source);
    void setKeyField(const QString& name);
    void setListField(const QString& name);

    // The key of the item shown, null when none is.
    dbaccess::Variant keyValue() const;

private:
    void rebuild();
    void showField();

    DbFieldLink* link_;
    QPointer<dbaccess::DataSource> listSource_;
    std::vector<QMetaObject::Connection> listConnections_;
    QString keyField_;
    QString listField_;
    std::vector<dbaccess::Variant> keys_;
};

} // namespace platform
