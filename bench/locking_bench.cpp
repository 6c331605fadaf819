// What safety costs on a database file: one sample mark written and committed with full
// synchronisation against synchronous=NORMAL; and reading through the locks that survive
// foreign closes against SQLite's stock system calls (a 100,000-row open and step, and a
// one-row query where the locking is the largest share).
#include "platform/db/sqlite/SqliteConnection.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using dbaccess::Cell;
using dbaccess::Variant;
using dbaccess::sqlite::SqliteConnection;

namespace {

struct Files {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("bench.db"));
    Files() {
        SqliteConnection::Options o;
        o.create = true;
        auto conn = SqliteConnection::open(path, o);
        conn->execNative(QStringLiteral(
            "CREATE TABLE BENCH__PRE_ETIQUETA (ID NUMBER PRIMARY KEY, LOTE NUMBER, PESO NUMBER, AMOSTRA "
            "VARCHAR2(1), USUARIO VARCHAR2(30), DATA DATE, DESCRICAO VARCHAR2(60));"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
            " INSERT INTO BENCH__PRE_ETIQUETA SELECT i, i / 50, 10 + i % 30 / 7.0, 'N', 'OPERADOR', 46000 + i,"
            " 'PICANHA BOVINA RESFRIADA ' || i FROM n"));
    }
};

Files& files() {
    static Files f;
    return f;
}

// Switches the VFS between the engine's locking calls and SQLite's stock ones. Only done
// while no database file is open, so the engine's table of open files stays empty.
class LockCalls {
public:
    explicit LockCalls(bool stock) : vfs_(sqlite3_vfs_find("unix")) {
        for (int i = 0; i < 3; ++i)
            ours_[i] = vfs_->xGetSystemCall(vfs_, names_[i]);
        if (stock)
            for (const char* name : names_)
                vfs_->xSetSystemCall(vfs_, name, nullptr);
    }
    ~LockCalls() {
        for (int i = 0; i < 3; ++i)
            vfs_->xSetSystemCall(vfs_, names_[i], ours_[i]);
    }

private:
    sqlite3_vfs* vfs_;
    const char* names_[3] = {"open", "close", "fcntl"};
    sqlite3_syscall_ptr ours_[3] = {};
};

void BM_SampleMarkCommit(benchmark::State& state) {
    auto conn = SqliteConnection::open(files().path);
    conn->execNative(state.range(0) ? QStringLiteral("PRAGMA synchronous=FULL")
                                    : QStringLiteral("PRAGMA synchronous=NORMAL"));
    auto mark = conn->prepare(QStringLiteral(
        "UPDATE bench.pre_etiqueta SET amostra = :m, usuario = USER, data = SYSDATE WHERE id = :id"));
    std::int64_t id = 1;
    for (auto _ : state) {
        conn->begin();
        mark->bind(0, Variant(id % 2 ? QStringLiteral("S") : QStringLiteral("N")));
        mark->bind(1, Variant(id));
        mark->execute();
        conn->commit();
        id = id % 100000 + 1;
    }
    state.SetLabel(state.range(0) ? "synchronous=FULL" : "synchronous=NORMAL");
}
BENCHMARK(BM_SampleMarkCommit)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void readAll(SqliteConnection& conn, const QString& sql, benchmark::State& state) {
    auto st = conn.prepare(sql);
    std::vector<Cell> cells;
    for (auto _ : state) {
        st->execute();
        cells.resize(std::size_t(st->columnCount()));
        std::size_t rows = 0;
        while (st->next()) {
            st->readRow(cells.data());
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}

// Reads sql over and over on a connection of its own, through the engine's locking calls
// (range 1) or SQLite's stock ones (range 0).
void readThrough(benchmark::State& state, const QString& sql) {
    files();
    const LockCalls calls(state.range(0) == 0);
    {
        auto conn = SqliteConnection::open(files().path);
        readAll(*conn, sql, state);
    }
    state.SetLabel(state.range(0) ? "surviving locks" : "stock locks");
}

void BM_OpenAndStep100k(benchmark::State& state) {
    readThrough(state, QStringLiteral("select * from bench.pre_etiqueta order by id"));
}
BENCHMARK(BM_OpenAndStep100k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_OneRowQuery(benchmark::State& state) {
    readThrough(state, QStringLiteral("select amostra from bench.pre_etiqueta where id = 4242"));
}
BENCHMARK(BM_OneRowQuery)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
