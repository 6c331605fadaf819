// The record screen driven as a user would, through a small descendant over a client
// table of the host database: the four ways in, the save in one transaction with its
// hook, the question on closing, the read-only mode, the exit check before a save, the
// Enter rule and sorting by a grid title. The database is read back after each case.
#include "ClientScreenFixture.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace clienttest;

namespace {

using DetailGrid5Test = ClientScreenFixture;

// Captions, hints and shortcuts are checked on the screen as built, then the texts again after
// each language switch. The loop takes Portuguese last, so it ends in the language that the first
// checks expected.
TEST_F(DetailGrid5Test, TheWindowCarriesTheToolBarMenusAndTextsInTheThreeLanguages) {
    EXPECT_EQ(form->windowTitle(), "F_DetailGrid5");
    struct Button {
        platform::SpeedButton* button;
        const char* caption;
        const char* hint;
    };
    for (const Button& b : {Button{form->B_Novo, "&Novo", "Gravar e inserir um registro"},
                            Button{form->B_Grava, "&Grava", "Gravar e fechar a tela"},
                            Button{form->B_Sair, "&Sair", "Fechar a janela"}}) {
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
        EXPECT_EQ(b.button->parentWidget(), form->ToolBar1);
    }
    EXPECT_EQ(platform::ContextMenu::attachedTo(form), form->PopupMenu1);
    EXPECT_EQ(form->Novo1->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(form->Grava1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(form->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(form->N1->isSeparator());
    // PopupMenu1 is attached to the form, while PopupMenu2 has no owner. Return and Ctrl+Del are
    // therefore checked here as plain values on its items, not by pressing the keys.
    EXPECT_EQ(form->PopupMenu2->owner(), nullptr);
    EXPECT_EQ(form->Modifica1->shortcut(), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(form->Exclui1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The save test depends on this: it finds edtNome focused as soon as the screen is open and
    // types into it without a click.
    EXPECT_EQ(form->FirstTabField, form->edtNome);

    struct Texts {
        int language;
        const char *novo, *grava, *sair, *adiciona, *modifica, *ids0, *ids1;
    };
    // "&Grava" and "&Modifica" are expected unchanged in all three languages, and so is the window
    // title. A translation added for one of them has to be reflected in this table.
    for (const Texts& t :
         {Texts{platform::Language::Spanish, "&Nuevo", "&Grava", "&Salir", "&Añade", "&Modifica",
                "Desea borrar el registro?", "Desea gravar el registro?"},
          Texts{platform::Language::English, "&New", "&Grava", "E&xit", "&Adds", "&Modifica",
                "Do you delete record?", "Do you save record?"},
          Texts{platform::Language::Portuguese, "&Novo", "&Grava", "&Sair", "&Adiciona", "&Modifica",
                "Deseja excluir registro?", "Dados alterados. Deseja gravar o registro?"}}) {
        app().languages().setActiveLanguage(t.language);
        EXPECT_EQ(form->windowTitle(), "F_DetailGrid5");
        EXPECT_EQ(form->B_Novo->text(), QString::fromUtf8(t.novo));
        EXPECT_EQ(form->Novo1->text(), QString::fromUtf8(t.novo));
        EXPECT_EQ(form->B_Grava->text(), QString::fromUtf8(t.grava));
        EXPECT_EQ(form->Sair1->text(), QString::fromUtf8(t.sair));
        EXPECT_EQ(form->Adiciona1->text(), QString::fromUtf8(t.adiciona));
        EXPECT_EQ(form->Modifica1->text(), QString::fromUtf8(t.modifica));
        // IDS_0 is the question before a delete and IDS_1 the question on closing with changes.
        // The Portuguese wording must match what the closing and delete tests below read from the
        // message log.
        EXPECT_EQ(form->siLang_F_DetailGrid5.text("IDS_0"), QString::fromUtf8(t.ids0));
        EXPECT_EQ(form->siLang_F_DetailGrid5.text("IDS_1"), QString::fromUtf8(t.ids1));
    }
}

TEST_F(DetailGrid5Test, GravaWritesTheTypedRowInOneTransactionWithTheHookInsideAndCloses) {
    std::vector<std::pair<bool, QString>> hook;
    // The hook runs between the write and the commit. Reading "Bruna" back inside it shows that
    // the row is already written, and inTransaction() shows that a failing hook can still undo
    // that write.
    form->OnCommit = [&](bool isDelete) {
        EXPECT_TRUE(MainTable.database().inTransaction());
        hook.emplace_back(isDelete, storedName(2));
    };
    alter(2, [&](TF_Cliente& screen) {
        EXPECT_TRUE(screen.edtNome->hasFocus());
        EXPECT_EQ(MainTable.state(), Query::State::Edit);
        type(screen.edtNome, "Bruna");
        ctrlS(screen.edtNome);
        EXPECT_FALSE(screen.isVisible());
    });
    // One entry means that the hook ran once for the save, and its false flag tells a save from a
    // delete, for which ExcluiRegistro passes true.
    EXPECT_EQ(hook, (std::vector<std::pair<bool, QString>>{{false, "Bruna"}}));
    EXPECT_EQ(storedName(2), "Bruna");
    // After the save nothing may be left half done: the transaction is over, the table has left
    // edit, no update is waiting, and the table itself shows the new name without being reopened.
    EXPECT_FALSE(MainTable.database().inTransaction());
    EXPECT_EQ(MainTable.state(), Query::State::Browse);
    EXPECT_FALSE(MainTable.updatesPending());
    EXPECT_EQ(fieldText("NOME"), "Bruna");
    EXPECT_TRUE(app().shownMessages().empty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DetailGrid5Test, ClosingWithChangesAsksAndTheAnswerDecides) {
    // stored is the name read back from the database and shown is the name in MainTable, both
    // taken after alter has returned. staysOpen describes the screen right after the click on
    // B_Sair.
    struct Case {
        int answer;
        bool staysOpen;
        const char* stored;
        const char* shown;
    };
    // With Cancel the screen stays open and keeps "Analia" in the field, yet once alter has
    // returned the table is back in browse with "Ana". Cancel keeps the user on the screen but
    // saves nothing.
    for (const Case& c :
         {Case{MessageButton::Cancel, true, "Ana", "Ana"}, Case{MessageButton::No, false, "Ana", "Ana"},
          Case{MessageButton::Yes, false, "Analia", "Analia"}}) {
        SCOPED_TRACE(c.answer);
        // Each case has to start from "Ana", whatever the one before it stored. The update goes
        // straight to the database, so MainTable is closed and opened again to read the reset row.
        host.exec(QStringLiteral("update cliente set nome = 'Ana' where id = 1"));
        MainTable.close();
        MainTable.open();
        // The message log is emptied for each case, so the size of 1 checked below counts this
        // case's question alone.
        app().clearShownMessages();
        app().scriptMessageAnswers({c.answer});
        bool openAfterClose = false;
        alter(1, [&](TF_Cliente& screen) {
            type(screen.edtNome, "Analia");
            QTest::mouseClick(screen.B_Sair, Qt::LeftButton);
            // Visibility is recorded right after the click and compared once alter has returned,
            // so the check sees the effect of the answer and not of the end of the opening.
            openAfterClose = screen.isVisible();
            if (openAfterClose) {
                EXPECT_EQ(screen.edtNome->text(), "Analia");
            }
        });
        EXPECT_EQ(openAfterClose, c.staysOpen);
        ASSERT_EQ(app().shownMessages().size(), 1u);
        EXPECT_EQ(app().shownMessages()[0].text, "Dados alterados. Deseja gravar o registro?");
        EXPECT_EQ(app().shownMessages()[0].buttons,
                  MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        EXPECT_EQ(storedName(1), c.stored);
        EXPECT_EQ(fieldText("NOME"), c.shown);
        EXPECT_EQ(MainTable.state(), Query::State::Browse);
        EXPECT_FALSE(MainTable.updatesPending());
    }
    // Without a change nothing is asked.
    app().clearShownMessages();
    // This closing goes through the menu action instead of the button, with nothing typed before
    // it.
    alter(1, [&](TF_Cliente& screen) {
        screen.Sair1->trigger();
        EXPECT_FALSE(screen.isVisible());
    });
    EXPECT_TRUE(app().shownMessages().empty());
}

TEST_F(DetailGrid5Test, ASaveThatFailsRollsBackStaysOpenInEditAndLosesNothingTyped) {
    // The validation refuses quietly after its own box; the database refuses through the
    // error dialog; the screen's hook failing undoes what it wrote itself.
    alter(1, [&](TF_Cliente& screen) {
        // The validation stops "-5" with a message box and adds nothing to errors. The typed value
        // has already reached the field by then and stays there, so the user can correct it in
        // place.
        type(screen.edtLimite, "-5");
        QTest::mouseClick(screen.B_Grava, Qt::LeftButton);
        EXPECT_TRUE(screen.isVisible());
        EXPECT_EQ(MainTable.state(), Query::State::Edit);
        EXPECT_FALSE(MainTable.database().inTransaction());
        EXPECT_EQ(fieldText("LIMITE"), "-5");

        // The limit is corrected first, so that the name is the only thing left to refuse. The 150
        // then has to survive two failed saves, and the last check of the test reads it from the
        // database.
        type(screen.edtLimite, "150");
        type(screen.edtNome, "Recusado");
        QTest::mouseClick(screen.B_Grava, Qt::LeftButton);
        EXPECT_TRUE(screen.isVisible());
        EXPECT_EQ(MainTable.state(), Query::State::Edit);
        EXPECT_FALSE(MainTable.database().inTransaction());
        EXPECT_EQ(screen.edtNome->text(), "Recusado");
        EXPECT_EQ(fieldText("LIMITE"), "150");

        // The hook writes a log row before it throws. A count of 0 afterwards shows that its
        // insert ran in the same transaction as the client row and was rolled back with it.
        screen.OnCommit = [&](bool) {
            host.exec(QStringLiteral("insert into cliente_log (id) values (1)"));
            throw dbaccess::DatabaseError(QStringLiteral("Falha no gancho"));
        };
        type(screen.edtNome, "Anita");
        QTest::mouseClick(screen.B_Grava, Qt::LeftButton);
        EXPECT_TRUE(screen.isVisible());
        EXPECT_EQ(MainTable.state(), Query::State::Edit);
        EXPECT_EQ(storedName(1), "Ana");
        EXPECT_EQ(host.scalar(QStringLiteral("select count(*) from cliente_log")).toInt(), 0);

        // Once the cause is gone the same typing saves.
        screen.OnCommit = [](bool) {};
        // Nothing is typed again before this click. "Anita" and 150 are still in the edited row
        // after the failed attempts, and this save writes them both.
        QTest::mouseClick(screen.B_Grava, Qt::LeftButton);
        EXPECT_FALSE(screen.isVisible());
    });
    // Three failures leave one box and two errors: the box is from the validation, errors[0] is
    // the refusal by the database, and F_Erro holds the message of the hook, which failed last.
    ASSERT_EQ(app().shownMessages().size(), 1u);
    EXPECT_EQ(app().shownMessages()[0].text, limiteNegativo);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(F_Erro->sMensagemTecnica.contains("Falha no gancho"));
    EXPECT_TRUE(errors[0].contains("Cliente recusado pelo banco")) << errors[0].toStdString();
    EXPECT_EQ(storedName(1), "Anita");
    EXPECT_EQ(host.scalar(QStringLiteral("select limite from cliente where id = 1")).toInt(), 150);
}

// "Yes" to the close question with a save the database refuses: the screen stays open with
// the row in edit and the typed text, nothing is committed, and the error shows once.
TEST_F(DetailGrid5Test, YesToTheCloseQuestionWithASaveThatFailsKeepsTheScreenOpen) {
    app().clearShownMessages();
    // One answer is scripted for one question. The failed save must not lead to a second question,
    // which the single entry in the message log confirms at the end.
    app().scriptMessageAnswers({MessageButton::Yes});
    bool openAfterClose = false;
    alter(1, [&](TF_Cliente& screen) {
        type(screen.edtNome, "Recusado"); // the database refuses this name
        QTest::mouseClick(screen.B_Sair, Qt::LeftButton);
        openAfterClose = screen.isVisible();
        // These checks run while the screen is still up, because the edit state and the typed text
        // matter to the user at that moment.
        EXPECT_EQ(MainTable.state(), Query::State::Edit);
        EXPECT_FALSE(MainTable.database().inTransaction());
        EXPECT_EQ(screen.edtNome->text(), "Recusado");
    });
    EXPECT_TRUE(openAfterClose);
    ASSERT_EQ(app().shownMessages().size(), 1u);
    EXPECT_EQ(app().shownMessages()[0].text, "Dados alterados. Deseja gravar o registro?");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("Cliente recusado pelo banco")) << errors[0].toStdString();
    EXPECT_EQ(storedName(1), "Ana");
}

TEST_F(DetailGrid5Test, NovoRegistroInsertsSaveAndNewStartsTheNextRowAndAnUnsavedOneIsDropped) {
    // The answer "No" is meant for the Escape at the end, with "Elisa" typed but not saved. Saving
    // "Daniel" with the Insert key asks nothing, otherwise this answer would be used up there.
    app().scriptMessageAnswers({MessageButton::No});
    int showsAfterNovo = 0;
    user = [&](TF_Cliente& screen) {
        EXPECT_EQ(MainTable.state(), Query::State::Insert);
        type(screen.edtNome, "Daniel");
        type(screen.edtLimite, "400");
        QTest::keyClick(screen.edtLimite, Qt::Key_Insert); // Novo1: save and insert
        EXPECT_EQ(MainTable.state(), Query::State::Insert);
        // The count is taken before "Elisa" is typed. It is 2 at this point: one show for the
        // opening and one for the row that the Insert key started.
        showsAfterNovo = screen.shows;
        type(screen.edtNome, "Elisa");
        QTest::keyClick(screen.edtNome, Qt::Key_Escape);
        EXPECT_FALSE(screen.isVisible());
    };
    app().guard([&] { form->NovoRegistro(MainTable); });
    EXPECT_EQ(showsAfterNovo, 2); // the show handler ran again for the new row
    // The test never types a key for the new row; it expects the screen's own numbering to give
    // 11.
    EXPECT_EQ(host.scalar(QStringLiteral("select nome from cliente where id = 11")).toText(), "Daniel");
    // Three clients plus "Daniel" make 4. "Elisa" is missing both from the database and from the
    // rows held by MainTable, so the dropped insert leaves no empty row behind in the list.
    EXPECT_EQ(host.scalar(QStringLiteral("select count(*) from cliente")).toInt(), 4);
    EXPECT_EQ(MainTable.state(), Query::State::Browse);
    EXPECT_EQ(MainTable.recordCount(), 4);
}

TEST_F(DetailGrid5Test, WithoutTheInsertRightNovoAndItsMenuItemAreDisabled) {
    // The arguments deny insert, update and delete in that order, and 1 means denied. Here the
    // insert right alone is taken away, so B_Grava has to stay enabled.
    setRights(1, 0, 0);
    alter(1, [&](TF_Cliente& screen) {
        EXPECT_FALSE(screen.B_Novo->isEnabled());
        EXPECT_FALSE(screen.Novo1->isEnabled());
        EXPECT_TRUE(screen.B_Grava->isEnabled());
        // The key goes to a field of the open screen, from where Novo1 would normally react. The
        // state staying at Edit shows that the disabled item neither saved the row nor started a
        // new one.
        QTest::keyClick(screen.edtNome, Qt::Key_Insert);
        EXPECT_EQ(MainTable.state(), Query::State::Edit);
        screen.close();
    });
    // The same form is opened again with the right given back, so a disabled state left over from
    // the previous opening would show here.
    setRights(0, 0, 0);
    alter(1, [&](TF_Cliente& screen) {
        EXPECT_TRUE(screen.B_Novo->isEnabled());
        EXPECT_TRUE(screen.Novo1->isEnabled());
        screen.close();
    });
}

TEST_F(DetailGrid5Test, WithoutTheUpdateRightOnlySairWorksAndNothingIsSavedOrAsked) {
    setRights(0, 1, 1);
    int showsBefore = form->shows;
    alter(2, [&](TF_Cliente& screen) {
        // The list mixes buttons and menu actions, which share no enabled accessor in their common
        // QObject base. Reading the Qt property "enabled" works for both kinds.
        for (QObject* off :
             std::initializer_list<QObject*>{screen.B_Novo, screen.B_Grava, screen.B_Extra, screen.Novo1,
                                             screen.Grava1, screen.Modifica1, screen.Exclui1})
            EXPECT_FALSE(off->property("enabled").toBool()) << off->objectName().toStdString();
        // Not everything is locked: B_Derivado stays enabled although B_Extra is disabled, and
        // grdDerivada stays editable although grdClientes does not. A change to the locking must
        // keep these exceptions.
        for (QObject* on : std::initializer_list<QObject*>{screen.B_Sair, screen.Sair1, screen.Adiciona1,
                                                           screen.B_Derivado})
            EXPECT_TRUE(on->property("enabled").toBool()) << on->objectName().toStdString();
        EXPECT_TRUE(screen.grdClientes->isReadOnly());
        EXPECT_FALSE(screen.grdDerivada->isReadOnly());
        EXPECT_TRUE(screen.edtNome->isReadOnly());
        // OnShow is empty while the read-only screen is up, yet the count after this opening has
        // risen by one, so the show step still ran once. The later opening with the right counts
        // one more again.
        EXPECT_FALSE(screen.OnShow);
        // The typing goes into a read-only field, so the row has no change. That is why the Escape
        // below closes the screen without a question.
        type(screen.edtNome, "Bruno Alterado");
        ctrlS(screen.edtNome); // the disabled item does nothing
        EXPECT_TRUE(screen.isVisible());
        QTest::keyClick(screen.edtNome, Qt::Key_Escape);
        EXPECT_FALSE(screen.isVisible());
    });
    EXPECT_EQ(form->shows, showsBefore + 1);
    EXPECT_TRUE(app().shownMessages().empty());
    EXPECT_EQ(storedName(2), "Bruno");
    EXPECT_EQ(fieldText("NOME"), "Bruno");
    EXPECT_EQ(MainTable.state(), Query::State::Browse);

    // A second read-only opening, then one with the right: the states as designed are back.
    alter(2, [&](TF_Cliente& screen) { EXPECT_FALSE(screen.B_Grava->isEnabled()); });
    setRights(0, 0, 0);
    showsBefore = form->shows;
    // Two read-only openings came before this one. Had the second saved the states it found, the
    // disabled ones would now come back as the designed ones; the enabled buttons here show that
    // the first saved set was kept.
    alter(2, [&](TF_Cliente& screen) {
        EXPECT_TRUE(screen.B_Grava->isEnabled());
        EXPECT_TRUE(screen.B_Extra->isEnabled());
        EXPECT_TRUE(screen.Grava1->isEnabled());
        EXPECT_TRUE(screen.Exclui1->isEnabled());
        EXPECT_FALSE(screen.grdClientes->isReadOnly());
        EXPECT_FALSE(screen.edtNome->isReadOnly());
        screen.close();
    });
    EXPECT_EQ(form->shows, showsBefore + 1);

    // NovoRegistro gives back what a read-only opening saved, too.
    setRights(0, 1, 0);
    alter(2, [&](TF_Cliente&) {});
    setRights(0, 0, 0);
    // This way in does not pass through alter, so it needs its own check that the states are
    // restored. Nothing is typed, so the started row is dropped and the count stays at 3.
    user = [&](TF_Cliente& screen) {
        EXPECT_TRUE(screen.B_Grava->isEnabled());
        EXPECT_FALSE(screen.grdClientes->isReadOnly());
    };
    app().guard([&] { form->NovoRegistro(MainTable); });
    EXPECT_EQ(MainTable.state(), Query::State::Browse);
    EXPECT_EQ(MainTable.recordCount(), 3);
}

TEST_F(DetailGrid5Test, ExcluiRegistroDeletesWhenConfirmedOrToldAndOnlyThen) {
    struct Case {
        // With pergunta true the user is asked and retorno plays no part. With pergunta false no
        // box appears and retorno stands in for the answer, where mrYes alone deletes.
        bool pergunta;
        int retorno;
        int answer; // None: no question expected
        bool deleted;
    };
    // The last row is the careful default: no question and a retorno of 0, which is neither yes
    // nor no, must leave the record alone.
    const Case cases[] = {
        {true, 0, MessageButton::Yes, true},
        {true, 0, MessageButton::No, false},
        {false, TF_DetailGrid5::mrYes, 0, true},
        {false, TF_DetailGrid5::mrNo, 0, false},
        {false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pergunta << " " << c.retorno << " " << c.answer);
        // Every case gets its own row 9, written past MainTable, hence the reopening. The delete
        // at the end of the loop removes the row when the case kept it, so the next insert does
        // not clash.
        host.exec(QStringLiteral("insert into cliente (id, nome) values (9, 'Teste')"));
        MainTable.close();
        MainTable.open();
        // ExcluiRegistro takes the table's current row. If the locate failed, the calls below
        // would work on another client, so the test stops here.
        ASSERT_TRUE(MainTable.locate(QStringLiteral("ID"), {Variant(std::int64_t(9))}));
        app().clearShownMessages();
        app().scriptMessageAnswers(c.answer ? std::deque<int>{c.answer} : std::deque<int>{});
        std::vector<bool> hook;
        form->OnCommit = [&](bool isDelete) { hook.push_back(isDelete); };
        form->ExcluiRegistro(MainTable, c.pergunta, c.retorno);
        EXPECT_EQ(app().shownMessages().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(app().shownMessages()[0].text, "Deseja excluir registro?");
        }
        EXPECT_EQ(host.scalar(QStringLiteral("select count(*) from cliente where id = 9")).toInt(),
                  c.deleted ? 0 : 1);
        // There are 4 rows with the client 9 and 3 without it. A refused delete must leave the row
        // in the table as well as in the database.
        EXPECT_EQ(MainTable.recordCount(), c.deleted ? 3 : 4);
        // The hook is called with true for a delete that is carried out and not at all when the
        // user or the caller says no.
        EXPECT_EQ(hook, c.deleted ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_FALSE(MainTable.updatesPending());
        host.exec(QStringLiteral("delete from cliente where id = 9"));
    }
    // A delete the database refuses is rolled back and the row comes back.
    MainTable.close();
    MainTable.open();
    ASSERT_TRUE(MainTable.locate(QStringLiteral("ID"), {Variant(std::int64_t(3))}));
    // The call has no guard around it, so the error comes straight out to the test. By then the
    // transaction is already rolled back and the row removed from the table is restored, as the
    // next checks show.
    EXPECT_THROW(form->ExcluiRegistro(MainTable, false, TF_DetailGrid5::mrYes), dbaccess::DatabaseError);
    EXPECT_FALSE(MainTable.database().inTransaction());
    EXPECT_EQ(MainTable.recordCount(), 3);
    EXPECT_FALSE(MainTable.updatesPending());
    EXPECT_EQ(storedName(3), "Carla");
}

TEST_F(DetailGrid5Test, ConsultaRegistroShowsTheRowWithTheSaveActionsDisabledAndGivesThemBack) {
    // B_Novo is disabled beforehand to tell restoring from enabling. If ConsultaRegistro simply
    // enabled the four items at the end, B_Novo would come out enabled.
    form->B_Novo->setEnabled(false);
    // This starts as true so that the test also fails when the screen never opens and the callback
    // does not run.
    bool edited = true;
    user = [&](TF_Cliente& screen) {
        edited = MainTable.state() != Query::State::Browse;
        for (QObject* off :
             std::initializer_list<QObject*>{screen.B_Grava, screen.B_Novo, screen.Grava1, screen.Novo1})
            EXPECT_FALSE(off->property("enabled").toBool()) << off->objectName().toStdString();
        EXPECT_EQ(screen.edtNome->text(), "Ana");
        screen.close();
    };
    MainTable.first();
    form->ConsultaRegistro(MainTable);
    EXPECT_FALSE(edited);
    EXPECT_FALSE(form->B_Novo->isEnabled());
    EXPECT_TRUE(form->B_Grava->isEnabled());
    EXPECT_TRUE(form->Grava1->isEnabled());
    EXPECT_TRUE(form->Novo1->isEnabled());
}

// The same key has three effects depending on where the focus is: a field passes the focus on, a
// memo takes a line break, and a grid moves to its next column.
TEST_F(DetailGrid5Test, EnterMovesToTheNextFieldBreaksAMemoLineAndWalksTheGridColumns) {
    alter(1, [&](TF_Cliente& screen) {
        screen.edtNome->setFocus();
        QTest::keyClick(screen.edtNome, Qt::Key_Return);
        EXPECT_TRUE(screen.edtLimite->hasFocus());
        EXPECT_EQ(screen.edtNome->text(), "Ana");

        screen.memoObs->setFocus();
        QTest::keyClicks(screen.memoObs, "um");
        QTest::keyClick(screen.memoObs, Qt::Key_Return);
        QTest::keyClicks(screen.memoObs, "dois");
        EXPECT_EQ(screen.memoObs->toPlainText(), "um\ndois");

        platform::DbGrid& grid = *screen.grdClientes;
        grid.setFocus();
        // The grid has three columns, so Enter goes from index 1 to 2 and then wraps to 0. The
        // focus must stay in the grid throughout.
        grid.setSelectedIndex(1);
        QTest::keyClick(&grid, Qt::Key_Return);
        EXPECT_EQ(grid.selectedIndex(), 2);
        QTest::keyClick(&grid, Qt::Key_Return);
        EXPECT_EQ(grid.selectedIndex(), 0);
        EXPECT_TRUE(grid.hasFocus());
        screen.close();
    });
}

TEST_F(DetailGrid5Test, TheExitCheckOfTheFieldBeingEditedRunsOnceBeforeTheSaveAndCanStopIt) {
    QStringList checked;
    // The handler notes the field's value on each run, so the list shows how often it ran and that
    // the typed text had already reached the field by then.
    form->edtLimite->setOnExit([&](platform::DbEdit& edit) {
        checked << edit.field()->asString();
        // For 5000 the limit of 1000 is passed: the handler shows its box, puts 1000 in the field
        // and aborts silently, which ends the save without an error dialog. For 900 it does
        // nothing more.
        if (edit.field()->asFloat() > 1000) {
            Application::instance().messageBox(QStringLiteral("Atenção! Limite acima do permitido!"),
                                               platform::MessageKind::Information, MessageButton::Ok);
            edit.field()->setValue(Variant(1000.0));
            platform::abortSilently();
        }
    });
    alter(1, [&](TF_Cliente& screen) {
        type(screen.edtLimite, "5000");
        ctrlS(screen.edtLimite);
        EXPECT_TRUE(screen.isVisible());
        EXPECT_TRUE(screen.edtLimite->hasFocus());
        // The handler must still be attached after the aborted save, or the second save would go
        // through unchecked.
        EXPECT_TRUE(screen.edtLimite->onExit());
        type(screen.edtLimite, "900");
        ctrlS(screen.edtLimite);
        EXPECT_FALSE(screen.isVisible());
    });
    // Two saves give two entries. The second save also closes the screen, and the focus leaving
    // the field at that point must not run the check again.
    EXPECT_EQ(checked, (QStringList{"5000", "900"}));
    EXPECT_EQ(host.scalar(QStringLiteral("select limite from cliente where id = 1")).toInt(), 900);
}

// A rights query that fails ends the way in: the error reaches the handler, the screen does
// not open and the row is not put into edit.
TEST_F(DetailGrid5Test, AFailingRightsQueryOpensNothing) {
    // Renaming the table makes the rights query fail in the database itself. It is renamed back
    // before the checks, so a failing check does not leave the database without it.
    host.native(QStringLiteral("ALTER TABLE TARVO__DIREITO_USUARIO RENAME TO DIREITO_GUARDADO"));
    bool opened = false;
    const qsizetype before = errors.size();
    alter(1, [&](TF_Cliente&) { opened = true; });
    host.native(QStringLiteral("ALTER TABLE DIREITO_GUARDADO RENAME TO TARVO__DIREITO_USUARIO"));
    EXPECT_FALSE(opened);
    EXPECT_EQ(errors.size(), before + 1);
    EXPECT_EQ(MainTable.state(), Query::State::Browse);
}

// A sort whose reopening fails passes the error on; the text stays rewritten and the cursor
// is the default again.
TEST_F(DetailGrid5Test, ASortThatCannotReopenPassesTheErrorOn) {
    // The query and the grid belong to the test and not to the form. CliqueTitulo finds the query
    // through the grid's data source, so it works for a grid it has never seen.
    Query clientes{QStringLiteral("Data_Base")};
    clientes.setSql({QStringLiteral("SELECT ID, NOME FROM CLIENTE")});
    dbaccess::DataSource source;
    source.setDataSet(&clientes);
    platform::DbGrid grid;
    grid.setDataSource(&source);
    clientes.open();
    // The rename comes after the open, so the first reading succeeds and the failure falls on the
    // reopening inside the sort.
    host.native(QStringLiteral("ALTER TABLE CLIENTE RENAME TO CLIENTE_GUARDADO"));
    EXPECT_THROW(form->CliqueTitulo(grid, 1), dbaccess::DatabaseError);
    EXPECT_EQ(clientes.sql().last(), "ORDER BY \"NOME\"");
    // The override cursor applies to the whole application, so one left behind by the error would
    // stay visible on every window.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    host.native(QStringLiteral("ALTER TABLE CLIENTE_GUARDADO RENAME TO CLIENTE"));
}

TEST_F(DetailGrid5Test, SortingByAGridTitleRewritesTheOrderPartOnceAndKeepsTheParameters) {
    Query clientes{QStringLiteral("Data_Base")};
    clientes.setSql(
        {QStringLiteral("SELECT ID, NOME FROM CLIENTE"), QStringLiteral("WHERE LIMITE >= :minimo")});
    // The minimum of 150 leaves two clients. Setting a new text could drop the value, so the row
    // count is checked after each sort to show that the parameter survived.
    clientes.paramByName(QStringLiteral("minimo")).setValue(Variant(std::int64_t(150)));
    dbaccess::DataSource source;
    source.setDataSet(&clientes);
    platform::DbGrid grid;
    grid.setDataSource(&source);
    clientes.open();
    QObject::connect(&grid, &platform::DbGrid::titleClick,
                     [&](int column) { app().guard([&] { form->CliqueTitulo(grid, column); }); });

    // The grid is shown so that its header has a layout. The click then lands 5 pixels inside the
    // section at index 1, which is NOME.
    grid.show();
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid.horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    // The text had no marker lines, so the first sort appends both markers and the order line,
    // which makes five lines in all.
    const QStringList first{"SELECT ID, NOME FROM CLIENTE", "WHERE LIMITE >= :minimo", "/* Clausula WHERE */",
                            "/* Clausula ORDER BY */", "ORDER BY \"NOME\""};
    EXPECT_EQ(clientes.sql(), first);
    ASSERT_TRUE(clientes.isActive());
    EXPECT_EQ(clientes.recordCount(), 2);
    EXPECT_EQ(clientes.fieldByName("NOME").asString(), "Bruno");

    // The second sort finds the markers and replaces just the order line, so the text keeps five
    // lines however often a title is clicked.
    form->CliqueTitulo(grid, 0);
    QStringList second = first;
    second.last() = "ORDER BY \"ID\"";
    EXPECT_EQ(clientes.sql(), second);
    EXPECT_EQ(clientes.recordCount(), 2);

    // A text with a WHERE marker but no ORDER BY marker still gets one more WHERE marker.
    clientes.close();
    clientes.setSql({QStringLiteral("SELECT ID, NOME FROM CLIENTE"), QStringLiteral("/* Clausula WHERE */")});
    clientes.open();
    form->CliqueTitulo(grid, 1);
    // The doubled marker does no harm to the query because it is an SQL comment. All three clients
    // come back, as this text has no condition.
    EXPECT_EQ(clientes.sql(),
              (QStringList{"SELECT ID, NOME FROM CLIENTE", "/* Clausula WHERE */", "/* Clausula WHERE */",
                           "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
    EXPECT_EQ(clientes.recordCount(), 3);
}

} // namespace
