#pragma once
// A drop-down list over the rows of a dataset that is not bound to any field: each item
// shows the list field of a row and stands for its key field. Choosing an item, or setting
// the key, makes that row the dataset's current row. closeUp fires each time the list
// closes, whether or not the choice changed, and for each choice made with the keys while
// it is closed, after the dataset has moved to the choice.
#include "platform/db/DataSource.h"
#include "platform/db/Variant.h"

#include <QComboBox>
#include <QPointer>
#include <vector>

namespace lots {

class KeyLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit KeyLookupComboBox(QWidget* parent = nullptr);

    void setListSource(dbaccess::DataSource* source);
    void setKeyField(const QString& name) { keyField_ = name; }
    void setListField(const QString& name) { listField_ = name; }

    // The key of the item shown; null when none is.
    dbaccess::Variant keyValue() const;
    // Shows the item with this key and moves the dataset to its row; shows none when no
    // row has it.
    void setKeyValue(const dbaccess::Variant& key);

    void hidePopup() override;

signals:
    void closeUp();

private:
    void rebuild();
    void moveListTo(int index);
    void announceCloseUp();

    QPointer<dbaccess::DataSource> listSource_;
    std::vector<QMetaObject::Connection> connections_;
    QString keyField_;
    QString listField_;
    std::vector<dbaccess::Variant> keys_;
    bool closeUpPending_ = false;
};

} // namespace lots
