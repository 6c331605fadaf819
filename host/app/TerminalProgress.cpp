/*
 * Shows progress as one terminal line; once an interrupt is raised, update draws nothing and
 * returns false.
 */
#include "TerminalProgress.h"

#include "platform/ui/ProgressDialog.h"

bool TerminalProgress::update(const QString& label, qint64 done, qint64 total) {
    if (terminal::InterruptFlag::raised()) return false;
    line_.show(terminal::ProgressLine::countText(label, done, total));
    return true;
}

QString TerminalProgress::label(const char* key) {
    return platform::progressText(key);
}
