#pragma once
// The module's "save as" dialog. It lists a folder without opening the files in it: Qt's
// file type and icon lookup reads a file's first bytes, and a process that opens and
// closes a database file drops its POSIX locks on it.
#include <QString>

class QWidget;

namespace platform {

// The chosen file name, or an empty text when the user cancels.
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedName,
                        const QString& filter);

} // namespace platform
