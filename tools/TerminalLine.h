#pragma once
// What the command-line programs show of long work: one line on standard error, redrawn in
// place, drawn only when standard error is a terminal (scripts and logs get none of it);
// and Ctrl+C turned into a request the work answers by stopping cleanly.
#include <QString>

namespace terminal {

class ProgressLine {
public:
    ProgressLine();
    // Clears the line when one was drawn.
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool enabled() const { return enabled_; }
    // Redraws the line with the text (nothing when standard error is no terminal).
    void show(const QString& text);
    void clear();

    // "label: done/total (p %)", or "label: done" when the total is not known.
    static QString countText(const QString& label, qint64 done, qint64 total);

private:
    bool enabled_;
    bool drawn_ = false;
};

// While it lives, the first Ctrl+C only raises the flag (the work sees it and stops); a
// second one ends the program as usual.
class InterruptFlag {
public:
    InterruptFlag();
    ~InterruptFlag();
    InterruptFlag(const InterruptFlag&) = delete;
    InterruptFlag& operator=(const InterruptFlag&) = delete;

    static bool raised();
};

} // namespace terminal
