#pragma once
// The 100,000-lot demo database the lot benchmarks share, made once as
// $TMPDIR/lotes_lot_list_bench.db (about 20 s), its newest lots dated lastDay.
#include "host/db/HostDatabase.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QString>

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

} // namespace bench
