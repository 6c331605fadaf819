// The multi-select lookup dialog on a host database in memory, driven as a user would:
// typing in the search box, Enter, clicks on check boxes, buttons and grid rows, Esc.
// The answers of Open, the marks kept in the query's cache, the active-flag filter with
// its colours and message, and the parameters' reset after every call.
#include "lookup/PesquisaGlobal5Report.h"

#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "support/HostTestDatabase.h"
#include "support/ModuleGuiEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Dialog = TF_PesquisaGlobal5Report;
using Answer = std::optional<QStringList>;

// Customers: code, name, city, active flag.
const QString clientes = QStringLiteral("SELECT C.CODIGO, C.NOME, C.CIDADE, C.ATIVO FROM TARVO_VEN.CLIENTE C "
                                        "ORDER BY C.CODIGO");
// The constant 0 named SEL is the mark column of multiple selection: a click on a check box turns
// it to 1. Field positions are counted after it, so the default positions 1 and 2 still mean
// CODIGO and NOME, as in the list without SEL. The statement must not hold the word ATIVO, or the
// flag filter would switch on.
const QString clientesSel =
    QStringLiteral("SELECT 0 SEL, C.CODIGO, C.NOME, C.CIDADE FROM TARVO_VEN.CLIENTE C "
                   "ORDER BY C.CODIGO");
const QString notas = QStringLiteral("SELECT N.CODIGO, N.TEXTO FROM TARVO_VEN.NOTA N ORDER BY N.CODIGO");

class PesquisaGlobal5ReportTest : public ::testing::Test {
protected:
    PesquisaGlobal5ReportTest() {
        // Gives the module's database object the connection of the host database, so the dialog's
        // queries see the rows inserted through host.
        moduleDb.adoptHandle(dbaccess::DatabaseHandle(dbaccess::Session::defaultSession(), host.connection));
        host.native(QStringLiteral("CREATE TABLE TARVO_VEN__CLIENTE (CODIGO NUMBER, NOME VARCHAR2(60), "
                                   "CIDADE VARCHAR2(40), ATIVO NUMBER)"));
        // Codes 1, 2 and 4 are active, 3 and 5 are not. Santos occurs once with each flag, so a
        // search for that city gives two rows without the filter and one with it.
        host.native(QStringLiteral("INSERT INTO TARVO_VEN__CLIENTE VALUES (1, 'Ana', 'Santos', 1), "
                                   "(2, 'Bruno', 'Recife', 1), (3, 'Carla', 'Natal', 0), "
                                   "(4, 'Daniel', 'Olinda', 1), (5, 'Elisa', 'Santos', 0)"));
        host.native(QStringLiteral("CREATE TABLE TARVO_VEN__NOTA (CODIGO NUMBER, TEXTO VARCHAR2(60))"));
        app().scriptMessageAnswers({});
        app().setExceptionHandler([this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    }
    // The Application object outlives the fixture, and the lambdas given to it hold this, so they
    // are taken off here, while the members still exist. The recorded messages are cleared too,
    // since tests that expect none or exactly one would otherwise count those of an earlier test.
    ~PesquisaGlobal5ReportTest() override {
        app().setModalScript(nullptr);
        app().stopScriptingMessages();
        app().clearShownMessages();
        app().setExceptionHandler(nullptr);
    }
    static platform::Application& app() { return platform::Application::instance(); }

    platform::GridTableView& grid() { return *dialog->cxGrid1DBTableView1; }

    // Calls Open; once the first list is shown, the user does what `user` says. The window
    // closes as the user left it (hidden by the script when still open: a cancel).
    Answer run(const std::function<void(Dialog&)>& user = {}) {
        // Cleared first because the script may not be called at all: when Open gives up before
        // showing the window, shown stays false, which the test of quiet failures relies on.
        shown = false;
        app().setModalScript([this, user](QWidget& window) {
            QCoreApplication::processEvents(); // the first search runs from the modal loop
            shown = true;
            // A first search that finds one row has already closed the window by now, and the
            // user's steps are then skipped. A test whose checks sit in those steps therefore
            // needs no row or several at the start.
            if (window.isVisible() && user) user(*dialog);
            return platform::Application::modalResult(window);
        });
        Answer answer = dialog->Open();
        app().setModalScript(nullptr);
        return answer;
    }

    void type(const QString& text) {
        dialog->Word_Search->clear();
        QTest::keyClicks(dialog->Word_Search, text);
    }
    void search(const QString& text) {
        type(text);
        QTest::keyClick(dialog->Word_Search, Qt::Key_Return);
    }
    // Row and column are those of the grid as shown: after a title click row 0 is the top line,
    // whatever its place in the query. Column 0 is the check box and the data fields start at
    // column 1, so NOME is column 2 with or without SEL in the statement.
    void clickCell(int row, int column) {
        QTableView* table = grid().table();
        const QRect cell = table->visualRect(table->model()->index(row, column));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void doubleClickCell(int row, int column) {
        QTableView* table = grid().table();
        const QRect cell = table->visualRect(table->model()->index(row, column));
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The SEL values of the listed rows.
    std::vector<int> marks() const {
        // Reads column 0 of the query, not of the grid, so the values stand in the query's order
        // even when the grid is sorted. It makes sense for statements that begin with SEL.
        std::vector<int> values;
        for (int r = 0; r < dialog->Query.viewRowCount(); ++r)
            values.push_back(int(dialog->Query.viewValue(r, 0).toInt()));
        return values;
    }
    QStringList column(int c) {
        QStringList texts;
        for (int r = 0; r < grid().rowCount(); ++r)
            texts << grid().displayText(r, c);
        return texts;
    }
    // Open puts these values back after a confirmed, a cancelled and a failed call alike, so a
    // caller must set its parameters anew before the next Open. Field 1 is returned for marked
    // rows, field 2 is searched, and operator 3 is "Contendo".
    static void expectDefaults(const TParametrosPesquisa& p) {
        EXPECT_TRUE(p.Sql.isEmpty());
        EXPECT_EQ(p.ResultField.toInt(), 1);
        EXPECT_EQ(p.DefaultField.toInt(), 2);
        EXPECT_EQ(p.DefaultOperator.toInt(), 3);
        EXPECT_TRUE(p.nomeCampoAtivo.isEmpty());
        EXPECT_EQ(p.Style, pgWordSearch);
        EXPECT_FALSE(p.utilizaMultiplasSelecao);
        EXPECT_FALSE(p.EscondeCheckAtivoInativo);
    }

    // The order of declaration matters: C++ destroys members in reverse, so the dialog goes before
    // the database object it queries through, and that one before the host database whose
    // connection it adopted.
    hosttest::HostTestDatabase host;
    dbaccess::Database moduleDb{QStringLiteral("Data_Base"), &dbaccess::Session::defaultSession()};
    std::unique_ptr<Dialog> dialog = std::make_unique<Dialog>();
    QStringList errors;
    bool shown = false;
};

// The table NOTA is created empty, so the opening search finds nothing and the window stays open.
// An empty box under "Contendo" binds "%" + "" + "%", that is "%%". Statement and value are copied
// during the user's steps because Open closes the query before it returns.
TEST_F(PesquisaGlobal5ReportTest, TheFirstListIsSearchedWithTheBoxTextAsABoundValue) {
    dialog->parametrosPesquisa.Sql = notas;
    QStringList sql;
    QString bound;
    run([&](Dialog& d) {
        sql = d.Query.sql();
        bound = d.Query.paramByName(QStringLiteral("valor")).value().toText();
        EXPECT_TRUE(d.Word_Search->hasFocus());
        EXPECT_EQ(d.ComboBox1->currentText(), "TEXTO");
        EXPECT_EQ(d.ComboBox2->currentText(), "Contendo");
        EXPECT_FALSE(d.B_Localiza->isEnabled());
        type(QStringLiteral(" "));
        EXPECT_TRUE(d.B_Localiza->isEnabled()); // a blank counts; typing runs no search
        EXPECT_EQ(d.Query.paramByName(QStringLiteral("valor")).value().toText(), "%%");
        EXPECT_TRUE(d.pnlAtivo->isHidden());
        EXPECT_TRUE(d.pnlMultiplasSelecao->isHidden());
    });
    // The caller's statement is kept whole as one entry and wrapped as T. The condition is the
    // fifth entry, index 4, and the test of hostile texts reads it by that index. The two markers
    // are SQL comments and do not affect the result.
    const QStringList expected{"SELECT T.*  FROM (",
                               notas,
                               ") T ",
                               "/* Clausula WHERE */",
                               "WHERE Upper(\"TEXTO\") LIKE :valor",
                               "/* Clausula ORDER BY */"};
    EXPECT_EQ(sql, expected);
    EXPECT_EQ(bound, "%%");
    EXPECT_FALSE(dialog->Query.isActive());
}

// The flag column is hidden and left out of the search fields, yet it stays in the answer as the
// fourth value. With Carla filtered out, grid row 1 is Bruno, and OK gives all four of his columns
// although ResultField is 1.
TEST_F(PesquisaGlobal5ReportTest, SingleSelectionReturnsEveryColumnOfTheCurrentRowTheFlagIncluded) {
    dialog->parametrosPesquisa.Sql = clientes;
    const Answer answer = run([&](Dialog& d) {
        EXPECT_EQ(d.ComboBox1->count(), 3); // CODIGO, NOME, CIDADE: the flag is no search field
        EXPECT_EQ(d.ComboBox1->currentText(), "NOME");
        EXPECT_EQ(column(2), (QStringList{"Ana", "Bruno", "Daniel"})); // active rows only
        clickCell(1, 2);
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (QStringList{"2", "Bruno", "Recife", "1"}));
}

TEST_F(PesquisaGlobal5ReportTest, MultipleSelectionReturnsTheResultColumnOfTheMarkedRowsInRowOrder) {
    dialog->parametrosPesquisa.Sql = clientesSel;
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    const Answer answer = run([&](Dialog& d) {
        EXPECT_FALSE(d.pnlMultiplasSelecao->isHidden());
        EXPECT_FALSE(grid().table()->isColumnHidden(Dialog::grdColunSelecionado));
        EXPECT_EQ(grid().table()->model()->headerData(0, Qt::Horizontal).toString().trimmed(), "");
        EXPECT_EQ(d.ComboBox1->count(), 3); // SEL is no search field
        EXPECT_EQ(d.ComboBox1->currentText(), "NOME");
        // Row 2 is marked before row 0, yet the answer is 1, 3: the marked rows are gathered in
        // the order of the list, not of the clicks. Each gives just the field at ResultField, here
        // CODIGO.
        clickCell(2, Dialog::grdColunSelecionado);
        clickCell(0, Dialog::grdColunSelecionado);
        EXPECT_EQ(marks(), (std::vector<int>{1, 0, 1, 0, 0}));
        QTest::keyClick(grid().table(), Qt::Key_Return); // Enter in the grid confirms
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (QStringList{"1", "3"}));
    // The marks lived in the cache only.
    EXPECT_EQ(host.scalar(QStringLiteral("SELECT COUNT(*) FROM TARVO_VEN.CLIENTE")).toInt(), 5);
}

// A title click orders the grid only: the marks land on the records the rows show, the
// current record stays current, and the answer lists the marked rows in the query's order.
TEST_F(PesquisaGlobal5ReportTest, AfterATitleClickTheMarkedRowsComeInTheQuerysOrder) {
    dialog->parametrosPesquisa.Sql = clientesSel;
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    int currentBefore = 0, currentAfter = 0, shownRowOfCurrent = -1;
    QStringList names;
    const Answer answer = run([&](Dialog& d) {
        QHeaderView* header = grid().table()->horizontalHeader();
        const int nome = grid().columnByField(QStringLiteral("NOME"));
        ASSERT_GE(nome, 0);
        d.Query.moveTo(3); // Carla
        currentBefore = int(d.Query.fieldByName(QStringLiteral("CODIGO")).value().toInt());
        // The first click sorts upwards and the second downwards. The point lies 5 pixels inside
        // the section, so it hits the title of NOME and not its left neighbour.
        for (int i = 0; i < 2; ++i) // "NOME" up, then down
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(nome) + 5, header->height() / 2));
        names = column(nome);
        currentAfter = int(d.Query.fieldByName(QStringLiteral("CODIGO")).value().toInt());
        shownRowOfCurrent = grid().table()->currentIndex().row();
        // In the descending order Elisa, Daniel, Carla, Bruno, Ana, grid row 0 is query row 4 and
        // grid row 3 is query row 1, counted from 0. The marks are thus 0, 1, 0, 0, 1, and the
        // answer is 2, 5, not 5, 2 as the grid shows them.
        clickCell(0, Dialog::grdColunSelecionado); // Elisa, 5
        clickCell(3, Dialog::grdColunSelecionado); // Bruno, 2
        EXPECT_EQ(marks(), (std::vector<int>{0, 1, 0, 0, 1}));
        QTest::keyClick(grid().table(), Qt::Key_Return);
    });
    EXPECT_EQ(names, (QStringList{"Elisa", "Daniel", "Carla", "Bruno", "Ana"}));
    EXPECT_EQ(currentBefore, 3);
    EXPECT_EQ(currentAfter, 3);
    EXPECT_EQ(shownRowOfCurrent, 2);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (QStringList{"2", "5"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A single match is taken without any mark, so the answer has the shape of a single selection even
// though multiple selection is on: all columns of the row, with SEL still 0 in front. The typed
// "carl" finds "Carla" because column and text are compared in the same letter case.
TEST_F(PesquisaGlobal5ReportTest, ASearchFindingOneRowClosesAtOnceWithAllItsValues) {
    dialog->parametrosPesquisa.Sql = clientesSel;
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    bool stillOpen = true;
    const Answer answer = run([&](Dialog& d) {
        search(QStringLiteral("carl"));
        stillOpen = d.isVisible();
    });
    EXPECT_FALSE(stillOpen);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (QStringList{"0", "3", "Carla", "Natal"})); // unmarked, SEL first
}

TEST_F(PesquisaGlobal5ReportTest, ANewSearchClearsTheMarks) {
    dialog->parametrosPesquisa.Sql = clientesSel;
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    run([&](Dialog& d) {
        QTest::mouseClick(d.b_SelecionarTodos, Qt::LeftButton);
        EXPECT_EQ(marks(), (std::vector<int>{1, 1, 1, 1, 1}));
        // The search runs the statement again and its constant SEL comes back as 0, so the marks
        // of the former list are lost. Four of the five names match, all but Bruno; a single match
        // would close the window before the marks could be read.
        search(QStringLiteral("a")); // Ana, Carla, Daniel, Elisa
        EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0}));
        EXPECT_TRUE(grid().table()->hasFocus()); // Enter in the box: the focus goes to the grid
    });
}

TEST_F(PesquisaGlobal5ReportTest, MarkAllNoneAndInvertKeepTheCurrentRow) {
    dialog->parametrosPesquisa.Sql = clientesSel;
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    run([&](Dialog& d) {
        clickCell(1, Dialog::grdColunSelecionado);
        clickCell(3, Dialog::grdColunSelecionado);
        clickCell(2, 2); // current row: Carla
        const std::vector<int> before{0, 1, 0, 1, 0};
        EXPECT_EQ(marks(), before);
        QTest::mouseClick(d.b_InverterSelecao, Qt::LeftButton);
        EXPECT_EQ(marks(), (std::vector<int>{1, 0, 1, 0, 1}));
        QTest::mouseClick(d.b_InverterSelecao, Qt::LeftButton);
        EXPECT_EQ(marks(), before);
        QTest::mouseClick(d.b_SelecionarTodos, Qt::LeftButton);
        EXPECT_EQ(marks(), (std::vector<int>{1, 1, 1, 1, 1}));
        EXPECT_TRUE(grid().table()->model()->index(4, 0).data(Qt::CheckStateRole) == Qt::Checked);
        QTest::mouseClick(d.b_DesmarcarTodos, Qt::LeftButton);
        EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0, 0}));
        // The buttons change the marks of all rows, yet leave the user on Carla: record 3 counted
        // from 1 and grid row 2 counted from 0 are the same row. The Browse state checked below
        // shows that no edit is left open.
        EXPECT_EQ(d.Query.recNo(), 3);
        EXPECT_EQ(grid().table()->currentIndex().row(), 2);
        EXPECT_TRUE(grid().table()->model()->index(0, 0).data(Qt::CheckStateRole) == Qt::Unchecked);
        EXPECT_EQ(d.Query.state(), dbaccess::Query::State::Browse);
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
}

TEST_F(PesquisaGlobal5ReportTest, TheMarkButtonsDoNothingOnAnEmptyList) {
    dialog->parametrosPesquisa.Sql = clientesSel;
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    const Answer answer = run([&](Dialog& d) {
        search(QStringLiteral("zzz"));
        for (platform::SpeedButton* b : {d.b_SelecionarTodos, d.b_DesmarcarTodos, d.b_InverterSelecao})
            QTest::mouseClick(b, Qt::LeftButton);
        // There is no row 0 in the empty grid, so the double click lands on its blank area and
        // must neither mark nor confirm.
        doubleClickCell(0, 2);
        EXPECT_TRUE(d.isVisible());
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_TRUE(answer.has_value()); // OK over an empty multiple selection: nothing marked
    EXPECT_TRUE(answer->isEmpty());
}

TEST_F(PesquisaGlobal5ReportTest, ADoubleClickMarksTheRowAndConfirms) {
    dialog->parametrosPesquisa.Sql = clientesSel;
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    const Answer answer = run([&](Dialog&) {
        // Row 0 is marked by its check box and row 3 by the double click, which also confirms. The
        // answer holds both codes, 1 and 4, so the double click adds to the marks already set
        // instead of replacing them.
        clickCell(0, Dialog::grdColunSelecionado);
        clickCell(3, 2); // the first click of the double click makes the row current
        doubleClickCell(3, 2);
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (QStringList{"1", "4"}));
}

// The active-flag filter: which rows each pair of boxes lists, and in which colour.
TEST_F(PesquisaGlobal5ReportTest, TheActiveFlagBoxesFilterTheRowsAndInactiveRowsAreRed) {
    struct Case {
        bool ativos;
        bool inativos;
        QStringList nomes;
        QList<bool> vermelhos;
    };
    const Case cases[] = {
        {true, false, {"Ana", "Bruno", "Daniel"}, {false, false, false}},
        {false, true, {"Carla", "Elisa"}, {true, true}},
        {true, true, {"Ana", "Bruno", "Carla", "Daniel", "Elisa"}, {false, false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nomes.join(',').toStdString());
        dialog->parametrosPesquisa.Sql = clientes;
        run([&](Dialog& d) {
            EXPECT_FALSE(d.pnlAtivo->isHidden());
            EXPECT_TRUE(d.chkAtivos->isChecked()); // every show starts from "Ativos" only
            EXPECT_FALSE(d.chkInativos->isChecked());
            // Tick the wanted box first, so the list never has both cleared.
            if (c.inativos) QTest::mouseClick(d.chkInativos, Qt::LeftButton);
            // For inactive rows alone, the first click leaves both boxes ticked and this one takes
            // "Ativos" away. The other order would pass through a state with both cleared, which
            // the dialog refuses with a message, and the check for no messages at the end would
            // fail.
            if (!c.ativos) QTest::mouseClick(d.chkAtivos, Qt::LeftButton);
            EXPECT_EQ(column(2), c.nomes);
            QTest::mouseClick(grid().table()->viewport(), Qt::LeftButton, {}, QPoint(1, 1)); // focus
            // The current row is drawn in white on dark blue whatever its flag, so it is left out
            // of the check for red or black.
            const int current = d.Query.viewCurrentRow();
            for (int r = 0; r < int(c.nomes.size()); ++r) {
                const platform::CustomDrawCell cell = grid().cellStyle(r, 2);
                if (r == current) {
                    EXPECT_EQ(cell.textColor, QColor(Qt::white));
                    EXPECT_EQ(cell.background, QColor(10, 36, 106));
                } else {
                    EXPECT_EQ(cell.textColor, c.vermelhos[r] ? QColor(Qt::red) : QColor(Qt::black)) << r;
                }
            }
        });
    }
    EXPECT_TRUE(app().shownMessages().empty());
}

TEST_F(PesquisaGlobal5ReportTest, ClearingBothBoxesIsRefusedWithAMessageAndTheListStays) {
    dialog->parametrosPesquisa.Sql = clientes;
    run([&](Dialog& d) {
        // "Ativos" is the single box ticked at the start, so this click asks for rows of neither
        // kind. The old rows and the open query stay, and the refusal is a message, not an
        // exception.
        QTest::mouseClick(d.chkAtivos, Qt::LeftButton);
        EXPECT_EQ(column(2), (QStringList{"Ana", "Bruno", "Daniel"}));
        EXPECT_TRUE(d.Query.isActive());
    });
    ASSERT_EQ(app().shownMessages().size(), 1u);
    const platform::ShownMessage& message = app().shownMessages().front();
    EXPECT_EQ(message.text, "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
    EXPECT_EQ(message.kind, platform::MessageKind::Information);
    EXPECT_EQ(message.buttons, platform::MessageButton::Ok);
}

// The option takes away the user's choice, not the filter: both boxes disappear, but their start
// setting, "Ativos" alone, still applies, and Carla and Elisa stay out of the list.
TEST_F(PesquisaGlobal5ReportTest, HiddenBoxesStillListActiveRowsOnly) {
    dialog->parametrosPesquisa.Sql = clientes;
    dialog->parametrosPesquisa.EscondeCheckAtivoInativo = true;
    run([&](Dialog& d) {
        EXPECT_FALSE(d.pnlAtivo->isHidden());
        EXPECT_TRUE(d.chkAtivos->isHidden());
        EXPECT_TRUE(d.chkInativos->isHidden());
        EXPECT_EQ(column(2), (QStringList{"Ana", "Bruno", "Daniel"}));
    });
}

TEST_F(PesquisaGlobal5ReportTest, TheWordAtivoAnywhereTurnsTheFilterOnWithTheColumnAtivo) {
    // INATIVO in a comment holds the word: the flag column ATIVO is assumed and filtered.
    dialog->parametrosPesquisa.Sql = notas + QStringLiteral(" /* INATIVO */");
    run([&](Dialog& d) {
        EXPECT_FALSE(d.pnlAtivo->isHidden());
        EXPECT_EQ(grid().column(Dialog::grdAtivo).fieldName, "ATIVO");
        EXPECT_EQ(d.Query.sql().last(), "AND \"ATIVO\" = 1");
    });
}

// A search the database rejects (here: no operator chosen) reaches the exception handler;
// the dialog stays open over a closed query and the next search works again.
TEST_F(PesquisaGlobal5ReportTest, ARejectedSearchLeavesTheDialogOpenAndUsable) {
    dialog->parametrosPesquisa.Sql = clientes;
    dialog->parametrosPesquisa.DefaultOperator = 0;
    const Answer answer = run([&](Dialog& d) {
        EXPECT_EQ(errors.size(), 1);
        EXPECT_FALSE(d.Query.isActive());
        EXPECT_EQ(grid().rowCount(), 0);
        // "Iniciado" with "da" asks for names that begin with these letters. Daniel is the one
        // active match, so the window closes by itself and no OK is clicked.
        d.ComboBox2->setCurrentIndex(d.ComboBox2->findText(QStringLiteral("Iniciado")));
        search(QStringLiteral("da")); // Daniel
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->value(1), "Daniel");
    EXPECT_EQ(errors.size(), 1);
}

// Cancel, Esc and closing the window: no list, the query closed, the parameters reset.
TEST_F(PesquisaGlobal5ReportTest, CancellingReturnsNoListClosesTheQueryAndResetsTheParameters) {
    const std::pair<const char*, std::function<void(Dialog&)>> ways[] = {
        {"Cancela", [](Dialog& d) { QTest::mouseClick(d.B_Cancela, Qt::LeftButton); }},
        {"Esc in the grid", [this](Dialog&) { QTest::keyClick(grid().table(), Qt::Key_Escape); }},
        {"Esc in the search box", [](Dialog& d) { QTest::keyClick(d.Word_Search, Qt::Key_Escape); }},
        {"window closed", [](Dialog& d) { d.close(); }},
    };
    for (const auto& way : ways) {
        const char* const name = way.first;
        const std::function<void(Dialog&)>& cancel = way.second;
        SCOPED_TRACE(name);
        TParametrosPesquisa& p = dialog->parametrosPesquisa;
        p.Sql = clientesSel;
        p.utilizaMultiplasSelecao = true;
        // These values differ from the defaults, so the check after Open can see them being reset.
        // The reference p points to the dialog's own member, which Open resets in place.
        p.ResultField = 2;
        p.DefaultField = 1;
        p.DefaultOperator = 1;
        p.EscondeCheckAtivoInativo = true;
        bool closed = false;
        const Answer answer = run([&](Dialog& d) {
            clickCell(0, Dialog::grdColunSelecionado);
            cancel(d);
            closed = !d.isVisible();
        });
        EXPECT_TRUE(closed);
        EXPECT_FALSE(answer.has_value());
        EXPECT_FALSE(dialog->Query.isActive());
        expectDefaults(dialog->parametrosPesquisa);
    }
}

TEST_F(PesquisaGlobal5ReportTest, ConfirmingResetsTheParametersAndKeepsTheSearchTextForTheNextCall) {
    dialog->parametrosPesquisa.Sql = clientes;
    dialog->parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
    dialog->parametrosPesquisa.DefaultField = 3;
    const Answer first = run([&](Dialog& d) {
        EXPECT_EQ(d.ComboBox1->currentText(), "CIDADE");
        search(QStringLiteral("SANTOS")); // Ana only: Elisa is inactive
    });
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->value(1), "Ana");
    expectDefaults(dialog->parametrosPesquisa);

    // The next call starts from the defaults and from the text left in the box.
    dialog->parametrosPesquisa.Sql = notas;
    // The text left in the box is searched as soon as the next Open shows. Two of these rows
    // contain it when letter case is ignored; with one, the window would close before the user's
    // steps and their checks would not run.
    host.native(
        QStringLiteral("INSERT INTO TARVO_VEN__NOTA VALUES (1, 'Santos x'), (2, 'Rio'), (3, 'santos y')"));
    run([&](Dialog& d) {
        EXPECT_EQ(d.Word_Search->text(), "SANTOS");
        EXPECT_EQ(d.Word_Search->selectedText(), "SANTOS");
        EXPECT_EQ(column(2), (QStringList{"Santos x", "santos y"}));
        EXPECT_TRUE(d.pnlAtivo->isHidden());
        EXPECT_TRUE(grid().table()->isColumnHidden(Dialog::grdColunSelecionado));
    });
}

// Failures inside Open end the call quietly: no dialog, no message, no list, defaults back.
TEST_F(PesquisaGlobal5ReportTest, FailuresInsideOpenAreQuiet) {
    // Without counting SEL, both wide statements have eleven columns, and both end Open before the
    // window shows. One asks for multiple selection and the other for a single one, so both modes
    // refuse that many.
    const QString twelve = QStringLiteral("SELECT 0 SEL, 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J, "
                                          "11 K FROM DUAL");
    const QString eleven =
        QStringLiteral("SELECT 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J, 11 K FROM DUAL");
    const std::pair<QString, bool> statements[] = {
        {QStringLiteral("SELECT NADA FROM TARVO_VEN.TABELA_QUE_NAO_EXISTE"), false},
        {twelve, true},
        {eleven, false},
    };
    for (const auto& [sql, multipla] : statements) {
        SCOPED_TRACE(sql.toStdString());
        dialog->parametrosPesquisa.Sql = sql;
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = multipla;
        const Answer answer = run();
        EXPECT_FALSE(shown);
        EXPECT_FALSE(answer.has_value());
        EXPECT_FALSE(dialog->Query.isActive());
        expectDefaults(dialog->parametrosPesquisa);
    }
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(app().shownMessages().empty());
}

TEST_F(PesquisaGlobal5ReportTest, OkWithoutACurrentRowReturnsNoList) {
    dialog->parametrosPesquisa.Sql = clientes;
    const Answer answer = run([&](Dialog& d) {
        // No row matches, so there is no current row to read and OK gives the same answer as a
        // cancel. With multiple selection the same click gives an empty list instead.
        search(QStringLiteral("nobody"));
        EXPECT_EQ(grid().rowCount(), 0);
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
    EXPECT_FALSE(answer.has_value());
    expectDefaults(dialog->parametrosPesquisa);
}

// Typed text reaches the database only as the bound value: each hostile text is matched
// literally, LIKE wildcards included, and finds exactly the one row that holds it.
TEST_F(PesquisaGlobal5ReportTest, HostileSearchTextStaysABoundValue) {
    // A doubled apostrophe in these literals is one apostrophe in the table, so row 10 holds ' OR
    // '1'='1 just as it is typed below. Rows 2 and 3 both begin with 50, which makes a match that
    // is too wide visible as a second row.
    host.native(QStringLiteral("INSERT INTO TARVO_VEN__NOTA VALUES (1, 'O''Brien'), (2, '50% desconto'), "
                               "(3, '500 gramas'), (4, 'a_b'), (5, 'axb'), (6, 'x--y'), (7, 'fim;'), "
                               "(8, '/* c'), (9, 'c:\\dir'), (10, ''' OR ''1''=''1')"));
    // The search is "Contendo", so 0% d gives the pattern %0% d% and finds "50% desconto" but not
    // "500 gramas", which has no d after a blank. X_-Y finds "x--y", the underscore standing for
    // the first hyphen.
    const std::pair<QString, QString> cases[] = {
        {"o'brien", "1"}, {"0% d", "2"}, {"--", "6"}, {";", "7"}, {"/*", "8"}, {"\\", "9"}, {"' OR '1'='1", "10"},
        // A typed "%" or "_" is a wildcard.
        {"50%desc", "2"}, {"X_-Y", "6"},
    };
    for (const auto& c : cases) {
        // Named copies: lambdas below capture them (structured bindings they cannot, in older compilers).
        const auto& typed = c.first;
        const auto& codigo = c.second;
        SCOPED_TRACE(typed.toStdString());
        dialog->parametrosPesquisa.Sql = notas;
        // Left in place, the text would be searched when the window opens, and a single match
        // would end the call before the new text is typed.
        dialog->Word_Search->clear(); // the box keeps the text of the previous call
        QStringList sql;
        const Answer answer = run([&](Dialog& d) {
            type(typed);
            QTest::keyClick(d.Word_Search, Qt::Key_F3);
            sql = d.Query.sql();
        });
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->value(0), codigo);
        // The statement is the fixed layout whatever was typed.
        ASSERT_EQ(sql.size(), 6);
        EXPECT_EQ(sql.value(4), "WHERE Upper(\"TEXTO\") LIKE :valor");
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PesquisaGlobal5ReportTest, NarrowStatementsFillTheGridAndWideOnesAreSizedToTheirContents) {
    struct Case {
        QString sql;
        bool multipla;
        bool preenche;
        int visiveis;
    };
    // visiveis counts the check box column when it is shown, but not the hidden flag column.
    // CODIGO, NOME and CIDADE beside a hidden ATIVO make three, and the columns fill the grid;
    // SEL, CODIGO, NOME and CIDADE make four, and they take the width of their contents.
    const Case cases[] = {
        {QStringLiteral("SELECT C.CODIGO, C.NOME, C.CIDADE, C.ATIVO FROM TARVO_VEN.CLIENTE C"), false, true,
         3},
        {QStringLiteral("SELECT 0 SEL, C.CODIGO, C.NOME FROM TARVO_VEN.CLIENTE C"), true, true, 3},
        {QStringLiteral("SELECT 0 SEL, C.CODIGO, C.NOME, C.CIDADE FROM TARVO_VEN.CLIENTE C"), true, false, 4},
        {QStringLiteral("SELECT C.CODIGO, C.NOME, C.CIDADE, C.CODIGO * 2 DOBRO FROM TARVO_VEN.CLIENTE C"),
         false, false, 4},
        {QStringLiteral("SELECT 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 1 ATIVO FROM DUAL"), false,
         false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        dialog->parametrosPesquisa.Sql = c.sql;
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = c.multipla;
        run([&](Dialog&) {
            EXPECT_EQ(grid().columnAutoWidth(), c.preenche);
            int visiveis = 0;
            for (int col = 0; col < grid().columnCount(); ++col)
                visiveis += grid().table()->isColumnHidden(col) ? 0 : 1;
            EXPECT_EQ(visiveis, c.visiveis);
            EXPECT_TRUE(grid().table()->isColumnHidden(Dialog::grdAtivo));
            EXPECT_GE(grid().table()->columnWidth(Dialog::primeiraColunaDados), 50);
        });
    }
}

// Without scripting, the real modal loop runs: a first search that finds one row ends it,
// and so does the Cancel button.
TEST_F(PesquisaGlobal5ReportTest, TheRealModalLoopEndsByASingleMatchOrByCancel) {
    dialog->parametrosPesquisa.Sql = clientes;
    // Set before Open, so the opening search itself finds Bruno as the single match. This test
    // does without run(), and with no script installed Open waits in its own event loop.
    dialog->Word_Search->setText(QStringLiteral("bru"));
    // Should the loop not end, cancel it so the test fails instead of hanging.
    QTimer::singleShot(10000, dialog.get(), [this] { dialog->B_Cancela->performClick(); });
    const Answer found = dialog->Open();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->value(1), "Bruno");

    dialog->parametrosPesquisa.Sql = clientes;
    // Left in the box, "bru" would end the second call by a match again, and the Cancel button
    // would not be what ends it.
    dialog->Word_Search->clear();
    // A delay of 0 queues the click, which is then handled when Open's loop processes events, not
    // before Open is called.
    QTimer::singleShot(0, dialog.get(), [this] { QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton); });
    EXPECT_FALSE(dialog->Open().has_value());
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace
