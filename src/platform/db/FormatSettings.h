#pragma once
// How values become text and text becomes values: the regional settings and the
// short date format. One set for the process (host and module share the layer), taken
// from the computer's regional settings when first used.
#include <QLocale>
#include <QString>

namespace dbaccess {

struct FormatSettings {
    QLocale locale = QLocale::c();
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy"); // Qt pattern
    QString longTimeFormat = QStringLiteral("hh:mm:ss");
    // The language of the messages the layer words for users: 1 Portuguese, 2 Spanish,
    // 3 English (the module sets its screens' language here).
    int language = 3;
};

FormatSettings& formatSettings();

// False where the environment names no locale (C or POSIX, as on a bare server).
bool regionalSettingsNamed();

} // namespace dbaccess
