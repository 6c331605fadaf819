#pragma once
// Errors of the access layer. DatabaseError carries the engine's own message text,
// unchanged, so the database's message function can word it. It never carries a password.
#include <QString>
#include <stdexcept>

namespace dbaccess {

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), message_(message), code_(code) {}
    const QString& message() const { return message_; }
    int code() const { return code_; }

private:
    QString message_;
    int code_;
};

// A value that cannot be converted to the kind asked for ("'abc' is not a valid number").
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

} // namespace dbaccess
