#pragma once
// The grid layer's built-in texts (captions of footers, filters, menus) and their
// translations, read from an INI file beside the program.
//
// File layout (QSettings IniFormat, UTF-8):
//
//   [Languages]
//   Count=2                 ; number of languages, at least 1
//   1=English               ; name of language 1 (optional; "Language 1" when missing)
//   2=Portuguese
//
//   [Language1]             ; texts of language 1, one "Identifier=Text" per line
//   NoDataToDisplay=<No data to display>
//   FooterSum=Sum
//
//   [Language2]
//   NoDataToDisplay=<Sem dados para mostrar>
//   FooterSum=Soma
//
// Languages are selected by index counting from 0 (index 0 is [Language1]). A text that
// holds a comma or a semicolon must be written in double quotes. An identifier missing
// from a language keeps the built-in text.
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

class GridLocalizer {
public:
    static constexpr int maxLanguages = 100;

    GridLocalizer() = default;

    // Reads the languages of a file. Raises std::runtime_error naming the file when it is
    // missing, cannot be read, is not a valid INI file, defines no language or more than
    // maxLanguages; the localizer then keeps what it had.
    void loadFromFile(const QString& path);
    const QString& fileName() const { return fileName_; }

    int languageCount() const { return int(languages_.size()); }
    QString languageName(int index) const;
    // An index beyond the file's languages selects the last one; below 0, the first.
    void selectLanguage(int index);
    int selectedLanguage() const { return selected_; }

    // While inactive, or without languages, every text is the built-in one.
    void setActive(bool active) { active_ = active; }
    bool isActive() const { return active_; }

    // The selected language's text for the identifier when active, else the built-in text
    // (empty for an unknown identifier).
    QString text(const QString& identifier) const;

    static QString builtInText(const QString& identifier);
    static QStringList identifiers();

private:
    struct Language {
        QString name;
        QHash<QString, QString> texts;
    };

    QString fileName_;
    std::vector<Language> languages_;
    int selected_ = 0;
    bool active_ = false;
};

} // namespace platform
