/*
 * Keeps one current progress monitor per thread and lets steps of long work report to it at a
 * limited rate. A scope or a pause swaps the thread's monitor and its destructor puts the previous
 * one back, so they must end in reverse order of creation. A step keeps the monitor it found when
 * constructed and turns a false answer into a cancel that later calls repeat.
 */
#include "Progress.h"

#include <utility>

namespace platform {

namespace {

constexpr qint64 reportEveryMs = 50;

thread_local ProgressMonitor* currentMonitor = nullptr;

} // namespace

ProgressScope::ProgressScope(ProgressMonitor& monitor) : previous_(currentMonitor) {
    currentMonitor = &monitor;
}

ProgressScope::~ProgressScope() {
    currentMonitor = previous_;
}

ProgressPause::ProgressPause() : previous_(currentMonitor) {
    currentMonitor = nullptr;
}

ProgressPause::~ProgressPause() {
    currentMonitor = previous_;
}

ProgressMonitor* ProgressScope::current() {
    return currentMonitor;
}

ProgressStep::ProgressStep(QString label, qint64 total)
    : monitor_(currentMonitor), label_(std::move(label)), total_(total) {
    start();
}

ProgressStep::ProgressStep(Key key, qint64 total) : monitor_(currentMonitor), total_(total) {
    if (monitor_ != nullptr) label_ = monitor_->label(key.name);
    start();
}

void ProgressStep::start() {
    if (monitor_ == nullptr) return;
    clock_.start();
    // Tell the monitor the step has begun, so it starts its clock for showing.
    if (!monitor_->update(label_, 0, total_)) throw ProgressCancelled();
    nextReport_ = reportEveryMs;
}

bool ProgressStep::running() const {
    return monitor_ != nullptr && monitor_ == currentMonitor;
}

bool ProgressStep::keepGoing() {
    if (monitor_ == nullptr || cancelled_) return !cancelled_;
    const qint64 now = clock_.elapsed();
    // After a report at 60 ms nextReport_ is 110, so calls until then return true without asking
    // the monitor.
    if (now < nextReport_) return true;
    nextReport_ = now + reportEveryMs;
    cancelled_ = !monitor_->update(label_, done_, total_);
    return !cancelled_;
}

void ProgressStep::poll() {
    if (!keepGoing()) throw ProgressCancelled();
}

} // namespace platform
