#pragma once
// How far long work is, told to whoever watches it on this thread. The work names its steps
// (ProgressStep) and counts as it goes; a watcher (ProgressMonitor: the module's progress
// dialog, a terminal's progress line) is installed for a scope with ProgressScope and hears
// of the count at most every 50 ms, so counting costs a clock read per call. A watcher that
// answers false cancels the work: the next count raises ProgressCancelled, which unwinds
// through the work's own cleanup (a file replaced only when whole is then never replaced).
// It lives in the access layer, the lowest, so the fetch of rows reports to the same watcher.
#include <QElapsedTimer>
#include <QString>
#include <exception>

namespace platform {

// The work was stopped by its watcher; nothing it was writing was written.
class ProgressCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Cancelled: nothing was written"; }
};

class ProgressMonitor {
public:
    virtual ~ProgressMonitor() = default;
    // The step's label, the count so far and the total (0 when not known). Returns false
    // to cancel the work.
    virtual bool update(const QString& label, qint64 done, qint64 total) = 0;
    // The label of a step that a lower layer names by a key ("Fetching"), in the watcher's
    // language; by default the key itself.
    virtual QString label(const char* key) { return QString::fromLatin1(key); }
};

// Installs a monitor for this thread while it lives; the previous one comes back after.
class ProgressScope {
public:
    explicit ProgressScope(ProgressMonitor& monitor);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    // The thread's monitor, or nullptr.
    static ProgressMonitor* current();

private:
    ProgressMonitor* previous_;
};

// While it lives the thread has no monitor: what the event loop runs while a monitor lets it
// (a timer's or a deferred slot's work) is not the watched work, and is neither counted nor
// cancelled with it.
class ProgressPause {
public:
    ProgressPause();
    ~ProgressPause();
    ProgressPause(const ProgressPause&) = delete;
    ProgressPause& operator=(const ProgressPause&) = delete;

private:
    ProgressMonitor* previous_;
};

// One step of long work with its label ("Páginas montadas") and its total (0: unknown).
// Without a monitor on the thread it costs one test per count.
class ProgressStep {
public:
    explicit ProgressStep(QString label, qint64 total = 0);
    // A step named by a key the monitor puts in words (ProgressMonitor::label).
    struct Key {
        const char* name;
    };
    explicit ProgressStep(Key key, qint64 total = 0);
    ProgressStep(const ProgressStep&) = delete;
    ProgressStep& operator=(const ProgressStep&) = delete;

    // The count so far; raises ProgressCancelled once the monitor has cancelled.
    void set(qint64 done) {
        done_ = done;
        if (monitor_ != nullptr) poll();
    }
    void advance(qint64 by = 1) { set(done_ + by); }
    void setTotal(qint64 total) { total_ = total; }
    qint64 done() const { return done_; }
    // Whether a monitor watches this step.
    bool watched() const { return monitor_ != nullptr; }
    // Whether the thread runs this step's work now: false while its monitor lets the event
    // loop run other work (ProgressPause).
    bool running() const;
    // Lets the monitor hear of the count as set() does, for code that must not raise (a
    // callback of a C library): false once the monitor has cancelled; the caller then stops
    // and raises ProgressCancelled where it may.
    bool keepGoing();

private:
    void poll();
    void start();

    ProgressMonitor* monitor_;
    QString label_;
    qint64 total_;
    qint64 done_ = 0;
    QElapsedTimer clock_;
    qint64 nextReport_ = 0;
    bool cancelled_ = false;
};

} // namespace platform
