#pragma once
// A check box over a field that stores one value when checked and another when unchecked
// (such as "S" and "N"). Any other stored value shows unchecked.
#include "platform/ui/DbFieldLink.h"

#include <QCheckBox>

namespace platform {

class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget* parent = nullptr);

    void setDataSource(dbaccess::DataSource* source) { link_->setDataSource(source); }
    void setDataField(const QString& fieldName) { link_->setFieldName(fieldName); }
    dbaccess::Field* field() const { return link_->field(); }

    const QString& valueChecked() const { return valueChecked_; }
    const QString& valueUnchecked() const { return valueUnchecked_; }
    void setValueChecked(const QString& v);
    void setValueUnchecked(const QString& v);

private:
    void showField();

    DbFieldLink* link_;
    QString valueChecked_ = QStringLiteral("True");
    QString valueUnchecked_ = QStringLiteral("False");
};

} // namespace platform
