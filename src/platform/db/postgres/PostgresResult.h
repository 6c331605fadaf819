#pragma once
// A server's result, freed with its owner. A failed command raises DatabaseError with the
// server's message and SQLSTATE.
#include "../DatabaseError.h"

#include <QString>
#include <libpq-fe.h>
#include <memory>

namespace dbaccess::postgres {

class Result {
public:
    // Takes the result of a command sent on conn; raises unless it succeeded.
    Result(PGconn* conn, PGresult* result);
    ~Result() { PQclear(result_); }
    Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    Result& operator=(Result&& other) noexcept;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    PGresult* get() const { return result_; }
    int rows() const { return PQntuples(result_); }
    int columns() const { return PQnfields(result_); }
    bool isNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
    QString text(int row, int column) const;

private:
    PGresult* result_;
};

// The error of a failed command, or of a connection that failed or was lost.
DatabaseError errorOf(PGconn* conn, const PGresult* result);

// Runs the server's own text (one or more commands); raises unless it succeeded.
Result exec(PGconn* conn, const QString& sql);

// A bare connection for the server's own work (installing a schema, test set-up), closed
// with its owner.
using BareConnection = std::unique_ptr<PGconn, void (*)(PGconn*)>;
// Connects with a connection string (expanded from keys[0] when expandDbname, later keys
// overriding it); raises DatabaseError with libpq's reason.
BareConnection connectBare(const char* const* keys, const char* const* values, bool expandDbname);
BareConnection connectBare(const QString& conninfo);

} // namespace dbaccess::postgres
