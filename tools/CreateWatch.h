#pragma once
// Watches a creation or an upgrade of the host database, which tells nothing of its own
// progress: while the watch lives, a line on the terminal (only when standard error is one)
// says what runs and for how long, and Ctrl+C runs the given clean-up and ends the program
// at once. A file under creation is built under a name of its own, so the clean-up only
// removes that; a server's open transaction is rolled back by the server as the connection
// ends.
#include <QString>

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace lotesdb {

class CreateWatch {
public:
    // cleanUp runs on the watch's thread after Ctrl+C; it returns whether it removed
    // anything (then nothing was written). A total of lots makes the line count them.
    CreateWatch(QString label, std::function<bool()> cleanUp, int lotTotal = 0);
    ~CreateWatch();
    CreateWatch(const CreateWatch&) = delete;
    CreateWatch& operator=(const CreateWatch&) = delete;

    // From the work's thread: the lots written so far.
    void lotsWritten(int count) { lotsWritten_.store(count, std::memory_order_relaxed); }

private:
    void watch();

    QString label_;
    std::function<bool()> cleanUp_;
    int lotTotal_;
    std::atomic<int> lotsWritten_{0};
    std::atomic<bool> done_{false};
    sigset_t previousMask_{};
    std::thread thread_;
};

// Removes the files a creation of the database file at path leaves under its own names
// (".name.<id>.part" beside it, with its companions); true when there was one.
bool removePartialDatabase(const QString& path);

} // namespace lotesdb
