#pragma once
// The rows of a query taken one at a time as the server sends them (libpq's single-row
// mode), so a data set's fetch never holds the server's whole result beside its own copy.
// While it waits for the server, the thread's progress watcher is answered between looks
// at the socket and may cancel: the server is then asked to stop (PQcancel) and what it
// had sent is read and dropped, so the connection is ready for the next statement.
#include "PostgresResult.h"

namespace dbaccess::postgres {

class RowStream {
public:
    // The savepoint a fetch inside a transaction sets: a failed or cancelled fetch rolls
    // back to it, so the transaction goes on.
    static constexpr const char* savepointName = "ora_fetch";

    // Takes over the query just sent on conn (in single-row mode). savepoint: one was set
    // before it was sent; released at the end, rolled back to when the stream stops early.
    RowStream(PGconn* conn, bool savepoint) : conn_(conn), savepoint_(savepoint) {}
    ~RowStream() { discard(); }
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // The next result: one row, or at the end the final result with none (finished() is
    // then true). Raises the server's error, or platform::ProgressCancelled when the
    // watcher cancelled, after dropping the rest.
    Result next();
    bool finished() const { return done_; }
    // Stops the query and drops what is left. Never raises.
    void discard() noexcept;

private:
    PGresult* await();
    void end();

    PGconn* conn_;
    bool savepoint_;
    bool done_ = false;
};

} // namespace dbaccess::postgres
