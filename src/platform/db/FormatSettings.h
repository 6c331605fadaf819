#pragma once
// How values become text and text becomes values: the regional settings and the
// short date format. One set for the process (host and module share the layer).
#include <QLocale>
#include <QString>

namespace dbaccess {

struct FormatSettings {
    QLocale locale = QLocale::c();
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy"); // Qt pattern
    QString longTimeFormat = QStringLiteral("hh:mm:ss");
};

FormatSettings& formatSettings();

} // namespace dbaccess
