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
class ScopedQtTexts;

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
    // layer's messages follow too; Qt's own texts follow inside a ScopedQtTexts.
    void setActiveLanguage(int language);

    // "Portuguese", "Spanish", "English"; empty for an unknown number.
    static QString languageName(int language);
    static bool isValidLanguage(int language) { return language >= 1 && language <= Language::Count; }

    const std::vector<TranslationTable*>& tables() const { return tables_; }

private:
    friend class TranslationTable;
    void attach(TranslationTable* table);
    void detach(TranslationTable* table);

    friend class ScopedQtTexts;
    void openQtTexts();
    void closeQtTexts();
    // Qt's translator for the active language, in the process only while a scope is open.
    void installQtTranslation();
    void removeQtTranslation();

    int active_ = Language::Portuguese;
    std::vector<TranslationTable*> tables_;
    int qtTextScopes_ = 0;
    int loadedQtLanguage_ = 0;
    std::unique_ptr<QTranslator> qtTranslation_;
    bool qtTranslationInstalled_ = false;
};

// Qt's own texts (file and print dialogs, standard buttons, edit menus) answer in the
// dispatcher's language while at least one of these lives. Qt's translator can only be
// installed for the whole process, so the module holds one only around its own modal
// windows and while it builds a Qt dialog; the rest of the time every window of the process,
// the host's included, sees Qt's default texts. Installing and removing it sends no
// language change to any window.
class ScopedQtTexts {
public:
    explicit ScopedQtTexts(LanguageDispatcher& dispatcher);
    ~ScopedQtTexts();
    ScopedQtTexts(const ScopedQtTexts&) = delete;
    ScopedQtTexts& operator=(const ScopedQtTexts&) = delete;

private:
    LanguageDispatcher& dispatcher_;
};

} // namespace platform
