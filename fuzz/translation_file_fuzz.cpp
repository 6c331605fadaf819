// The grid's translation file: any content either loads (at least one language, every text
// readable in every language) or is refused with std::runtime_error, keeping what was there.
#include "FuzzInput.h"

#include "platform/grid/GridLocalizer.h"

#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("translation.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    platform::GridLocalizer localizer;
    try {
        localizer.loadFromFile(path);
    } catch (const std::runtime_error&) {
        fuzz::require(localizer.languageCount() == 0, "a refused file leaves nothing behind");
        return 0;
    }
    fuzz::require(localizer.languageCount() >= 1, "a loaded file has a language");
    localizer.setActive(true);
    for (int language = -1; language <= localizer.languageCount(); ++language) {
        localizer.selectLanguage(language);
        for (const QString& id : platform::GridLocalizer::identifiers())
            (void)localizer.text(id);
        (void)localizer.languageName(language);
    }
    return 0;
}
