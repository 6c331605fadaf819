#pragma once
// The exception that ends the current action quietly: the guard that runs every event
// handler swallows it without a message and without calling the exception handler.
// Code that refuses an input shows its own box first, then aborts silently.
#include <exception>

namespace platform {

class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void abortSilently() {
    throw SilentAbort();
}

} // namespace platform
