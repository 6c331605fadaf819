#pragma once
// The progress of a headless printout or export on the terminal: the module's steps drawn
// as one line on standard error (only when it is a terminal), and Ctrl+C cancelling the
// work, which then unwinds without leaving a file behind.
#include "platform/ui/Progress.h"
#include "tools/TerminalLine.h"

class TerminalProgress : public platform::ProgressMonitor {
public:
    bool update(const QString& label, qint64 done, qint64 total) override;
    QString label(const char* key) override;

private:
    terminal::ProgressLine line_;
    terminal::InterruptFlag interrupt_;
};
