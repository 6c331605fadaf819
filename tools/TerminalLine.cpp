/*
 * Draws a single progress line straight to the standard error descriptor, and turns SIGINT into a
 * flag that the work can poll. The line remembers whether it is drawn, so clearing it twice writes
 * nothing more. The flag and the saved signal action are globals, so only one InterruptFlag may
 * live at a time.
 */
#include "TerminalLine.h"

#include <QByteArray>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace terminal {

namespace {

// A handler may portably write a volatile sig_atomic_t, so it does nothing else.
volatile std::sig_atomic_t interrupted = 0;
struct sigaction previousAction {};

extern "C" void onInterrupt(int) {
    interrupted = 1;
}

void writeAll(const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, data, std::size_t(left));
        // A failed write drops the rest of the text: progress output must not stop the work.
        if (n <= 0) return;
        data += n;
        left -= n;
    }
}

} // namespace

ProgressLine::ProgressLine() : enabled_(::isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
    clear();
}

void ProgressLine::show(const QString& text) {
    if (!enabled_) return;
    // writeAll bypasses stdio, so buffered text goes out first to keep the order.
    std::fflush(stderr);
    // Back to the line's start, the text, then the rest of the old line erased.
    writeAll("\r" + text.toLocal8Bit() + "\x1b[K");
    drawn_ = true;
}

void ProgressLine::clear() {
    if (!drawn_) return;
    writeAll("\r\x1b[K");
    drawn_ = false;
}

QString ProgressLine::countText(const QString& label, qint64 done, qint64 total) {
    if (total <= 0) return QStringLiteral("%1: %2").arg(label).arg(done);
    return QStringLiteral("%1: %2/%3 (%4 %)").arg(label).arg(done).arg(total).arg(done * 100 / total);
}

InterruptFlag::InterruptFlag() {
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // The first Ctrl+C puts the usual action back: a second one ends the program.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, &previousAction);
}

InterruptFlag::~InterruptFlag() {
    sigaction(SIGINT, &previousAction, nullptr);
}

bool InterruptFlag::raised() {
    return interrupted != 0;
}

} // namespace terminal
