// The record screen's save and delete with each of their steps failing in turn, by the
// engine or by a dropped connection. The screen's commit hook writes a log row in the same
// transaction, so "all or nothing" covers two statements: the row and its log are stored
// together or not at all; a failed save leaves the screen open with the row in edit and
// the typed text, a failed delete brings the row back; the user sees the error once.
#include "ClientScreenFixture.h"
#include "support/FaultSteps.h"

#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

using namespace clienttest;
using faulttest::Fault;

namespace {

struct World : faulttest::Fresh<ClientScreenFixture> {
    hosttest::HostTestDatabase& reader() { return reader_.get(); }
    int count(const char* sql) { return reader().scalar(QString::fromLatin1(sql)).toInt(); }
    // The commit hook logs the client through the module's own connection.
    void logInTheSameTransaction(int id) {
        form->OnCommit = [id](bool) {
            Query log{QStringLiteral("Data_Base")};
            log.setSql({QStringLiteral("insert into cliente_log (id) values (:id)")});
            log.paramByName(QStringLiteral("id")).setValue(Variant(id));
            log.execSQL();
        };
    }

    faulttest::Reader reader_{host};
    bool stillOpen = false;
    bool inEdit = false;
    QString shownName;
};

TEST(RecordScreenFaults, ASaveStoresTheRowAndItsLogTogetherOrLeavesTheScreenInEditWithTheTypedText) {
    const int runs = faulttest::failEachStep<World>(
        [] { return std::make_unique<World>(); },
        [](World& w, const std::function<void()>& arm) {
            w.logInTheSameTransaction(1);
            w.alter(1, [&](TF_Cliente& screen) {
                World::type(screen.edtNome, "Anita");
                arm();
                QTest::mouseClick(screen.B_Grava, Qt::LeftButton);
                w.stillOpen = screen.isVisible();
                if (!w.stillOpen) return;
                w.inEdit = w.MainTable.state() == Query::State::Edit;
                w.shownName = screen.edtNome->text();
                screen.close();
            });
        },
        [](World& w, int failed, Fault) {
            const QString stored = w.reader()
                                       .scalar(QStringLiteral("select nome from cliente where id = 1"))
                                       .toText();
            const int logged = w.count("select count(*) from cliente_log");
            EXPECT_EQ(logged, stored == "Anita" ? 1 : 0) << "the row and its log go together";
            if (failed == 0) {
                EXPECT_EQ(stored, "Anita");
                EXPECT_FALSE(w.stillOpen);
                EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
                return;
            }
            EXPECT_EQ(stored, "Ana") << "a save that reported a failure was stored";
            EXPECT_TRUE(w.stillOpen);
            EXPECT_TRUE(w.inEdit);
            EXPECT_EQ(w.shownName, "Anita") << "the typed text is kept";
            EXPECT_EQ(w.errors.size(), 1) << "the failure reaches the user once";
        });
    std::cout << "[faults] record save: " << runs << " runs with a failed step\n";
}

TEST(RecordScreenFaults, ADeleteRemovesTheRowAndLogsItTogetherOrBringsTheRowBack) {
    const int runs = faulttest::failEachStep<World>(
        [] { return std::make_unique<World>(); },
        [](World& w, const std::function<void()>& arm) {
            w.logInTheSameTransaction(2);
            ASSERT_TRUE(w.MainTable.locate(QStringLiteral("ID"), {Variant(std::int64_t(2))}));
            arm();
            World::app().guard([&] { w.form->ExcluiRegistro(w.MainTable, false, TF_DetailGrid5::mrYes); });
        },
        [](World& w, int failed, Fault fault) {
            const int kept = w.count("select count(*) from cliente where id = 2");
            const int logged = w.count("select count(*) from cliente_log where id = 2");
            EXPECT_EQ(logged, 1 - kept) << "the delete and its log go together";
            EXPECT_FALSE(w.MainTable.updatesPending());
            if (fault == Fault::EngineError) {
                EXPECT_FALSE(w.MainTable.database().inTransaction());
            }
            if (failed == 0) {
                EXPECT_EQ(kept, 0);
                EXPECT_EQ(w.MainTable.recordCount(), 2);
                EXPECT_TRUE(w.errors.isEmpty());
                return;
            }
            EXPECT_EQ(kept, 1) << "a delete that reported a failure removed the row";
            EXPECT_EQ(w.MainTable.recordCount(), 3) << "the row comes back";
            EXPECT_EQ(w.errors.size(), 1) << "the failure reaches the user once";
        });
    std::cout << "[faults] record delete: " << runs << " runs with a failed step\n";
}

} // namespace
