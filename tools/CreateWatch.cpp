/*
 * Runs a second thread beside a long database creation or upgrade, to redraw its progress line and
 * to answer Ctrl+C. The constructor blocks SIGINT and starts the thread, the thread loops in a
 * timed wait for that signal, and the destructor stops it and puts the old signal mask back. The
 * working thread and the loop share only two atomics, the lot count and the stop flag. A separate
 * function deletes the partial files a stopped creation leaves behind.
 */
#include "CreateWatch.h"

#include "Commands.h"
#include "TerminalLine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <pthread.h>
#include <unistd.h>
#include <utility>

namespace lotesdb {

namespace {

sigset_t interruptSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

CreateWatch::CreateWatch(QString label, std::function<bool()> cleanUp, int lotTotal)
    : label_(std::move(label)), cleanUp_(std::move(cleanUp)), lotTotal_(lotTotal) {
    // Ctrl+C is taken by the watch's thread alone: blocked here, so the thread it starts
    // (and the work on this one) never takes it.
    const sigset_t set = interruptSet();
    pthread_sigmask(SIG_BLOCK, &set, &previousMask_);
    // The new thread inherits the mask of this one, so SIGINT has to be blocked before this line.
    thread_ = std::thread([this] { watch(); });
}

CreateWatch::~CreateWatch() {
    // The loop sees the flag only when its wait returns, so the join can take about 200 ms.
    done_ = true;
    thread_.join();
    // A Ctrl+C pressed as the work ended is dropped, not delivered once unblocked.
    const sigset_t set = interruptSet();
    const timespec none{0, 0};
    // A zero timeout only polls: the loop ends as soon as no SIGINT is pending.
    while (sigtimedwait(&set, nullptr, &none) == SIGINT) {
    }
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void CreateWatch::watch() {
    terminal::ProgressLine line;
    QElapsedTimer clock;
    clock.start();
    const sigset_t set = interruptSet();
    const timespec step{0, 200 * 1000 * 1000};
    while (!done_) {
        // The wait takes the blocked signal as a return value, so the clean-up runs as ordinary
        // code and not inside a signal handler. Without a signal it times out after 200 ms, which
        // paces the redraws.
        if (sigtimedwait(&set, nullptr, &step) == SIGINT) {
            line.clear();
            const bool removed = cleanUp_();
            complain(removed ? QStringLiteral("cancelled: nothing was written")
                             : QStringLiteral("cancelled"));
            ::_exit(130);
        }
        if (clock.elapsed() < 500) continue;
        const QString seconds = QString::number(double(clock.elapsed()) / 1000.0, 'f', 1);
        const int written = lotsWritten_.load(std::memory_order_relaxed);
        // The lots while they are written, then (indexes, statistics, a server's copy) the time.
        if (lotTotal_ > 0 && written > 0 && written < lotTotal_)
            line.show(QStringLiteral("%1: %2 of %3 lots (%4 %), %5 s")
                          .arg(label_)
                          .arg(written)
                          .arg(lotTotal_)
                          .arg(qint64(written) * 100 / lotTotal_)
                          .arg(seconds));
        else
            line.show(QStringLiteral("%1: %2 s").arg(label_, seconds));
    }
}

bool removePartialDatabase(const QString& path) {
    const QFileInfo target(path);
    // For a.db this matches .a.db.<32 hex digits>.part and its -wal, -shm and -journal companions;
    // escaping keeps the dot in the name literal.
    const QRegularExpression partial(QStringLiteral("^\\.%1\\.[0-9a-f]{32}\\.part(-wal|-shm|-journal)?$")
                                         .arg(QRegularExpression::escape(target.fileName())));
    bool removed = false;
    const QDir folder = target.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        if (partial.match(name).hasMatch()) removed = QFile::remove(folder.filePath(name)) || removed;
    return removed;
}

} // namespace lotesdb
