/*
 * Holds the texts of a form and writes them into its components. The add functions collect entries
 * in two lists and touch nothing on screen; component texts reach the form when apply() runs,
 * called directly or by the dispatcher on a language change. Strings take a separate path and are
 * looked up when text() asks for them. Both paths choose the language in pick().
 */
#include "platform/lang/TranslationTable.h"

#include "platform/lang/LanguageDispatcher.h"

#include <QMetaProperty>
#include <QObject>
#include <QVariant>
#include <QWidget>
#include <stdexcept>

namespace platform {

TranslationTable::TranslationTable(QObject* form, LanguageDispatcher* dispatcher) : form_(form) {
    setDispatcher(dispatcher);
}

TranslationTable::~TranslationTable() {
    // The dispatcher may be destroyed first: its destructor sets this pointer to null in the
    // tables still registered, so there is then nothing to leave.
    if (dispatcher_) dispatcher_->detach(this);
}

void TranslationTable::setDispatcher(LanguageDispatcher* dispatcher) {
    if (dispatcher_ == dispatcher) return;
    // Leaving the old dispatcher before joining the new one keeps the table in one list at a time.
    // The form keeps its present texts until apply() runs.
    if (dispatcher_) dispatcher_->detach(this);
    dispatcher_ = dispatcher;
    if (dispatcher_) dispatcher_->attach(this);
}

TranslationTable& TranslationTable::addComponent(const QString& name, const QString& portuguese,
                                                 std::optional<QString> spanish,
                                                 std::optional<QString> english) {
    components_.push_back({name, {}, {portuguese, std::move(spanish), std::move(english)}});
    return *this;
}

TranslationTable& TranslationTable::addProperty(const QString& name, const char* property,
                                                const QString& portuguese, std::optional<QString> spanish,
                                                std::optional<QString> english) {
    components_.push_back({name, QByteArray(property), {portuguese, std::move(spanish), std::move(english)}});
    return *this;
}

TranslationTable& TranslationTable::addString(const QString& key, const QString& portuguese,
                                              std::optional<QString> spanish,
                                              std::optional<QString> english) {
    Texts texts{portuguese, std::move(spanish), std::move(english)};
    for (StringText& entry : strings_) {
        if (entry.key == key) {
            entry.texts = std::move(texts);
            return *this;
        }
    }
    strings_.push_back({key, std::move(texts)});
    return *this;
}

bool TranslationTable::hasString(const QString& key) const {
    for (const StringText& entry : strings_) {
        if (entry.key == key) return true;
    }
    return false;
}

QString TranslationTable::text(const QString& key) const {
    return text(key, language());
}

QString TranslationTable::text(const QString& key, int language) const {
    for (const StringText& entry : strings_) {
        if (entry.key == key) return pick(entry.texts, language);
    }
    throw std::invalid_argument("Unknown translation key: " + key.toStdString());
}

int TranslationTable::language() const {
    return dispatcher_ ? dispatcher_->activeLanguage() : Language::Portuguese;
}

QString TranslationTable::pick(const Texts& texts, int language) {
    // Language 2 gives index 1; an invalid number such as 7 gives index 0, Portuguese. Fallback
    // happens for an absent text, while one given as an empty string is returned as it is.
    const auto index =
        static_cast<std::size_t>(LanguageDispatcher::isValidLanguage(language) ? language - 1 : 0);
    if (texts[index]) return *texts[index];
    return texts[0].value_or(QString());
}

void TranslationTable::apply() {
    if (!form_) return;
    const int active = language();
    for (const ComponentText& entry : components_) {
        if (QObject* component = findComponent(entry.name))
            applyText(*component, entry.property, pick(entry.texts, active));
    }
}

QObject* TranslationTable::findComponent(const QString& name) const {
    // findChild searches below the form and never returns the form itself, so its own name needs
    // this test. An unknown name gives null, and apply() passes over that entry.
    if (name == CaptionKey() || name == form_->objectName()) return form_.data();
    return form_->findChild<QObject*>(name);
}

void TranslationTable::applyText(QObject& component, const QByteArray& property, const QString& text) {
    if (!property.isEmpty()) {
        // For a name the class does not declare, Qt creates a dynamic property, so a misspelt name
        // raises no error here.
        component.setProperty(property.constData(), text);
        return;
    }
    auto* widget = qobject_cast<QWidget*>(&component);
    if (widget && widget->isWindow()) {
        widget->setWindowTitle(text);
        return;
    }
    const QMetaObject* meta = component.metaObject();
    // The order matters: every QWidget has windowTitle, so trying it earlier would hide the title
    // of a group box.
    for (const char* name : {"text", "title", "windowTitle"}) {
        const int index = meta->indexOfProperty(name);
        if (index >= 0 && meta->property(index).isWritable()) {
            meta->property(index).write(&component, text);
            return;
        }
    }
}

} // namespace platform
