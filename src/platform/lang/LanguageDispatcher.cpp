#include "platform/lang/LanguageDispatcher.h"

#include "platform/lang/TranslationTable.h"

#include <algorithm>

namespace platform {

LanguageDispatcher::~LanguageDispatcher() {
    for (TranslationTable* table : tables_)
        table->dispatcher_ = nullptr;
}

void LanguageDispatcher::setActiveLanguage(int language) {
    active_ = isValidLanguage(language) ? language : Language::Portuguese;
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
