// The lot pre-label screen driven as a user would, over a lot list of its own (the
// browse screen's statements and weight-limit rule): the header and the grid with its
// totals, sample marks written and stamped at once, the automatic sample that stays, the
// weight limit saved by "&Grava", the user without the update right, and a write the
// database refuses. The database is read back after each step.
#include "DetailScreenFixture.h"
#include "support/HostileValues.h"
#include "support/StatementWatch.h"

#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>

using namespace lotstest;

namespace {

using SeparacaoLotesDetalheTest = DetailScreenFixture;

// Lot 2 gives the figures for the whole grid and lot 1 the one case it lacks, a mark stored as
// null. Each callback has to close the screen it was handed, here with close().
TEST_F(SeparacaoLotesDetalheTest, TheHeaderShowsTheLotAndTheGridItsPreLabelsWithTheirTotals) {
    open(2, [&](Screen& s) {
        EXPECT_EQ(s.windowTitle(), "Detalhes Lotes de Produção");
        EXPECT_FALSE(s.B_Novo->isVisible());
        EXPECT_TRUE(s.B_Grava->isVisible());
        EXPECT_TRUE(s.edtPesoLimite->hasFocus());
        EXPECT_EQ(s.txtEmpresa->text(), "1 - Frigorífico Tarvo Ltda.");
        EXPECT_EQ(s.txtData->text(), "13/12/2024");
        EXPECT_EQ(s.txtCodigo->text(), "1007");
        EXPECT_EQ(s.txtProduto->text(), MainTable.fieldByName("DESCRICAO").asString());
        EXPECT_EQ(s.txtLote->text(), MainTable.fieldByName("NUMERO_LOTE").asString());
        EXPECT_FALSE(s.txtLote->text().isEmpty());
        // Focus leaves the weight box before its text is read, so the check is on what the box
        // shows at rest, with three decimals and a comma.
        s.grdPreEtiquetaDBTableView1->table()->setFocus();
        EXPECT_EQ(s.edtPesoLimite->text(), "100,000");

        platform::GridTableView& grid = *s.grdPreEtiquetaDBTableView1;
        const QStringList captions{
            "Sequência", "Etiqueta Pré-Pesagem", "Hora Pesagem", "Usuário Pesagem", "Testeira", "Peso",
            "Amostra"};
        ASSERT_EQ(grid.columnCount(), 7);
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(grid.column(c).caption, captions[c]);
        ASSERT_EQ(grid.rowCount(), 4);
        // These rows also give the footers checked below: 1234.5 + 30.125 + 28 + 27.5 = 1320.125
        // for the weight, and three "S" marks for the sample count.
        const QStringList ids{"21", "22", "23", "24"}, boxes{"90001", "90002", "", ""},
            weights{"1.234,500", "30,125", "28,000", "27,500"}, marks{"S", "S", "N", "S"};
        for (int r = 0; r < 4; ++r) {
            // The sequence shown starts at 1 while grid rows start at 0, so row 2 shows sequence 3
            // and holds pre-label 23. The other tests pick rows by this zero-based index.
            EXPECT_EQ(grid.displayText(r, 0), QString::number(r + 1));
            EXPECT_EQ(grid.displayText(r, 1), ids[r]);
            EXPECT_EQ(grid.displayText(r, 4), boxes[r]);
            EXPECT_EQ(grid.displayText(r, 5), weights[r]);
            EXPECT_EQ(grid.displayText(r, 6), marks[r]);
        }
        EXPECT_EQ(grid.displayText(0, 2), "07:12:00");
        EXPECT_EQ(grid.footerText(Screen::colPeso), "1.320,125");
        EXPECT_EQ(grid.footerText(Screen::colAmostra), "3");
        QTest::keyClick(s.edtPesoLimite, Qt::Key_Insert); // "&Novo" is not offered here
        // The lot is already in edit when the screen opens, and it must stay so: an Insert key
        // that still reached the hidden button would show up here as another state.
        EXPECT_EQ(MainTable.state(), Query::State::Edit);
        s.close();
    });
    // A mark stored as null shows unmarked and counts nothing.
    open(1, [&](Screen& s) {
        EXPECT_EQ(s.grdPreEtiquetaDBTableView1->displayText(1, Screen::colAmostra), "N");
        EXPECT_EQ(s.grdPreEtiquetaDBTableView1->footerText(Screen::colAmostra), "1");
        s.close();
    });
}

// The footer starts at 3 and follows each click: marking 23 gives 4, unmarking 24 gives 3,
// unmarking 23 gives 2. The stored row is read after each click and again after the screen has
// closed.
TEST_F(SeparacaoLotesDetalheTest, EachMarkIsStampedAndWrittenAtOnceAndTheFooterFollows) {
    open(2, [&](Screen& s) {
        platform::GridTableView& grid = *s.grdPreEtiquetaDBTableView1;
        clickSample(s, 2); // pre-label 23, not a sample
        Marca m = stored(23);
        EXPECT_EQ(m.amostra, "S");
        // A mark made by hand is stored as not automatic. That is what lets the third click take
        // it off again, unlike the mark of pre-label 21.
        EXPECT_EQ(m.automatica.toInt(), 0);
        EXPECT_DOUBLE_EQ(m.data.toReal(), agora);
        EXPECT_EQ(m.usuario, "TARVO");
        EXPECT_EQ(grid.footerText(Screen::colAmostra), "4");

        clickSample(s, 3); // pre-label 24, marked by hand
        m = stored(24);
        EXPECT_EQ(m.amostra, "N");
        // Unmarking clears the date and the user along with the mark, so no stamp stays behind on
        // a row that is no longer a sample.
        EXPECT_TRUE(m.data.isNull());
        EXPECT_TRUE(m.usuario.isEmpty());
        EXPECT_EQ(grid.footerText(Screen::colAmostra), "3");

        clickSample(s, 2); // and unmarked again
        EXPECT_EQ(stored(23).amostra, "N");
        EXPECT_EQ(grid.footerText(Screen::colAmostra), "2");
        // Nothing may be waiting in the query at this point, or leaving through the exit button
        // could lose the marks or raise the question about unsaved data.
        EXPECT_FALSE(s.Q_PreEtiqueta.updatesPending());

        // Sample marks are never part of the closing question: they are written.
        QTest::mouseClick(s.B_Sair, Qt::LeftButton);
        EXPECT_FALSE(s.isVisible());
    });
    // The empty message list shows that three mark changes alone do not raise the closing
    // question. A changed weight limit does raise it, as the weight-limit test shows.
    EXPECT_TRUE(app().shownMessages().empty());
    EXPECT_EQ(stored(23).amostra, "N");
    EXPECT_EQ(stored(24).amostra, "N");
}

// The rule is tried at two levels: first by a click in the grid, then by editing the row directly,
// which goes past the click handling. Each attempt must add one message and leave the stored mark
// alone.
TEST_F(SeparacaoLotesDetalheTest, AnAutomaticSampleCannotBeUnmarked) {
    open(2, [&](Screen& s) {
        clickSample(s, 0); // pre-label 21, drawn automatically
        EXPECT_EQ(s.grdPreEtiquetaDBTableView1->displayText(0, Screen::colAmostra), "S");
        EXPECT_EQ(s.grdPreEtiquetaDBTableView1->footerText(Screen::colAmostra), "3");
        // A refused click must not leave the row in edit, since a later save or move could then
        // post it.
        EXPECT_EQ(s.Q_PreEtiqueta.state(), Query::State::Browse);
        EXPECT_FALSE(s.Q_PreEtiqueta.updatesPending());
        s.close();
    });
    // The size is asserted, not just expected, because the next lines index the first message and
    // would read past the end of an empty list.
    ASSERT_EQ(app().shownMessages().size(), 1u);
    EXPECT_EQ(app().shownMessages()[0].text, Screen::amostraAutomatica());
    EXPECT_EQ(app().shownMessages()[0].kind, platform::MessageKind::Information);
    EXPECT_EQ(app().shownMessages()[0].buttons, MessageButton::Ok);
    const Marca m = stored(21);
    EXPECT_EQ(m.amostra, "S");
    EXPECT_EQ(m.automatica.toInt(), 1);
    // An automatic sample carries no date of marking, so a refused click that stamped the row
    // anyway would be caught here.
    EXPECT_TRUE(m.data.isNull());

    // The rule before the post refuses it too, should the row come to be posted unmarked.
    open(2, [&](Screen& s) {
        // The first row is pre-label 21, the automatic one.
        s.Q_PreEtiqueta.first();
        s.Q_PreEtiqueta.edit();
        s.Q_PreEtiqueta.fieldByName("AMOSTRA").setValue(Variant("N"));
        app().guard([&] { s.Q_PreEtiqueta.post(); });
        EXPECT_EQ(s.Q_PreEtiqueta.state(), Query::State::Browse);
        // The refused post also has to undo the edit: the field reads "S" again and the query is
        // back in browse, so closing has nothing left to post.
        EXPECT_EQ(s.Q_PreEtiqueta.fieldByName("AMOSTRA").asString(), "S");
        s.close();
    });
    EXPECT_EQ(app().shownMessages().size(), 2u);
    EXPECT_EQ(stored(21).amostra, "S");
}

// Saving has two tables to write, the pre-label still in edit and the lot itself. If the save
// skipped the first, the mark set here would be lost when the screen closes.
TEST_F(SeparacaoLotesDetalheTest, GravaPostsAPendingMarkFirstThenSavesTheLot) {
    open(2, [&](Screen& s) {
        // A click whose row is still in edit: the mark is in the row, not yet posted.
        s.Q_PreEtiqueta.locate("ID_PRE_ETIQUETA", {Variant(23)});
        s.Q_PreEtiqueta.edit();
        s.Q_PreEtiqueta.fieldByName("AMOSTRA").setValue(Variant("S"));
        typeLimit(s, "120");
        QTest::mouseClick(s.B_Grava, Qt::LeftButton);
        EXPECT_FALSE(s.isVisible());
    });
    const Marca m = stored(23);
    EXPECT_EQ(m.amostra, "S");
    // The user and the date are filled in although no grid click took place, so the stamp belongs
    // to posting the row and not to the click.
    EXPECT_EQ(m.usuario, "TARVO");
    EXPECT_DOUBLE_EQ(m.data.toReal(), agora);
    const hosttest::HostResult l = lote(2);
    EXPECT_EQ(l.at(0, "PESO_LIMITE_LOTE").toInt(), 120);
    EXPECT_EQ(l.at(0, "USUARIO_ALTERACAO_PESO").toText(), "TARVO");
    EXPECT_DOUBLE_EQ(l.at(0, "DATA_ALTERACAO_PESO").toReal(), agora);
    EXPECT_EQ(MainTable.state(), Query::State::Browse);
}

// Two limits are accepted and one refused. 500,0004 is stored in full but not stamped, as it
// equals the old 500 to the thousandth; 50,5 equals the produced weight, so it is allowed and
// stamped; 50,499 is too low.
TEST_F(SeparacaoLotesDetalheTest, TheWeightLimitIsSavedByGravaUnderTheProducedWeightRule) {
    // Lot 1: limit 500, produced 50.5.
    struct Case {
        const char* typed;
        double stored;
        bool stamped;
    };
    for (const Case& c : {Case{"500,0004", 500.0004, false}, Case{"50,5", 50.5, true}}) {
        SCOPED_TRACE(c.typed);
        // Each case starts again from a limit of 500 with no stamp. Otherwise the second case
        // would be compared with the 500.0004 left by the first.
        host->exec(QStringLiteral("update tarvo_pcp.lote_separacao set peso_limite_lote = 500, "
                                  "usuario_alteracao_peso = null, data_alteracao_peso = null "
                                  "where id_lote_separacao = 1"));
        // The update went straight to the database, so the list is reopened to make the screen
        // start from the new row and not from the one read earlier.
        MainTable.close();
        MainTable.open();
        open(1, [&](Screen& s) {
            typeLimit(s, QString::fromUtf8(c.typed));
            QTest::keyClick(s.edtPesoLimite, Qt::Key_S, Qt::ControlModifier);
            EXPECT_FALSE(s.isVisible());
        });
        const hosttest::HostResult l = lote(1);
        EXPECT_DOUBLE_EQ(l.at(0, "PESO_LIMITE_LOTE").toReal(), c.stored);
        EXPECT_EQ(l.at(0, "USUARIO_ALTERACAO_PESO").isNull(), !c.stamped);
        EXPECT_EQ(l.at(0, "DATA_ALTERACAO_PESO").isNull(), !c.stamped);
    }
    EXPECT_TRUE(app().shownMessages().empty());

    // A thousandth below the produced weight is refused; marks made before stay written.
    app().scriptMessageAnswers({MessageButton::Ok, MessageButton::No});
    open(1, [&](Screen& s) {
        clickSample(s, 2);
        typeLimit(s, "50,499");
        QTest::mouseClick(s.B_Grava, Qt::LeftButton);
        EXPECT_TRUE(s.isVisible());
        EXPECT_EQ(MainTable.state(), Query::State::Edit);
        // A refused save must not leave a transaction open, although the lot itself stays in edit
        // so the user can correct the limit.
        EXPECT_FALSE(MainTable.database().inTransaction());
        QTest::mouseClick(s.B_Sair, Qt::LeftButton); // answered No: discard the limit
        EXPECT_FALSE(s.isVisible());
    });
    ASSERT_EQ(app().shownMessages().size(), 2u);
    EXPECT_EQ(app().shownMessages()[0].text, QString::fromUtf8(lots::pesoLimiteAbaixoDoProduzido));
    EXPECT_EQ(app().shownMessages()[1].text, "Dados alterados. Deseja gravar o registro?");
    // 50.5 is what the last case of the loop stored. The list's own copy is checked too, since
    // discarding must also undo the value typed into the open row.
    EXPECT_DOUBLE_EQ(lote(1).at(0, "PESO_LIMITE_LOTE").toReal(), 50.5);
    EXPECT_EQ(stored(13).amostra, "S");
    EXPECT_DOUBLE_EQ(MainTable.fieldByName("PESO_LIMITE_LOTE").asFloat(), 50.5);
}

// The shared table of hostile values pasted into the weight limit, then "&Grava": the lot
// either stores a finite limit no lower than the produced weight, stamped, or stays in edit
// with the refusal shown and the stored limit untouched; nothing runs but the statements a
// plain limit runs.
TEST_F(SeparacaoLotesDetalheTest, TheHostileTableInTheWeightLimitIsStoredAsANumberOrRefused) {
    // Runs one full attempt from a known start and returns whether the save was accepted, judged
    // by the screen having closed. The statements run by the save come back through texts.
    auto save = [&](const QString& typed, QStringList& texts) {
        host->exec(QStringLiteral("update tarvo_pcp.lote_separacao set peso_limite_lote = 500, "
                                  "usuario_alteracao_peso = null, data_alteracao_peso = null "
                                  "where id_lote_separacao = 1"));
        MainTable.close();
        MainTable.open();
        // Messages and errors are emptied for each value because the refusal check counts them
        // exactly.
        app().clearShownMessages();
        errors.clear();
        bool closed = false;
        open(1, [&](Screen& s) {
            // The watch starts once the screen is open and is read before it is left, so the
            // statements of opening and of discarding stay out of the comparison.
            hostile::StatementWatch watch(*faults);
            s.edtPesoLimite->setFocus(Qt::OtherFocusReason);
            // The text is set whole, as a paste would do, so no key-by-key filtering stands
            // between the value and the save.
            s.edtPesoLimite->setText(typed);
            QTest::keyClick(s.edtPesoLimite, Qt::Key_S, Qt::ControlModifier);
            texts = watch.texts();
            closed = !s.isVisible();
            if (closed) return;
            app().scriptMessageAnswers({MessageButton::No}); // discard the limit on leaving
            QTest::mouseClick(s.B_Sair, Qt::LeftButton);
        });
        return closed;
    };
    QStringList intended;
    // A plain 600 supplies the list of expected statements. If this save failed the list would be
    // incomplete and every later comparison meaningless, hence the assert.
    ASSERT_TRUE(save(QStringLiteral("600"), intended));
    int tried = 0;
    for (const hostile::Value& v : hostile::values()) {
        SCOPED_TRACE(v.what);
        ++tried;
        QStringList texts;
        const bool saved = save(v.text(), texts);
        // Only membership is checked, not order or number, because a refused value may rightly run
        // fewer statements than a saved one.
        for (const QString& t : texts)
            EXPECT_TRUE(intended.contains(t)) << "not a statement of the save:\n" << t.toStdString();
        const double limit = lote(1).at(0, "PESO_LIMITE_LOTE").toReal();
        EXPECT_TRUE(std::isfinite(limit)) << limit;
        if (saved) {
            EXPECT_GE(limit, 50.5);
            EXPECT_TRUE(errors.isEmpty());
        } else {
            EXPECT_EQ(limit, 500) << "a refused limit was stored";
            // A refusal may arrive as an error or as a message, depending on the value, so the two
            // are added: one refusal plus one closing question makes 2.
            EXPECT_EQ(errors.size() + app().shownMessages().size(), 2u)
                << "the refusal, then the close question";
        }
    }
    std::cout << "[hostile] weight limit: " << tried << " values tried\n";
}

// Every way in is tried without the right: the grid click, the access key, typing and the save
// shortcut. Both the stored rows and the list's copy must be unchanged at the end.
TEST_F(SeparacaoLotesDetalheTest, WithoutTheUpdateRightNothingCanBeChanged) {
    setRights(0, 1, 0);
    open(2, [&](Screen& s) {
        EXPECT_FALSE(s.B_Grava->isEnabled());
        EXPECT_FALSE(s.Grava1->isEnabled());
        EXPECT_TRUE(s.B_Sair->isEnabled());
        EXPECT_TRUE(s.grdPreEtiquetaDBTableView1->column(Screen::colAmostra).readOnly);
        clickSample(s, 2);
        EXPECT_EQ(s.grdPreEtiquetaDBTableView1->displayText(2, Screen::colAmostra), "N");
        // The box takes no typing, and the disabled button's access key types nothing.
        EXPECT_TRUE(s.edtPesoLimite->isReadOnly());
        const QString shown = s.edtPesoLimite->text();
        QTest::keyClick(s.edtPesoLimite, Qt::Key_G, Qt::AltModifier);
        EXPECT_EQ(s.edtPesoLimite->text(), shown);
        typeLimit(s, "999");
        // The shortcut must respect the disabled button as well. A save that went through would
        // close the screen, so its still being visible is the proof.
        QTest::keyClick(s.edtPesoLimite, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(s.isVisible());
        // Escape closes without a question, which also shows that the attempted typing did not
        // count as a change.
        QTest::keyClick(s.edtPesoLimite, Qt::Key_Escape);
        EXPECT_FALSE(s.isVisible());
    });
    EXPECT_TRUE(app().shownMessages().empty());
    EXPECT_EQ(stored(23).amostra, "N");
    EXPECT_EQ(lote(2).at(0, "PESO_LIMITE_LOTE").toInt(), 100);
    EXPECT_EQ(MainTable.state(), Query::State::Browse);
    EXPECT_EQ(MainTable.fieldByName("PESO_LIMITE_LOTE").asFloat(), 100);
}

TEST_F(SeparacaoLotesDetalheTest, AMarkTheDatabaseRefusesGoesBackToWhatIsStored) {
    // Both branches install a trigger that rejects any update of a pre-label with the same text,
    // looked for below. PostgreSQL needs a separate trigger function, while the other dialect
    // takes the RAISE in the trigger body.
    if (dbtest::onPostgres())
        host->native(QStringLiteral(
            "CREATE FUNCTION TARVO_PCP__PRE_ETIQUETA_BLOQUEADA() RETURNS trigger LANGUAGE plpgsql AS $$ "
            "BEGIN "
            "RAISE EXCEPTION 'Pré-etiqueta bloqueada pela expedição'; END $$;"
            "CREATE TRIGGER PRE_ETIQUETA_BLOQUEADA BEFORE UPDATE ON TARVO_PCP__PRE_ETIQUETA FOR EACH ROW "
            "EXECUTE FUNCTION TARVO_PCP__PRE_ETIQUETA_BLOQUEADA()"));
    else
        host->native(
            QStringLiteral("CREATE TRIGGER PRE_ETIQUETA_BLOQUEADA BEFORE UPDATE ON TARVO_PCP__PRE_ETIQUETA "
                           "BEGIN SELECT RAISE(ABORT, 'Pré-etiqueta bloqueada pela expedição'); END"));
    open(2, [&](Screen& s) {
        clickSample(s, 2);
        EXPECT_EQ(s.grdPreEtiquetaDBTableView1->displayText(2, Screen::colAmostra), "N");
        EXPECT_EQ(s.grdPreEtiquetaDBTableView1->footerText(Screen::colAmostra), "3");
        // The refused write must be undone in every field the click touched, not just in the mark
        // the grid shows.
        EXPECT_EQ(s.Q_PreEtiqueta.fieldByName("SELECIONADO_AMOSTRA").asInteger(), 0);
        // A change left pending would be sent again by a later save and refused a second time.
        EXPECT_FALSE(s.Q_PreEtiqueta.updatesPending());
        EXPECT_TRUE(s.isVisible());
        s.close();
    });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("Pré-etiqueta bloqueada pela expedição")) << errors[0].toStdString();
    const Marca m = stored(23);
    EXPECT_EQ(m.amostra, "N");
    EXPECT_TRUE(m.usuario.isEmpty());
}

// The on-line accounting refuses a sample for a company without a sample account: the
// user sees what it logged in the inconsistency list, not an error, and the pre-label
// stays unmarked on screen and in the database.
TEST_F(SeparacaoLotesDetalheTest, AMarkTheOnlineAccountingRefusesListsItsInconsistencies) {
    host->exec(QStringLiteral("update tarvo_fis.contabilizacao_online set ativa = 1, conta_amostra = null "
                              "where codigo_empresa = 1"));
    // Starting at -1 tells a list that never opened from one that opened with no rows.
    int listed = -1;
    // Called for the window that opens over the pre-label screen. The rows are counted here, while
    // it is still open; any other kind of window leaves the count at -1 and fails the test.
    otherWindow = [&listed](QWidget& window) {
        if (auto* list = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(&window))
            listed = list->cxGrid1DBTableView1->rowCount();
        return 1;
    };
    open(2, [&](Screen& s) {
        clickSample(s, 2);
        EXPECT_EQ(s.grdPreEtiquetaDBTableView1->displayText(2, Screen::colAmostra), "N");
        EXPECT_EQ(s.grdPreEtiquetaDBTableView1->footerText(Screen::colAmostra), "3");
        s.close();
    });
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(stored(23).amostra, "N");
    // The list showed one row, yet the error table is empty afterwards: the refused mark leaves no
    // logged entries behind.
    EXPECT_EQ(host->scalar(QStringLiteral("select count(*) from tarvo_fis.erro_contabilizacao")).toInt(), 0);
}

} // namespace

namespace {

// Ties go to the even last digit: 1.0005 lies between 1.000 and 1.001 and gives 1.000, while
// 1.0015 gives 1.002. 50.4995 goes up to 50.500 because 50.499 is odd. Such values have no exact
// binary form, so a change to the arithmetic can tip a tie the wrong way.
TEST(WeightLimitRounding, RoundsToTheThousandthWithAHalfGoingToTheEvenThousandth) {
    struct Case {
        double value;
        double rounded;
    };
    for (const Case& c : {Case{100.0004, 100.0}, Case{100.0006, 100.001}, Case{1.0005, 1.0},
                          Case{1.0015, 1.002}, Case{2.0025, 2.002}, Case{50.4995, 50.5}, Case{-1.0005, -1.0},
                          Case{0.0, 0.0}, Case{12345678.9876, 12345678.988}}) {
        SCOPED_TRACE(c.value);
        EXPECT_DOUBLE_EQ(lots::roundToThousandth(c.value), c.rounded);
    }
}

// The current cell is put on the first column, away from the mark column at the far end, so the
// key must act on the row and not on the cell.
TEST_F(SeparacaoLotesDetalheTest, SpaceMarksTheCurrentRowFromAnyColumn) {
    open(2, [&](Screen& s) {
        QTableView* table = s.grdPreEtiquetaDBTableView1->table();
        // The screen opens with the focus in the weight box, so the grid has to take it before a
        // key press stands for real use.
        table->setFocus(Qt::OtherFocusReason);
        // Row 3 (pre-label 23, not a sample), on its first column.
        table->setCurrentIndex(table->model()->index(2, 0));
        ASSERT_EQ(s.grdPreEtiquetaDBTableView1->displayText(2, Screen::colAmostra), "N");
        QTest::keyClick(table, Qt::Key_Space);
        EXPECT_EQ(s.grdPreEtiquetaDBTableView1->displayText(2, Screen::colAmostra), "S");
        // The second press takes the mark off again, which works because this mark was made by
        // hand and is not an automatic one.
        QTest::keyClick(table, Qt::Key_Space);
        EXPECT_EQ(s.grdPreEtiquetaDBTableView1->displayText(2, Screen::colAmostra), "N");
        QTest::keyClick(s.edtPesoLimite, Qt::Key_Escape);
    });
}

} // namespace
