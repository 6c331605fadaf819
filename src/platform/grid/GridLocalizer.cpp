/*
 * Finds the grid's texts by identifier, first in the selected language of a loaded INI file, then
 * in a built-in English table. loadFromFile gathers everything in a local list and replaces the
 * members at its end, so a load that fails leaves the former languages and selection in use.
 */
#include "GridLocalizer.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {

struct BuiltInText {
    const char* identifier;
    const char* text;
};

// The grid layer's own wording, used until a translation file says otherwise.
const BuiltInText builtInTexts[] = {
    {"NoDataToDisplay", "<No data to display>"},
    {"FooterSum", "Sum"},
    {"FooterCount", "Count"},
    {"FooterMin", "Min"},
    {"FooterMax", "Max"},
    {"FooterAverage", "Average"},
    {"SortAscending", "Sort Ascending"},
    {"SortDescending", "Sort Descending"},
    {"ClearSorting", "Clear Sorting"},
    {"FilterAll", "(All)"},
    {"FilterCustom", "(Custom...)"},
    {"FilterBlanks", "(Blanks)"},
    {"GroupByBox", "Drag a column header here to group by that column"},
};

// Never returns, so the checks in loadFromFile need no else branch.
[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw std::runtime_error(
        QStringLiteral("Grid translation file \"%1\": %2").arg(path, reason).toStdString());
}

// QSettings reads an unquoted value with commas as a list.
QString valueText(const QVariant& v) {
    // An unquoted "Sum, total" arrives as two items and is joined back to the same text.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

} // namespace

void GridLocalizer::loadFromFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) fail(path, QStringLiteral("the file does not exist"));
    {
        // QSettings takes a missing file for an empty one, so existence and reading are tested
        // beforehand for a clear message. The block closes the probe before QSettings opens the
        // file.
        QFile probe(path);
        if (!info.isFile() || !probe.open(QIODevice::ReadOnly))
            fail(path, QStringLiteral("the file cannot be read"));
    }
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() == QSettings::AccessError) fail(path, QStringLiteral("the file cannot be read"));
    if (settings.status() == QSettings::FormatError)
        fail(path, QStringLiteral("the file is not a valid INI file"));

    settings.beginGroup(QStringLiteral("Languages"));
    bool ok = false;
    // A missing Count gives an empty text, which toInt rejects just as it does a word.
    const int count = settings.value(QStringLiteral("Count")).toString().trimmed().toInt(&ok);
    if (!ok || count < 1)
        fail(path,
             QStringLiteral("the file defines no languages ([Languages] Count=N missing or not positive)"));
    // A count no file means (a language takes a line at least) would only tie the program up.
    if (count > maxLanguages)
        fail(path, QStringLiteral("the file defines more languages (%1) than the grid offers (at most %2)")
                       .arg(count)
                       .arg(maxLanguages));
    // Allocated only now that count is known to lie between 1 and maxLanguages.
    std::vector<Language> languages(static_cast<std::size_t>(count));
    // The file counts from 1 and the list from 0: key 1 and section Language1 both fill
    // languages[0].
    for (int i = 0; i < count; ++i) {
        const QString name = valueText(settings.value(QString::number(i + 1))).trimmed();
        languages[std::size_t(i)].name = name.isEmpty() ? QStringLiteral("Language %1").arg(i + 1) : name;
    }
    settings.endGroup();

    // A missing section has no keys and is no error; text then falls back to the built-in wording.
    for (int i = 0; i < count; ++i) {
        settings.beginGroup(QStringLiteral("Language%1").arg(i + 1));
        Language& language = languages[std::size_t(i)];
        const QStringList keys = settings.childKeys();
        for (const QString& key : keys)
            language.texts.insert(key, valueText(settings.value(key)));
        settings.endGroup();
    }

    // Reached only once the whole file is read. The selection returns to the first language, as
    // the old index may not exist in the new list.
    fileName_ = path;
    languages_ = std::move(languages);
    selected_ = 0;
}

QString GridLocalizer::languageName(int index) const {
    if (index < 0 || index >= languageCount()) return QString();
    return languages_[std::size_t(index)].name;
}

void GridLocalizer::selectLanguage(int index) {
    // With 3 languages, 7 becomes 2 and -1 becomes 0. The inner max keeps the upper bound from
    // being -1 when no language is loaded, which std::clamp does not allow.
    selected_ = std::clamp(index, 0, std::max(0, languageCount() - 1));
}

// The fallback works per identifier, so a partial translation mixes with built-in texts. An entry
// present but empty counts as found.
QString GridLocalizer::text(const QString& identifier) const {
    if (active_ && selected_ < languageCount()) {
        const auto& texts = languages_[std::size_t(selected_)].texts;
        if (const auto it = texts.constFind(identifier); it != texts.constEnd()) return *it;
    }
    return builtInText(identifier);
}

QString GridLocalizer::builtInText(const QString& identifier) {
    for (const BuiltInText& t : builtInTexts)
        if (identifier == QLatin1String(t.identifier)) return QString::fromUtf8(t.text);
    // An unknown identifier gives a null string, not an error.
    return QString();
}

// Lists the built-in identifiers in table order; further keys of a loaded file do not appear.
QStringList GridLocalizer::identifiers() {
    QStringList ids;
    for (const BuiltInText& t : builtInTexts)
        ids.append(QString::fromLatin1(t.identifier));
    return ids;
}

} // namespace platform
