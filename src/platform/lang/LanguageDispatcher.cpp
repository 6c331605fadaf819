#include "platform/lang/LanguageDispatcher.h"

#include "platform/db/FormatSettings.h"
#include "platform/lang/TranslationTable.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>

namespace platform {

namespace {

// Says it is empty, so that installing it sends no language change: Qt would otherwise have
// every window of the process, the host's too, translate itself again.
class QuietTranslator : public QTranslator {
public:
    bool isEmpty() const override { return true; }
};

// Eats the language change that removing a translator sends to the application object,
// from which Qt would pass it on to every window of the process.
class LanguageChangeSwallower : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange;
    }
};

// Qt's texts are English already; Debian ships the others (qt6-translations-l10n).
const char* qtTranslationName(int language) {
    switch (language) {
    case Language::Portuguese:
        return "qtbase_pt_BR";
    case Language::Spanish:
        return "qtbase_es";
    default:
        return nullptr;
    }
}

} // namespace

LanguageDispatcher::LanguageDispatcher() {
    dbaccess::formatSettings().language = active_;
}

LanguageDispatcher::~LanguageDispatcher() {
    for (TranslationTable* table : tables_)
        table->dispatcher_ = nullptr;
    removeQtTranslation();
    dbaccess::formatSettings().language = Language::English;
}

void LanguageDispatcher::openQtTexts() {
    if (qtTextScopes_++ == 0) installQtTranslation();
}

void LanguageDispatcher::closeQtTexts() {
    if (--qtTextScopes_ == 0) removeQtTranslation();
}

void LanguageDispatcher::removeQtTranslation() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!qtTranslationInstalled_ || app == nullptr) {
        qtTranslationInstalled_ = false;
        return;
    }
    LanguageChangeSwallower swallower;
    app->installEventFilter(&swallower);
    QCoreApplication::removeTranslator(qtTranslation_.get());
    app->removeEventFilter(&swallower);
    qtTranslationInstalled_ = false;
}

void LanguageDispatcher::installQtTranslation() {
    removeQtTranslation();
    if (QCoreApplication::instance() == nullptr) return;
    if (loadedQtLanguage_ != active_) {
        qtTranslation_.reset();
        loadedQtLanguage_ = active_;
        const char* name = qtTranslationName(active_);
        auto translation = std::make_unique<QuietTranslator>();
        if (name != nullptr &&
            translation->load(QString::fromLatin1(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            qtTranslation_ = std::move(translation);
    }
    if (!qtTranslation_) return;
    QCoreApplication::installTranslator(qtTranslation_.get());
    qtTranslationInstalled_ = true;
}

void LanguageDispatcher::setActiveLanguage(int language) {
    active_ = isValidLanguage(language) ? language : Language::Portuguese;
    dbaccess::formatSettings().language = active_;
    if (qtTextScopes_ > 0) installQtTranslation();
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

ScopedQtTexts::ScopedQtTexts(LanguageDispatcher& dispatcher) : dispatcher_(dispatcher) {
    dispatcher_.openQtTexts();
}

ScopedQtTexts::~ScopedQtTexts() {
    dispatcher_.closeQtTexts();
}

} // namespace platform
