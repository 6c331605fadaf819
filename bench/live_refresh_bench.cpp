// What following other workstations costs the lot screen, on SQLite and on PostgreSQL with
// the 100,000-lot demo database, the lot screen shown (offscreen) on the month of the
// newest lots of company 1:
//
//  - idle: the process's CPU (user + system, one core = 100 %) over a few seconds of the
//    event loop with nothing changing, and the statements run meanwhile, with the change
//    watch running, with it stopped, with a timer of the watch's period that does nothing
//    instead (what waking the event loop alone costs), with the pre-label screen open over
//    the list, and for the peer a Qt developer would write (a QTimer re-running the whole
//    list every second); on PostgreSQL also the CPU of the server's backend of the
//    screen's connection;
//  - latency: from another connection's commit of a new weight limit of a listed lot to
//    the changed row seen by the grid's model and then painted (for the open pre-label
//    screen, to its "limit changed" line painted), each commit at another moment of the
//    watch's period;
//  - the bare engine: the same notice taken and the lot read again with the C API alone
//    (PRAGMA data_version on SQLite, LISTEN on PostgreSQL), in a tight loop.
//
// The SQLite database is the lot list bench's, $TMPDIR/lotes_lot_list_bench.db; the server
// is LOTES_PG (a connection string of a database) or else the private one postgres_bench
// starts in $TMPDIR/lotes_pg_bench, with its database lotes_bench; each is made once when
// missing and given the lots' change feed when it is older than it. The weight limit
// changed is put back at the end.
//
// Usage: live_refresh_bench [--engine=sqlite|postgres|both] [--idle-ms=5000] [--repeats=20]
//                           [--rounds=3]
#include "host/db/HostDatabase.h"
#include "host/db/postgres/PostgresHostDatabase.h"
#include "lots/LotChangeWatch.h"
#include "lots/LotStatements.h"
#include "lots/SeparacaoLotes.h"
#include "lots/SeparacaoLotesDetalhe.h"
#include "module/Module.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FaultyConnection.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "platform/db/postgres/PostgresResult.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/QueryModel.h"
#include "platform/ui/Application.h"

#include "LotBenchDatabase.h"
#include "LotBenchServer.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <optional>
#include <poll.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using dbaccess::Variant;

struct Options {
    bool sqlite = true;
    bool postgres = true;
    int idleMs = 5000;
    int repeats = 20;
    int rounds = 3; // idle measures per configuration; the median is shown
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The event loop running as it does for a user at the screen, for ms milliseconds.
void runEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The waits before the commits: spread over a period so that the commits fall at every
// moment of the watch's (or the peer's) cycle, the same sequence in every run.
struct Spread {
    std::uint32_t state = 12345;
    int next(int period) {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % std::uint32_t(period));
    }
};

// ---- the databases ----

QString sqliteDatabase() {
    const QString path = bench::lotBenchDatabase();
    hostdb::upgradeDatabase(path); // a cached file older than the change feed gets it
    return path;
}

QString postgresDatabase() {
    const QString conninfo = bench::lotBenchServerDatabase(bench::lastDay);
    hostdb::postgres::upgradeDatabase(conninfo); // a database older than the change feed gets it
    return conninfo;
}

// ---- one engine ----

// How the bench reaches one engine: the screen's connection, another workstation's
// connection that sets a lot's weight limit and commits, and what the engine lets it count.
struct Engine {
    const char* name = "";
    std::function<std::shared_ptr<dbaccess::EngineConnection>()> openScreenConnection;
    std::function<void(std::int64_t lot, double limit)> setLimit; // committed on return
    // Every statement the screen's connection runs, the engine's own looks included, when
    // the engine can count them (SQLite's trace); -1 otherwise.
    std::function<void(dbaccess::EngineConnection&)> traceStatements;
    long traced = -1;
    // The CPU the server spent for the screen's connection (its backend process), when
    // the engine has a server on this machine.
    std::function<double()> serverCpuSeconds;
};

struct BareFigures {
    double lookMicros = 0;         // CPU of one look when nothing changed
    std::vector<double> latencyMs; // commit -> notice taken and the lot read again
};

// Bare SQLite: PRAGMA data_version on a connection of its own, the lot read again with the
// screen's statement as the engine translates it, both through the C API.
BareFigures bareSqlite(const QString& path, Engine& engine, std::int64_t lot, double base, int repeats) {
    const auto conn = dbaccess::sqlite::SqliteConnection::open(path); // its SQL functions registered
    sqlite3* db = conn->db();
    sqlite3_stmt* version = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &version, nullptr);
    // Each statement is reset once read: one left on a row would keep its read transaction,
    // and the connection would see no later commit.
    const auto readVersion = [&] {
        sqlite3_step(version);
        const std::int64_t value = sqlite3_column_int64(version, 0);
        sqlite3_reset(version);
        return value;
    };
    const QByteArray loteSql = conn->translation(lots::loteSql().join(u'\n'))->statements.back().toUtf8();
    sqlite3_stmt* lote = nullptr;
    if (sqlite3_prepare_v2(db, loteSql.constData(), -1, &lote, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));

    BareFigures figures;
    constexpr int looks = 20000;
    const double cpu0 = cpuSeconds();
    std::int64_t sum = 0;
    for (int i = 0; i < looks; ++i)
        sum += readVersion();
    figures.lookMicros = (cpuSeconds() - cpu0) * 1e6 / looks;
    if (sum == 0) std::fprintf(stderr, "(no data version)\n");

    for (int i = 0; i < repeats; ++i) {
        const std::int64_t seen = readVersion();
        engine.setLimit(lot, base + 500 + i);
        const auto start = Clock::now();
        while (readVersion() == seen && msSince(start) < 5000) {
        }
        for (int p = 1; p <= sqlite3_bind_parameter_count(lote); ++p)
            sqlite3_bind_int64(lote, p, lot);
        double limit = 0;
        if (sqlite3_step(lote) == SQLITE_ROW) limit = sqlite3_column_double(lote, 3);
        sqlite3_reset(lote);
        figures.latencyMs.push_back(msSince(start));
        if (limit != base + 500 + i)
            std::fprintf(stderr, "bare SQLite read %g, not %g\n", limit, base + 500 + i);
    }
    sqlite3_finalize(lote);
    sqlite3_finalize(version);
    return figures;
}

// Bare libpq: LISTEN on a connection of its own, the socket waited on with poll(), the lot
// read again with the screen's statement as the engine translates it.
BareFigures barePostgres(const QString& conninfo, Engine& engine, std::int64_t lot, double base,
                         int repeats) {
    dbaccess::postgres::PostgresConnection::Options options;
    options.user = QStringLiteral("TARVO");
    const auto conn = dbaccess::postgres::PostgresConnection::open(conninfo, options);
    PGconn* pg = conn->conn();
    PQclear(PQexec(pg, "LISTEN lotes_lote"));
    const QByteArray loteSql = conn->translation(lots::loteSql().join(u'\n'))->statements.back().toUtf8();
    const Oid numeric = 1700;
    PQclear(PQprepare(pg, "bare_lote", loteSql.constData(), 1, &numeric));
    const QByteArray id = QByteArray::number(qlonglong(lot));
    const char* value = id.constData();

    BareFigures figures;
    constexpr int looks = 20000;
    const double cpu0 = cpuSeconds();
    for (int i = 0; i < looks; ++i) {
        PQconsumeInput(pg);
        while (PGnotify* n = PQnotifies(pg))
            PQfreemem(n);
    }
    figures.lookMicros = (cpuSeconds() - cpu0) * 1e6 / looks;

    for (int i = 0; i < repeats; ++i) {
        engine.setLimit(lot, base + 500 + i);
        const auto start = Clock::now();
        bool noticed = false;
        while (!noticed && msSince(start) < 5000) {
            pollfd fd{PQsocket(pg), POLLIN, 0};
            poll(&fd, 1, 100);
            PQconsumeInput(pg);
            while (PGnotify* n = PQnotifies(pg)) {
                noticed = noticed || QByteArray(n->extra) == id;
                PQfreemem(n);
            }
        }
        PGresult* r = PQexecPrepared(pg, "bare_lote", 1, &value, nullptr, nullptr, 0);
        const double limit = PQntuples(r) == 1 ? std::atof(PQgetvalue(r, 0, 3)) : 0;
        PQclear(r);
        figures.latencyMs.push_back(msSince(start));
        if (!noticed || limit != base + 500 + i)
            std::fprintf(stderr, "bare PostgreSQL: notice %d, read %g, not %g\n", int(noticed), limit,
                         base + 500 + i);
    }
    PQclear(PQexec(pg, "UNLISTEN lotes_lote"));
    PQclear(PQexec(pg, "DEALLOCATE bare_lote"));
    return figures;
}

// ---- what the user sees, and when it changes ----

// Calls back on the paint events of a widget.
class PaintSpy : public QObject {
public:
    std::function<void()> painted;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && painted) painted();
        return QObject::eventFilter(watched, event);
    }
};

// A text on the screen: what it shows now (null while it shows nothing of the lot, e.g.
// while the list is being read again), the model whose signals announce a change, and
// the widget that paints it.
struct Probe {
    std::function<QString()> text;
    QAbstractItemModel* model = nullptr;
    QWidget* painter = nullptr;
};

struct Latency {
    std::vector<double> seenMs;    // the new text available (model changed)
    std::vector<double> paintedMs; // then painted (the seen time when no paint came)
    int missed = 0;                // not seen within the time limit
    int unpainted = 0;             // seen, but no paint within 200 ms after
};

// From the commit's return to the new text seen and painted; the text is looked at on the
// model's signals, on every paint and every millisecond.
void measureOnce(const Probe& probe, const std::function<void()>& commit, Latency& out,
                 int timeoutMs = 5000) {
    const QString before = probe.text();
    commit();
    const auto start = Clock::now();
    std::optional<double> seen;
    std::optional<double> painted;
    QEventLoop loop;
    const auto look = [&] {
        if (seen) return;
        const QString now = probe.text();
        if (!now.isNull() && now != before) seen = msSince(start);
    };
    PaintSpy spy;
    spy.painted = [&] {
        look();
        if (seen && !painted) painted = msSince(start);
    };
    probe.painter->installEventFilter(&spy);
    QList<QMetaObject::Connection> connections;
    if (probe.model) {
        connections << QObject::connect(probe.model, &QAbstractItemModel::dataChanged, look);
        connections << QObject::connect(probe.model, &QAbstractItemModel::modelReset, look);
    }
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        look();
        const double now = msSince(start);
        if ((seen && (painted || now > *seen + 200)) || now > timeoutMs) loop.quit();
    });
    tick.start();
    loop.exec();
    tick.stop();
    for (const auto& c : connections)
        QObject::disconnect(c);
    probe.painter->removeEventFilter(&spy);
    if (!seen) {
        ++out.missed;
        return;
    }
    out.seenMs.push_back(*seen);
    out.paintedMs.push_back(painted ? *painted : *seen);
    if (!painted) ++out.unpainted;
}

// ---- results ----

struct Row {
    QString engine;
    QString configuration;
    std::optional<double> idleCpuPercent;
    std::optional<double> statementsPerSecond; // through the access layer
    std::optional<double> enginePerSecond;     // every statement of the connection
    std::optional<double> serverCpuPercent;    // the server's backend of the connection
    std::vector<double> seenMs;
    std::vector<double> paintedMs;
    int missed = 0;
    int unpainted = 0;
    QString note;
};
std::vector<Row> rows;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString figure(std::optional<double> value, int decimals) {
    return value ? QString::number(*value, 'f', decimals) : QStringLiteral("-");
}

void printTable() {
    std::printf("\n%-10s %-44s %9s %9s %9s %9s %11s %9s %11s %9s %4s\n", "engine", "configuration",
                "idle CPU%", "srv CPU%", "stmts/s", "eng.st/s", "seen med ms", "seen max", "paint med ms",
                "paint max", "n");
    for (const Row& r : rows) {
        const bool timed = !r.seenMs.empty();
        std::printf(
            "%-10s %-44s %9s %9s %9s %9s %11s %9s %11s %9s %4s\n", qPrintable(r.engine),
            qPrintable(r.configuration), qPrintable(figure(r.idleCpuPercent, 3)),
            qPrintable(figure(r.serverCpuPercent, 3)), qPrintable(figure(r.statementsPerSecond, 1)),
            qPrintable(figure(r.enginePerSecond, 1)),
            qPrintable(timed ? QString::number(median(r.seenMs), 'f', 2) : QStringLiteral("-")),
            qPrintable(timed ? QString::number(*std::max_element(r.seenMs.begin(), r.seenMs.end()), 'f', 2)
                             : QStringLiteral("-")),
            qPrintable(r.paintedMs.empty() ? QStringLiteral("-")
                                           : QString::number(median(r.paintedMs), 'f', 2)),
            qPrintable(
                r.paintedMs.empty()
                    ? QStringLiteral("-")
                    : QString::number(*std::max_element(r.paintedMs.begin(), r.paintedMs.end()), 'f', 2)),
            timed ? qPrintable(QString::number(r.seenMs.size())) : "-");
        if (r.missed || r.unpainted || !r.note.isEmpty())
            std::printf(
                "%-10s   %s%s%s\n", "",
                r.missed ? qPrintable(QStringLiteral("%1 not seen within 5 s; ").arg(r.missed)) : "",
                r.unpainted
                    ? qPrintable(QStringLiteral("%1 seen but not painted within 200 ms; ").arg(r.unpainted))
                    : "",
                qPrintable(r.note));
    }
    std::fflush(stdout);
}

// ---- the screen ----

// Puts a lot's weight limit back as it was, however the measures end.
struct PutBack {
    Engine& engine;
    std::int64_t lot;
    double original;
    ~PutBack() {
        try {
            engine.setLimit(lot, original);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the limit of lot %lld stays changed: %s\n", static_cast<long long>(lot),
                         e.what());
        }
    }
};

struct ScreenRun {
    Engine& engine;
    const Options& options;
    std::shared_ptr<dbaccess::FaultyConnection> counted; // records the statements run
    std::unique_ptr<dbaccess::DatabaseHandle> handle;
    TF_SeparacaoLotes* screen = nullptr;
    std::int64_t lot = 0;
    double original = 0;
    int limitColumn = -1;
    int cachedRow = -1;
    double nextLimit = 0;

    ScreenRun(Engine& e, const Options& o) : engine(e), options(o) {}

    platform::GridTableView& grid() const { return *screen->grdLoteSeparacaoDBTableView1; }

    // The list's row of the lot, or -1 while it is not listed.
    int rowOfLot() {
        dbaccess::Query& q = screen->MainTable;
        if (!q.isActive()) return -1;
        const int id = q.fieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).index();
        const auto isLot = [&](int r) { return std::int64_t(q.viewValue(r, id).toReal()) == lot; };
        if (cachedRow >= 0 && cachedRow < q.viewRowCount() && isLot(cachedRow)) return cachedRow;
        for (int r = 0; r < q.viewRowCount(); ++r)
            if (isLot(r)) return cachedRow = r;
        return -1;
    }
    Probe listProbe() {
        return {[this] {
                    const int row = rowOfLot();
                    return row < 0 ? QString() : grid().displayText(row, limitColumn);
                },
                grid().queryModel(), grid().table()->viewport()};
    }
    void commitNewLimit() { engine.setLimit(lot, nextLimit += 1); }

    struct Idle {
        double cpuPercent;
        double statementsPerSecond;
        std::optional<double> enginePerSecond;
        std::optional<double> serverCpuPercent;
    };
    Idle measureIdle() {
        counted->clearExecuted();
        engine.traced = engine.traced >= 0 ? 0 : -1;
        const double server0 = engine.serverCpuSeconds ? engine.serverCpuSeconds() : 0;
        const double cpu0 = cpuSeconds();
        const auto start = Clock::now();
        runEventLoop(options.idleMs);
        const double seconds = msSince(start) / 1000;
        const double cpu = cpuSeconds() - cpu0;
        std::optional<double> engineRate;
        if (engine.traced >= 0) engineRate = double(engine.traced) / seconds;
        std::optional<double> server;
        if (engine.serverCpuSeconds) server = 100 * (engine.serverCpuSeconds() - server0) / seconds;
        return {100 * cpu / seconds, double(counted->executed().size()) / seconds, engineRate, server};
    }
    // The median of rounds measured apart (another program's burst falls in one round).
    static Idle medianOf(const std::vector<Idle>& rounds) {
        std::vector<double> cpu, statements, engineRates, server;
        for (const Idle& i : rounds) {
            cpu.push_back(i.cpuPercent);
            statements.push_back(i.statementsPerSecond);
            if (i.enginePerSecond) engineRates.push_back(*i.enginePerSecond);
            if (i.serverCpuPercent) server.push_back(*i.serverCpuPercent);
        }
        const auto medianIfAny = [](const std::vector<double>& v) {
            return v.empty() ? std::optional<double>() : std::optional<double>(median(v));
        };
        return {median(cpu), median(statements), medianIfAny(engineRates), medianIfAny(server)};
    }
    Idle measureIdleRounds() {
        std::vector<Idle> rounds;
        for (int r = 0; r < options.rounds; ++r)
            rounds.push_back(measureIdle());
        return medianOf(rounds);
    }
    void measureLatency(const Probe& probe, int period, Latency& out) {
        Spread spread;
        for (int i = 0; i < options.repeats; ++i) {
            runEventLoop(20 + spread.next(period));
            measureOnce(
                probe, [this] { commitNewLimit(); }, out);
        }
    }
    Row row(const QString& configuration, const Idle* idle, const Latency* latency) {
        Row r;
        r.engine = QString::fromLatin1(engine.name);
        r.configuration = configuration;
        if (idle) {
            r.idleCpuPercent = idle->cpuPercent;
            r.statementsPerSecond = idle->statementsPerSecond;
            r.enginePerSecond = idle->enginePerSecond;
            r.serverCpuPercent = idle->serverCpuPercent;
        }
        if (latency) {
            r.seenMs = latency->seenMs;
            r.paintedMs = latency->paintedMs;
            r.missed = latency->missed;
            r.unpainted = latency->unpainted;
        }
        return r;
    }

    void run() {
        counted = std::make_shared<dbaccess::FaultyConnection>(engine.openScreenConnection());
        if (engine.traceStatements) engine.traceStatements(*counted->inner());
        handle = std::make_unique<dbaccess::DatabaseHandle>(dbaccess::Session::defaultSession(), counted);
        lotes::startUp();
        lotes::dbSync(handle.get());
        auto& app = platform::Application::instance();
        app.scriptMessageAnswers({});
        screen = createSeparacaoLotes();
        screen->resize(1280, 900);
        screen->show();
        runEventLoop(200);

        // Company 1, the month of the newest lots.
        screen->Q_Empresa.locate(QStringLiteral("CODIGO_EMPRESA"), {Variant(std::int64_t(1))});
        screen->edtPeriodoIni->setDate(bench::lastDay.addMonths(-1).addDays(1));
        screen->edtPeriodoFin->setDate(bench::lastDay);
        screen->B_LocalizaClick();
        const int listed = screen->MainTable.viewRowCount();
        if (listed < 3) throw std::runtime_error("the month lists fewer than 3 lots");
        for (int c = 0; c < grid().columnCount(); ++c)
            if (grid().column(c).fieldName.compare(QLatin1String("PESO_LIMITE_LOTE"), Qt::CaseInsensitive) ==
                0)
                limitColumn = c;
        if (limitColumn < 0) throw std::runtime_error("no weight limit column in the grid");
        // The third row: on the screen, not the current one.
        dbaccess::Query& q = screen->MainTable;
        lot =
            std::int64_t(q.viewValue(2, q.fieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).index()).toReal());
        original = q.viewValue(2, q.fieldByName(QStringLiteral("PESO_LIMITE_LOTE")).index()).toReal();
        nextLimit = std::floor(original) + 1000;
        const PutBack putBack{engine, lot, original};
        std::printf("%s: %d lots listed (company 1, %s to %s), lot %lld changed (limit %g)\n", engine.name,
                    listed, qPrintable(bench::lastDay.addMonths(-1).addDays(1).toString(Qt::ISODate)),
                    qPrintable(bench::lastDay.toString(Qt::ISODate)), static_cast<long long>(lot), original);
        std::fflush(stdout);
        if (!screen->Alteracoes->isWatching())
            throw std::runtime_error("the change watch is not running (no change feed in the database?)");
        runEventLoop(3 * lots::LotChangeWatch::intervalMs); // the opening's own reads settle

        // 1. Idle, in rounds that take turns: the watch running, the watch stopped (the
        //    screen alone), and a timer of the watch's period that does nothing instead (what
        //    the event loop's waking alone costs).
        std::vector<Idle> watchingRounds, stoppedRounds, wakingRounds;
        const int settle = 3 * lots::LotChangeWatch::intervalMs;
        for (int r = 0; r < options.rounds; ++r) {
            watchingRounds.push_back(measureIdle());
            screen->Alteracoes->stop();
            runEventLoop(settle);
            stoppedRounds.push_back(measureIdle());
            QTimer empty;
            empty.setInterval(lots::LotChangeWatch::intervalMs);
            QObject::connect(&empty, &QTimer::timeout, [] {});
            empty.start();
            wakingRounds.push_back(measureIdle());
            empty.stop();
            screen->Alteracoes->start();
            runEventLoop(settle);
        }
        const Idle watching = medianOf(watchingRounds);
        const Idle stopped = medianOf(stoppedRounds);
        const Idle waking = medianOf(wakingRounds);
        Latency watchLatency;
        measureLatency(listProbe(), lots::LotChangeWatch::intervalMs, watchLatency);
        rows.push_back(row(QStringLiteral("change watch (250 ms), lot screen"), &watching, &watchLatency));
        const std::size_t watchRow = rows.size() - 1;

        // 2. The pre-label screen of the current lot open over the list: the measures run
        //    inside its modal script, the watch re-reading the open lot.
        q.locate(QStringLiteral("ID_LOTE_SEPARACAO"), {Variant(lot)});
        std::optional<Idle> detailIdle;
        Latency detailLatency;
        bool opened = false;
        app.setModalScript([&](QWidget& window) {
            auto* detail = dynamic_cast<TF_SeparacaoLotesDetalhe*>(&window);
            if (!detail) return 0;
            opened = true;
            runEventLoop(3 * lots::LotChangeWatch::intervalMs); // its own reads settle
            detailIdle = measureIdleRounds();
            QLabel* label = detail->lblPesoAlterado;
            measureLatency(
                {[label] { return label->isVisible() ? label->text() : QStringLiteral(""); }, nullptr, label},
                lots::LotChangeWatch::intervalMs, detailLatency);
            return 0;
        });
        screen->B_AlteraClick();
        app.setModalScript(nullptr);
        if (opened) {
            Row r =
                row(QStringLiteral("change watch, pre-label screen open too"), &*detailIdle, &detailLatency);
            r.note = QStringLiteral("latency: the open lot's \"limit changed\" line of the pre-label screen");
            rows.push_back(r);
        } else {
            Row r = row(QStringLiteral("change watch, pre-label screen open too"), nullptr, nullptr);
            r.note = QStringLiteral("the pre-label screen did not open");
            rows.push_back(r);
        }
        runEventLoop(3 * lots::LotChangeWatch::intervalMs);

        // 3. The watch stopped: the screen alone, and the empty timer.
        rows.push_back(row(QStringLiteral("watch stopped (nothing follows)"), &stopped, nullptr));
        rows.push_back(row(QStringLiteral("watch stopped, empty 250 ms QTimer instead"), &waking, nullptr));
        const double looksPerSecond = 1000.0 / lots::LotChangeWatch::intervalMs;
        rows[watchRow].note =
            QStringLiteral("idle: %1 us of CPU per look over the watch stopped, %2 us over the "
                           "empty timer")
                .arg((watching.cpuPercent - stopped.cpuPercent) / 100 * 1e6 / looksPerSecond, 0, 'f', 0)
                .arg((watching.cpuPercent - waking.cpuPercent) / 100 * 1e6 / looksPerSecond, 0, 'f', 0);
        screen->Alteracoes->stop();
        runEventLoop(settle);

        // 4. The peer: the whole list read again every second.
        QTimer peer;
        peer.setInterval(1000);
        QObject::connect(&peer, &QTimer::timeout, screen, [this] {
            platform::Application::instance().guard([this] { screen->B_LocalizaClick(); });
        });
        peer.start();
        runEventLoop(1500);
        const Idle peerIdle = measureIdleRounds();
        Latency peerLatency;
        measureLatency(listProbe(), 1000, peerLatency);
        peer.stop();
        rows.push_back(row(QStringLiteral("peer: QTimer 1 s re-running the list"), &peerIdle, &peerLatency));

        for (const auto& shown : app.shownMessages())
            std::fprintf(stderr, "%s: message shown: %s\n", engine.name, qPrintable(shown.text));
        screen->hide();
        lotes::libExit();
        screen = nullptr;
        handle.reset();
        counted.reset();
    }
};

void runBare(Engine& engine, const std::function<BareFigures(std::int64_t, double)>& bare, std::int64_t lot,
             double original) {
    BareFigures figures;
    {
        const PutBack putBack{engine, lot, original};
        figures = bare(lot, original);
    }
    Row r;
    r.engine = QString::fromLatin1(engine.name);
    r.configuration = QStringLiteral("bare engine: look, lot read again (C API)");
    r.idleCpuPercent = figures.lookMicros * 4 / 1e6 * 100; // four looks a second
    r.seenMs = figures.latencyMs;
    r.note = QStringLiteral("idle: one look costs %1 us of CPU, shown at the watch's four looks a second; "
                            "latency: a tight loop looking, no event loop, no painting")
                 .arg(figures.lookMicros, 0, 'f', 2);
    rows.push_back(r);
}

// The time on CPU of a process of this machine (its scheduler's count, in nanoseconds).
double serverProcessCpuSeconds(const QString& schedstat) {
    QFile file(schedstat);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return file.readAll().split(' ').value(0).toDouble() / 1e9;
}

int sqliteStatementTrace(unsigned, void* counter, void*, void* text) {
    // A trigger's run is reported with a comment naming the trigger: not another statement.
    if (QByteArray(static_cast<const char*>(text)).trimmed().startsWith("--")) return 0;
    ++*static_cast<long*>(counter);
    return 0;
}

void runSqlite(const Options& options) {
    const QString path = sqliteDatabase();
    const auto other = dbaccess::sqlite::SqliteConnection::open(path);
    Engine engine;
    engine.name = "SQLite";
    engine.openScreenConnection = [path] { return dbaccess::sqlite::SqliteConnection::open(path); };
    engine.setLimit = [other](std::int64_t lot, double limit) {
        other->execNative(QStringLiteral("UPDATE TARVO_PCP__LOTE_SEPARACAO SET PESO_LIMITE_LOTE = %1 "
                                         "WHERE ID_LOTE_SEPARACAO = %2")
                              .arg(limit, 0, 'f', 3)
                              .arg(lot));
    };
    engine.traceStatements = [&engine](dbaccess::EngineConnection& connection) {
        engine.traced = 0;
        sqlite3_trace_v2(static_cast<sqlite3*>(connection.nativeHandle()), SQLITE_TRACE_STMT,
                         sqliteStatementTrace, &engine.traced);
    };
    ScreenRun screen(engine, options);
    screen.run();
    runBare(
        engine, [&](std::int64_t l, double o) { return bareSqlite(path, engine, l, o, options.repeats); },
        screen.lot, screen.original);
}

void runPostgres(const Options& options) {
    const QString conninfo = postgresDatabase();
    dbaccess::postgres::PostgresConnection::Options login;
    login.user = QStringLiteral("TARVO");
    const auto other = dbaccess::postgres::PostgresConnection::open(conninfo, login);
    Engine engine;
    engine.name = "PostgreSQL";
    engine.openScreenConnection = [conninfo, login, &engine] {
        const auto conn = dbaccess::postgres::PostgresConnection::open(conninfo, login);
        // Only a server on this machine shows its backend's time.
        const QString path = QStringLiteral("/proc/%1/schedstat").arg(PQbackendPID(conn->conn()));
        if (QFile::exists(path)) engine.serverCpuSeconds = [path] { return serverProcessCpuSeconds(path); };
        return conn;
    };
    engine.setLimit = [other](std::int64_t lot, double limit) {
        other->execNative(QStringLiteral("UPDATE tarvo_pcp.lote_separacao SET peso_limite_lote = %1 "
                                         "WHERE id_lote_separacao = %2")
                              .arg(limit, 0, 'f', 3)
                              .arg(lot));
    };
    ScreenRun screen(engine, options);
    screen.run();
    runBare(
        engine,
        [&](std::int64_t l, double o) { return barePostgres(conninfo, engine, l, o, options.repeats); },
        screen.lot, screen.original);
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--engine=sqlite")) {
            options.postgres = false;
        } else if (arg == QLatin1String("--engine=postgres")) {
            options.sqlite = false;
        } else if (arg == QLatin1String("--engine=both")) {
        } else if (arg.startsWith(QLatin1String("--idle-ms="))) {
            options.idleMs = arg.mid(10).toInt();
        } else if (arg.startsWith(QLatin1String("--repeats="))) {
            options.repeats = arg.mid(10).toInt();
        } else if (arg.startsWith(QLatin1String("--rounds="))) {
            options.rounds = arg.mid(9).toInt();
        } else {
            throw std::runtime_error(
                "usage: live_refresh_bench [--engine=sqlite|postgres|both] [--idle-ms=N] [--repeats=N] "
                "[--rounds=N]");
        }
    }
    if (options.idleMs <= 0 || options.repeats <= 0 || options.rounds <= 0)
        throw std::runtime_error("--idle-ms, --repeats and --rounds must be > 0");
    return options;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        const Options options = parse(argc, argv);
        std::printf("idle: median of %d rounds of %d ms of event loop per configuration; latency: %d commits "
                    "each\n",
                    options.rounds, options.idleMs, options.repeats);
        if (options.sqlite) runSqlite(options);
        if (options.postgres) {
            try {
                runPostgres(options);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "live_refresh_bench: PostgreSQL left out: %s\n", e.what());
            }
        }
    } catch (const std::exception& e) {
        printTable();
        std::fprintf(stderr, "live_refresh_bench: %s\n", e.what());
        return 1;
    }
    printTable();
    std::printf(
        "\nidle CPU%%: process user+system CPU over wall time (one core = 100); srv CPU%%: the same for the\n"
        "server's backend of the screen's connection; stmts/s: statements run\n"
        "through the access layer while idle; eng.st/s: every statement of the screen's SQLite\n"
        "connection (PRAGMA data_version included); seen: commit returned -> new text in the grid's\n"
        "model (or the pre-label screen's line); paint: -> the next paint of the grid (or line).\n");
    return 0;
}
