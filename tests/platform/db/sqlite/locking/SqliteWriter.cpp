// sqlite_writer: a second process for the locking tests, writing through the access
// layer's SQLite engine as a workstation would.
//
//   sqlite_writer exec DB BUSY_MS SQL      one statement; a query prints its rows, tab-separated
//   sqlite_writer commits DB N              N commits, each adding 1 to COUNTER.N and a row
//                                           to COUNTER_LOG; prints the value after each commit
//   sqlite_writer race DB MS SEED           for MS milliseconds: add 1 to a lot's weight limit
//                                           and flip a pre-label's sample mark, read then write
//                                           in one transaction; prints "flip ID" per flip,
//                                           "saved" per save and "refused MESSAGE" per refusal
#include "platform/db/DatabaseError.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <random>

using dbaccess::DatabaseError;
using dbaccess::Variant;
using dbaccess::sqlite::SqliteConnection;

namespace {

// Binds params by position from 0, so the order of the list must match the order of the
// placeholders in the SQL: in race, {id} fills the one :id. Only the first column of the first row
// is used; further rows are not fetched.
Variant firstValue(SqliteConnection& conn, const QString& sql, const std::vector<Variant>& params = {}) {
    auto st = conn.prepare(sql);
    for (std::size_t i = 0; i < params.size(); ++i)
        st->bind(int(i), params[i]);
    st->execute();
    // An empty result gives the same default Variant as a null cell does below, so a caller cannot
    // tell the two apart.
    if (!st->next()) return {};
    // readRow gets a bare pointer and no length, so the buffer needs one Cell per column of the
    // result even though just the first is looked at.
    std::vector<dbaccess::Cell> cells(std::size_t(st->columnCount()));
    st->readRow(cells.data());
    const dbaccess::Cell& c = cells.front();
    // Types are folded by the Cell member that holds them: a Bool comes back through c.i as a
    // number, a DateTime through c.d as a plain double.
    switch (c.type) {
    case Variant::Type::Int:
    case Variant::Type::Bool:
        return Variant(c.i);
    case Variant::Type::Real:
    case Variant::Type::DateTime:
        return Variant(c.d);
    case Variant::Type::Text:
        // fromUtf8 decodes into a QString of its own, so the value outlives the statement, which
        // ends with this function.
        return Variant(QString::fromUtf8(c.data, qsizetype(c.size)));
    default:
        return {};
    }
}

// Binds as firstValue does, for statements whose rows nobody needs. It opens no transaction of its
// own; the callers put begin and commit around it.
void run(SqliteConnection& conn, const QString& sql, const std::vector<Variant>& params = {}) {
    auto st = conn.prepare(sql);
    for (std::size_t i = 0; i < params.size(); ++i)
        st->bind(int(i), params[i]);
    st->execute();
}

int exec(const QString& db, int busyMs, const QString& sql) {
    SqliteConnection::Options options;
    // The wait for a locked database is set by the caller here, while commits and race open with
    // the default options.
    options.busyTimeoutMs = busyMs;
    auto conn = SqliteConnection::open(db, options);
    auto st = conn->prepare(sql);
    st->execute();
    // A statement without a result set has done its work in execute; it prints nothing and still
    // ends with exit code 0.
    if (st->returnsRows()) {
        std::vector<dbaccess::Cell> cells(std::size_t(st->columnCount()));
        while (st->next()) {
            st->readRow(cells.data());
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const dbaccess::Cell& c = cells[i];
                // The tab goes before each cell but the first, so a cell that prints nothing keeps
                // its place: 1, null, 'x' comes out as 1, two tabs, x.
                if (i > 0) std::fputc('\t', stdout);
                if (c.type == Variant::Type::Int) std::printf("%lld", static_cast<long long>(c.i));
                // %g keeps six significant digits, so 1234567.5 prints as 1.23457e+06; a test that
                // compares larger reals has to expect that.
                if (c.type == Variant::Type::Real) std::printf("%g", c.d);
                if (c.type == Variant::Type::Text) std::fwrite(c.data, 1, c.size, stdout);
            }
            std::fputc('\n', stdout);
        }
    }
    return 0;
}

int commits(const QString& db, long n) {
    auto conn = SqliteConnection::open(db);
    for (long i = 0; i < n; ++i) {
        conn->begin();
        // The increment comes first and the read after it, inside one transaction, so value is
        // what this commit stores: with N at 41 the update makes it 42, the log row gets 42 and 42
        // is printed.
        run(*conn, QStringLiteral("UPDATE COUNTER SET N = N + 1"));
        const Variant value = firstValue(*conn, QStringLiteral("SELECT N FROM COUNTER"));
        run(*conn, QStringLiteral("INSERT INTO COUNTER_LOG (N, PAD) VALUES (:n, RPAD('x', 500, 'x'))"), {value});
        conn->commit();
        // Told only once the commit has returned: what is printed must be in the file.
        std::printf("%lld\n", static_cast<long long>(value.toInt()));
        // Output to a pipe is buffered in blocks; without the flush a process killed later would
        // take lines of finished commits with it.
        std::fflush(stdout);
    }
    return 0;
}

int race(const QString& db, int ms, unsigned seed) {
    auto conn = SqliteConnection::open(db);
    std::mt19937 random(seed);
    // Read once, before the first transaction, and the statement ends with the lambda. Lot 1 must
    // have at least one pre-label, because the loop takes a remainder by the size of this list.
    const std::vector<Variant> preLabels = [&] {
        std::vector<Variant> ids;
        auto st = conn->prepare(QStringLiteral(
            "SELECT ID_PRE_ETIQUETA FROM TARVO_PCP.PRE_ETIQUETA WHERE ID_LOTE_SEPARACAO = 1 ORDER BY 1"));
        st->execute();
        dbaccess::Cell c;
        while (st->next()) {
            st->readRow(&c);
            ids.emplace_back(c.type == Variant::Type::Int ? c.i : std::int64_t(c.d));
        }
        return ids;
    }();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        // The seed fixes the sequence of ids, but the clock decides how many of them are used.
        const Variant id = preLabels[random() % preLabels.size()];
        try {
            conn->begin();
            // The sum is made here and not in the SQL, so it depends on nobody writing between
            // read and write: if two processes both read 100 and both stored 101, one of the
            // additions would be lost.
            const double limit =
                firstValue(*conn, QStringLiteral("SELECT PESO_LIMITE_LOTE FROM TARVO_PCP.LOTE_SEPARACAO "
                                                 "WHERE ID_LOTE_SEPARACAO = 1"))
                    .toReal();
            run(*conn,
                QStringLiteral("UPDATE TARVO_PCP.LOTE_SEPARACAO SET PESO_LIMITE_LOTE = :p, "
                               "USUARIO_ALTERACAO_PESO = USER, DATA_ALTERACAO_PESO = SYSDATE "
                               "WHERE ID_LOTE_SEPARACAO = 1"),
                {Variant(limit + 1)});
            // A null mark counts as 'N', so the first flip of an unmarked pre-label sets 'S', the
            // next one 'N'.
            const QString mark = firstValue(*conn, QStringLiteral("SELECT NVL(AMOSTRA, 'N') FROM "
                                                                  "TARVO_PCP.PRE_ETIQUETA WHERE ID_PRE_ETIQUETA = :id"),
                                            {id})
                                     .toText();
            run(*conn,
                QStringLiteral("UPDATE TARVO_PCP.PRE_ETIQUETA SET AMOSTRA = :m, USER_SEPARACAO_AMOSTRA = USER, "
                               "DATA_SEPARACAO_AMOSTRA = SYSDATE WHERE ID_PRE_ETIQUETA = :id"),
                {Variant(mark == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S")), id});
            conn->commit();
            // Printed after commit has returned, both lines together, so each saved weight is
            // paired with the flip of the same transaction.
            std::printf("saved\nflip %lld\n", static_cast<long long>(id.toInt()));
        } catch (const DatabaseError& e) {
            // Takes back the weight along with the mark, so a refused round adds to neither count;
            // the loop then goes on with another id.
            conn->rollback();
            std::printf("refused %s\n", e.message().toUtf8().constData());
        }
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const QString mode = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    try {
        // argc counts the program name too, so exec with its three arguments makes 5. A known mode
        // with the wrong number of arguments falls through to the usage text and exit code 2,
        // while a database error gives 1.
        if (mode == QLatin1String("exec") && argc == 5)
            return exec(QString::fromUtf8(argv[2]), std::atoi(argv[3]), QString::fromUtf8(argv[4]));
        if (mode == QLatin1String("commits") && argc == 4)
            return commits(QString::fromUtf8(argv[2]), std::atol(argv[3]));
        if (mode == QLatin1String("race") && argc == 5)
            return race(QString::fromUtf8(argv[2]), std::atoi(argv[3]), unsigned(std::atol(argv[4])));
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    std::fprintf(stderr, "usage: sqlite_writer exec DB BUSY_MS SQL | commits DB N | race DB MS SEED\n");
    return 2;
}
