#pragma once
// Runs a program as from a terminal: its standard output and error on a new pseudo-terminal,
// everything it writes there collected, and Ctrl+C (SIGINT) sent once a given text shows.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

struct TerminalRun {
    int exitCode = -1; // -1 when it ended by a signal or did not end in time
    int signal = 0;    // the signal that ended it
    QByteArray output; // what it wrote to the terminal
    bool interrupted = false;
};

// interruptWhenSeen: when not empty, Ctrl+C goes to the program as soon as its output holds
// that text. The program is killed after timeoutMs.
TerminalRun runOnTerminal(const QString& program, const QStringList& arguments,
                          const QByteArray& interruptWhenSeen = {}, int timeoutMs = 120000);

} // namespace testsupport
