#pragma once
// A date edit bound to a date field, typed through the mask dd/mm/yyyy. An empty box is
// a null date; a date that does not exist is refused when the edit is left.
#include "platform/ui/DbFieldLink.h"

#include <QLineEdit>

namespace platform {

class DbDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);

    void setDataSource(dbaccess::DataSource* source) { link_->setDataSource(source); }
    void setDataField(const QString& fieldName) { link_->setFieldName(fieldName); }
    dbaccess::Field* field() const { return link_->field(); }

    // Writes the typed date into the field; raises ConversionError for a date that does
    // not exist, naming the text.
    void commit();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();

    DbFieldLink* link_;
    bool modified_ = false;
};

} // namespace platform
