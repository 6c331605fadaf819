// A data set's fetch under a progress watcher, on each engine: the rows are counted as they
// come, the watcher is answered while a long statement has yet to give its first row, and
// a cancel (before the first row or half-way) stops the fetch, leaves the data set closed
// and the connection ready for the next statement, also inside a transaction.
#include "support/MemoryDatabase.h"

#include "platform/db/FetchProgress.h"
#include "platform/db/Progress.h"

#include <QElapsedTimer>
#include <cmath>
#include <set>
#include <functional>
#include <gtest/gtest.h>

using namespace dbaccess;

namespace {

// Hears the fetch and cancels it once `stop` says so (done rows, milliseconds since the
// start).
class Watcher : public platform::ProgressMonitor {
public:
    explicit Watcher(std::function<bool(qint64, qint64)> stop = {}) : stop_(std::move(stop)) { clock_.start(); }
    bool update(const QString& label, qint64 done, qint64 total) override {
        ++updates;
        labels.insert(label);
        totals.insert(total);
        maxDone = std::max(maxDone, done);
        if (stop_ && stop_(done, clock_.elapsed())) {
            cancelledAt = clock_.elapsed();
            return false;
        }
        return true;
    }
    QString label(const char* key) override { return QStringLiteral("<%1>").arg(QLatin1String(key)); }

    int updates = 0;
    std::set<QString> labels;
    std::set<qint64> totals;
    qint64 maxDone = 0;
    qint64 cancelledAt = -1;

private:
    std::function<bool(qint64, qint64)> stop_;
    QElapsedTimer clock_;
};

// Ten digits; crossing the table with itself k times gives 10^k rows.
class FetchProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        m.exec(QStringLiteral("create table DIGITO (N number)"));
        for (int n = 0; n < 10; ++n)
            m.exec(QStringLiteral("insert into DIGITO values (%1)").arg(n));
    }
    // The numbers 0 .. 10^k - 1, one a row; sorted, the statement gives no row before it has
    // read them all.
    static QString numbers(int k, bool sorted) {
        QString select = QStringLiteral("select ");
        QString from;
        for (int i = 0; i < k; ++i) {
            const QString alias = QStringLiteral("D%1").arg(i);
            select += (i ? QStringLiteral(" + ") : QString()) + QStringLiteral("%1.N * %2").arg(alias).arg(qint64(
                                                                                   std::pow(10, i)));
            from += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("DIGITO ") + alias;
        }
        return select + QStringLiteral(" as K from ") + from + (sorted ? QStringLiteral(" order by 1 desc") : QString());
    }
    std::int64_t count() { return m.scalar(QStringLiteral("select count(*) from DIGITO")).toInt(); }

    dbtest::MemoryDatabase m;
};

TEST_F(FetchProgressTest, RowsAreCountedAsTheyComeWithTheTotalUnknown) {
    Watcher watcher;
    const platform::ProgressScope scope(watcher);
    auto q = m.query(numbers(6, false));
    q->open();
    EXPECT_EQ(q->recordCount(), 1000000);
    q->last();
    EXPECT_TRUE(q->field(0).value().toInt() >= 0);
    EXPECT_EQ(watcher.labels, std::set<QString>{QStringLiteral("<Fetching>")});
    EXPECT_EQ(watcher.totals, std::set<qint64>{0});
    EXPECT_GE(watcher.updates, 2) << "heard at the start and while the rows came";
    EXPECT_GT(watcher.maxDone, 0);
    EXPECT_LE(watcher.maxDone, 1000000);
}

struct CancelCase {
    const char* name;
    int digits;
    bool sorted;
    bool inTransaction;
    bool beforeFirstRow; // the watcher cancels while no row has come yet
};

TEST_F(FetchProgressTest, ACancelStopsPromptlyLeavesTheDataSetClosedAndTheConnectionReady) {
    const CancelCase cases[] = {
        {"a long sort, cancelled before its first row", 7, true, false, true},
        {"the same inside a transaction", 7, true, true, true},
        {"rows coming, cancelled half-way", 6, false, false, false},
        {"the same inside a transaction", 6, false, true, false},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inTransaction) {
            m.db.startTransaction();
            m.exec(QStringLiteral("insert into DIGITO values (10)"));
        }
        Watcher watcher(c.beforeFirstRow ? std::function<bool(qint64, qint64)>(
                                               [](qint64, qint64 ms) { return ms >= 300; })
                                         : [](qint64 done, qint64) { return done >= 1000; });
        auto q = m.query(numbers(c.digits, c.sorted));
        QElapsedTimer clock;
        clock.start();
        {
            const platform::ProgressScope scope(watcher);
            EXPECT_THROW(q->open(), platform::ProgressCancelled);
        }
        ASSERT_GE(watcher.cancelledAt, 0);
        // Uncancelled, either statement runs for many seconds.
        EXPECT_LT(clock.elapsed() - watcher.cancelledAt, 1500) << "stopped promptly";
        if (c.beforeFirstRow) {
            EXPECT_EQ(watcher.maxDone, 0);
        }
        EXPECT_FALSE(q->isActive());
        EXPECT_EQ(q->recordCount(), 0);
        EXPECT_FALSE(FetchProgress::underWay());

        // The same connection runs the next statements, and the transaction goes on.
        if (c.inTransaction) {
            EXPECT_TRUE(m.db.inTransaction());
            m.exec(QStringLiteral("insert into DIGITO values (11)"));
            EXPECT_EQ(count(), 12);
            m.db.rollback();
        }
        EXPECT_EQ(count(), 10);
        auto again = m.query(QStringLiteral("select N from DIGITO order by N"));
        again->open();
        EXPECT_EQ(again->recordCount(), 10);
    }
}

// Without a watcher the fetch runs as it always did, and a fetch that fails on the server
// half-way leaves the connection ready too.
TEST_F(FetchProgressTest, AFetchThatFailsHalfWayLeavesTheConnectionReady) {
    auto q = m.query(QStringLiteral("select to_number(decode(N, 7, 'sete', '1')) as R from DIGITO order by N"));
    EXPECT_ANY_THROW(q->open());
    EXPECT_FALSE(q->isActive());
    EXPECT_EQ(count(), 10);
}

} // namespace
