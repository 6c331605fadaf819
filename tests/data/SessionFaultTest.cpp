// The session's own rows with each step failing in turn, by the engine or by a dropped
// connection: the session import either hands over every row it consumed or consumes
// nothing, so no setting of the host is lost or imported twice; the scratch list raises
// every failure, and filled again it holds each value once. Both live in the session, so
// a dropped connection takes them along and only the failure itself can be checked.
#include "ModuleDatabase.h"

#include "data/DatabaseHelpers.h"
#include "support/FaultSteps.h"

#include <gtest/gtest.h>
#include <iostream>

using dbaccess::Variant;
using faulttest::Fault;

namespace {

struct World : faulttest::Fresh<datatest::ModuleDatabaseTest> {
    void addSessionRow(const QString& name, const QString& value, double order) {
        host.exec(QStringLiteral("insert into tarvo.tarvo_session (name, c_value, n_value) values (:n, :c, :o)"),
                  {{"n", name}, {"c", value}, {"o", order}});
    }
    int count(const QString& sql) { return host.scalar(sql).toInt(); }

    QString imported;
    bool raised = false;
};

template <class F> bool raises(F&& action) {
    try {
        action();
        return false;
    } catch (const dbaccess::DatabaseError&) {
        return true;
    }
}

TEST(SessionFaults, TheSessionImportHandsOverEveryRowItConsumesOrConsumesNothing) {
    const QString expected = QStringLiteral("LANGUAGE=3\nDEFAULT COMPANY=2\n");
    const int runs = faulttest::failEachStep<World>(
        [] {
            auto w = std::make_unique<World>();
            w->addSessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
            w->addSessionRow(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("2"), 2);
            w->addSessionRow(QStringLiteral("HOST SETTING"), QStringLiteral("h"), 0);
            return w;
        },
        [](World& w, const std::function<void()>& arm) {
            arm();
            w.raised = raises([&] { w.imported = w.module.ParametrosSessao(); });
        },
        [&](World& w, int failed, Fault fault) {
            EXPECT_EQ(w.raised, failed != 0) << "a failure is raised, never swallowed";
            if (failed != 0 && fault == Fault::ConnectionLost) return;
            const int left = w.count(QStringLiteral("select count(*) from tarvo.tarvo_session where name like '*BDE*%'"));
            EXPECT_EQ(w.count(QStringLiteral("select count(*) from tarvo.tarvo_session where name = 'HOST SETTING'")), 1);
            if (w.raised) {
                EXPECT_EQ(left, 2) << "a failed import consumes nothing";
                EXPECT_EQ(w.module.ParametrosSessao(), expected) << "and the next one takes every row";
            } else {
                EXPECT_EQ(w.imported, expected);
                EXPECT_EQ(left, 0);
            }
        });
    std::cout << "[faults] session import: " << runs << " runs with a failed step\n";
}

TEST(SessionFaults, AFailedScratchListFillIsRaisedAndFilledAgainHoldsEachValueOnce) {
    auto fill = [] {
        LimpaClausulaIn(1);
        for (const char* situacao : {"F", "A", "I"})
            InsereClausulaIn(1, Variant(situacao));
    };
    const int runs = faulttest::failEachStep<World>(
        [] { return std::make_unique<World>(); },
        [&](World& w, const std::function<void()>& arm) {
            InsereClausulaIn(1, Variant("X")); // left from an earlier list
            arm();
            w.raised = raises(fill);
        },
        [&](World& w, int failed, Fault fault) {
            EXPECT_EQ(w.raised, failed != 0) << "a failure is raised, never swallowed";
            if (failed != 0 && fault == Fault::ConnectionLost) return;
            if (w.raised) fill();
            const auto rows = w.host.select(
                QStringLiteral("select caracter from tarvo.clausula_in where chave = 1 order by caracter"));
            QStringList values;
            for (const auto& row : rows.rows)
                values << row[0].toText();
            EXPECT_EQ(values, (QStringList{"A", "F", "I"}));
        });
    std::cout << "[faults] scratch list: " << runs << " runs with a failed step\n";
}

} // namespace
