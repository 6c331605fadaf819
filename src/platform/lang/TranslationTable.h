#pragma once
// The texts of one screen in the three languages: component texts (looked up by object
// name inside the form) and string keys that code asks for. Registered with a dispatcher,
// the table re-applies its texts to the form whenever the active language changes.
// A text missing in a language falls back to the Portuguese one.
#include <QPointer>
#include <QString>
#include <array>
#include <optional>
#include <vector>

class QObject;

namespace platform {

class LanguageDispatcher;

class TranslationTable {
public:
    // The component name that stands for the form's own window caption.
    static QString CaptionKey() { return QStringLiteral("Caption"); }

    using Texts = std::array<std::optional<QString>, 3>; // Portuguese, Spanish, English

    // form may be null (a table of strings only); dispatcher may be null (Portuguese only).
    explicit TranslationTable(QObject* form = nullptr, LanguageDispatcher* dispatcher = nullptr);
    ~TranslationTable();
    TranslationTable(const TranslationTable&) = delete;
    TranslationTable& operator=(const TranslationTable&) = delete;

    // The component's main text: a button's, label's or action's text, a group box's or
    // menu's title, a window's caption.
    TranslationTable& addComponent(const QString& name, const QString& portuguese,
                                   std::optional<QString> spanish = {}, std::optional<QString> english = {});
    // Any other text property of a component, e.g. "toolTip".
    TranslationTable& addProperty(const QString& name, const char* property, const QString& portuguese,
                                  std::optional<QString> spanish = {}, std::optional<QString> english = {});
    // A string that code reads with text(key). Adding a key again replaces its texts.
    TranslationTable& addString(const QString& key, const QString& portuguese,
                                std::optional<QString> spanish = {}, std::optional<QString> english = {});

    bool hasString(const QString& key) const;
    // The string in the active language; throws std::invalid_argument for an unknown key.
    QString text(const QString& key) const;
    QString text(const QString& key, int language) const;

    // The dispatcher's active language, or Portuguese without a dispatcher.
    int language() const;
    // Writes the component texts of the active language into the form.
    void apply();

    LanguageDispatcher* dispatcher() const { return dispatcher_; }
    void setDispatcher(LanguageDispatcher* dispatcher);
    QObject* form() const { return form_; }

private:
    friend class LanguageDispatcher;

    struct ComponentText {
        QString name;
        QByteArray property; // empty: the component's main text
        Texts texts;
    };
    struct StringText {
        QString key;
        Texts texts;
    };

    static QString pick(const Texts& texts, int language);
    QObject* findComponent(const QString& name) const;
    static void applyText(QObject& component, const QByteArray& property, const QString& text);

    QPointer<QObject> form_;
    LanguageDispatcher* dispatcher_ = nullptr;
    std::vector<ComponentText> components_;
    std::vector<StringText> strings_;
};

} // namespace platform
