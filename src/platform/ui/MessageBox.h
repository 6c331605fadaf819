#pragma once
// Kinds and buttons of the module's message boxes. A box offers a set of buttons
// (flags) and answers with the one pressed.
#include <QString>

namespace platform {

enum class MessageKind { Confirmation, Error, Information, Warning };

// Flags: combine with |; a box answers with exactly one of them.
struct MessageButton {
    enum Value : int {
        None = 0,
        Yes = 1 << 0,
        No = 1 << 1,
        Ok = 1 << 2,
        Cancel = 1 << 3,
        Abort = 1 << 4,
        Retry = 1 << 5,
        Ignore = 1 << 6,
        All = 1 << 7,
        NoToAll = 1 << 8,
        YesToAll = 1 << 9,
        Help = 1 << 10,
    };
};
using MessageButtons = int;

// Every button in the order a box lays them out.
inline constexpr int AllMessageButtons[] = {
    MessageButton::Yes,     MessageButton::No,       MessageButton::Ok,     MessageButton::Cancel,
    MessageButton::Abort,   MessageButton::Retry,    MessageButton::Ignore, MessageButton::All,
    MessageButton::NoToAll, MessageButton::YesToAll, MessageButton::Help,
};

// The button Enter presses: Yes, else OK, else the first offered.
int defaultMessageButton(MessageButtons buttons);
// The button Esc and closing the box answer: Cancel, else No, else Abort, else Ignore,
// else OK, else the first offered.
int escapeMessageButton(MessageButtons buttons);

// What a box showed and how it was answered.
struct ShownMessage {
    MessageKind kind = MessageKind::Information;
    QString title;
    QString text;
    MessageButtons buttons = MessageButton::None;
    int answer = MessageButton::None;
    // False when a box came up while answers were scripted but none was left.
    bool answered = true;
};

} // namespace platform
