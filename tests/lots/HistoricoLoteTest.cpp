// The lot's history from the pre-label screen, as a user meets it: F9 or "&Histórico"
// opens the read-only window with the changes just made, newest first, in the active
// language, printable as the automatic listing; a user without the update right still
// reads it; a database never upgraded gets a refusal that says what to do.
#include "lots/HistoricoLote.h"
#include "DetailScreenFixture.h"
#include "framework/Listagem.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lotstest;

namespace {

// The server clock counts in days, so a minute is 1/1440 of one: agora + minuto turns 13:00:00
// into 13:01:00.
constexpr double minuto = 1.0 / (24 * 60);

// Changes to lot 2 are made either by clicks on the pre-label screen or by statements sent
// straight through host. Either way history() then opens the window on that lot, and row() or
// displayText reads back what it shows.
class HistoricoLoteTest : public DetailScreenFixture {
protected:
    // Opens lot 2, runs step on the history window F9 opens, and closes both.
    void history(const std::function<void(TF_HistoricoLote&)>& step) {
        bool shown = false;
        otherWindow = [&](QWidget& window) {
            auto* form = qobject_cast<TF_HistoricoLote*>(&window);
            EXPECT_NE(form, nullptr);
            if (form) {
                // Set before step runs, so that a failed assertion inside step, which merely
                // returns from it, isn't taken for a window that never opened.
                shown = true;
                step(*form);
            }
            return 0;
        };
        open(2, [&](Screen& s) {
            QTest::keyClick(s.grdPreEtiquetaDBTableView1->table(), Qt::Key_F9);
            s.close();
        });
        // The hook refers to shown and step, which end with this call; left in place, a later
        // window would reach into them.
        otherWindow = nullptr;
        // A refusal counts as an answer too: on a database without the history table shown stays
        // false but errors holds the message, whose text that test checks itself.
        EXPECT_TRUE(shown || !errors.isEmpty()) << "F9 opened nothing";
    }
    // Row r of the history grid as "text | text | ...".
    static QString row(TF_HistoricoLote& h, int r) {
        // An empty cell still takes its place between two bars, so a weight change, which has no
        // pre-label, reads "Peso limite alterado |  | 100,000 | 150,000".
        QStringList cells;
        for (int c = 0; c < h.grdHistoricoDBTableView1->columnCount(); ++c)
            cells << h.grdHistoricoDBTableView1->displayText(r, c);
        return cells.join(QStringLiteral(" | "));
    }
    // Needs the pdftotext program on the path: the last "-" sends the text to standard output, and
    // -layout keeps the cells of a printed row on one line. A program that can't start or still
    // runs after 30 seconds fails the expectation, and whatever was read is returned.
    static QString pdfText(const QString& file) {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        EXPECT_TRUE(process.waitForFinished(30000));
        return QString::fromUtf8(process.readAllStandardOutput());
    }
};

TEST_F(HistoricoLoteTest, TheChangesMadeOnTheScreenShowNewestFirstAndPrint) {
    // Clicks take the grid's row, counted from 0: row 2 is pre-label 23, row 3 is 24 and row 0 is
    // 21. The clock moves on between the recorded changes, so each has its own minute: 13:00,
    // 13:01, and 13:02 for the limit.
    open(2, [&](Screen& s) {
        clickSample(s, 2); // 23 marked
        host->setServerClock(agora + minuto);
        clickSample(s, 3); // 24 (by hand) unmarked
        host->setServerClock(agora + 2 * minuto);
        clickSample(s, 0); // 21 drawn automatically: refused, nothing recorded
        // Lot 2 is stored with a limit of 100, so saving 150 records the pair 100,000 and 150,000.
        typeLimit(s, "150");
        QTest::mouseClick(s.B_Grava, Qt::LeftButton);
    });
    ASSERT_EQ(app().shownMessages().size(), 1u) << "the automatic sample's refusal";

    QTemporaryDir dir;
    history([&](TF_HistoricoLote& h) {
        EXPECT_TRUE(h.windowTitle().startsWith(QStringLiteral("Histórico do Lote - ")));
        // Four actions but three rows: the refused click on 21 leaves none.
        ASSERT_EQ(h.grdHistoricoDBTableView1->rowCount(), 3);
        EXPECT_EQ(row(h, 0), "13/12/2024 13:02:00 | TARVO | Peso limite alterado |  | 100,000 | 150,000");
        EXPECT_EQ(row(h, 1), "13/12/2024 13:01:00 | TARVO | Desmarcada como amostra | 24 |  | ");
        EXPECT_EQ(row(h, 2), "13/12/2024 13:00:00 | TARVO | Marcada como amostra | 23 |  | ");
        EXPECT_FALSE(h.grdHistoricoDBTableView1->isEditable());

        const QString pdf = dir.filePath(QStringLiteral("historico.pdf"));
        h.listagem()->saveAsPdf(pdf);
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Listagem Histórico do Lote - "))) << text.toStdString();
        for (const char* word : {"Data/Hora", "Alteração", "Peso limite alterado", "150,000",
                                 "Desmarcada como amostra", "Marcada como amostra"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
        // The search heeds case, so "Marcada" with a capital isn't found inside "Desmarcada": the
        // positions compared are those of the 13:02 and the 13:00 change.
        EXPECT_LT(text.indexOf(QStringLiteral("Peso limite alterado")),
                  text.indexOf(QStringLiteral("Marcada como amostra")))
            << "newest first on paper too";
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// At three decimals 1234.5 and 1234.5004 would look alike, both ending in 500. The old value may
// stay so, but the new one must run on to its fourth decimal, 5004.
TEST_F(HistoricoLoteTest, AChangeBeyondTheThirdDecimalShowsTheDigitsThatDiffer) {
    host->exec(QStringLiteral(
        "update tarvo_pcp.lote_separacao set peso_limite_lote = 1234.5 where id_lote_separacao = 2"));
    host->exec(QStringLiteral(
        "update tarvo_pcp.lote_separacao set peso_limite_lote = 1234.5004 where id_lote_separacao = 2"));
    history([&](TF_HistoricoLote& h) {
        // Row 0 is the second update, with the old value in column 4 and the new one in column 5.
        // Were the first update on top, the old value would be the lot's initial 100 and end in
        // 000.
        ASSERT_GE(h.grdHistoricoDBTableView1->rowCount(), 1);
        const QString before = h.grdHistoricoDBTableView1->displayText(0, 4);
        const QString after = h.grdHistoricoDBTableView1->displayText(0, 5);
        EXPECT_NE(before, after);
        EXPECT_TRUE(before.endsWith(QStringLiteral("500"))) << before.toStdString();
        EXPECT_TRUE(after.endsWith(QStringLiteral("5004"))) << after.toStdString();
    });
}

TEST_F(HistoricoLoteTest, ChangesOfOneInstantKeepTheOrderTheyWereMadeIn) {
    // The test doesn't move the server clock between these statements, so time can't order the
    // three rows; they must come out in reverse order of recording.
    host->exec(QStringLiteral("update tarvo_pcp.pre_etiqueta set amostra = 'S' where id_pre_etiqueta = 23"));
    host->exec(QStringLiteral("update tarvo_pcp.pre_etiqueta set amostra = 'N' where id_pre_etiqueta = 23"));
    // With amostra_automatica set to 1 in the same statement the mark reads as automatic; the
    // first update left the flag at its stored 0 and gets the plain text.
    host->exec(QStringLiteral("update tarvo_pcp.pre_etiqueta set amostra = 'S', amostra_automatica = 1 "
                              "where id_pre_etiqueta = 23"));
    // Another lot's change stays out.
    host->exec(QStringLiteral(
        "update tarvo_pcp.lote_separacao set peso_limite_lote = 1 where id_lote_separacao = 8"));
    history([&](TF_HistoricoLote& h) {
        ASSERT_EQ(h.grdHistoricoDBTableView1->rowCount(), 3);
        EXPECT_EQ(h.grdHistoricoDBTableView1->displayText(0, 2), "Marcada como amostra (automática)");
        EXPECT_EQ(h.grdHistoricoDBTableView1->displayText(1, 2), "Desmarcada como amostra");
        EXPECT_EQ(h.grdHistoricoDBTableView1->displayText(2, 2), "Marcada como amostra");
    });
}

TEST_F(HistoricoLoteTest, TheWindowAndTheButtonSpeakTheActiveLanguage) {
    // Recorded once, before the language changes, this row must still read differently in each
    // pass, so its text has to be chosen when it is shown.
    host->exec(QStringLiteral(
        "update tarvo_pcp.lote_separacao set peso_limite_lote = 90 where id_lote_separacao = 2"));
    struct Case {
        int language;
        const char* button;
        const char* caption;
        const char* column;
        const char* change;
    };
    // Portuguese comes last, so the loop ends with language 1 active.
    const Case cases[] = {
        {2, "&Historial", "Historial del Lote - ", "Modificación", "Peso límite modificado"},
        {3, "&History", "Lot History - ", "Change", "Weight limit changed"},
        {1, "&Histórico", "Histórico do Lote - ", "Alteração", "Peso limite alterado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        app().languages().setActiveLanguage(c.language);
        // The screen already exists when the language changes, so its button has to change its
        // text in place; the history window is opened anew in each pass.
        EXPECT_EQ(screen->B_Historico->text(), QString::fromUtf8(c.button));
        history([&](TF_HistoricoLote& h) {
            EXPECT_TRUE(h.windowTitle().startsWith(QString::fromUtf8(c.caption)))
                << h.windowTitle().toStdString();
            EXPECT_EQ(h.grdHistoricoDBTableView1->column(2).caption, QString::fromUtf8(c.column));
            EXPECT_EQ(h.grdHistoricoDBTableView1->displayText(0, 2), QString::fromUtf8(c.change));
        });
    }
}

TEST_F(HistoricoLoteTest, AScreenMadeInAnotherLanguageSpeaksItFromTheStart) {
    app().languages().setActiveLanguage(3);
    // Created with English already active, this screen gets no change of language before its texts
    // are read, so they must be right from its creation.
    Screen* english = createForm5<Screen>(&DS_Empresa, &DS_MainTable);
    EXPECT_EQ(english->B_Historico->text(), QStringLiteral("&History"));
    EXPECT_EQ(english->B_Sair->text(), QStringLiteral("E&xit"));
    app().languages().setActiveLanguage(1);
    app().releaseForm(english);
}

TEST_F(HistoricoLoteTest, WithoutTheUpdateRightTheHistoryStillOpens) {
    setRights(0, 1, 0);
    // Made by statement, since the screen's save button is disabled without the right.
    host->exec(QStringLiteral(
        "update tarvo_pcp.lote_separacao set peso_limite_lote = 90 where id_lote_separacao = 2"));
    open(2, [&](Screen& s) {
        EXPECT_FALSE(s.B_Grava->isEnabled());
        EXPECT_TRUE(s.B_Historico->isEnabled());
        EXPECT_TRUE(s.Historico1->isEnabled());
        s.close();
    });
    history([&](TF_HistoricoLote& h) { EXPECT_EQ(h.grdHistoricoDBTableView1->rowCount(), 1); });
}

TEST_F(HistoricoLoteTest, ADatabaseWithoutTheHistorySaysHowToInstallIt) {
    // A database made before the history: neither the table nor its rules.
    host->native(
        dbtest::onPostgres()
            ? QStringLiteral("DROP TRIGGER lote_separacao_historico_peso ON TARVO_PCP__LOTE_SEPARACAO;"
                             "DROP TRIGGER pre_etiqueta_historico_amostra ON TARVO_PCP__PRE_ETIQUETA;"
                             "DROP TABLE TARVO_PCP__HISTORICO_LOTE")
            : QStringLiteral("DROP TRIGGER TARVO_PCP__LOTE_SEPARACAO_HISTORICO_PESO;"
                             "DROP TRIGGER TARVO_PCP__PRE_ETIQUETA_HISTORICO_AMOSTRA;"
                             "DROP TABLE TARVO_PCP__HISTORICO_LOTE;"
                             "DELETE FROM ORA_SESSION_OBJECT WHERE DDL LIKE '%HISTORICO_LOTE%'"));
    // The step runs if a window opens, so reaching it is the failure.
    history([&](TF_HistoricoLote&) { ADD_FAILURE() << "no window without the history"; });
    // The refusal may arrive as an error or as a message, but just once between the two; the next
    // line takes it from the list that has it.
    ASSERT_EQ(errors.size() + int(app().shownMessages().size()), 1);
    const QString shown = errors.isEmpty() ? app().shownMessages()[0].text : errors[0];
    EXPECT_TRUE(shown.contains(QStringLiteral("lotes-db create <banco> --upgrade"))) << shown.toStdString();
    // Marks still work without it: the module never installs it by itself.
    errors.clear();
    // Row 2 is pre-label 23, stored with 'N'. The click must still store 'S' with the history's
    // triggers and table gone.
    open(2, [&](Screen& s) {
        clickSample(s, 2);
        s.close();
    });
    EXPECT_EQ(stored(23).amostra, "S");
}

} // namespace
