#include "FetchProgress.h"

namespace dbaccess {

namespace {

thread_local FetchProgress* currentFetch = nullptr;
thread_local int fetchesUnderWay = 0;

} // namespace

FetchProgress::FetchProgress()
    : step_(platform::ProgressStep::Key{"Fetching"}), previous_(currentFetch) {
    // A fetch nobody watches (one the event loop ran during a watched one) hides the outer.
    currentFetch = step_.watched() ? this : nullptr;
    ++fetchesUnderWay;
}

FetchProgress::~FetchProgress() {
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
        it->undo();
    currentFetch = previous_;
    --fetchesUnderWay;
}

FetchProgress* FetchProgress::watched() {
    return currentFetch;
}

bool FetchProgress::underWay() {
    return fetchesUnderWay > 0;
}

bool FetchProgress::keepWaiting() noexcept {
    // The engine's hook belongs to the connection: a statement the event loop runs on it
    // while the watcher lets it (a timer's look at the database) is not this fetch, and runs
    // on, neither counted nor cancelled with it.
    if (!step_.running()) return true;
    if (stopped_) return false;
    try {
        stopped_ = !step_.keepGoing();
    } catch (...) {
        failure_ = std::current_exception();
        stopped_ = true;
    }
    return !stopped_;
}

void FetchProgress::raiseIfStopped() const {
    if (failure_) std::rethrow_exception(failure_);
    if (stopped_) throw platform::ProgressCancelled();
}

bool FetchProgress::watching(const void* handle) const {
    for (const Undo& u : undo_)
        if (u.handle == handle) return true;
    return false;
}

void FetchProgress::watch(const void* handle, std::function<void()> undo) {
    undo_.push_back(Undo{handle, std::move(undo)});
}

} // namespace dbaccess
