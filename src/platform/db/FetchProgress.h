#pragma once
// A data set's fetch told to the thread's progress watcher: the rows counted as they are
// read ("Linhas lidas: N", the total unknown), and the engine's waits before a row comes
// (a long statement) kept answering the watcher, so the fetch shows and can be cancelled.
// Without a watcher it does nothing but one test per row.
#include "Progress.h"

#include <exception>
#include <functional>
#include <vector>

namespace dbaccess {

class FetchProgress {
public:
    // Counts for the thread's watcher, if there is one; the fetch under way while it lives.
    FetchProgress();
    // Undoes what the engines set up for the fetch, newest first.
    ~FetchProgress();
    FetchProgress(const FetchProgress&) = delete;
    FetchProgress& operator=(const FetchProgress&) = delete;

    // The watched fetch under way on this thread, or nullptr.
    static FetchProgress* watched();
    // True while any fetch runs on this thread: what would run another statement on its
    // connection from the event loop (a timer) waits.
    static bool underWay();

    // One more row read; raises platform::ProgressCancelled once the watcher cancelled. The
    // watcher is told every rowsPerLook rows, so a row costs no clock read.
    void rowRead() {
        if ((++rows_ & (rowsPerLook - 1)) == 0) step_.set(rows_);
    }
    // For waits inside an engine's C code, which must not raise: false once the watcher
    // cancelled (or failed); the engine stops, and raiseIfStopped raises where it may.
    bool keepWaiting() noexcept;
    bool stopped() const { return stopped_; }
    void raiseIfStopped() const;

    // What an engine set up for this fetch on a handle (a progress handler on a
    // connection), undone when the fetch ends however it ends; once per handle.
    bool watching(const void* handle) const;
    void watch(const void* handle, std::function<void()> undo);

private:
    static constexpr qint64 rowsPerLook = 64;
    platform::ProgressStep step_;
    qint64 rows_ = 0;
    FetchProgress* previous_;
    bool stopped_ = false;
    std::exception_ptr failure_;
    struct Undo {
        const void* handle;
        std::function<void()> undo;
    };
    std::vector<Undo> undo_;
};

} // namespace dbaccess
