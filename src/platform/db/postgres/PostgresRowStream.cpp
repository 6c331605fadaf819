#include "PostgresRowStream.h"

#include "../FetchProgress.h"

#include <cerrno>
#include <poll.h>

namespace dbaccess::postgres {

namespace {

// The longest wait on the socket before the watcher is answered again (it lets the
// windows paint and hears the cancel button).
constexpr int waitMs = 25;

} // namespace

PGresult* RowStream::await() {
    if (FetchProgress* fetch = FetchProgress::watched()) {
        // Rows already received are handed over at once; only a wait for the server
        // answers the watcher, between waits on the socket.
        while (PQisBusy(conn_)) {
            if (!fetch->keepWaiting()) {
                discard();
                fetch->raiseIfStopped();
            }
            pollfd socket{PQsocket(conn_), POLLIN, 0};
            const int ready = ::poll(&socket, 1, waitMs);
            if (ready < 0 && errno != EINTR) break; // PQgetResult tells what went wrong
            if (ready > 0 && PQconsumeInput(conn_) == 0) break;
        }
    }
    return PQgetResult(conn_);
}

Result RowStream::next() {
    PGresult* r = await();
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_SINGLE_TUPLE) return Result(conn_, r);
    if (status != PGRES_TUPLES_OK) {
        const DatabaseError error = errorOf(conn_, r);
        PQclear(r);
        discard();
        throw error;
    }
    Result last(conn_, r);
    end();
    return last;
}

// The query is over: the null result that closes it is read, and the savepoint released.
void RowStream::end() {
    done_ = true;
    while (PGresult* r = PQgetResult(conn_))
        PQclear(r);
    if (savepoint_) {
        savepoint_ = false;
        const QString release = QStringLiteral("RELEASE SAVEPOINT ") + QLatin1String(savepointName);
        exec(conn_, release);
    }
}

void RowStream::discard() noexcept {
    if (done_) return;
    done_ = true;
    // The server is asked to stop even when rows wait in the buffer: it may have many
    // more to send. A request that comes once it is idle again is ignored by it.
    if (PGcancel* cancel = PQgetCancel(conn_)) {
        char reason[256];
        PQcancel(cancel, reason, int(sizeof reason));
        PQfreeCancel(cancel);
    }
    while (PGresult* r = PQgetResult(conn_))
        PQclear(r);
    if (savepoint_) {
        savepoint_ = false;
        const QByteArray undo = QByteArray("ROLLBACK TO SAVEPOINT ") + savepointName + "; RELEASE SAVEPOINT " +
                                savepointName;
        // A connection gone has no one left to tell.
        PQclear(PQexec(conn_, undo.constData()));
    }
}

} // namespace dbaccess::postgres
