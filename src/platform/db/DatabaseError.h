#pragma once
// Errors of the access layer. DatabaseError carries the engine's own message text,
// unchanged, so the database's message function can word it. It never carries a password.
#include <QString>
#include <stdexcept>

namespace dbaccess {

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, int code = 0, const QString& sqlState = QString())
        : std::runtime_error(message.toStdString()), message_(message), code_(code), sqlState_(sqlState) {}
    const QString& message() const { return message_; }
    int code() const { return code_; }
    // The five-character SQLSTATE of a server's error (PostgreSQL); empty for SQLite.
    const QString& sqlState() const { return sqlState_; }

private:
    QString message_;
    int code_;
    QString sqlState_;
};

// An update statement of a cached row that changed no row: the row is gone, or it is no
// longer as it was read (the statement compares what it replaces). Its message stays
// "Update failed", so the database's message function words it as before.
class RowNotUpdated : public DatabaseError {
public:
    RowNotUpdated() : DatabaseError(QStringLiteral("Update failed")) {}
};

// A value that cannot be converted to the kind asked for ("'abc' is not a valid number").
// A typed text that is no value of the kind asked. what() is worded in the user's
// language; technical() keeps the English form that message patterns may match.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message, const QString& technical = QString())
        : std::runtime_error(message.toStdString()), technical_(technical.isEmpty() ? message : technical) {}
    const QString& technical() const { return technical_; }

private:
    QString technical_;
};

} // namespace dbaccess
