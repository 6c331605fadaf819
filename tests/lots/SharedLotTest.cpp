// Two workstations on one lot: the pre-label screen of this one, and another connection to
// the same database (a file both open, or the server) that writes as the other screen
// would. A save or a mark never replaces what the other wrote without being seen: it is
// refused, says who changed what and when, and shows what is stored; the second save is
// the deliberate one. The history holds exactly the changes that were acknowledged.
#include "DetailScreenFixture.h"

#include "platform/db/DatabaseError.h"

#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lotstest;

namespace {

constexpr double maisTarde = agora + 1.0 / 24; // 14:00 on the other workstation's server clock

QString sharedFile() {
    static QTemporaryDir dir;
    static int count = 0;
    return dir.filePath(QStringLiteral("shared-%1.db").arg(++count));
}

class SharedLotTest : public DetailScreenFixture {
public:
    SharedLotTest() : DetailScreenFixture(sharedFile()) {}

    void SetUp() override {
        DetailScreenFixture::SetUp();
        other = std::make_unique<hosttest::HostTestDatabase>(hosttest::anotherWorkstation(*host));
        other->setServerClock(maisTarde);
    }

    // What the other workstation's screens write, committed at once.
    void otherSavesLimit(int lot, double limit) {
        ASSERT_EQ(other->exec(QStringLiteral("update tarvo_pcp.lote_separacao set peso_limite_lote = :p, "
                                             "usuario_alteracao_peso = user, data_alteracao_peso = sysdate "
                                             "where id_lote_separacao = :id"),
                              {{"p", limit}, {"id", lot}}),
                  1);
    }
    void otherMarks(int preEtiqueta, const QString& mark) {
        const QString stamp = mark == QLatin1String("S") ? QStringLiteral("user_separacao_amostra = user, "
                                                                          "data_separacao_amostra = sysdate")
                                                         : QStringLiteral("user_separacao_amostra = null, "
                                                                          "data_separacao_amostra = null");
        ASSERT_EQ(
            other->exec(
                QStringLiteral("update tarvo_pcp.pre_etiqueta set amostra = :a, amostra_automatica = 0, ") +
                    stamp + QStringLiteral(" where id_pre_etiqueta = :id"),
                {{"a", mark}, {"id", preEtiqueta}}),
            1);
    }
    // The history of a lot, oldest first: "P old>new USER" or "A label old>new USER".
    QStringList history(int lot) {
        QStringList lines;
        const hosttest::HostResult r = host->select(
            QStringLiteral(
                "select tipo, id_pre_etiqueta, peso_anterior, peso_novo, amostra_anterior, amostra_nova, "
                "usuario from tarvo_pcp.historico_lote where id_lote_separacao = :id order by id_historico"),
            {{"id", lot}});
        for (std::size_t i = 0; i < r.rows.size(); ++i) {
            if (r.at(i, "TIPO").toText() == QLatin1String("P"))
                lines << QStringLiteral("P %1>%2 %3")
                             .arg(r.at(i, "PESO_ANTERIOR").toReal())
                             .arg(r.at(i, "PESO_NOVO").toReal())
                             .arg(r.at(i, "USUARIO").toText());
            else
                lines << QStringLiteral("A %1 %2>%3 %4")
                             .arg(r.at(i, "ID_PRE_ETIQUETA").toInt())
                             .arg(r.at(i, "AMOSTRA_ANTERIOR").toText(), r.at(i, "AMOSTRA_NOVA").toText(),
                                  r.at(i, "USUARIO").toText());
        }
        return lines;
    }

    std::unique_ptr<hosttest::HostTestDatabase> other;
};

TEST_F(SharedLotTest, ALimitSavedOverAStaleReadIsRefusedWithTheStoredStampAndTheSecondSaveWrites) {
    open(2, [&](Screen& s) {
        otherSavesLimit(2, 900); // the other workstation saves while this screen shows 100
        typeLimit(s, QStringLiteral("950"));
        s.B_Grava->click();

        ASSERT_EQ(app().shownMessages().size(), 1u);
        const QString message = app().shownMessages()[0].text;
        EXPECT_TRUE(message.contains(QStringLiteral("900,000"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("SUPERVISOR"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("13/12/2024 14:00:00"))) << message.toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_EQ(lote(2).at(0, "PESO_LIMITE_LOTE").toReal(), 900.0);
        EXPECT_EQ(lote(2).at(0, "USUARIO_ALTERACAO_PESO").toText(), "SUPERVISOR");
        // The screen stays on the lot read again, the typed limit still in the box.
        EXPECT_TRUE(s.isVisible());
        EXPECT_EQ(MainTable.state(), Query::State::Edit);
        EXPECT_EQ(MainTable.fieldByName("PESO_LIMITE_LOTE").oldValue().toReal(), 900.0);
        EXPECT_EQ(MainTable.fieldByName("PESO_LIMITE_LOTE").value().toReal(), 950.0);
        EXPECT_EQ(s.edtPesoLimite->text(), "950"); // the box has the focus: no display format

        app().clearShownMessages();
        s.B_Grava->click(); // now a deliberate overwrite of a value seen
        EXPECT_TRUE(app().shownMessages().empty());
        EXPECT_FALSE(s.isVisible());
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(lote(2).at(0, "PESO_LIMITE_LOTE").toReal(), 950.0);
    EXPECT_EQ(lote(2).at(0, "USUARIO_ALTERACAO_PESO").toText(), "TARVO");
    EXPECT_DOUBLE_EQ(lote(2).at(0, "DATA_ALTERACAO_PESO").toReal(), agora);
    EXPECT_EQ(history(2), QStringList({"P 100>900 SUPERVISOR", "P 900>950 TARVO"}));
}

TEST_F(SharedLotTest, ASaveWithoutChangeNeverPutsBackTheLimitItRead) {
    open(2, [&](Screen& s) {
        otherSavesLimit(2, 900);
        s.B_Grava->click(); // nothing typed: the save would have written 100 back
        ASSERT_EQ(app().shownMessages().size(), 1u);
        EXPECT_TRUE(app().shownMessages()[0].text.contains(QStringLiteral("900,000")));
        EXPECT_EQ(s.edtPesoLimite->text(), "900"); // nothing of the user's: the box shows the stored limit
        s.B_Sair->click();
    });
    EXPECT_EQ(lote(2).at(0, "PESO_LIMITE_LOTE").toReal(), 900.0);
    EXPECT_EQ(history(2), QStringList({"P 100>900 SUPERVISOR"}));
}

TEST_F(SharedLotTest, AMarkOverAStaleGridIsRefusedOnOneLineAndTheRowShowsWhatIsStored) {
    open(2, [&](Screen& s) {
        platform::GridTableView& grid = *s.grdPreEtiquetaDBTableView1;
        ASSERT_EQ(grid.displayText(2, Screen::colAmostra), "N"); // pre-label 23
        otherMarks(23, QStringLiteral("S"));
        for (int click = 0; click < 3 && grid.displayText(2, Screen::colAmostra) == "N"; ++click)
            clickSample(s, 2); // a user clicking fast on a row that shows unmarked

        EXPECT_TRUE(app().shownMessages().empty()) << "no message box for a mark";
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        const Marca m = stored(23);
        EXPECT_EQ(m.usuario, "SUPERVISOR") << "a mark by another user is never re-stamped";
        EXPECT_DOUBLE_EQ(m.data.toReal(), maisTarde);
        EXPECT_EQ(grid.displayText(2, Screen::colAmostra), "S");
        EXPECT_EQ(grid.footerText(Screen::colAmostra), "4");
        EXPECT_TRUE(s.lblAviso->isVisible());
        EXPECT_TRUE(s.lblAviso->text().contains(QStringLiteral("23")));
        EXPECT_TRUE(s.lblAviso->text().contains(QStringLiteral("SUPERVISOR")));
        EXPECT_TRUE(s.lblAviso->text().contains(QStringLiteral("13/12/2024 14:00:00")));

        clickSample(s, 2); // the row shows the stored mark: unmarking it is deliberate
        EXPECT_EQ(stored(23).amostra, "N");
        EXPECT_EQ(grid.footerText(Screen::colAmostra), "3");
        EXPECT_FALSE(s.lblAviso->isVisible());

        otherMarks(24, QStringLiteral("N")); // unmarked elsewhere while this grid shows it marked
        clickSample(s, 3);
        EXPECT_EQ(stored(24).amostra, "N");
        EXPECT_EQ(grid.displayText(3, Screen::colAmostra), "N");
        EXPECT_TRUE(s.lblAviso->text().contains(QStringLiteral("24")));
        s.close();
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(history(2), QStringList({"A 23 N>S SUPERVISOR", "A 23 S>N TARVO", "A 24 S>N SUPERVISOR"}));
}

} // namespace
