// The browse screen driven as a user would, on a host database in memory attached through
// the module frame: the tool bar states from rights and rows, the context menu and its
// shortcuts, the Enter rule, sorting by a clicked title, the filter step with its
// remembered criteria, and the print step read back from PDF.
#include "framework/EntryGrid5.h"

#include "framework/FiltroGlobal2.h"
#include "framework/SingleForm5.h"
#include "module/Module.h"
#include "platform/db/Session.h"
#include "platform/grid/DbGrid.h"
#include "platform/grid/GridTableView.h"
#include "platform/report/PagePreviewDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "framework/Listagem.h"
#include "support/HostTestDatabase.h"
#include "support/ModuleGuiEnvironment.h"

#include "../platform/report/ReportTestSupport.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>

using platform::Application;

namespace {

// Products filtered by their pre-weighing flag, sortable and filterable.
const QStringList ProdutosSql = {
    QStringLiteral("select codigo_produto, descricao, utiliza_pre_pesagem"),
    QStringLiteral("  from tarvo_ven.produto"),
    QStringLiteral("/* Clausula ORDER BY */"),
    QStringLiteral("order by codigo_produto"),
};

// This text has no marker lines and ends in a condition with a parameter. The sort therefore has
// to append its section, and the parameter value has to outlive the rewriting.
const QStringList ProdutosComParametroSql = {
    QStringLiteral("select codigo_produto, descricao, utiliza_pre_pesagem"),
    QStringLiteral("  from tarvo_ven.produto"),
    QStringLiteral(" where utiliza_pre_pesagem = :uso"),
};

// A list screen over the products: two fields, a data grid and a grid view, its own
// handlers for "&Novo" and "&Altera".
class TF_Produtos : public TF_EntryGrid5 {
public:
    // Builds the screen in code: fields, both kinds of grid on the same query, and handlers that
    // leave a trace in ran. The query gets its text here but is opened when the screen is shown.
    explicit TF_Produtos(const QStringList& sql) {
        setWindowTitle(QStringLiteral("Produtos"));
        // The caption is also registered with the translation table, so the window title is still
        // "Produtos" after a language switch and the print titles can be built from it.
        siLang_F_EntryGrid5.addComponent(platform::TranslationTable::CaptionKey(),
                                         QStringLiteral("Produtos"));
        setKeyPreview(true);
        auto* layout = new QVBoxLayout(clientArea());
        // Qt's focus order follows the order of creation by default. edtSegundo is created right
        // after edtPrimeiro, which is what the Enter test expects as the next field.
        edtPrimeiro = new QLineEdit(clientArea());
        edtPrimeiro->setObjectName(QStringLiteral("edtPrimeiro"));
        edtSegundo = new QLineEdit(clientArea());
        edtSegundo->setObjectName(QStringLiteral("edtSegundo"));
        grid = new platform::DbGrid(clientArea());
        grid->setObjectName(QStringLiteral("grid"));
        grid->setDataSource(&DS_MainTable);
        view = new platform::GridTableView(clientArea());
        view->setObjectName(QStringLiteral("view"));
        view->setDataSource(&DS_MainTable);
        // The view gets two columns by hand while the data grid shows all three fields of the
        // query. The print test tells the two sources apart by this number.
        for (const char* field : {"CODIGO_PRODUTO", "DESCRICAO"}) {
            platform::GridColumn column;
            column.name = QStringLiteral("view") + QString::fromLatin1(field);
            column.fieldName = QString::fromLatin1(field);
            column.caption = QString::fromLatin1(field);
            view->addColumn(column);
        }
        for (QWidget* w : std::initializer_list<QWidget*>{edtPrimeiro, edtSegundo, grid, view})
            layout->addWidget(w);
        // The guarded connection sends an exception from the sort to the application's handler
        // instead of letting it escape through Qt's signal call. The last test of the file depends
        // on this.
        platform::connectGuarded(grid, &platform::DbGrid::titleClick, this,
                                 [this](int column) { CliqueTitulo(*grid, column); });
        platform::connectGuarded(view, &platform::GridTableView::columnHeaderClick, this,
                                 [this](int column) { CliqueTituloCxGrid(*view, column); });
        B_Novo->setClickHandler([this] { ran << QStringLiteral("novo"); });
        MainTable.setSql(sql);
        // The parameter is set when the text has one, so the same class serves both texts. With 1
        // the list holds the products 300 and 100.
        if (MainTable.findParam(QStringLiteral("uso")))
            MainTable.paramByName(QStringLiteral("uso")).setValue(1);
    }
    // Both grids point at DS_MainTable, a member of the base class. Left to Qt, child widgets are
    // deleted in the QWidget destructor, after that member is gone, so they are deleted here while
    // it still exists.
    ~TF_Produtos() override {
        delete grid;
        delete view;
    }
    // The base step runs first and the note is added after it, so an exception in the base would
    // leave no "altera" in ran.
    void B_AlteraClick() override {
        TF_EntryGrid5::B_AlteraClick();
        ran << QStringLiteral("altera");
    }

    QLineEdit* edtPrimeiro = nullptr;
    QLineEdit* edtSegundo = nullptr;
    platform::DbGrid* grid = nullptr;
    platform::GridTableView* view = nullptr;
    QStringList ran;
};

struct Rights {
    std::optional<int> noInsert, noUpdate, noDelete; // nullopt: a null in the rights row
};

class EntryGrid5Test : public ::testing::Test {
protected:
    // The library is started before it is given the connection. The three products are stored in
    // the code order 300, 100, 200, so a list read without an order differs from a sorted one.
    void SetUp() override {
        lotes::startUp();
        lotes::dbSync(&handle);
        app().scriptMessageAnswers({});
        addProduct(1, QStringLiteral("300"), QStringLiteral("Picanha"), 1);
        addProduct(2, QStringLiteral("100"), QStringLiteral("Alcatra"), 1);
        addProduct(3, QStringLiteral("200"), QStringLiteral("Costela"), 0);
    }
    // The application object is shared by all tests, so the modal script, the scripted messages
    // and the language are put back here. The modal scripts refer to locals of the tests and must
    // not stay installed.
    void TearDown() override {
        app().setModalScript(nullptr);
        app().stopScriptingMessages();
        app().languages().setActiveLanguage(platform::Language::Portuguese);
        lotes::libExit();
    }
    static Application& app() { return Application::instance(); }

    void addProduct(int seq, const QString& code, const QString& name, int preWeighing) {
        host.exec(
            QStringLiteral("insert into tarvo_ven.produto (sequencial_produto, codigo_produto, descricao, "
                           "utiliza_pre_pesagem) values (:s, :c, :d, :u)"),
            {{"s", seq}, {"c", code}, {"d", name}, {"u", preWeighing}});
    }
    // The old row is deleted before the new one is written, so the screen finds a single set of
    // rights for the user. An empty optional becomes a null in the row, which differs from 0.
    void setRights(const Rights& r) {
        auto value = [](const std::optional<int>& v) {
            return v ? dbaccess::Variant(*v) : dbaccess::Variant();
        };
        host.exec(QStringLiteral("delete from tarvo.direito_usuario"));
        host.exec(
            QStringLiteral("insert into tarvo.direito_usuario (usuario, no_insert, no_update, no_delete) "
                           "values ('TARVO', :i, :u, :d)"),
            {{"i", value(r.noInsert)}, {"u", value(r.noUpdate)}, {"d", value(r.noDelete)}});
    }
    // Showing the screen reads the rights and opens the list. Waiting until the window is active
    // matters because focus and menu shortcuts depend on it, and key presses sent too early could
    // be lost.
    TF_Produtos* open(const QStringList& sql = ProdutosSql) {
        auto* screen = createForm5<TF_Produtos>(sql);
        screen->show();
        screen->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen));
        return screen;
    }
    static QStringList codes(dbaccess::Query& q) {
        QStringList out;
        for (int r = 0; r < q.viewRowCount(); ++r)
            out << q.viewValue(r, q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).index()).toText();
        return out;
    }
    // Clicks the middle of the section, in the coordinates of the header's viewport, so the sort
    // is reached through the real signal. It takes a QTableView, which covers the data grid and
    // the table inside the view.
    static void clickTitle(QTableView& table, int column) {
        QHeaderView* header = table.horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    hosttest::HostTestDatabase host;
    // Members are built in the order of declaration, so host has to stay above handle, which takes
    // its connection.
    dbaccess::DatabaseHandle handle{dbaccess::Session::defaultSession(), host.connection};
    QTemporaryDir dir;
};

TEST_F(EntryGrid5Test, TheToolBarAndMenuCarryTheirCaptionsHintsAndShortcuts) {
    TF_Produtos* screen = open();
    struct Expected {
        platform::SpeedButton* button;
        const char* caption;
        const char* toolTip; // the hint when it is shown
    };
    const Expected buttons[] = {
        {screen->B_Novo, "&Novo", ""},
        {screen->B_Altera, "&Altera", "Altera o registro corrente"},
        {screen->B_Exclui, "&Exclui", "Exclui o registro corrente"},
        {screen->B_Localiza, "&Localiza", ""},
        {screen->B_Pesquisa_Principal, "&Pesquisa", ""},
        {screen->B_Filtro, "&Filtro", "Filtra os dados"},
        {screen->B_Print, "&Imprime", "Imprime relatório de conferência"},
        {screen->B_Sair, "&Sair", "Fechar a janela"},
    };
    // Visible buttons must stand from left to right in the order of the table. Starting at -1 lets
    // the first one sit at x = 0, and hidden buttons are skipped because their position does not
    // count.
    int left = -1;
    for (const Expected& e : buttons) {
        SCOPED_TRACE(e.caption);
        EXPECT_EQ(e.button->text(), QString::fromUtf8(e.caption));
        EXPECT_EQ(e.button->toolTip(), QString::fromUtf8(e.toolTip));
        EXPECT_EQ(e.button->size(), QSize(65, 26));
        if (e.button->isVisible()) {
            EXPECT_GT(e.button->x(), left);
            left = e.button->x();
        }
    }
    EXPECT_TRUE(screen->B_Pesquisa_Principal->isHidden());
    // The tool tip of B_Novo is empty in the table above although the button has a hint, so the
    // hint text and whether it is shown are separate settings.
    EXPECT_EQ(screen->B_Novo->hint(), "Cria um novo registro");

    // Each menu entry becomes its object name, a space and its shortcut. A separator has no
    // shortcut, which is why "N1 " and "N2 " end in a space.
    QStringList items;
    for (QAction* action : screen->PopupMenu1->actions())
        items << action->objectName() + QLatin1Char(' ') + action->shortcut().toString();
    EXPECT_EQ(items, QStringList({"Novo1 Ins", "Altera1 Alt+Return", "Exclui1 Ctrl+Del", "N1 ",
                                  "Filtro1 Ctrl+F", "Imprime1 Ctrl+P", "N2 ", "Sair1 Alt+F4"}));
}

// The states of the record actions from the rights row and from whether the list has rows.
TEST_F(EntryGrid5Test, TheRecordActionsFollowTheRightsAndTheRows) {
    struct Case {
        const char* name;
        Rights rights;
        bool rows;
        bool novo, altera, exclui, imprime;
    };
    // Printing follows the rows alone, while Novo follows the insert right alone. Altera stays
    // enabled without the update right, since the record screen can open read-only. Nulls and the
    // values 2 and -1 grant, so the test is for equality with 1.
    const Case cases[] = {
        {"all rights, rows", {0, 0, 0}, true, true, true, true, true},
        {"all rights, empty list", {0, 0, 0}, false, true, false, false, false},
        {"no insert, empty list", {1, 0, 0}, false, false, false, false, false},
        {"no delete, rows", {0, 0, 1}, true, true, true, false, true},
        {"no update leaves Altera", {0, 1, 0}, true, true, true, true, true},
        {"null rights grant", {std::nullopt, std::nullopt, std::nullopt}, true, true, true, true, true},
        {"only 1 denies", {2, 2, -1}, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRights(c.rights);
        // The empty list comes from adding "where 1 = 0" to a copy of the text, so the shared
        // constant stays as it is and the query still opens with its columns.
        TF_Produtos* screen =
            open(c.rows ? ProdutosSql
                        : QStringList(ProdutosSql)
                              .replaceInStrings("from tarvo_ven.produto", "from tarvo_ven.produto "
                                                                          "where 1 = 0"));
        EXPECT_EQ(screen->B_Novo->isEnabled(), c.novo);
        EXPECT_EQ(screen->B_Altera->isEnabled(), c.altera);
        EXPECT_EQ(screen->B_Exclui->isEnabled(), c.exclui);
        EXPECT_EQ(screen->B_Print->isEnabled(), c.imprime);
        // Each menu item must have the same state as its button, or a shortcut could start an
        // action that the tool bar denies.
        EXPECT_EQ(screen->Novo1->isEnabled(), c.novo);
        EXPECT_EQ(screen->Altera1->isEnabled(), c.altera);
        EXPECT_EQ(screen->Exclui1->isEnabled(), c.exclui);
        EXPECT_EQ(screen->Imprime1->isEnabled(), c.imprime);
        // The filter stays available even with no rows, since an empty list may be the result of a
        // filter that the user wants to change.
        EXPECT_TRUE(screen->B_Filtro->isEnabled());
        EXPECT_TRUE(screen->Filtro1->isEnabled());
        // The screen is deleted within the loop so that the next case starts from a new one, with
        // no states carried over.
        delete screen;
    }
}

TEST_F(EntryGrid5Test, RightsAreReadAgainEachTimeTheScreenIsShown) {
    setRights({0, 0, 0});
    TF_Produtos* screen = open();
    EXPECT_TRUE(screen->B_Exclui->isEnabled());
    // The screen object stays alive while the rights change, so the new values can reach it only
    // through the second show.
    screen->hide();
    setRights({1, 0, 1});
    screen->show();
    EXPECT_TRUE(screen->NO_Insert);
    EXPECT_TRUE(screen->NO_Delete);
    EXPECT_FALSE(screen->B_Novo->isEnabled());
    EXPECT_FALSE(screen->B_Exclui->isEnabled());
}

TEST_F(EntryGrid5Test, AHiddenButtonKeepsItsStateAndItsMenuItemStillClicksIt) {
    TF_Produtos* screen = open();
    // The two buttons are hidden while the list still has rows, so the state they keep is the
    // enabled one. B_Exclui stays visible and serves as the comparison: it follows the empty list.
    screen->B_Altera->hide();
    screen->B_Print->hide();
    screen->MainTable.close();
    screen->MainTable.setSql(
        QStringList(ProdutosSql)
            .replaceInStrings("from tarvo_ven.produto", "from tarvo_ven.produto where 1 = 0"));
    screen->MainTable.open();
    // The list is empty now, but hidden buttons keep the state they had, and so do their items.
    EXPECT_TRUE(screen->B_Altera->isEnabled());
    EXPECT_TRUE(screen->Altera1->isEnabled());
    EXPECT_FALSE(screen->B_Exclui->isEnabled());

    // The keys are sent to a plain field and reach the menu through its shortcuts. Alt+Return
    // clicks the hidden B_Altera, whose override notes "altera", and Insert clicks B_Novo.
    screen->edtPrimeiro->setFocus();
    QTest::keyClick(screen->edtPrimeiro, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClick(screen->edtPrimeiro, Qt::Key_Insert);
    EXPECT_EQ(screen->ran, QStringList({"altera", "novo"}));
}

TEST_F(EntryGrid5Test, CtrlFOpensTheFilterWhenItsButtonIsHidden) {
    TF_Produtos* screen = open();
    screen->B_Filtro->hide();
    int dialogs = 0;
    // The cast counts filter dialogs and ignores other windows. While the dialog runs,
    // F_FiltroGlobal2 has to point at it, and the checks after the key press show that it is
    // cleared and the dialog deleted.
    app().setModalScript([&](QWidget& window) {
        dialogs += qobject_cast<TF_FiltroGlobal2*>(&window) != nullptr;
        EXPECT_EQ(screen->F_FiltroGlobal2, &window);
        return int(QDialog::Rejected);
    });
    screen->edtPrimeiro->setFocus();
    QTest::keyClick(screen->edtPrimeiro, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(screen->F_FiltroGlobal2, nullptr);
    EXPECT_TRUE(screen->findChildren<TF_FiltroGlobal2*>().isEmpty());
}

TEST_F(EntryGrid5Test, EnterMovesToTheNextFieldAndAlongTheGridColumns) {
    TF_Produtos* screen = open();
    screen->edtPrimeiro->setFocus();
    QTest::keyClick(screen->edtPrimeiro, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen->edtSegundo);
    EXPECT_TRUE(screen->edtPrimeiro->text().isEmpty());

    // Enter can be handled by the grid itself or by the screen, depending on this setting, and
    // both must give the same result. If both acted on one key press, the column would go from 1
    // past 2 to 0.
    for (bool gridMovesItself : {true, false}) {
        SCOPED_TRACE(gridMovesItself);
        screen->grid->setEnterMovesColumn(gridMovesItself);
        screen->grid->setFocus();
        screen->grid->setSelectedIndex(1);
        QTest::keyClick(screen->grid, Qt::Key_Return);
        EXPECT_EQ(screen->grid->selectedIndex(), 2);
        QTest::keyClick(screen->grid, Qt::Key_Return); // from the last column to the first
        EXPECT_EQ(screen->grid->selectedIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), screen->grid);
    }

    // A grid view is no data grid: Enter takes the focus on to the next control, as from a
    // field, and the view's row stays where it was.
    QTableView* table = screen->view->table();
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, 1));
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), table);
    EXPECT_EQ(table->currentIndex(), table->model()->index(0, 1));
}

TEST_F(EntryGrid5Test, SortingTwiceByATitleLeavesOneSortSectionAndKeepsTheParameters) {
    TF_Produtos* screen = open(ProdutosComParametroSql);
    // Without an order line the rows come as stored, 300 before 100. The product 200 is missing
    // because its flag is 0.
    EXPECT_EQ(codes(screen->MainTable), QStringList({"300", "100"}));
    clickTitle(*screen->grid, 1); // DESCRICAO
    clickTitle(*screen->grid, 1);
    const QStringList lines = screen->MainTable.sql();
    // The original text has three lines, so mid(3) is what the sorts added. After two clicks there
    // is still one section, which shows that the second click replaced the first one's.
    EXPECT_EQ(lines.mid(3),
              QStringList({"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"DESCRICAO\""}));
    EXPECT_TRUE(screen->MainTable.isActive());
    // By description Alcatra (100) comes before Picanha (300), the reverse of the unsorted list.
    // The product 200 is still left out, so the parameter was used in the reopening.
    EXPECT_EQ(codes(screen->MainTable), QStringList({"100", "300"}));
    EXPECT_EQ(screen->MainTable.paramByName(QStringLiteral("uso")).value().toInt(), 1);

    clickTitle(*screen->grid, 0);
    EXPECT_EQ(screen->MainTable.sql().mid(3), QStringList({"/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                                           "ORDER BY \"CODIGO_PRODUTO\""}));
}

TEST_F(EntryGrid5Test, SortingAGridViewReplacesTheOrderSectionAndTurnsAnAscendingColumnDescending) {
    TF_Produtos* screen = open();
    clickTitle(*screen->view->table(), 1);
    // The text came with its own order marker and order line from index 2 on. Both are gone from
    // the result, replaced by the new section, so two order clauses never meet in one query.
    EXPECT_EQ(screen->MainTable.sql().mid(2),
              QStringList({"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"DESCRICAO\" ASC"}));
    EXPECT_EQ(codes(screen->MainTable), QStringList({"100", "200", "300"}));

    // The ascending mark is set on the view by the test, because the direction is taken from the
    // column's current state. A column already ascending gives DESC, and one without a mark gives
    // ASC.
    screen->view->setSortOrder(1, platform::GridSortOrder::Ascending);
    clickTitle(*screen->view->table(), 1);
    EXPECT_EQ(screen->MainTable.sql().mid(2), QStringList({"/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                                           "ORDER BY \"DESCRICAO\" DESC"}));
    EXPECT_EQ(codes(screen->MainTable), QStringList({"300", "200", "100"}));
}

// The user adds one criterion in the filter dialog and accepts it.
void filterBy(const QString& field, const QString& op, const QString& value) {
    // The values are captured by copy because this function returns before the dialog opens. The
    // script stays installed until another replaces it, so it has to be set before the click on
    // B_Filtro.
    Application::instance().setModalScript([=](QWidget& window) {
        auto& dialog = dynamic_cast<TF_FiltroGlobal2&>(window);
        dialog.Q_Criterio.append();
        dialog.Q_Criterio.fieldByName(QStringLiteral("CAMPO")).setValue(field);
        dialog.Q_Criterio.fieldByName(QStringLiteral("OPERADOR")).setValue(op);
        dialog.Q_Criterio.fieldByName(QStringLiteral("VALOR1")).setValue(value);
        dialog.Q_Criterio.post();
        // Accepting goes through the real button, so the dialog's own check of the criteria runs.
        // The result returned is whatever that check left, and a refused filter is not reported as
        // accepted.
        dialog.B_OK->performClick();
        return Application::modalResult(dialog);
    });
}

TEST_F(EntryGrid5Test, TheFilterStepRemembersTheAcceptedCriteriaUntilTheScreenCloses) {
    TF_Produtos* screen = open();
    filterBy(QStringLiteral("UTILIZA_PRE_PESAGEM"), QStringLiteral("IGUAL"), QStringLiteral("1"));
    screen->B_Filtro->click();
    // The flag is 1 for the products 100 and 300, and the order by code of the original text still
    // applies to the filtered list.
    EXPECT_EQ(codes(screen->MainTable), QStringList({"100", "300"}));
    ASSERT_EQ(screen->Q_Criterio_Filtro2.recordCount(), 1);
    screen->Q_Criterio_Filtro2.first();
    EXPECT_EQ(screen->Q_Criterio_Filtro2.fieldByName(QStringLiteral("CAMPO")).asString().trimmed(),
              "UTILIZA_PRE_PESAGEM");

    // The next step starts from the remembered row; cancelling it changes nothing.
    int rowsOffered = -1;
    // The script adds a second criterion and then cancels. The remembered set still has one row
    // afterwards, so the dialog works on its own copy until it is accepted.
    app().setModalScript([&](QWidget& window) {
        auto& dialog = dynamic_cast<TF_FiltroGlobal2&>(window);
        rowsOffered = dialog.Q_Criterio.recordCount();
        dialog.Q_Criterio.append();
        dialog.Q_Criterio.fieldByName(QStringLiteral("CAMPO")).setValue(QStringLiteral("CODIGO_PRODUTO"));
        dialog.Q_Criterio.post();
        return int(QDialog::Rejected);
    });
    screen->B_Filtro->click();
    EXPECT_EQ(rowsOffered, 1);
    EXPECT_EQ(screen->Q_Criterio_Filtro2.recordCount(), 1);
    EXPECT_EQ(codes(screen->MainTable), QStringList({"100", "300"}));

    // Closing drops the criteria; the next showing starts with none.
    screen->close();
    // The remembered criteria live as long as one showing of the screen. The same object is then
    // shown again, so an empty dialog proves that closing dropped them, not a new screen.
    EXPECT_FALSE(screen->Q_Criterio_Filtro2.isActive());
    screen->show();
    app().setModalScript([&](QWidget& window) {
        rowsOffered = dynamic_cast<TF_FiltroGlobal2&>(window).Q_Criterio.recordCount();
        return int(QDialog::Rejected);
    });
    screen->B_Filtro->click();
    EXPECT_EQ(rowsOffered, 0);
}

TEST_F(EntryGrid5Test, AFilterThatFailsItsTrialKeepsTheListAndTheRememberedCriteria) {
    TF_Produtos* screen = open();
    // The answer is for the error box. It has to be scripted before the click, because the box
    // appears while the filter step is still running.
    app().scriptMessageAnswers({platform::MessageButton::Ok});
    // The field holds numbers, so comparing it with "abc" fails when the filter is tried. The list
    // must keep all three products, and the refused criterion must not be offered next time.
    filterBy(QStringLiteral("UTILIZA_PRE_PESAGEM"), QStringLiteral("IGUAL"), QStringLiteral("abc"));
    screen->B_Filtro->click();
    ASSERT_EQ(app().shownMessages().size(), 1u);
    EXPECT_EQ(app().shownMessages()[0].text, "Erro no Critério de Seleção!");
    EXPECT_EQ(codes(screen->MainTable), QStringList({"100", "200", "300"}));
    EXPECT_EQ(screen->Q_Criterio_Filtro2.recordCount(), 0);
}

TEST_F(EntryGrid5Test, PrintingListsTheGridUnderTheTitleOfTheActiveLanguage) {
    TF_Produtos* screen = open();
    // Printing takes its data from the grid named here. The test after this one shows that without
    // it, and without a view, the print step does nothing.
    screen->Grid = screen->grid;
    struct Case {
        int language;
        const char* title;
    };
    // The titles are joined from the word of the language and the window title. The Portuguese
    // word brings a space with it and the other two do not, and the expected texts keep that
    // difference.
    for (const Case& c : {Case{platform::Language::Portuguese, "Listagem Produtos"},
                          Case{platform::Language::Spanish, "ListadoProdutos"},
                          Case{platform::Language::English, "ReportProdutos"}}) {
        SCOPED_TRACE(c.title);
        app().languages().setActiveLanguage(c.language);
        const QString file = dir.filePath(QStringLiteral("lista%1.pdf").arg(c.language));
        QString title;
        int previews = 0;
        // The report exists only while the preview is open, so the title and the PDF have to be
        // taken inside the script. F_Listagem5 is null again once the key press returns.
        app().setModalScript([&](QWidget& window) {
            previews += qobject_cast<report::PagePreviewDialog*>(&window) != nullptr;
            title = F_Listagem5->QRLabel1->text;
            F_Listagem5->saveAsPdf(file);
            return 0;
        });
        screen->grid->setFocus();
        QTest::keyClick(screen->grid, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(previews, 1);
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(F_Listagem5, nullptr);
        const reporttest::PdfContent pdf = reporttest::readPdf(file);
        // One hit for each product shows that its row is printed once and that both flag values
        // are listed.
        EXPECT_EQ(pdf.find(QStringLiteral("Picanha")).size(), 1u);
        EXPECT_EQ(pdf.find(QStringLiteral("Costela")).size(), 1u);
    }
}

TEST_F(EntryGrid5Test, PrintingWithoutAGridDoesNothingAndTheViewIsUsedWhenNoDataGridIsSet) {
    TF_Produtos* screen = open();
    int previews = 0;
    int columns = 0;
    app().setModalScript([&](QWidget&) {
        ++previews;
        // Each printed column has one label in the header band, so counting the labels gives the
        // number of columns without opening a PDF.
        for (const auto& e : F_Listagem5->ColumnHeaderBand1.elements())
            columns += e->kind == report::ElementKind::Label;
        return 0;
    });
    screen->B_Print->click();
    EXPECT_EQ(previews, 0);

    // Grid is still unset, so the print step turns to the view. This is the same screen as before,
    // with nothing else changed between the two clicks.
    screen->cxGridTV = screen->view;
    screen->B_Print->click();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(columns, 2); // the view's two columns, not the data grid's three
}

TEST_F(EntryGrid5Test, TheSpanishTextsReachTheToolBarAndMenu) {
    TF_Produtos* screen = open();
    app().languages().setActiveLanguage(platform::Language::Spanish);
    EXPECT_EQ(screen->B_Altera->text(), "&Edita");
    EXPECT_EQ(screen->Exclui1->text(), "&Borra");
    EXPECT_EQ(screen->B_Localiza->text(), "En&contra");
    EXPECT_EQ(screen->windowTitle(), "Produtos");
    app().languages().setActiveLanguage(platform::Language::English);
    EXPECT_EQ(screen->Sair1->text(), "E&xit");
    // This caption has no English text of its own and is expected to stay in Portuguese.
    EXPECT_EQ(screen->B_Pesquisa_Principal->text(), "&Pesquisa");
}

TEST_F(EntryGrid5Test, ReleasingTheScreenClosesTheMainQuery) {
    TF_Produtos* screen = open();
    // The QPointer becomes null when the screen is destroyed, so it can be checked afterwards,
    // while the raw pointer could not.
    QPointer<TF_Produtos> alive(screen);
    dbaccess::Query* table = &screen->MainTable;
    bool closed = false;
    table->afterClose = [&](dbaccess::Query&) { closed = true; };
    app().releaseForm(screen);
    // releaseForm leaves the deletion to a posted event. No event loop runs in the test, so the
    // deferred deletions are delivered by hand before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(alive.isNull());
}

} // namespace

namespace {

// What fails in the show step or in a sort reaches the application's handler; a failed show
// step runs no button rules, and a failed sort leaves the rewritten text and the default cursor.
TEST_F(EntryGrid5Test, FailuresOfTheShowStepAndOfASortReachTheHandler) {
    QStringList errors;
    app().setExceptionHandler([&errors](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    setRights({0, 0, 0});

    // The rights query fails: the list is not opened and the buttons stay as they were.
    host.native(QStringLiteral("ALTER TABLE TARVO__DIREITO_USUARIO RENAME TO DIREITO_GUARDADO"));
    // The show step reads the rights before it opens the list. With the rights table renamed the
    // first query fails, and the inactive MainTable shows that the second was never tried.
    TF_Produtos* screen = open();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("DIREITO_USUARIO"), Qt::CaseInsensitive))
        << errors[0].toStdString();
    EXPECT_FALSE(screen->MainTable.isActive());
    screen->close();
    host.native(QStringLiteral("ALTER TABLE DIREITO_GUARDADO RENAME TO TARVO__DIREITO_USUARIO"));

    // The first opening fails.
    errors.clear();
    // Here the rights can be read again and the list itself names a table that does not exist, so
    // the failure comes one step later than in the first part.
    TF_Produtos* missing = open({QStringLiteral("select codigo_produto, descricao from tarvo_ven.sem_tabela"),
                                 QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */")});
    ASSERT_EQ(errors.size(), 1);
    // The engine's own words: SQLite's, or the server's.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("no such table")) || errors[0].contains(QStringLiteral("does not exist")))
        << errors[0].toStdString();
    EXPECT_FALSE(missing->MainTable.isActive());
    missing->close();

    // Reopening after a sort fails: the error is passed on, the text stays rewritten.
    errors.clear();
    // This screen opens normally, and the table is renamed afterwards. The failure therefore falls
    // on the reopening after the title click, when the text has already been rewritten.
    TF_Produtos* sorted = open();
    ASSERT_TRUE(sorted->MainTable.isActive());
    host.native(QStringLiteral("ALTER TABLE TARVO_VEN__PRODUTO RENAME TO PRODUTO_GUARDADO"));
    clickTitle(*sorted->grid, 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(sorted->MainTable.sql().join(QLatin1Char('\n')).contains(QStringLiteral("ORDER BY \"DESCRICAO\"")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    host.native(QStringLiteral("ALTER TABLE PRODUTO_GUARDADO RENAME TO TARVO_VEN__PRODUTO"));
    // The handler refers to the local list of errors, so it must not stay installed after this
    // test.
    app().setExceptionHandler(nullptr);
}

} // namespace
