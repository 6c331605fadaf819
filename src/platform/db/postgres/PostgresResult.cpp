/*
 * Turns libpq's raw results and connections into owned objects, and their failures into one kind
 * of exception. A command's result goes straight into a Result, whose constructor checks the
 * status, so callers hold only results that succeeded. Failed commands get their message and
 * SQLSTATE from errorOf, while a failed connect builds its own error with state 08001.
 */
#include "PostgresResult.h"

#include "../oracle/OracleErrors.h"

namespace dbaccess::postgres {

Result::Result(PGconn* conn, PGresult* result) : result_(result) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE ||
        status == PGRES_EMPTY_QUERY)
        return;
    // The error is read before PQclear because its fields live inside the result. The clearing is
    // done here since a constructor that throws never reaches the destructor.
    const DatabaseError error = errorOf(conn, result);
    PQclear(result);
    result_ = nullptr;
    throw error;
}

Result& Result::operator=(Result&& other) noexcept {
    // Moving a result onto itself would otherwise free it and leave null.
    if (this != &other) {
        PQclear(result_);
        result_ = other.result_;
        other.result_ = nullptr;
    }
    return *this;
}

QString Result::text(int row, int column) const {
    // A null field also comes out as empty text; only isNull tells the two apart.
    return QString::fromUtf8(PQgetvalue(result_, row, column), PQgetlength(result_, row, column));
}

Result exec(PGconn* conn, const QString& sql) {
    return Result(conn, PQexec(conn, sql.toUtf8().constData()));
}

BareConnection connectBare(const char* const* keys, const char* const* values, bool expandDbname) {
    BareConnection conn(PQconnectdbParams(keys, values, expandDbname ? 1 : 0), PQfinish);
    if (!conn) throw DatabaseError(QStringLiteral("Out of memory while connecting to the database server"));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw DatabaseError(QString::fromUtf8(PQerrorMessage(conn.get())).trimmed(), 0, QStringLiteral("08001"));
    return conn;
}

BareConnection connectBare(const QString& conninfo) {
    // Named so that the bytes outlive the call: values holds only a pointer into them.
    const QByteArray info = conninfo.toUtf8();
    const char* keys[] = {"dbname", nullptr};
    const char* values[] = {info.constData(), nullptr};
    return connectBare(keys, values, true);
}

DatabaseError errorOf(PGconn* conn, const PGresult* result) {
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    QString message = primary ? QString::fromUtf8(primary) : QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (message.isEmpty()) message = QStringLiteral("The database server gave no answer");
    QString sqlState = state ? QString::fromLatin1(state) : QString();
    // libpq's own words when the server went away mid-command; 08006 is the SQLSTATE of a
    // connection failure.
    if (PQstatus(conn) == CONNECTION_BAD) {
        if (sqlState.isEmpty()) sqlState = QStringLiteral("08006");
        // "server closed the connection unexpectedly" already says so and stays as it is; other
        // texts get the prefix.
        if (!message.contains(QLatin1String("connection"), Qt::CaseInsensitive))
            message = QStringLiteral("The connection to the database server was lost: ") + message;
    }
    return DatabaseError(oracle::postgresFunctionError(message, sqlState), 0, sqlState);
}

} // namespace dbaccess::postgres
