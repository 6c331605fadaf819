// The pre-label screen's two writes with each of their steps failing in turn, by the
// engine or by a dropped connection: a sample mark is stored whole or not at all, and the
// grid shows what is stored; the weight-limit save keeps the marks written before it,
// stores the limit with its stamp whole or not at all, and leaves the lot in edit with the
// typed limit in place, so a second "Grava" saves it once the database answers again.
#include "DetailScreenFixture.h"
#include "support/FaultSteps.h"

#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

using namespace lotstest;
using faulttest::Fault;

namespace {

// One fresh database, module and screen for each failed step.
struct World : faulttest::Fresh<DetailScreenFixture> {
    hosttest::HostTestDatabase& reader() { return reader_.get(); }
    Marca storedMark(int preEtiqueta) {
        const hosttest::HostResult r = reader().select(
            QStringLiteral("select amostra, amostra_automatica, data_separacao_amostra, user_separacao_amostra "
                           "from tarvo_pcp.pre_etiqueta where id_pre_etiqueta = :id"),
            {{"id", preEtiqueta}});
        return {r.at(0, "AMOSTRA").toText(), r.at(0, "AMOSTRA_AUTOMATICA"), r.at(0, "DATA_SEPARACAO_AMOSTRA"),
                r.at(0, "USER_SEPARACAO_AMOSTRA").toText()};
    }
    hosttest::HostResult storedLot(int id) {
        return reader().select(
            QStringLiteral("select peso_limite_lote, usuario_alteracao_peso, data_alteracao_peso "
                           "from tarvo_pcp.lote_separacao where id_lote_separacao = :id"),
            {{"id", id}});
    }

    faulttest::Reader reader_{*host};
    // Seen while the screen was up: the grid's mark and footer, whether it stayed open.
    QString shownMark;
    QString footer;
    bool stillOpen = false;
    bool pending = true;
    bool inEdit = false;
    double typedLimit = 0;
};

// A mark stored whole: the mark, who and when; or the mark as it was, without a stamp.
void expectWholeMark(World& w, int preEtiqueta, bool marked) {
    const auto m = w.storedMark(preEtiqueta);
    if (marked) {
        EXPECT_EQ(m.amostra, "S");
        EXPECT_EQ(m.usuario, "TARVO");
        EXPECT_DOUBLE_EQ(m.data.toReal(), agora);
        EXPECT_EQ(m.automatica.toInt(), 0);
    } else {
        EXPECT_EQ(m.amostra, "N");
        EXPECT_TRUE(m.usuario.isEmpty());
        EXPECT_TRUE(m.data.isNull());
    }
}

TEST(LotWriteFaults, ASampleMarkIsStoredWholeOrNotAtAllAndTheGridShowsWhatIsStored) {
    const int runs = faulttest::failEachStep<World>(
        [] { return std::make_unique<World>(); },
        [](World& w, const std::function<void()>& arm) {
            w.open(2, [&](Screen& s) {
                arm();
                World::clickSample(s, 2); // pre-label 23, not a sample
                w.shownMark = s.grdPreEtiquetaDBTableView1->displayText(2, Screen::colAmostra);
                w.footer = s.grdPreEtiquetaDBTableView1->footerText(Screen::colAmostra);
                w.pending = s.Q_PreEtiqueta.updatesPending();
                w.stillOpen = s.isVisible();
                s.close();
            });
        },
        [](World& w, int failed, Fault) {
            const QString stored = w.storedMark(23).amostra;
            expectWholeMark(w, 23, stored == "S");
            EXPECT_EQ(w.shownMark, stored);
            EXPECT_EQ(w.footer, stored == "S" ? "4" : "3");
            EXPECT_FALSE(w.pending);
            EXPECT_TRUE(w.stillOpen);
            if (failed == 0) {
                EXPECT_EQ(stored, "S");
                EXPECT_TRUE(w.errors.isEmpty());
            } else {
                EXPECT_EQ(w.errors.size(), 1) << "the failure reaches the user once";
            }
        });
    std::cout << "[faults] sample mark: " << runs << " runs with a failed step\n";
}

TEST(LotWriteFaults, GravaKeepsTheMarksWrittenBeforeAndSavesTheLimitWholeOrLeavesItInEdit) {
    const int runs = faulttest::failEachStep<World>(
        [] { return std::make_unique<World>(); },
        [](World& w, const std::function<void()>& arm) {
            w.open(2, [&](Screen& s) {
                World::clickSample(s, 2); // written at once, before the save fails or not
                World::typeLimit(s, QStringLiteral("120"));
                arm(); // the steps counted are those of the save alone
                QTest::mouseClick(s.B_Grava, Qt::LeftButton);
                w.stillOpen = s.isVisible();
                if (w.stillOpen) {
                    w.inEdit = w.MainTable.state() == Query::State::Edit;
                    w.typedLimit = w.MainTable.fieldByName("PESO_LIMITE_LOTE").asFloat();
                    s.close();
                }
            });
        },
        [](World& w, int failed, Fault) {
            expectWholeMark(w, 23, true); // the earlier mark stays written
            const hosttest::HostResult lot = w.storedLot(2);
            const bool saved = lot.at(0, "PESO_LIMITE_LOTE").toInt() == 120;
            if (saved) {
                EXPECT_EQ(lot.at(0, "USUARIO_ALTERACAO_PESO").toText(), "TARVO");
                EXPECT_DOUBLE_EQ(lot.at(0, "DATA_ALTERACAO_PESO").toReal(), agora);
            } else {
                EXPECT_EQ(lot.at(0, "PESO_LIMITE_LOTE").toInt(), 100);
                EXPECT_TRUE(lot.at(0, "USUARIO_ALTERACAO_PESO").isNull());
                EXPECT_TRUE(lot.at(0, "DATA_ALTERACAO_PESO").isNull());
            }
            if (failed == 0) {
                EXPECT_TRUE(saved);
                EXPECT_FALSE(w.stillOpen);
                EXPECT_TRUE(w.errors.isEmpty());
                return;
            }
            EXPECT_FALSE(saved) << "a save that reported a failure wrote the limit";
            EXPECT_TRUE(w.stillOpen);
            EXPECT_TRUE(w.inEdit) << "the lot goes back to edit";
            EXPECT_EQ(w.typedLimit, 120) << "the typed limit is kept";
            EXPECT_EQ(w.errors.size(), 1) << "the failure reaches the user once";
        });
    std::cout << "[faults] weight-limit save: " << runs << " runs with a failed step\n";
}

} // namespace
