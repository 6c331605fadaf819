#pragma once
// The module's interface language and the translation tables that follow it.
// Languages are numbered 1 Portuguese, 2 Spanish, 3 English; Portuguese is the
// language the screens are written in and the fallback for every missing text.
#include <QString>
#include <memory>
#include <vector>

class QTranslator;

namespace platform {

namespace Language {
inline constexpr int Portuguese = 1;
inline constexpr int Spanish = 2;
inline constexpr int English = 3;
inline constexpr int Count = 3;
} // namespace Language

class TranslationTable;

class LanguageDispatcher {
public:
    LanguageDispatcher();
    // Tables still registered stay alive and fall back to Portuguese.
    ~LanguageDispatcher();
    LanguageDispatcher(const LanguageDispatcher&) = delete;
    LanguageDispatcher& operator=(const LanguageDispatcher&) = delete;

    int activeLanguage() const { return active_; }
    // A number outside 1..3 selects Portuguese. Every registered table applies its
    // texts in registration order, also when the language does not change. The access
    // layer's messages and Qt's own dialogs (print, file, standard buttons) follow too.
    void setActiveLanguage(int language);

    // "Portuguese", "Spanish", "English"; empty for an unknown number.
    static QString languageName(int language);
    static bool isValidLanguage(int language) { return language >= 1 && language <= Language::Count; }

    const std::vector<TranslationTable*>& tables() const { return tables_; }

private:
    friend class TranslationTable;
    void attach(TranslationTable* table);
    void detach(TranslationTable* table);

    // Qt's own texts for the active language, installed while this dispatcher lives.
    void installQtTranslation();
    void removeQtTranslation();

    int active_ = Language::Portuguese;
    std::vector<TranslationTable*> tables_;
    std::unique_ptr<QTranslator> qtTranslation_;
};

} // namespace platform
