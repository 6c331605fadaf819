// The error dialog's own database work with each of its steps failing in turn, by the
// engine or by a dropped connection: the message function's query failing still shows
// the raw text; the on-line accounting's list never touches another user's rows, always
// reaches the user (the list or the failure), and leaves nothing the next run cannot clear.
#include "ErroFixture.h"
#include "support/FaultSteps.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>
#include <iostream>

using namespace errotest;
using faulttest::Fault;

namespace {

struct World : faulttest::Fresh<ErroFixture> {
    hosttest::HostTestDatabase& reader() { return reader_.get(); }
    int rowsOf(const char* user) {
        return reader()
            .scalar(QStringLiteral("select count(*) from tarvo_fis.erro_contabilizacao where usuario = :u"),
                    {{"u", QString::fromLatin1(user)}})
            .toInt();
    }

    faulttest::Reader reader_{host};
};

const QString rawError = QStringLiteral("ORA-00001: unique constraint (TARVO.PK_X) violated");

TEST(ErroFaults, AMessageQueryThatFailsStillShowsTheRawText) {
    const int runs = faulttest::failEachStep<World>(
        [] { return std::make_unique<World>(); },
        [](World& w, const std::function<void()>& arm) {
            arm();
            w.raise(dbaccess::DatabaseError(rawError));
        },
        [](World& w, int failed, Fault) {
            ASSERT_EQ(w.shown.size(), 1u);
            EXPECT_EQ(w.shown[0].form, "F_Erro");
            EXPECT_EQ(w.shown[0].memo, failed ? rawError : duplicateKey);
            EXPECT_EQ(F_Erro->sMensagemTecnica, rawError);
        });
    std::cout << "[faults] error dialog's message query: " << runs << " runs with a failed step\n";
}

TEST(ErroFaults, TheAccountingListReachesTheUserAndLeavesNothingTheNextRunCannotClear) {
    const int runs = faulttest::failEachStep<World>(
        [] {
            auto w = std::make_unique<World>();
            w->logAccountingErrors(QStringLiteral("TARVO"), 3);
            w->logAccountingErrors(QStringLiteral("OUTRO"), 2); // another workstation's
            return w;
        },
        [](World& w, const std::function<void()>& arm) {
            arm();
            w.raise(dbaccess::DatabaseError(QStringLiteral("ORA-20100: CTB_ONLINE: lançamento com inconsistências")));
        },
        [](World& w, int failed, Fault fault) {
            EXPECT_EQ(w.rowsOf("OUTRO"), 2) << "another user's rows are never touched";
            const bool listed = !w.shown.empty() && w.shown[0].form == "F_ProcessarContabilizacaoInconsistencia";
            if (listed) {
                EXPECT_EQ(w.shown[0].gridRows, 3);
            }
            EXPECT_TRUE(F_ProcessarContabilizacaoInconsistencia().isNull()) << "the list is released";
            if (failed == 0) {
                EXPECT_TRUE(listed);
                EXPECT_EQ(w.rowsOf("TARVO"), 0);
                EXPECT_TRUE(w.app().shownMessages().empty());
                return;
            }
            QStringList forms;
            for (const Shown& shown : w.shown)
                forms << shown.form;
            const bool dialog = forms.contains("F_Erro");
            const std::size_t reports = w.app().shownMessages().size() + (dialog ? 1 : 0);
            // A dropped connection also fails the clearing after the list: a second report.
            if (fault == Fault::ConnectionLost) {
                EXPECT_GE(reports, 1u) << "the failure reaches the user";
                return;
            }
            EXPECT_EQ(reports, 1u) << "the failure reaches the user once; shown: " << forms.join(' ').toStdString();
            // Once the database answers again, the next accounting error clears what is left.
            w.shown.clear();
            w.raise(dbaccess::DatabaseError(QStringLiteral("ORA-20100: CTB_ONLINE")));
            EXPECT_EQ(w.rowsOf("TARVO"), 0);
            EXPECT_EQ(
                w.host.scalar(QStringLiteral("select count(*) from tarvo_fis.inconsistencia_contabilizacao")).toInt(),
                0);
        });
    std::cout << "[faults] on-line accounting list: " << runs << " runs with a failed step\n";
}

} // namespace
