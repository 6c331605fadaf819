#pragma once
// A one-line edit bound to a field. The first key typed puts the dataset in edit; the
// text goes into the field as it is typed (a number still being typed is written when
// the edit is left). Leaving the edit runs its exit handler, which can be taken off and
// put back (the screens do that around their own checks).
#include "platform/ui/DbFieldLink.h"

#include <QLineEdit>
#include <functional>

namespace platform {

class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    using ExitHandler = std::function<void(DbEdit&)>;

    explicit DbEdit(QWidget* parent = nullptr);

    DbFieldLink& link() { return *link_; }
    void setDataSource(dbaccess::DataSource* source) { link_->setDataSource(source); }
    void setDataField(const QString& fieldName) { link_->setFieldName(fieldName); }
    dbaccess::Field* field() const { return link_->field(); }

    const ExitHandler& onExit() const { return onExit_; }
    void setOnExit(ExitHandler handler) { onExit_ = std::move(handler); }

    // A locked edit takes no typing whatever its field allows (a screen opened read-only).
    void setLocked(bool locked);
    bool isLocked() const { return locked_; }

    // Writes the text into the field and runs the exit handler, as leaving the edit does;
    // errors go to the caller.
    void exitCheck();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    void typed(const QString& text);

    DbFieldLink* link_;
    ExitHandler onExit_;
    bool modified_ = false;
    bool locked_ = false;
};

} // namespace platform
