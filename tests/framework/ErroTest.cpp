// The error dialog as the module's exception handler, on a host database in memory: the
// message function words the raw text, the accounting marker lists and clears the
// recorded inconsistencies instead, and the technical copy goes to the clipboard.
#include "ErroFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace errotest;

namespace {

using ErroTest = ErroFixture;

// Each case throws its own error inside guard, then the dialog's memo is compared with the
// expected wording and the technical field with the raw text.
TEST_F(ErroTest, TheMessageFunctionWordsWhatIsShownAndTheRawTextIsKept) {
    // Supplies the wording the conversion case expects; the percent signs on both sides let the
    // pattern match whatever value the error text quotes.
    host.exec(QStringLiteral("insert into tarvo.mensagem_erro (prioridade, padrao, mensagem) "
                             "values (80, '%is not a valid%', 'Número inválido.')"));
    struct Case {
        const char* what;
        std::function<void()> fail;
        QString raw; // empty: whatever the error said
        QString expected;
    };
    // Covers known patterns, unknown texts that must come through unchanged, and the marker's case
    // sensitivity: ctb_online opens the ordinary dialog, whereas CTB_ONLINE in the later tests
    // leads to the list.
    const Case cases[] = {
        {"database error known to the patterns",
         [] {
             throw dbaccess::DatabaseError(
                 QStringLiteral("ORA-00001: unique constraint (TARVO.PK_X) violated"));
         },
         {},
         duplicateKey},
        {"real constraint failure of the engine",
         [] {
             // Relies on the table already holding a row that this insert collides with, so that
             // the error comes from the engine and not from a hand-written text.
             dbaccess::Query q(QStringLiteral("Data_Base"));
             q.setSqlText(QStringLiteral("insert into tarvo.mensagem_erro (prioridade, padrao, mensagem) "
                                         "values (10, 'x', 'y')"));
             q.execSQL();
         },
         {},
         duplicateKey},
        {"text the patterns do not know",
         [] { throw dbaccess::DatabaseError(QStringLiteral("ORA-99999: algo novo")); },
         QStringLiteral("ORA-99999: algo novo"), QStringLiteral("ORA-99999: algo novo")},
        {"lower-case marker is an ordinary error",
         [] { throw dbaccess::DatabaseError(QStringLiteral("ORA-20001: ctb_online falhou")); },
         QStringLiteral("ORA-20001: ctb_online falhou"), QStringLiteral("ORA-20001: ctb_online falhou")},
        {"conversion error of a screen",
         [] { (void)dbaccess::Variant(QStringLiteral("abc")).toReal(); },
         {},
         QStringLiteral("Número inválido.")},
        {"plain runtime error", [] { throw std::runtime_error("Falha inesperada"); },
         QStringLiteral("Falha inesperada"), QStringLiteral("Falha inesperada")},
    };
    // Taken after the extra pattern is inserted, so the closing comparison shows that the refused
    // insert of the second case added no row.
    const qint64 patterns = count(QStringLiteral("tarvo.mensagem_erro"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Records pile up across raises; without this the second case would find two entries and
        // fail the size check.
        shown.clear();
        app().guard(c.fail);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].form, "F_Erro");
        EXPECT_EQ(shown[0].memo, c.expected);
        if (!c.raw.isEmpty()) {
            EXPECT_EQ(F_Erro->sMensagemTecnica, c.raw);
        }
        // Qt treats a null and an empty string as equal, so this demands a non-empty technical
        // text even in the cases that give no raw text.
        EXPECT_NE(F_Erro->sMensagemTecnica, QString());
        EXPECT_TRUE(app().shownMessages().empty());
    }
    // The engine's own text reached the function unchanged.
    EXPECT_EQ(count(QStringLiteral("tarvo.mensagem_erro")), patterns);
}

// F_Erro is read although no window came up, so the dialog object must exist from start-up; its
// empty technical field shows that the abort never filled it.
TEST_F(ErroTest, ASilentAbortShowsNothing) {
    app().guard([] { platform::abortSilently(); });
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(app().shownMessages().empty());
    EXPECT_TRUE(F_Erro->sMensagemTecnica.isEmpty());
}

// With the pattern table gone the wording lookup fails. This same text is worded as a duplicate
// key in the first test, so seeing it raw proves the fallback, and the empty message list shows
// that the lookup's own failure is not reported separately.
TEST_F(ErroTest, AFailingMessageFunctionShowsTheRawTextInTheDialog) {
    // The native statement uses the engine's table name, where schema and table are joined by two
    // underscores instead of a dot.
    host.native(QStringLiteral("DROP TABLE TARVO__MENSAGEM_ERRO"));
    raise(dbaccess::DatabaseError(QStringLiteral("ORA-00001: unique constraint (TARVO.PK_X) violated")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].form, "F_Erro");
    EXPECT_EQ(shown[0].memo, "ORA-00001: unique constraint (TARVO.PK_X) violated");
    EXPECT_EQ(F_Erro->sMensagemTecnica, "ORA-00001: unique constraint (TARVO.PK_X) violated");
    EXPECT_TRUE(app().shownMessages().empty());
}

TEST_F(ErroTest, CopyingPutsTheShownAndTheTechnicalMessageOnTheClipboardAndEnterCloses) {
    QGuiApplication::clipboard()->clear();
    bool visibleAfterCopy = false;
    int result = -1;
    // The steps run inside the modal script, while the dialog is up. The cast depends on the
    // raised error carrying no accounting marker, since that would bring up a different window.
    onShow = [&](QWidget& window) {
        auto& dialog = static_cast<TF_Erro&>(window);
        dialog.Copiarinformaestcnicas1->trigger();
        visibleAfterCopy = dialog.isVisible();
        QTest::keyClick(dialog.Memo1, Qt::Key_Return);
        // The result is read only once Enter has hidden the dialog; -1 therefore means it stayed
        // open, and cannot be mistaken for Accepted.
        result = dialog.isVisible() ? -1 : dialog.result();
    };
    raise(dbaccess::DatabaseError(QStringLiteral("Update failed")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].memo, changedMeanwhile);
    // The first block holds the reworded text from the memo, the second the raw "Update failed";
    // two blank lines separate them and the copy ends with a newline.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("****** Mensagem Exibida ******\n"
                             "O registro foi alterado ou excluído por outro usuário.\n"
                             "Atualize a consulta e tente novamente.\n"
                             "\n"
                             "\n"
                             "****** Mensagem Técnica ******\n"
                             "Update failed\n"));
    EXPECT_TRUE(visibleAfterCopy);
    EXPECT_EQ(result, int(QDialog::Accepted));
}

// Checks the dialog as it stands after start-up, with no error raised. The numbers interlock: the
// image ends at 14 + 57 = 71, exactly where the memo begins, and the memo's right edge at 159 +
// 305 = 464 leaves 15 pixels of the 479 width.
TEST_F(ErroTest, TheDialogKeepsItsLayout) {
    const TF_Erro& dialog = *F_Erro;
    EXPECT_EQ(dialog.windowTitle(), "Mensagem");
    EXPECT_EQ(dialog.size(), QSize(479, 208));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.Memo1->geometry(), QRect(159, 71, 305, 90));
    EXPECT_TRUE(dialog.Memo1->isReadOnly());
    EXPECT_EQ(dialog.SpeedButton1->text(), "&OK");
    EXPECT_EQ(dialog.SpeedButton1->geometry(), QRect(270, 169, 100, 25));
    EXPECT_EQ(dialog.Image2->geometry(), QRect(164, 14, 53, 57));
    EXPECT_EQ(dialog.Copiarinformaestcnicas1->text(), "Copiar informações técnicas");
    EXPECT_EQ(dialog.Fechar1->text(), "Fechar");
    EXPECT_EQ(platform::ContextMenu::attachedTo(dialog.Memo1), dialog.PopupMenu1);
}

// TARVO has to be the user the module's session runs as, because listing and clearing go by the
// current user. Of the five rows logged, three are listed and removed and OUTRO's two remain.
TEST_F(ErroTest, TheAccountingMarkerListsTheRecordedRowsInsteadAndClearsThem) {
    logAccountingErrors(QStringLiteral("TARVO"), 3);
    logAccountingErrors(QStringLiteral("OUTRO"), 2); // another workstation's
    raise(dbaccess::DatabaseError(QStringLiteral("ORA-20100: CTB_ONLINE: lançamento com inconsistências")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].form, "F_ProcessarContabilizacaoInconsistencia");
    EXPECT_EQ(shown[0].gridRows, 3);
    EXPECT_EQ(shown[0].footer, "Total:3");
    EXPECT_TRUE(app().shownMessages().empty());
    // The marker path bypasses the error dialog altogether, so its technical field is still
    // untouched.
    EXPECT_TRUE(F_Erro->sMensagemTecnica.isEmpty());
    EXPECT_TRUE(F_ProcessarContabilizacaoInconsistencia().isNull());
    EXPECT_EQ(count(QStringLiteral("tarvo_fis.inconsistencia_contabilizacao")), 0);
    EXPECT_EQ(
        host.scalar(QStringLiteral("select count(*) from tarvo_fis.erro_contabilizacao where usuario = user"))
            .toInt(),
        0);
    EXPECT_EQ(count(QStringLiteral("tarvo_fis.erro_contabilizacao")), 2);
}

// The marker alone is enough to leave the ordinary dialog out, but with no rows for the current
// user there is nothing to list, so the error ends without any window or message. OUTRO's rows
// neither open the list nor get cleared.
TEST_F(ErroTest, AnAccountingErrorThatRecordsNothingShowsNothing) {
    logAccountingErrors(QStringLiteral("OUTRO"), 2);
    raise(dbaccess::DatabaseError(QStringLiteral("CTB_ONLINE")));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(app().shownMessages().empty());
    EXPECT_TRUE(F_ProcessarContabilizacaoInconsistencia().isNull());
    EXPECT_EQ(count(QStringLiteral("tarvo_fis.inconsistencia_contabilizacao")), 0);
    EXPECT_EQ(count(QStringLiteral("tarvo_fis.erro_contabilizacao")), 2);
}

// The hook throws after the window has been recorded, so shown still has one entry. Both tables
// must be emptied and the list released although the exception leaves through the modal call, and
// the new error arrives as a plain message instead of a second dialog.
TEST_F(ErroTest, AFailureWhileTheListIsUpStillClearsTheRowsAndReachesTheUser) {
    logAccountingErrors(QStringLiteral("TARVO"), 2);
    onShow = [](QWidget&) { throw std::runtime_error("Impressora indisponível"); };
    raise(dbaccess::DatabaseError(QStringLiteral("ORA-20100: CTB_ONLINE")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(count(QStringLiteral("tarvo_fis.inconsistencia_contabilizacao")), 0);
    EXPECT_EQ(count(QStringLiteral("tarvo_fis.erro_contabilizacao")), 0);
    EXPECT_TRUE(F_ProcessarContabilizacaoInconsistencia().isNull());
    ASSERT_EQ(app().shownMessages().size(), 1u);
    EXPECT_EQ(app().shownMessages()[0].text, "Impressora indisponível");
}

TEST_F(ErroTest, AFailingRecordingLeavesBeforeAnyScreenExists) {
    // Removes the table that the accounting path reads first, so the failure comes before the list
    // is created.
    host.native(QStringLiteral("DROP TABLE TARVO_FIS__ERRO_CONTABILIZACAO"));
    raise(dbaccess::DatabaseError(QStringLiteral("CTB_ONLINE")));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(F_ProcessarContabilizacaoInconsistencia().isNull());
    // The failure itself reaches the plain box.
    ASSERT_EQ(app().shownMessages().size(), 1u);
    // Looks for the table name to prove that the message is about the missing table and not the
    // CTB_ONLINE error that started it; case is ignored because engines differ in how they spell
    // names.
    EXPECT_NE(
        app().shownMessages()[0].text.indexOf(QStringLiteral("ERRO_CONTABILIZACAO"), 0, Qt::CaseInsensitive),
        -1);
}

} // namespace

namespace {

// The whole road of a failed on-line accounting: the database refuses a sample mark for
// a company without a sample account, and the error dialog lists what it logged.
TEST_F(ErroTest, ARefusedSampleMarkOpensTheInconsistencyListWithWhatTheDatabaseLogged) {
    // Has no where clause, so whichever company the chosen label belongs to has on-line accounting
    // active and no sample account.
    host.exec(QStringLiteral("update tarvo_fis.contabilizacao_online set ativa = 1, conta_amostra = null"));
    // Needs demo data with at least one label not yet marked; otherwise min yields null, the
    // update matches no row and no error is raised.
    const auto preLabel =
        host.scalar(QStringLiteral("select min(id_pre_etiqueta) from tarvo_pcp.pre_etiqueta "
                                   "where amostra = 'N'"));
    // The update runs through the module's own connection inside guard, so the refusal takes the
    // same route as an error escaping an event handler.
    app().guard([&] {
        dbaccess::Query update(QStringLiteral("Data_Base"));
        update.setSqlText(QStringLiteral("update tarvo_pcp.pre_etiqueta set amostra = 'S' "
                                         "where id_pre_etiqueta = :ID"));
        update.paramByName(QStringLiteral("ID")).setValue(preLabel);
        update.execSQL();
    });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].form, "F_ProcessarContabilizacaoInconsistencia");
    EXPECT_EQ(shown[0].gridRows, 1);
    EXPECT_TRUE(app().shownMessages().empty());
    // The mark must still be 'N': the refused update may not leave the label changed even though
    // its inconsistency was logged and listed.
    EXPECT_EQ(
        host.scalar(QStringLiteral("select amostra from tarvo_pcp.pre_etiqueta where id_pre_etiqueta = :p"),
                    {{"p", preLabel}})
            .toText(),
        "N");
    // Counts every user's rows, which works because this test logs none by hand: the single row
    // came from the refusal and was cleared after being listed.
    EXPECT_EQ(count(QStringLiteral("tarvo_fis.erro_contabilizacao")), 0);
}

} // namespace
