// From dlopen through DBSync to the lot screen opened, against the time Qt takes to
// show an empty dialog in the same process; and the statements start-up runs (each
// must run once at most).
#include "host/db/HostDatabase.h"
#include "module/LotesSeparacao.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <dlfcn.h>
#include <sqlite3.h>

namespace {

// An in-memory database with demo lots, and a count of the statements run on it. The trace
// callback keeps the address of this object, so it must not be moved or copied; host() holds the
// single static one.
struct Host {
    std::shared_ptr<dbaccess::sqlite::SqliteConnection> connection;
    std::unique_ptr<dbaccess::DatabaseHandle> handle;
    QHash<QString, int> statements; // text -> times run

    Host() {
        connection = dbaccess::sqlite::SqliteConnection::open(QStringLiteral(":memory:"));
        hostdb::installSchema(*connection);
        hostdb::DemoOptions demo;
        demo.lots = 200;
        hostdb::loadDemoData(*connection, demo);
        handle = std::make_unique<dbaccess::DatabaseHandle>(dbaccess::Session::defaultSession(), connection);
        // Registered after the schema and demo data are in place, so their statements are not
        // counted. The lambda captures nothing, as a C callback requires, and gets the Host
        // through the last argument.
        sqlite3_trace_v2(
            connection->db(), SQLITE_TRACE_STMT,
            [](unsigned, void* self, void* stmt, void* text) {
                // A trigger's run is reported with its statement's handle and a comment
                // naming the trigger: it is not another run of that statement.
                if (QByteArray(static_cast<const char*>(text)).trimmed().startsWith("--")) return 0;
                // The key is the text with its placeholders, not the bound values: one query run
                // for id 1 and then id 2 counts as two runs of one statement.
                ++static_cast<Host*>(self)->statements[QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)))];
                return 0;
            },
            this);
    }
    void writeSessionRows() {
        sqlite3_exec(
            connection->db(),
            "INSERT INTO TARVO__TARVO_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', '1', 1),"
            " ('*BDE*DEFAULT COMPANY', '1', 2)",
            nullptr, nullptr, nullptr);
    }
};

Host& host() {
    static Host h;
    return h;
}

// The yardstick for BM_LoadSyncAndOpen: creating, showing, painting, hiding and destroying a
// dialog with nothing in it.
void BM_EmptyDialogShown(benchmark::State& state) {
    for (auto _ : state) {
        QDialog dialog;
        dialog.show();
        QApplication::processEvents();
        dialog.hide();
    }
}
BENCHMARK(BM_EmptyDialogShown)->Unit(benchmark::kMillisecond);

void BM_LoadSyncAndOpen(benchmark::State& state) {
    Host& h = host();
    int maxRepeats = 0;
    int statements = 0;
    for (auto _ : state) {
        h.writeSessionRows();
        // Comes after the session rows are written, because that insert passes through the same
        // trace and would be counted as the module's.
        h.statements.clear();
        // RTLD_NOW resolves every symbol during the load, so that cost is not spread over later
        // calls.
        void* library = dlopen(LOTES_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        // Hands the module its database handle, which has to happen before the screen is opened on
        // the next line.
        reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync"))(nullptr, h.handle.get(), nullptr);
        reinterpret_cast<ExFSeparacaoLotesFunction>(dlsym(library, "Ex_F_SeparacaoLotes"))(nullptr, 0);
        // Delivers the pending show and paint events, so the time includes drawing the screen.
        QApplication::processEvents();
        // The counting and the unloading below are left out of the measured time.
        state.PauseTiming();
        for (int n : h.statements)
            maxRepeats = std::max(maxRepeats, n);
        // Which statement ran more than once, said once.
        static bool told = false;
        for (auto it = h.statements.cbegin(); it != h.statements.cend() && !told; ++it)
            if (it.value() > 1)
                std::fprintf(stderr, "ran %d times: %s\n", it.value(), it.key().left(160).toLocal8Bit().constData());
        // Set only after the loop, so the first pass lists every repeated statement and later
        // passes print nothing.
        told = true;
        statements = 0;
        for (int n : h.statements)
            statements += n;
        // Must run before dlclose, which may unmap the module's code.
        reinterpret_cast<LibExitFunction>(dlsym(library, "LibExit"))();
        dlclose(library);
        dbaccess::Session::defaultSession().takePendingError();
        state.ResumeTiming();
    }
    // This total is that of the last pass, while the figure below is the highest over all passes.
    state.counters["statements"] = statements;
    state.counters["most_runs_of_one_statement"] = maxRepeats;
}
BENCHMARK(BM_LoadSyncAndOpen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when QApplication is constructed, so this has to be set first;
    // no display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
