/*
 * Keeps keys_ parallel to the combo's items, so that an item's index gives the key to write and
 * the field's value gives the item to show. rebuild() refills both from the list dataset and ends
 * in showField(), which the link also calls when the bound field may have changed. A user's choice
 * goes to the field through the link.
 */
#include "DbLookupComboBox.h"

#include "platform/ui/Application.h"

namespace platform {

using dbaccess::Query;
using dbaccess::Variant;

namespace {

// Null matches nothing, so a null field selects no item even if a list row has a null key. Two
// keys that are not text compare as reals, so 5 matches 5.0.
bool sameKey(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return false;
    if (a.type() == Variant::Type::Text || b.type() == Variant::Type::Text) return a.toText() == b.toText();
    return a.toReal() == b.toReal();
}

} // namespace

DbLookupComboBox::DbLookupComboBox(QWidget* parent)
    : QComboBox(parent), link_(new DbFieldLink(this, [this] { showField(); })) {
    // Qt emits activated only for a choice by the user, so setCurrentIndex() in showField() never
    // writes back to the field.
    connect(this, &QComboBox::activated, this, [this](int index) {
        Application::instance().guard([&] {
            if (!link_->canModify() || index < 0 || index >= int(keys_.size())) {
                // The combo already displays the refused choice; this puts the field's own item
                // back.
                showField();
                return;
            }
            link_->write(keys_[std::size_t(index)]);
        });
    });
}

void DbLookupComboBox::setListSource(dbaccess::DataSource* source) {
    for (const auto& c : listConnections_)
        disconnect(c);
    listConnections_.clear();
    listSource_ = source;
    // Scrolling is not connected: the list holds all the rows, wherever its dataset stands.
    if (source) {
        auto again = [this] { rebuild(); };
        listConnections_.push_back(connect(source, &dbaccess::DataSource::opened, this, again));
        listConnections_.push_back(connect(source, &dbaccess::DataSource::closed, this, again));
        listConnections_.push_back(connect(source, &dbaccess::DataSource::dataChanged, this,
                                           [this](const dbaccess::Field*) { rebuild(); }));
    }
    rebuild();
}

void DbLookupComboBox::setKeyField(const QString& name) {
    keyField_ = name;
    rebuild();
}

void DbLookupComboBox::setListField(const QString& name) {
    listField_ = name;
    rebuild();
}

// Reads the list without moving its dataset.
void DbLookupComboBox::rebuild() {
    clear();
    keys_.clear();
    Query* q = listSource_ ? listSource_->dataSet() : nullptr;
    // The setters may come in any order; the list stays empty until the dataset is open and both
    // fields are found.
    const dbaccess::Field* key = q && q->isActive() ? q->findField(keyField_) : nullptr;
    const dbaccess::Field* shown = q && q->isActive() ? q->findField(listField_) : nullptr;
    if (key && shown) {
        const int rows = q->viewRowCount();
        for (int r = 0; r < rows; ++r) {
            keys_.push_back(q->viewValue(r, key->index()));
            addItem(q->viewValue(r, shown->index()).toText());
        }
    }
    // Qt selects the first item added to an empty combo, so the selection is set again from the
    // field.
    showField();
}

Variant DbLookupComboBox::keyValue() const {
    const int index = currentIndex();
    return index >= 0 && index < int(keys_.size()) ? keys_[std::size_t(index)] : Variant();
}

void DbLookupComboBox::showField() {
    const dbaccess::Field* f = link_->field();
    int found = -1;
    if (f) {
        const Variant v = f->value();
        // With duplicate keys the first row wins; with no match the index stays -1 and the combo
        // shows no item.
        for (std::size_t i = 0; i < keys_.size() && found < 0; ++i) {
            if (sameKey(keys_[i], v)) found = int(i);
        }
    }
    setCurrentIndex(found);
}

} // namespace platform
