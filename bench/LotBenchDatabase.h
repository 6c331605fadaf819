#pragma once
// The 100,000-lot demo database the lot benchmarks share, made once as
// $TMPDIR/lotes_lot_list_bench.db (about 20 s), its newest lots dated lastDay, and the
// plans of the statements run on it.
#include "host/db/HostDatabase.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <sqlite3.h>

namespace bench {

inline const QDate lastDay(2026, 12, 15);

inline QString lotBenchDatabase() {
    const QString path = QDir::temp().filePath(QStringLiteral("lotes_lot_list_bench.db"));
    if (!QFileInfo::exists(path)) {
        hostdb::DemoOptions options;
        options.lots = 100000;
        options.baseDate = lastDay;
        hostdb::createDemoDatabase(path, options, false);
    }
    return path;
}

// Prints SQLite's plan of a statement of the module's dialect, as the engine translates it.
inline void printPlan(dbaccess::sqlite::SqliteConnection& conn, const QString& oracleSql, const char* title) {
    const QByteArray plan = "EXPLAIN QUERY PLAN " + conn.translation(oracleSql)->statements.back().toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(conn.db(), plan.constData(), -1, &st, nullptr);
    std::fprintf(stderr, "Plan of %s:\n", title);
    while (sqlite3_step(st) == SQLITE_ROW)
        std::fprintf(stderr, "  %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
}

} // namespace bench
