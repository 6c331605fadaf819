// The simple lookup dialog driven as a user drives it (typing, Enter, Esc, double click,
// title clicks) over a host database in memory: the bound search pattern, the value
// returned, and the statement the title clicks write.
#include "lookup/PesquisaGlobal.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/grid/DbGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContextMenu.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/SpeedButton.h"
#include "support/HostTestDatabase.h"
#include "HostileSearch.h"
#include "support/StatementWatch.h"
#include "support/ModuleGuiEnvironment.h"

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

// The line break counts: after a title click the select line is expected unchanged, while the
// condition comes back as a second line with a leading space and the order by appended to it.
const QString productsSql = QStringLiteral("select codigo_produto, descricao from tarvo_ven.produto\n"
                                           "where upper(descricao) like :WordSearch");

// A test stores its actions in user and then calls Open(). The modal script runs user on the shown
// dialog and hands back d.result(), so whatever must be seen while the dialog is open has to be
// read inside that lambda.
class PesquisaGlobalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handle wraps faults, not host.connection directly, so a StatementWatch placed on
        // faults sees the statements the dialog runs.
        dataBase.adoptHandle(dbaccess::DatabaseHandle(dbaccess::Session::defaultSession(), faults));
        // The rows differ in ways the tests count on: 1007 and 1014 both match PICA despite their
        // case, 1028 holds an apostrophe, 1042 a percent sign, and 1042 is also the highest code.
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
        app().scriptMessageAnswers({});
        // The cast to a reference throws if a window of another type is run modally. With user
        // unset, the script just returns the dialog's current result.
        app().setModalScript([this](QWidget& window) {
            auto& d = dynamic_cast<TF_PesquisaGlobal&>(window);
            if (user) user(d);
            return d.result();
        });
        dialog = std::make_unique<TF_PesquisaGlobal>();
        dialog->Query().setSqlText(productsSql);
        // Counted from 1: here 1 returns codigo_produto, and a later test sets 2 to get descricao.
        dialog->ResultField = 1;
        dialog->WordSearch = true;
    }

    // The application object outlives the fixture, so the handlers that captured this must be
    // cleared before the next test. The dialog goes first, while its database still exists.
    void TearDown() override {
        dialog.reset();
        app().setModalScript(nullptr);
        app().setExceptionHandler(nullptr);
        app().stopScriptingMessages();
        app().clearShownMessages();
    }

    static platform::Application& app() { return platform::Application::instance(); }

    // Column 0 is codigo_produto in every statement these tests set, and the rows come in view
    // order, so the result also shows the sorting.
    QStringList codes() const {
        QStringList result;
        dbaccess::Query& q = dialog->Query();
        for (int r = 0; r < q.viewRowCount(); ++r)
            result << q.viewValue(r, 0).toText();
        return result;
    }

    // Selecting first makes the typed text replace the previous search. An empty text would type
    // nothing and leave the old one in place.
    static void search(TF_PesquisaGlobal& d, const QString& text) {
        d.Word_Search->selectAll();
        QTest::keyClicks(d.Word_Search, text);
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    }

    // The header takes mouse events on its viewport, so the point is in viewport coordinates: 5
    // pixels into the section and halfway down.
    void clickTitle(int column) {
        QHeaderView* header = dialog->DBGrid1->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }

    // Declaration order matters: faults is built from host.connection, and members are destroyed
    // in reverse, so host goes last.
    hosttest::HostTestDatabase host;
    std::shared_ptr<dbaccess::FaultyConnection> faults = std::make_shared<dbaccess::FaultyConnection>(host.connection);
    dbaccess::Database dataBase{QStringLiteral("Data_Base"), &dbaccess::Session::defaultSession()};
    std::unique_ptr<TF_PesquisaGlobal> dialog;
    std::function<void(TF_PesquisaGlobal&)> user;
    QStringList errors;
};

TEST_F(PesquisaGlobalTest, TypedTextIsABoundUpperCasePatternAndEnterConfirms) {
    QStringList seen;
    user = [&](TF_PesquisaGlobal& d) {
        // Every show starts with an empty box and every row the wildcard admits.
        EXPECT_TRUE(d.Word_Search->text().isEmpty());
        EXPECT_EQ(codes().size(), 6);
        EXPECT_EQ(d.Query().paramByName("WordSearch").value().toText(), "%%");
        // The trailing blank must be dropped: the bound value is %PICA%, which finds both 1007 and
        // 1014.
        search(d, "pica ");
        seen << codes().join(',');
        EXPECT_EQ(d.Query().paramByName("WordSearch").value().toText(), "%PICA%");
        // Focus should move to the grid after a search. The second alternative accepts a run in
        // which Qt reports no focused widget at all.
        EXPECT_TRUE(d.DBGrid1->hasFocus() || QApplication::focusWidget() == nullptr);
        // This mode anchors the text at the start: AB% finds only Abacaxi, 1035.
        d.RadioButton2->setChecked(true);
        search(d, "ab ");
        EXPECT_EQ(d.Query().paramByName("WordSearch").value().toText(), "AB%");
        seen << codes().join(',');
        // This mode anchors the text at the end: BOVINA ends in INA, but SUÍNA does not, so 1007
        // is the only row left for Enter to confirm.
        d.RadioButton3->setChecked(true);
        search(d, "ina");
        seen << codes().join(',');
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    };
    EXPECT_EQ(dialog->Open().toText(), "1007");
    EXPECT_EQ(seen.join('|').toStdString(), "1007,1014|1035|1007"); // upper keeps the accented letter
    EXPECT_FALSE(dialog->Query().isActive());
    EXPECT_TRUE(errors.isEmpty());

    // The next show empties the box again; the mode chosen stays; a double click confirms.
    user = [&](TF_PesquisaGlobal& d) {
        EXPECT_TRUE(d.Word_Search->text().isEmpty());
        EXPECT_TRUE(d.RadioButton3->isChecked());
        d.RadioButton1->setChecked(true);
        search(d, "contra");
        QTest::mouseDClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    };
    dialog->ResultField = 2;
    EXPECT_EQ(dialog->Open().toText(), "Contrafilé");
}

// stillOpen starts false and is read between the two key presses, so the test also fails if the
// script never runs. Cancelling yields a null value.
TEST_F(PesquisaGlobalTest, EscCancelsOnlyFromTheGrid) {
    bool stillOpen = false;
    user = [&](TF_PesquisaGlobal& d) {
        QTest::keyClick(d.Word_Search, Qt::Key_Escape);
        stillOpen = d.isVisible();
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    };
    EXPECT_TRUE(dialog->Open().isNull());
    EXPECT_TRUE(stillOpen);
}

// In the default mode d'av is bound as %D'AV% and matches PEITO D'AVE, while 50% becomes %50%% and
// matches CUPIM 50%. The other texts occur in no description.
TEST_F(PesquisaGlobalTest, HostileSearchTextMatchesLiterally) {
    const struct {
        const char* typed;
        QStringList codes;
    } cases[] = {
        {"' OR 1=1 --", {}}, {"d'av", {"1028"}}, {"'; delete from tarvo_ven.produto; --", {}}, {"/*", {}},
        {":WordSearch", {}}, {"50%", {"1042"}}, // a typed % is a wildcard inside the bound value
    };
    QStringList got;
    user = [&](TF_PesquisaGlobal& d) {
        for (const auto& c : cases) {
            search(d, QString::fromUtf8(c.typed));
            EXPECT_EQ(codes(), c.codes) << c.typed;
        }
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    };
    dialog->Open();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(host.scalar("select count(*) from tarvo_ven.produto").toInt(), 6);
}

// The shared table of hostile values pasted into the search box: the search runs no
// statement but those a plain search runs, changes no row, and the dialog stays usable.
TEST_F(PesquisaGlobalTest, TheHostileTableRunsOnlyTheIntendedStatement) {
    int searches = 0;
    auto run = [&](const QString& typed) {
        QStringList texts;
        // The lambda refers to typed and texts, which end with this call of run, so user must be
        // replaced before any later Open().
        user = [&](TF_PesquisaGlobal& d) {
            // Opening the dialog has already run its first query, so the watch starts after it.
            // The texts are taken before the follow-up search, leaving only the statements of the
            // value under test.
            hostile::StatementWatch watch(*faults);
            d.Word_Search->setText(typed);
            QTest::keyClick(d.Word_Search, Qt::Key_Return);
            texts = watch.texts();
            ++searches;
            search(d, "pica");
            EXPECT_EQ(codes().size(), 2) << "the next search works";
            QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
        };
        dialog->Open();
        return texts;
    };
    const int tried = lookuptest::expectOnlyTheIntendedStatements(run, QStringLiteral("pica"), errors);
    // One run more than the values tried, since the plain text pica is searched as well.
    EXPECT_EQ(searches, tried + 1);
    EXPECT_EQ(host.scalar("select count(*) from tarvo_ven.produto").toInt(), 6);
    std::cout << "[hostile] word search: " << tried << " values tried\n";
}

TEST_F(PesquisaGlobalTest, TitleClicksAlternateTheOrderAndKeepConditionAndParameters) {
    const QString head = QStringLiteral("select codigo_produto, descricao from tarvo_ven.produto\n");
    const QString where = QStringLiteral(" where upper(descricao) like :WordSearch");
    QStringList texts;
    QStringList lists;
    QStringList kept;
    user = [&](TF_PesquisaGlobal& d) {
        // A search that leaves two of the six rows, so a lost value (the bare wildcard) shows.
        search(d, "pica");
        // Repeated clicks on column 0 give ASC, DESC, ASC; moving to column 1 starts again at ASC.
        for (int column : {0, 0, 0, 1}) {
            clickTitle(column);
            texts << d.Query().sql().join('\n');
            lists << codes().join(',');
            kept << d.Query().paramByName("WordSearch").value().toText();
        }
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    };
    dialog->Open();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    const QStringList expected = {head + where + " order by \"CODIGO_PRODUTO\" ASC /* ORDER ASC */",
                                  head + where + " order by \"CODIGO_PRODUTO\" DESC /* ORDER DESC */",
                                  head + where + " order by \"CODIGO_PRODUTO\" ASC /* ORDER ASC */",
                                  head + where + " order by \"DESCRICAO\" ASC /* ORDER ASC */"};
    EXPECT_EQ(texts.join('|').toStdString(), expected.join('|').toStdString());
    EXPECT_EQ(lists.join('|').toStdString(), "1007,1014|1014,1007|1007,1014|1007,1014");
    EXPECT_EQ(kept, QStringList(4, QStringLiteral("%PICA%")));
}

// An order by without a direction already sorts ascending, so the first click must give DESC. That
// puts 1042 on top, where Enter confirms it.
TEST_F(PesquisaGlobalTest, AnOrderByTheClickedColumnAloneTurnsToDescending) {
    dialog->WordSearch = false;
    dialog->Query().setSqlText("select codigo_produto, descricao from tarvo_ven.produto\n"
                               "order by \"CODIGO_PRODUTO\"");
    QString text;
    QStringList list;
    user = [&](TF_PesquisaGlobal& d) {
        EXPECT_FALSE(d.Panel1->isVisible());
        EXPECT_FALSE(d.Pesquisar1->isEnabled());
        clickTitle(0);
        text = d.Query().sql().join('\n');
        list = codes();
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    };
    EXPECT_EQ(dialog->Open().toText(), "1042");
    EXPECT_EQ(text,
              "select codigo_produto, descricao from tarvo_ven.produto\n order by \"CODIGO_PRODUTO\" DESC "
              "/* ORDER DESC */");
    EXPECT_EQ(list.first(), "1042");
}

TEST_F(PesquisaGlobalTest, ARejectedSortShowsTheMessageOnceAndTheListAsBefore) {
    dialog->WordSearch = false;
    // The words order by stand inside a string literal here, and clicking that column, marca,
    // leads to the rejected sort.
    const QString sql = QStringLiteral("select codigo_produto, 'order by' marca from tarvo_ven.produto");
    dialog->Query().setSqlText(sql);
    QStringList before;
    QStringList after;
    user = [&](TF_PesquisaGlobal& d) {
        before = codes();
        clickTitle(1);
        after = codes();
        EXPECT_TRUE(d.Query().isActive());
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    };
    dialog->Open();
    // ASSERT stops the test here if no message was shown, because the next line reads element 0.
    ASSERT_EQ(app().shownMessages().size(), 1u);
    EXPECT_EQ(app().shownMessages()[0].text, "Erro no filtro!");
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(after, before);
    // The statement text must be back to the original too, not just the rows.
    EXPECT_EQ(dialog->Query().sql().join('\n'), sql);

    // A grid without a dataset: nothing happens.
    platform::DbGrid bare;
    EXPECT_NO_THROW(OrdenaGridPorColuna(bare, 0));
}

} // namespace
