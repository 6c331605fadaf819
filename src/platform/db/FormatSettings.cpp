#include "FormatSettings.h"

namespace dbaccess {

FormatSettings& formatSettings() {
    // The computer's regional settings (LC_ALL, LC_NUMERIC, LANG): decimal and thousands
    // separators for screens, printouts and parsing alike.
    static FormatSettings settings{QLocale::system()};
    return settings;
}

bool regionalSettingsNamed() {
    const QLocale system = QLocale::system();
    return system.language() != QLocale::C && system.name() != QLatin1String("C");
}

} // namespace dbaccess
