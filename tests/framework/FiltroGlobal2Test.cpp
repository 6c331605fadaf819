// The filter dialog driven as a user would, on a host database in memory: criteria rows
// entered through the navigator and the row controls, the rewritten statement line by
// line, the trial and its refusals, and hostile values that must never change what the
// statement does.
#include "framework/FiltroGlobal2.h"

#include "platform/db/Database.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/grid/DbCtrlGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbComboBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/SpeedButton.h"
#include "support/HostTestDatabase.h"
#include "support/HostileValues.h"
#include "support/StatementWatch.h"
#include "support/ModuleGuiEnvironment.h"

#include <QTest>

#include <functional>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>

namespace {

using dbaccess::Query;

// Lines as one text, for readable comparisons.
std::string text(const QStringList& lines) {
    return lines.join(QLatin1Char('\n')).toStdString();
}
using platform::MessageButton;

// After this message Filtro returns in the ordinary way with OK false; the date message below
// comes with a SilentAbort that leaves Filtro as an exception.
// HostileValuesMatchLiterallyOrAreRefused tells the two refusals apart by that.
const QString criteriaError = QStringLiteral("Erro no Critério de Seleção!");
const QString dateError = QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA");

// One criteria row as the user enters it; empty texts are left alone.
struct Row {
    // A new row already holds E, IGUAL and the query's first field, as
    // EditingRulesOfTheRowControls checks, so an empty connector, field or operator means that
    // default and not a missing value.
    QString conector;
    QString campo;
    QString operador;
    QString valor1;
    QString valor2;
};

const QStringList fixedText = {
    QStringLiteral("select CHAVE, USUARIO, CODIGO_EMPRESA, DATA, DOCUMENTO"),
    QStringLiteral("  from tarvo_fis.erro_contabilizacao"),
};
const QStringList sortText = {
    QStringLiteral("/* Clausula ORDER BY */"),
    QStringLiteral("ORDER BY \"CHAVE\""),
};

// Keeps one mainTable for the whole test, while the tests replace the dialog whenever they want a
// run without earlier criteria rows. filter() plays the user and lets Filtro rewrite mainTable;
// keys() and shownTexts() then read back the outcome.
class FiltroGlobal2Test : public ::testing::Test {
protected:
    void SetUp() override {
        // The database works through the faults wrapper and not on host.connection directly, which
        // lets StatementWatch hear the statements that the dialog and mainTable run.
        dataBase.adoptHandle(dbaccess::DatabaseHandle(dbaccess::Session::defaultSession(), faults));
        // The rows differ in what the cases need: 2 has a quote, 3 holds the wildcard characters %
        // and _, 4 has a null date and document, and 5 has a name and a document that read like
        // SQL. Rows 1 and 4 share company 1, rows 2 and 5 company 2.
        const struct {
            int chave;
            const char* usuario;
            int empresa;
            const char* data;
            const char* documento;
        } rows[] = {
            {1, "ANA", 1, "10/01/2024", "NF-1"},         {2, "BRUNO", 2, "15/01/2024", "O'BRIEN"},
            {3, "CARLA", 3, "20/02/2024", "50%_OFF"},    {4, "DAVI", 1, nullptr, nullptr},
            {5, "X' OR '1'='1", 2, "01/03/2024", "--;"},
        };
        for (const auto& r : rows) {
            // A null date goes in as an empty Variant, so to_date receives null and yields null;
            // that is how row 4 becomes the one match of NULO.
            host.exec(
                QStringLiteral("insert into tarvo_fis.erro_contabilizacao (usuario, codigo_empresa, data, "
                               "chave, documento) values (:u, :e, to_date(:d, 'dd/mm/yyyy'), :c, :doc)"),
                {{"u", QString::fromUtf8(r.usuario)},
                 {"e", r.empresa},
                 {"d", r.data ? dbaccess::Variant(QString::fromLatin1(r.data)) : dbaccess::Variant()},
                 {"c", r.chave},
                 {"doc",
                  r.documento ? dbaccess::Variant(QString::fromUtf8(r.documento)) : dbaccess::Variant()}});
        }
        mainTable.setSql(fixedText + QStringList{QStringLiteral("/* Clausula WHERE */")} + sortText);
        mainTable.open();
        dialog = std::make_unique<TF_FiltroGlobal2>();
        app().scriptMessageAnswers({});
    }

    void TearDown() override {
        // The application is one object shared by all tests, so the script and the messages must
        // be cleared here; otherwise the next test would start with this one's script and count
        // its messages.
        app().setModalScript(nullptr);
        app().stopScriptingMessages();
        app().clearShownMessages();
        dialog.reset();
        mainTable.close();
        dataBase.close();
    }

    static platform::Application& app() { return platform::Application::instance(); }

    // Picks an item of a drop-down list with the arrow keys, as a user does.
    static void choose(platform::DbComboBox* combo, const QString& text) {
        ASSERT_GE(combo->findText(text), 0) << text.toStdString();
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        if (combo->currentIndex() != 0) QTest::keyClick(combo, Qt::Key_Up); // Home may not move
        // The limit of 40 key presses ends the loop when the list ignores the keys or stops short
        // of the item; the check after it then fails with the combo's state instead of the test
        // hanging.
        for (int guard = 0; combo->currentText() != text && guard < 40; ++guard)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentText().toStdString(), text.toStdString())
            << combo->isEnabled() << combo->isVisible() << combo->count() << combo->currentIndex();
    }

    static void type(platform::DbEdit* edit, const QString& text) {
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Enters the rows through the navigator. Insert puts the new row before the current
    // one, so the rows are entered from the last.
    void enterRows(TF_FiltroGlobal2& d, const std::vector<Row>& rows) {
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            // For rows A, B, C this enters C, then B above C, then A above B, so A ends as the
            // first and current row. Each further Insert also posts the row entered before it.
            QTest::mouseClick(d.DBNavigator1->button(platform::DbNavigator::Insert), Qt::LeftButton);
            if (!it->conector.isEmpty()) choose(d.DBComboBox3, it->conector);
            if (!it->campo.isEmpty()) choose(d.DBComboBox1, it->campo);
            // The operator must be set before the values: the second edit opens only under ENTRE,
            // and a change to NULO or away from ENTRE empties values already typed.
            if (!it->operador.isEmpty()) choose(d.DBComboBox2, it->operador);
            if (!it->valor1.isEmpty()) type(d.DBEdit1, it->valor1);
            if (!it->valor2.isEmpty()) {
                QTest::mouseClick(d.DBEdit2, Qt::LeftButton);
                type(d.DBEdit2, it->valor2);
            }
        }
    }

    // Runs Filtro with a user who enters the rows and presses the given button.
    void filter(const std::vector<Row>& rows, bool accept = true,
                std::function<void(TF_FiltroGlobal2&)> more = {}) {
        // The script takes the place of the user's work in the modal window: it gets the window
        // that Filtro opens, and what it returns is the result of that window. Its references to
        // the arguments hold because Filtro runs it before filter() ends.
        app().setModalScript([&](QWidget& window) {
            auto& d = static_cast<TF_FiltroGlobal2&>(window);
            enterRows(d, rows);
            // Runs while the row entered last, which is the first of the list, is still current,
            // so a test can change that row or click its way to another before the button is
            // pressed.
            if (more) more(d);
            QTest::mouseClick(accept ? d.B_OK : d.B_Cancela, Qt::LeftButton);
            return d.result();
        });
        // A refused date comes out of here as SilentAbort and is not caught, so callers that try
        // date values need their own handler.
        dialog->Filtro(mainTable);
        app().setModalScript(nullptr);
    }

    std::vector<int> keys() {
        std::vector<int> result;
        for (mainTable.first(); !mainTable.eof(); mainTable.next())
            result.push_back(int(mainTable.fieldByName(QStringLiteral("CHAVE")).asInteger()));
        return result;
    }

    QStringList shownTexts() const {
        QStringList texts;
        for (const auto& m : app().shownMessages())
            texts << m.text;
        return texts;
    }

    // Declared first because faults is built from host.connection, and members are destroyed in
    // reverse: the dialog and mainTable are gone before the connection under them.
    hosttest::HostTestDatabase host;
    std::shared_ptr<dbaccess::FaultyConnection> faults = std::make_shared<dbaccess::FaultyConnection>(host.connection);
    dbaccess::Database dataBase{QStringLiteral("Data_Base"), &dbaccess::Session::defaultSession()};
    Query mainTable{QStringLiteral("Data_Base")};
    std::unique_ptr<TF_FiltroGlobal2> dialog;
};

// Each case gets a new dialog but the same mainTable, so from the second case on the filter also
// has to replace the WHERE section that an earlier case left in the text.
TEST_F(FiltroGlobal2Test, RowsBecomeTheWhereSectionBetweenTheFixedTextAndTheSortPart) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        // An empty list marks a case that must be refused, and its keys are then not looked at.
        // Text values appear as :FILTRO_n, numbered per statement, while numbers and dates are
        // written into the line.
        QStringList lines; // the rows' lines after "WHERE "
        // The keys show that a condition means what it says. With MAIOR IGUAL 20/02/2024, row 5,
        // dated 01/03/2024, must be found; compared as text, 01 would sort before 20 and lose it.
        // Row 4 has no date and matches no comparison.
        std::vector<int> keys;
    };
    // Some results by hand: 5_% with INICIADO fits 50%_OFF, as _ stands for the 0. CONTENDO R
    // finds rows 2, 3 and 5, FINALIZADO A leaves row 3 of those, and DIFERENTE +2 keeps it. The
    // date typed as 31/1/2024 is written as 31/01/2024, and the blanks around the numbers of
    // DENTRO disappear.
    const Case cases[] = {
        {"text equal, bound", {{"", "USUARIO", "IGUAL", "ANA", ""}}, {"  \"USUARIO\" = :FILTRO_1"}, {1}},
        {"a quote in a text value matches the stored quote",
         {{"", "DOCUMENTO", "IGUAL", "O'BRIEN", ""}},
         {"  \"DOCUMENTO\" = :FILTRO_1"},
         {2}},
        {"a first row with OU starts without a connector",
         {{"OU", "CODIGO_EMPRESA", "IGUAL", "1", ""}},
         {"  \"CODIGO_EMPRESA\" = 1"},
         {1, 4}},
        {"later rows carry their connector",
         {{"", "CODIGO_EMPRESA", "IGUAL", "1", ""},
          {"OU", "USUARIO", "INICIADO", "CA", ""},
          {"E", "CHAVE", "MENOR", "4", ""}},
         {"  \"CODIGO_EMPRESA\" = 1", "OR  \"USUARIO\" LIKE :FILTRO_1", "AND  \"CHAVE\" < 4"},
         {1, 3, 4}}, // AND binds tighter than OR
        {"NULO ignores both values", {{"", "DATA", "NULO", "", ""}}, {"  \"DATA\" IS NULL "}, {4}},
        {"DENTRO with numbers",
         {{"", "CHAVE", "DENTRO", " 1, 3 ,5", ""}},
         {"  \"CHAVE\" IN (1,3,5)"},
         {1, 3, 5}},
        {"DENTRO with texts",
         {{"", "USUARIO", "DENTRO", "ANA, DAVI", ""}},
         {"  \"USUARIO\" IN (:FILTRO_1,:FILTRO_2)"},
         {1, 4}},
        {"ENTRE with dates",
         {{"", "DATA", "ENTRE", "01/01/2024", "31/1/2024"}},
         {"  \"DATA\" BETWEEN TO_DATE('01/01/2024', 'DD-MM-YYYY') AND TO_DATE('31/01/2024', 'DD-MM-YYYY')"},
         {1, 2}},
        {"ENTRE with numbers", {{"", "CHAVE", "ENTRE", "2", "-3.5E0"}}, {}, {}},
        {"dates compare as dates",
         {{"", "DATA", "MAIOR IGUAL", "20/02/2024", ""}},
         {"  \"DATA\" >= TO_DATE('20/02/2024', 'DD-MM-YYYY')"},
         {3, 5}},
        {"CONTENDO, FINALIZADO and DIFERENTE",
         {{"", "USUARIO", "CONTENDO", "R", ""},
          {"E", "USUARIO", "FINALIZADO", "A", ""},
          {"E", "CHAVE", "DIFERENTE", "+2", ""}},
         {"  \"USUARIO\" LIKE :FILTRO_1", "AND  \"USUARIO\" LIKE :FILTRO_2", "AND  \"CHAVE\" <> +2"},
         {3}},
        {"typed percent and underscore act as wildcards",
         {{"", "DOCUMENTO", "INICIADO", "5_%", ""}},
         {"  \"DOCUMENTO\" LIKE :FILTRO_1"},
         {3}},
        {"MAIOR with a decimal", {{"", "CHAVE", "MAIOR", "3.5", ""}}, {"  \"CHAVE\" > 3.5"}, {4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.lines.isEmpty()) { // refused: a number with an exponent is not a number here
            filter(c.rows);
            EXPECT_FALSE(dialog->OK);
            EXPECT_EQ(text(shownTexts()), criteriaError.toStdString());
            app().clearShownMessages();
            dialog = std::make_unique<TF_FiltroGlobal2>();
            continue;
        }
        filter(c.rows);
        EXPECT_TRUE(dialog->OK);
        EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();
        EXPECT_EQ(text(mainTable.sql()),
                  text(fixedText + QStringList{"/* Clausula WHERE */", "WHERE "} + c.lines + sortText));
        EXPECT_TRUE(mainTable.isActive());
        EXPECT_EQ(keys(), c.keys);
        dialog = std::make_unique<TF_FiltroGlobal2>();
    }
}

TEST_F(FiltroGlobal2Test, NoRowsRemoveTheFilterAndKeepTheSortPart) {
    filter({{"", "CHAVE", "MAIOR", "3", ""}});
    ASSERT_EQ(keys(), (std::vector<int>{4, 5}));
    dialog = std::make_unique<TF_FiltroGlobal2>();
    filter({});
    EXPECT_TRUE(dialog->OK);
    // Without rows the WHERE marker goes as well, leaving the head directly followed by the sort
    // part.
    EXPECT_EQ(text(mainTable.sql()), text(fixedText + sortText));
    // The trial statement is the head with a condition that is false for every row, and without
    // the sort part: it has the database check the text without fetching a row.
    EXPECT_EQ(text(dialog->QryTeste.sql()), text(fixedText + QStringList{"WHERE 1 = 0"}));
    EXPECT_EQ(keys(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(FiltroGlobal2Test, FilteringTwiceReplacesTheFirstFilter) {
    dialog->Q_Criterio.open();
    filter({{"", "USUARIO", "IGUAL", "ANA", ""}});
    ASSERT_EQ(keys(), std::vector<int>{1});
    // The same dialog again, its first row still there: one more row, now an OR.
    filter({{"", "CHAVE", "IGUAL", "3", ""}}, true, [](TF_FiltroGlobal2& d) {
        // The new row for CHAVE sits in slot 0 and the first run's row in slot 1. The click posts
        // the new row and makes the old one current, so OU goes to the old row, now second, where
        // a connector counts.
        QTest::mouseClick(d.DBCtrlGrid1, Qt::LeftButton, {}, d.DBCtrlGrid1->slotRect(1).center());
        ASSERT_EQ(d.Q_Criterio.recNo(), 2);
        choose(d.DBComboBox3, "OU");
    });
    EXPECT_TRUE(dialog->OK);
    // The name count starts again for each statement and counts bound values only: CHAVE = 3 is a
    // number and takes none, so the second line still gets FILTRO_1.
    EXPECT_EQ(text(mainTable.sql()), text(fixedText +
                                          QStringList{"/* Clausula WHERE */", "WHERE ", "  \"CHAVE\" = 3",
                                                      "OR  \"USUARIO\" = :FILTRO_1"} +
                                          sortText));
    EXPECT_EQ(keys(), (std::vector<int>{1, 3}));
    EXPECT_EQ(mainTable.sql().filter("Clausula WHERE").size(), 1);
}

TEST_F(FiltroGlobal2Test, ParametersKeepTheirValues) {
    mainTable.close();
    mainTable.setSql({"select CHAVE, USUARIO, CODIGO_EMPRESA, DATA, DOCUMENTO",
                      "  from (select * from tarvo_fis.erro_contabilizacao where codigo_empresa = :EMPRESA)",
                      "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"CHAVE\" DESC"});
    // Company 2 has rows 2 and 5, and the descending order gives 5, 2. INICIADO B then leaves only
    // BRUNO, which holds only if EMPRESA is still 2 after the text has been rewritten.
    mainTable.paramByName("EMPRESA").setValue(2);
    mainTable.open();
    ASSERT_EQ(keys(), (std::vector<int>{5, 2}));
    filter({{"", "USUARIO", "INICIADO", "B", ""}});
    ASSERT_TRUE(dialog->OK);
    EXPECT_EQ(keys(), std::vector<int>{2});
    EXPECT_EQ(mainTable.paramByName("EMPRESA").value().toInt(), 2);
    // A parameter of the text named like the filter's own values does not clash with them.
    mainTable.close();
    // This text has no markers, so the section is put at its end; that is why the last line is the
    // one to look at.
    mainTable.setSql({"select CHAVE, USUARIO from (select * from tarvo_fis.erro_contabilizacao",
                      " where usuario <> :FILTRO_1)"});
    mainTable.paramByName("FILTRO_1").setValue(QStringLiteral("ANA"));
    mainTable.open();
    dialog = std::make_unique<TF_FiltroGlobal2>();
    filter({{"", "USUARIO", "DIFERENTE", "DAVI", ""}});
    ASSERT_TRUE(dialog->OK);
    // The doubled underscore keeps the filter's parameter apart from the text's own FILTRO_1. The
    // inner condition removes ANA and the filter DAVI, leaving 2, 3 and 5.
    EXPECT_EQ(mainTable.sql().last().toStdString(), "  \"USUARIO\" <> :FILTRO__1");
    EXPECT_EQ(keys(), (std::vector<int>{2, 3, 5}));
}

TEST_F(FiltroGlobal2Test, CancelAndFailedTrialsLeaveTheQueryAsItWas) {
    const QStringList before = mainTable.sql();
    // Standing on the third record makes a needless reopening visible, since an opened query
    // starts at its first record.
    mainTable.moveTo(3);

    filter({{"", "USUARIO", "IGUAL", "ANA", ""}}, false);
    EXPECT_FALSE(dialog->OK);
    EXPECT_EQ(text(mainTable.sql()), text(before));
    EXPECT_EQ(mainTable.recNo(), 3);
    EXPECT_TRUE(shownTexts().isEmpty());

    // Esc cancels as well.
    dialog = std::make_unique<TF_FiltroGlobal2>();
    app().setModalScript([](QWidget& window) {
        QTest::keyClick(&window, Qt::Key_Escape);
        return static_cast<QDialog&>(window).result();
    });
    dialog->Filtro(mainTable);
    EXPECT_FALSE(dialog->OK);
    EXPECT_EQ(text(mainTable.sql()), text(before));

    // A fixed text with a WHERE clause of its own cannot be filtered.
    mainTable.close();
    // The head ends in a WHERE clause and there is no marker, so another section after it does not
    // make a valid statement: the trial fails, and the text and the open rows of the caller stay
    // as they were.
    const QStringList ownWhere = {"select CHAVE, USUARIO from tarvo_fis.erro_contabilizacao",
                                  "where chave > 1"};
    mainTable.setSql(ownWhere);
    mainTable.open();
    dialog = std::make_unique<TF_FiltroGlobal2>();
    filter({{"", "USUARIO", "IGUAL", "ANA", ""}});
    EXPECT_FALSE(dialog->OK);
    EXPECT_EQ(text(shownTexts()), criteriaError.toStdString());
    EXPECT_EQ(text(mainTable.sql()), text(ownWhere));
    EXPECT_TRUE(mainTable.isActive());
    EXPECT_EQ(keys(), (std::vector<int>{2, 3, 4, 5}));
    // The rows the user entered stay in the dialog; the caller keeps its own only on OK.
    EXPECT_EQ(dialog->Q_Criterio.recordCount(), 1);
}

TEST_F(FiltroGlobal2Test, AFailingReopenIsPassedOnWithTheNewTextInPlace) {
    mainTable.close();
    mainTable.setSql(fixedText + QStringList{"/* Clausula ORDER BY */", "ORDER BY NAO_EXISTE"});
    // The trial leaves the sort part out, so only the reopening fails.
    app().setModalScript([](QWidget& window) {
        QTest::mouseClick(static_cast<TF_FiltroGlobal2&>(window).B_OK, Qt::LeftButton);
        return static_cast<QDialog&>(window).result();
    });
    EXPECT_ANY_THROW(dialog->Filtro(mainTable));
    EXPECT_FALSE(dialog->OK);
    EXPECT_FALSE(mainTable.isActive());
    EXPECT_EQ(text(mainTable.sql()),
              text(fixedText + QStringList{"/* Clausula ORDER BY */", "ORDER BY NAO_EXISTE"}));
}

TEST_F(FiltroGlobal2Test, HostileValuesMatchLiterallyOrAreRefused) {
    const QStringList before = mainTable.sql();
    struct Case {
        const char* campo;
        const char* operador;
        const char* value;
        // The keys that the value finds when taken as plain text. DIFERENTE with a long name
        // nobody has gives all five rows; DENTRO splits at the comma into two names, of which only
        // DAVI exists, so it gives row 4.
        std::vector<int> keys; // matched literally
        QString refusal;       // or refused with this message
    };
    const Case cases[] = {
        {"USUARIO", "IGUAL", "' OR 1=1 --", {}, {}},
        {"USUARIO", "IGUAL", "X' OR '1'='1", {5}, {}},
        {"USUARIO", "DIFERENTE", "x'; delete from tarvo_fis.erro_contabilizacao; --", {1, 2, 3, 4, 5}, {}},
        {"DOCUMENTO", "IGUAL", "--;", {5}, {}},
        {"USUARIO", "CONTENDO", "/*", {}, {}},
        {"USUARIO", "DENTRO", "ANA') OR ('1'='1, DAVI", {4}, {}},
        {"USUARIO", "IGUAL", "OR 1=1", {}, {}},
        {"USUARIO", "IGUAL", ":FILTRO_1", {}, {}},
        {"CHAVE", "IGUAL", "1 OR 1=1", {}, criteriaError},
        {"CHAVE", "IGUAL", "1; delete from tarvo_fis.erro_contabilizacao", {}, criteriaError},
        {"CHAVE", "MAIOR", "0--", {}, criteriaError},
        {"CHAVE", "IGUAL", "abc", {}, criteriaError},
        {"CHAVE", "DENTRO", "1,2) OR (1=1", {}, criteriaError},
        {"CHAVE", "CONTENDO", "1", {}, criteriaError},
        {"DATA", "IGUAL", "01/01/2024') OR (1=1", {}, dateError},
        {"DATA", "INICIADO", "01/01/2024", {}, dateError},
        {"DATA", "IGUAL", "31/02/2024", {}, dateError},
        {"DATA", "IGUAL", "13/12/-2024", {}, dateError},
        {"DATA", "IGUAL", "13/12/0000", {}, dateError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        app().clearShownMessages();
        dialog = std::make_unique<TF_FiltroGlobal2>();
        bool aborted = false;
        try {
            filter({{"", c.campo, c.operador, c.value, ""}});
        } catch (const platform::SilentAbort&) {
            aborted = true;
        }
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(dialog->OK);
            EXPECT_TRUE(shownTexts().isEmpty());
            EXPECT_EQ(keys(), c.keys);
        } else {
            EXPECT_FALSE(dialog->OK);
            EXPECT_EQ(aborted, c.refusal == dateError);
            EXPECT_EQ(text(shownTexts()), c.refusal.toStdString());
            EXPECT_EQ(text(mainTable.sql()), text(before));
            EXPECT_TRUE(mainTable.isActive());
        }
        // Asked of host and not through mainTable, whose filter could hide a change. The count
        // shows rows added or removed; the next check would find row 1 altered while the count
        // stays five.
        EXPECT_EQ(host.scalar("select count(*) from tarvo_fis.erro_contabilizacao").toInt(), 5);
        EXPECT_EQ(host.scalar("select count(*) from tarvo_fis.erro_contabilizacao where usuario = 'ANA' "
                              "and chave = 1 and documento = 'NF-1'")
                      .toInt(),
                  1);
        // An accepted value has rewritten mainTable. The unfiltered text is put back so that the
        // next refused case can compare with before.
        if (c.refusal.isEmpty()) {
            mainTable.close();
            mainTable.setSql(before);
            mainTable.open();
        }
    }
}

// The shared table of hostile values, put into the value and into the field name of a
// criteria row as a script would (the controls themselves refuse some of the characters):
// a text field binds it, so no statement runs but those a plain value runs; a number or
// date field takes it only as a number or a date, or refuses it with the filter's message.
TEST_F(FiltroGlobal2Test, TheHostileTableIsBoundTakenAsANumberOrDateOrRefused) {
    struct Place {
        const char* campo;
        const char* operador;
        const char* plain; // a harmless value: the statements it runs are the intended ones
    };
    const Place places[] = {
        {"USUARIO", "IGUAL", "ANA"},    {"USUARIO", "CONTENDO", "AN"}, {"USUARIO", "DENTRO", "ANA"},
        {"DOCUMENTO", "MAIOR", "NF"},   {"CHAVE", "IGUAL", "1"},       {"CHAVE", "MAIOR", "1"},
        {"DATA", "IGUAL", "10/01/2024"}, {"", "IGUAL", "ANA"},
    };
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    // Runs one filter and returns whether it was accepted; texts receives the statements that ran
    // for it. The row is first entered with harmless content and then overwritten in Q_Criterio,
    // so the value arrives whole, past the controls.
    auto run = [&](const QString& campo, const char* operador, const QString& value, QStringList& texts) {
        app().clearShownMessages();
        dialog = std::make_unique<TF_FiltroGlobal2>();
        hostile::StatementWatch watch(*faults);
        try {
            filter({{"", "USUARIO", QString::fromLatin1(operador), "x", ""}}, true, [&](TF_FiltroGlobal2& d) {
                d.Q_Criterio.edit();
                d.Q_Criterio.fieldByName(QStringLiteral("CAMPO")).setValue(dbaccess::Variant(campo));
                d.Q_Criterio.fieldByName(QStringLiteral("VALOR1")).setValue(dbaccess::Variant(value));
                d.Q_Criterio.post();
            });
        } catch (const platform::SilentAbort&) {
        }
        // Taken before mainTable is put back, or the statements of that reopening would count as
        // the filter's.
        texts = watch.texts();
        const bool accepted = dialog->OK;
        // Put back after a refusal as well as after a success, so that each run starts from the
        // same text; the comparison with the plain run depends on it.
        mainTable.close();
        mainTable.setSql(fixedText + QStringList{QStringLiteral("/* Clausula WHERE */")} + sortText);
        mainTable.open();
        return accepted;
    };
    int tried = 0;
    for (const Place& place : places) {
        const QString campo = QString::fromLatin1(place.campo);
        QStringList intended;
        ASSERT_TRUE(run(campo.isEmpty() ? QStringLiteral("USUARIO") : campo, place.operador,
                        QString::fromLatin1(place.plain), intended));
        for (const hostile::Value& v : hostile::values()) {
            for (bool asFieldName : {false, true}) {
                // Lets exactly one of the two passes through: the field name for the place with an
                // empty name, the value for the others.
                if (asFieldName != campo.isEmpty()) continue;
                SCOPED_TRACE(testing::Message() << place.campo << " " << place.operador << ": " << v.what);
                ++tried;
                QStringList texts;
                const bool accepted = asFieldName ? run(v.text(), place.operador, QString::fromLatin1(place.plain), texts)
                                                  : run(campo, place.operador, v.text(), texts);
                EXPECT_EQ(host.scalar("select count(*) from tarvo_fis.erro_contabilizacao").toInt(), 5);
                if (!accepted) {
                    const QStringList shown = shownTexts();
                    ASSERT_EQ(shown.size(), 1);
                    EXPECT_TRUE(shown[0] == criteriaError || shown[0] == dateError) << shown[0].toStdString();
                    continue;
                }
                EXPECT_FALSE(asFieldName) << "a field the statement does not have was taken";
                EXPECT_TRUE(shownTexts().isEmpty());
                // A number is written into the statement, so its text differs from the plain one
                // by right; only the form of the number can be checked.
                if (campo == "CHAVE") {
                    EXPECT_TRUE(number.match(v.text().trimmed()).hasMatch()) << "taken as a number";
                    continue; // the number itself is the literal
                }
                // A bound value leaves the statement's text as it is, so a text that the plain run
                // did not produce means that the value got into the statement.
                for (const QString& t : texts)
                    EXPECT_TRUE(intended.contains(t)) << "a statement the plain value does not run:\n"
                                                      << t.toStdString();
            }
        }
    }
    std::cout << "[hostile] filter: " << tried << " values tried\n";
}

TEST_F(FiltroGlobal2Test, EditingRulesOfTheRowControls) {
    app().setModalScript([&](QWidget& window) {
        auto& d = static_cast<TF_FiltroGlobal2&>(window);
        EXPECT_EQ(d.windowTitle(), "Filtro");
        EXPECT_EQ(d.DBComboBox1->count(), 5);
        EXPECT_EQ(d.DBComboBox2->itemText(0), "CONTENDO");
        EXPECT_EQ(d.DBComboBox2->itemText(11), "NULO");

        // A new row starts with E, IGUAL and the query's first field.
        QTest::mouseClick(d.DBNavigator1->button(platform::DbNavigator::Insert), Qt::LeftButton);
        EXPECT_EQ(d.Q_Criterio.fieldByName("CONECTOR").asString(), "E");
        EXPECT_EQ(d.Q_Criterio.fieldByName("OPERADOR").asString(), "IGUAL");
        EXPECT_EQ(d.Q_Criterio.fieldByName("CAMPO").asString(), "CHAVE");
        EXPECT_EQ(d.DBComboBox1->currentText(), "CHAVE");

        // The second value opens only for ENTRE; NULO closes the first and empties both.
        choose(d.DBComboBox2, "ENTRE");
        type(d.DBEdit1, "1");
        QTest::mouseClick(d.DBEdit2, Qt::LeftButton);
        EXPECT_FALSE(d.DBEdit2->isReadOnly());
        type(d.DBEdit2, "2");
        EXPECT_EQ(d.Q_Criterio.fieldByName("VALOR2").asString(), "2");
        choose(d.DBComboBox2, "IGUAL");
        EXPECT_TRUE(d.Q_Criterio.fieldByName("VALOR2").isNull());
        EXPECT_EQ(d.Q_Criterio.fieldByName("VALOR1").asString(), "1");
        QTest::mouseClick(d.DBEdit2, Qt::LeftButton);
        EXPECT_TRUE(d.DBEdit2->isReadOnly());
        EXPECT_EQ(d.DBEdit2->cursor().shape(), Qt::ForbiddenCursor);
        choose(d.DBComboBox2, "NULO");
        EXPECT_TRUE(d.Q_Criterio.fieldByName("VALOR1").isNull());
        QTest::mouseClick(d.DBEdit1, Qt::LeftButton);
        EXPECT_TRUE(d.DBEdit1->isReadOnly());

        // A second row goes before the first; the grid shows both, the panel on the current.
        QTest::mouseClick(d.DBNavigator1->button(platform::DbNavigator::Insert), Qt::LeftButton);
        // The new row is still being edited and does not count yet; the click below, which moves
        // to the other row, brings the count to two.
        EXPECT_EQ(d.Q_Criterio.recordCount(), 1);
        EXPECT_EQ(d.DBCtrlGrid1->panel()->geometry().top(), d.DBCtrlGrid1->slotRect(0).top());
        EXPECT_EQ(d.DBCtrlGrid1->rowText(1, "OPERADOR"), "NULO");
        // Clicking the painted second row posts the new one and makes the other current.
        QTest::mouseClick(d.DBCtrlGrid1, Qt::LeftButton, {}, d.DBCtrlGrid1->slotRect(1).center());
        EXPECT_EQ(d.Q_Criterio.recordCount(), 2);
        EXPECT_EQ(d.Q_Criterio.recNo(), 2);
        EXPECT_EQ(d.DBCtrlGrid1->panel()->geometry().top(), d.DBCtrlGrid1->slotRect(1).top());
        EXPECT_EQ(d.DBComboBox2->currentText(), "NULO");

        // Delete asks nothing.
        QTest::mouseClick(d.DBNavigator1->button(platform::DbNavigator::Delete), Qt::LeftButton);
        // Delete removed the current NULO row. The row left still has IGUAL and the default field
        // CHAVE, so the value typed next gives CHAVE = 1.
        EXPECT_EQ(d.Q_Criterio.recordCount(), 1);
        EXPECT_TRUE(app().shownMessages().empty());
        EXPECT_EQ(d.DBComboBox2->currentText(), "IGUAL");
        type(d.DBEdit1, "1");
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
        return d.result();
    });
    dialog->Filtro(mainTable);
    EXPECT_TRUE(dialog->OK);
    EXPECT_EQ(text(mainTable.sql().mid(2, 3)),
              text(QStringList{"/* Clausula WHERE */", "WHERE ", "  \"CHAVE\" = 1"}));
}

} // namespace
