#pragma once
// Shows the hourglass for the life of the object and restores the previous cursor
// whatever happens. Nested objects stack; without a GUI application it does nothing.
namespace platform {

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool active_ = false;
};

} // namespace platform
