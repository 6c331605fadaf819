// The word-search lookup dialog driven as a user drives it (typing, Enter, Esc, double
// click, title clicks) over a host database in memory.
#include "lookup/PesquisaGlobal2.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/grid/DbGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContextMenu.h"
#include "platform/ui/SpeedButton.h"
#include "support/HostTestDatabase.h"
#include "HostileSearch.h"
#include "support/StatementWatch.h"
#include "support/ModuleGuiEnvironment.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

using dbaccess::Variant;

namespace {

// The tests run the lookup dialog over six products and check what it lists and what it returns.
// Each one stores a script in user and then calls open(); the modal script installed in SetUp
// hands the open dialog to it and ends with the dialog's result. Checks on the grid, the query and
// visibility therefore sit inside the script, and checks on the returned value come after open().
// The dialog's database runs through a wrapped connection, so the statements of a search can be
// watched, and exceptions the application handles are collected in errors.
const QString productsSql = QStringLiteral("select codigo_produto, descricao from tarvo_ven.produto");

class PesquisaGlobal2Test : public ::testing::Test {
protected:
    void SetUp() override {
        // Data_Base is the database the dialog works on. Giving it a handle over faults lets a
        // StatementWatch see the statements that pass through it.
        dataBase.adoptHandle(dbaccess::DatabaseHandle(dbaccess::Session::defaultSession(), faults));
        // The descriptions differ on purpose: upper and lower case for the same word, accents, an
        // apostrophe and a percent sign, each needed by some search below.
        const char* products[][2] = {
            {"1007", "Picanha Bovina"}, {"1014", "picanha suína"}, {"1021", "Contrafilé"},
            {"1028", "Peito d'Ave"},    {"1035", "Abacaxi"},       {"1042", "Cupim 50%"},
        };
        int sequence = 0;
        for (const auto& p : products)
            host.exec(QStringLiteral("insert into tarvo_ven.produto (sequencial_produto, codigo_produto, "
                                     "descricao) values (:s, :c, :d)"),
                      {{"s", ++sequence}, {"c", QString::fromUtf8(p[0])}, {"d", QString::fromUtf8(p[1])}});
        app().setExceptionHandler([this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
        // Takes the place of the user while the dialog is modal. The cast to a reference throws if
        // another kind of window opens, so an unexpected one does not pass as the lookup.
        app().setModalScript([this](QWidget& window) {
            auto& d = dynamic_cast<TF_PesquisaGlobal2&>(window);
            if (user) user(d);
            return d.result();
        });
        dialog = std::make_unique<TF_PesquisaGlobal2>();
    }

    // The application object outlives the fixture and both handlers capture this, so they are
    // removed before the fixture goes.
    void TearDown() override {
        dialog.reset();
        app().setModalScript(nullptr);
        app().setExceptionHandler(nullptr);
    }

    static platform::Application& app() { return platform::Application::instance(); }

    // The first column of the rows in the order the grid shows them, such as "1007,1014", or an
    // empty string when there are none. It shows both which rows matched and how they are sorted.
    std::string codes() const {
        QStringList result;
        dbaccess::Query& q = dialog->Query();
        for (int r = 0; r < q.viewRowCount(); ++r)
            result << q.viewValue(r, 0).toText();
        return result.join(',').toStdString();
    }

    // Selecting all first makes the typed text replace the previous search instead of being added
    // to it.
    static void search(TF_PesquisaGlobal2& d, const QString& text) {
        d.Word_Search->selectAll();
        QTest::keyClicks(d.Word_Search, text);
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    }

    // Returns once the script in user has run. The value is the code of the confirmed row, or null
    // when the script cancelled.
    Variant open(const QString& sql = productsSql, pgStyle style = pgWordSearch) {
        return dialog->Open(sql, 1, 2, 1, style);
    }

    // The order of these members matters: faults is built from host.connection, so host must come
    // first.
    hosttest::HostTestDatabase host;
    std::shared_ptr<dbaccess::FaultyConnection> faults = std::make_shared<dbaccess::FaultyConnection>(host.connection);
    dbaccess::Database dataBase{QStringLiteral("Data_Base"), &dbaccess::Session::defaultSession()};
    std::unique_ptr<TF_PesquisaGlobal2> dialog;
    // Scripts capture locals of the test by reference, so a test sets a new one before an open()
    // that needs other steps.
    std::function<void(TF_PesquisaGlobal2&)> user;
    QStringList errors;
};

TEST_F(PesquisaGlobal2Test, SearchIsBoundAndOnlyTheUserConfirms) {
    std::vector<std::string> seen;
    bool openAfterSingleMatch = false;
    user = [&](TF_PesquisaGlobal2& d) {
        EXPECT_EQ(d.ComboBox1->currentText(), "DESCRICAO");
        EXPECT_EQ(d.ComboBox2->currentText(), "Contendo");
        EXPECT_TRUE(d.B_Pesquisa->isEnabled());
        search(d, "pica");
        seen.push_back(codes());
        // The statement holds the parameter name where the typed text would otherwise stand.
        EXPECT_TRUE(d.Query().sql().join('\n').contains(":PESQUISA_VALOR"));
        // One match leaves the dialog open with that row current.
        search(d, "contra");
        seen.push_back(codes());
        // Noted here because the dialog has closed by the time open() returns.
        openAfterSingleMatch = d.isVisible();
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    };
    EXPECT_EQ(open().toText(), "1021");
    EXPECT_EQ(seen, (std::vector<std::string>{"1007,1014", "1021"}));
    EXPECT_TRUE(openAfterSingleMatch);
    EXPECT_FALSE(dialog->Query().isActive());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();

    // The next call keeps the search text; a double click confirms.
    user = [&](TF_PesquisaGlobal2& d) {
        EXPECT_EQ(d.Word_Search->text(), "contra");
        // The kept text is not applied on opening: "contra" is in the box, yet all six products
        // are listed.
        EXPECT_EQ(codes(), "1007,1014,1021,1028,1035,1042");
        // A point near the top left of the grid's viewport falls on the first row, hence 1007.
        QTest::mouseDClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    };
    EXPECT_EQ(open().toText(), "1007");
}

// Hostile text stays a bound value: it never changes the statement or any row.
TEST_F(PesquisaGlobal2Test, HostileSearchTextStaysABoundValue) {
    // Each typed text with the codes it must list, an empty string for no match. The search
    // ignores case and looks inside the description, so "d'av" finds "Peito d'Ave". In "pic_nha s"
    // the underscore stands for the a, and the trailing s leaves only "picanha suína".
    const struct {
        const char* typed;
        const char* codes;
    } cases[] = {
        {"' OR 1=1 --", ""}, {"d'av", "1028"}, {"'); delete from tarvo_ven.produto; --", ""},
        {"/*", ""},          {"50%", "1042"},
        // A typed "%" or "_" is a wildcard, as users of this dialog type it.
        {"%", "1007,1014,1021,1028,1035,1042"}, {"picanha%na", "1007,1014"}, {"pic_nha s", "1014"},
    };
    // All cases run in one opening of the dialog, so each search also has to replace the rows of
    // the one before.
    user = [&](TF_PesquisaGlobal2& d) {
        for (const auto& c : cases) {
            search(d, QString::fromUtf8(c.typed));
            EXPECT_EQ(codes(), c.codes) << c.typed;
        }
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    };
    EXPECT_TRUE(open().isNull());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(host.scalar("select count(*) from tarvo_ven.produto").toInt(), 6);
}

// The shared table of hostile values pasted into the search box: the search runs no
// statement but those a plain search runs, changes no row, and the dialog stays usable.
TEST_F(PesquisaGlobal2Test, TheHostileTableRunsOnlyTheIntendedStatement) {
    // Counts the scripts that really ran. The helper runs the plain text once before the table, so
    // 20 values would make 21 searches.
    int searches = 0;
    auto run = [&](const QString& typed) {
        QStringList texts;
        // The script writes into texts, a local of this call, so it is replaced on each run and
        // must not be used after run returns.
        user = [&](TF_PesquisaGlobal2& d) {
            hostile::StatementWatch watch(*faults);
            d.Word_Search->setText(typed);
            QTest::keyClick(d.Word_Search, Qt::Key_Return);
            // Read before the follow-up search, whose statement would otherwise be counted as one
            // of this value's.
            texts = watch.texts();
            ++searches;
            search(d, "pica");
            EXPECT_EQ(codes(), "1007,1014") << "the next search works";
            QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
        };
        open();
        return texts;
    };
    // The helper shares the fixture's errors list and empties it after each value the engine
    // refuses, so one refusal is not counted against the next value.
    const int tried = lookuptest::expectOnlyTheIntendedStatements(run, QStringLiteral("pica"), errors);
    EXPECT_EQ(searches, tried + 1);
    EXPECT_EQ(host.scalar("select count(*) from tarvo_ven.produto").toInt(), 6);
    std::cout << "[hostile] parameterised search: " << tried << " values tried\n";
}

TEST_F(PesquisaGlobal2Test, TitleClickSortsAndKeepsTheSearch) {
    std::string sql;
    std::string list;
    user = [&](TF_PesquisaGlobal2& d) {
        // All six descriptions contain an i, so the filter stays in force without dropping a row
        // and only the order can change.
        search(d, "i");
        QHeaderView* header = d.DBGrid1->horizontalHeader();
        // Section 1 is the description column; the click lands just inside its left edge at half
        // the header's height.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        // Statement and rows are copied while the dialog is open, since its query is closed when
        // open() returns.
        sql = d.Query().sql().join('\n').toStdString();
        list = codes();
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    };
    open();
    EXPECT_EQ(sql, "SELECT * FROM (\nselect codigo_produto, descricao from tarvo_ven.produto\n)\n"
                   "/* Clausula WHERE */\nWHERE Upper(\"DESCRICAO\") LIKE :PESQUISA_VALOR\n"
                   "/* Clausula ORDER BY */\nORDER BY \"DESCRICAO\"");
    EXPECT_EQ(list, "1035,1021,1042,1028,1007,1014");
}

TEST_F(PesquisaGlobal2Test, RowIdColumnIsListedAndSingleStyleHidesTheSearch) {
    user = [&](TF_PesquisaGlobal2& d) {
        EXPECT_EQ(d.ComboBox1->itemText(0).toUpper(), "ROWID");
        EXPECT_EQ(d.DBGrid1->model()->columnCount(), 2);
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    };
    EXPECT_TRUE(open("select rowid, codigo_produto from tarvo_ven.produto").isNull());

    user = [&](TF_PesquisaGlobal2& d) {
        EXPECT_FALSE(d.Panel1->isVisible());
        EXPECT_FALSE(d.Pesquisar1->isEnabled());
        // With the search hidden, the row is chosen by keys alone: one step down from the first
        // row, 1007, gives 1014.
        QTest::keyClick(d.DBGrid1, Qt::Key_Down);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    };
    EXPECT_EQ(open(productsSql, pgSingle).toText(), "1014");
}

} // namespace

namespace {

// Enter in any control of the search panel searches and hands the focus to the grid; F3
// searches from the grid; Esc outside the grid cancels the dialog.
TEST_F(PesquisaGlobal2Test, TheSearchPanelsKeys) {
    std::vector<std::string> seen;
    bool cancelledFromTheBox = false;
    user = [&](TF_PesquisaGlobal2& d) {
        d.Word_Search->setText(QStringLiteral("pica"));
        // The casts give the list one element type, which the loop needs because the controls are
        // of different classes.
        for (QWidget* control : {static_cast<QWidget*>(d.ComboBox1), static_cast<QWidget*>(d.ComboBox2),
                                 static_cast<QWidget*>(d.RadioMaiuscula)}) {
            // Closing the query drops the rows already listed, so the codes read below can only
            // come from the search this Enter started.
            d.Query().close();
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Return);
            seen.push_back(codes());
            EXPECT_EQ(d.focusWidget(), d.DBGrid1) << control->objectName().toStdString();
        }
        // Another text than before, so the result 1021 proves that F3 ran a new search and did not
        // leave the old rows standing.
        d.Word_Search->setText(QStringLiteral("contra"));
        d.DBGrid1->setFocus();
        QTest::keyClick(d.DBGrid1, Qt::Key_F3);
        seen.push_back(codes());
        d.ComboBox1->setFocus();
        QTest::keyClick(d.ComboBox1, Qt::Key_Escape);
        // Read inside the script, so it shows that Esc itself closed the dialog and not the end of
        // the modal call.
        cancelledFromTheBox = !d.isVisible();
    };
    EXPECT_TRUE(open().isNull());
    EXPECT_EQ(seen, (std::vector<std::string>{"1007,1014", "1007,1014", "1007,1014", "1021"}));
    EXPECT_TRUE(cancelledFromTheBox);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
}

} // namespace
