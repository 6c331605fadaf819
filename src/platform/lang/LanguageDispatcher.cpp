#include "platform/lang/LanguageDispatcher.h"

#include "platform/db/FormatSettings.h"
#include "platform/lang/TranslationTable.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>

namespace platform {

LanguageDispatcher::LanguageDispatcher() {
    dbaccess::formatSettings().language = active_;
}

LanguageDispatcher::~LanguageDispatcher() {
    for (TranslationTable* table : tables_)
        table->dispatcher_ = nullptr;
    removeQtTranslation();
    dbaccess::formatSettings().language = Language::English;
}

void LanguageDispatcher::removeQtTranslation() {
    if (qtTranslation_ && QCoreApplication::instance()) QCoreApplication::removeTranslator(qtTranslation_.get());
    qtTranslation_.reset();
}

void LanguageDispatcher::installQtTranslation() {
    removeQtTranslation();
    // Qt's texts are English already; Debian ships the others (qt6-translations-l10n).
    const char* name = active_ == Language::Portuguese ? "qtbase_pt_BR" : active_ == Language::Spanish ? "qtbase_es" : nullptr;
    if (!name || !QCoreApplication::instance()) return;
    auto translation = std::make_unique<QTranslator>();
    if (!translation->load(QString::fromLatin1(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
    QCoreApplication::installTranslator(translation.get());
    qtTranslation_ = std::move(translation);
}

void LanguageDispatcher::setActiveLanguage(int language) {
    active_ = isValidLanguage(language) ? language : Language::Portuguese;
    dbaccess::formatSettings().language = active_;
    installQtTranslation();
    // A table may unregister another while applying (a form closing itself), so walk a copy
    // and skip the ones that left.
    const std::vector<TranslationTable*> snapshot = tables_;
    for (TranslationTable* table : snapshot) {
        if (std::find(tables_.begin(), tables_.end(), table) != tables_.end()) table->apply();
    }
}

QString LanguageDispatcher::languageName(int language) {
    switch (language) {
    case Language::Portuguese:
        return QStringLiteral("Portuguese");
    case Language::Spanish:
        return QStringLiteral("Spanish");
    case Language::English:
        return QStringLiteral("English");
    default:
        return {};
    }
}

void LanguageDispatcher::attach(TranslationTable* table) {
    if (std::find(tables_.begin(), tables_.end(), table) == tables_.end()) tables_.push_back(table);
}

void LanguageDispatcher::detach(TranslationTable* table) {
    tables_.erase(std::remove(tables_.begin(), tables_.end(), table), tables_.end());
}

} // namespace platform
