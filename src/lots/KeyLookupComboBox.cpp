#include "lots/KeyLookupComboBox.h"

#include "platform/db/Query.h"
#include "platform/ui/Application.h"

namespace lots {

namespace {

bool sameKey(const dbaccess::Variant& a, const dbaccess::Variant& b) {
    if (a.isNull() || b.isNull()) return false;
    if (a.type() == dbaccess::Variant::Type::Text || b.type() == dbaccess::Variant::Type::Text)
        return a.toText() == b.toText();
    return a.toReal() == b.toReal();
}

} // namespace

KeyLookupComboBox::KeyLookupComboBox(QWidget* parent) : QComboBox(parent) {
    // A choice made with the keys while the list is closed (arrows, Home, End, a letter) is
    // a pick as much as one from the open list: closeUp fires for it too, so a screen that
    // searches on closeUp never shows one row of the dataset over results for another.
    platform::connectGuarded(this, &QComboBox::activated, this, [this](int index) {
        moveListTo(index);
        closeUpPending_ = true;
        announceCloseUp();
    });
}

void KeyLookupComboBox::setListSource(dbaccess::DataSource* source) {
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    listSource_ = source;
    if (source != nullptr) {
        connections_.push_back(connect(source, &dbaccess::DataSource::opened, this, [this] { rebuild(); }));
        connections_.push_back(connect(source, &dbaccess::DataSource::closed, this, [this] { rebuild(); }));
    }
    rebuild();
}

// Reads the rows without moving the dataset; the item shown stays when its key is still listed.
void KeyLookupComboBox::rebuild() {
    const dbaccess::Variant shown = keyValue();
    clear();
    keys_.clear();
    dbaccess::Query* q = listSource_ ? listSource_->dataSet() : nullptr;
    const dbaccess::Field* key = q != nullptr && q->isActive() ? q->findField(keyField_) : nullptr;
    const dbaccess::Field* text = q != nullptr && q->isActive() ? q->findField(listField_) : nullptr;
    if (key == nullptr || text == nullptr) return;
    for (int r = 0; r < q->viewRowCount(); ++r) {
        keys_.push_back(q->viewValue(r, key->index()));
        addItem(q->viewValue(r, text->index()).toText());
    }
    int found = -1;
    for (std::size_t i = 0; i < keys_.size() && found < 0; ++i) {
        if (sameKey(keys_[i], shown)) found = int(i);
    }
    setCurrentIndex(found);
}

dbaccess::Variant KeyLookupComboBox::keyValue() const {
    const int index = currentIndex();
    return index >= 0 && index < int(keys_.size()) ? keys_[std::size_t(index)] : dbaccess::Variant();
}

void KeyLookupComboBox::setKeyValue(const dbaccess::Variant& key) {
    int found = -1;
    for (std::size_t i = 0; i < keys_.size() && found < 0; ++i) {
        if (sameKey(keys_[i], key)) found = int(i);
    }
    setCurrentIndex(found);
    moveListTo(found);
}

void KeyLookupComboBox::moveListTo(int index) {
    dbaccess::Query* q = listSource_ ? listSource_->dataSet() : nullptr;
    if (q == nullptr || !q->isActive() || index < 0 || index >= q->viewRowCount()) return;
    if (q->viewCurrentRow() != index) q->moveTo(index + 1);
}

// The list closes before the choice is made current, so closeUp waits for it: it fires
// right after the choice, or, when the list closed without one, once control is back in
// the event loop.
void KeyLookupComboBox::hidePopup() {
    QComboBox::hidePopup();
    closeUpPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { announceCloseUp(); }, Qt::QueuedConnection);
}

void KeyLookupComboBox::announceCloseUp() {
    if (!closeUpPending_) return;
    closeUpPending_ = false;
    emit closeUp();
}

} // namespace lots
