// The parameterised lookup dialog driven as a user drives it (typing, Enter, F3, Esc,
// double clicks, title clicks) over a host database in memory: the value it returns and
// the statement it builds.
#include "lookup/PesquisaGlobal5.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/grid/DbGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContextMenu.h"
#include "platform/ui/SpeedButton.h"
#include "support/HostTestDatabase.h"
#include "support/HostileValues.h"
#include "support/StatementWatch.h"
#include "support/ModuleGuiEnvironment.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <iostream>

using dbaccess::Variant;

namespace {

// The two markers are fixed lines of the built statement: a search puts its condition right after
// this one, and an ordering goes after the other. The tests compare whole statements, so the text
// must match the dialog's to the letter.
QString whereMarker() {
    return QStringLiteral("/* Clausula WHERE */");
}
QString orderByMarker() {
    return QStringLiteral("/* Clausula ORDER BY */");
}

// The lot screen's production-order pick list for December 2024, company 1.
const QString ordersSql = QStringLiteral(
    "select op.id_tabela_pcp \"Ordem Produção\", op.data_programacao \"Data Programação\", "
    "op.descricao \"Descrição\"\n"
    "from tarvo_pcp.tabela_pcp op\n"
    "where op.data_programacao between '01/12/2024' and '31/12/2024' and op.codigo_empresa = 1\n"
    "order by op.data_programacao desc");

// The lot screen's product pick list for production order 0 (every product).
const QString productsSql = QStringLiteral(
    "select * from (\n"
    "select pr.codigo_produto \"Código\", pr.descricao \"Descrição\" from tarvo_ven.produto pr\n"
    "where pr.sequencial_produto in (select it.sequencial_produto from tarvo_pcp.item_tabela_pcp it\n"
    "                                where it.id_tabela_pcp = 0) or 0 = 0\n"
    "union\n"
    "select '0' \"Código\", '<Todos>' \"Descrição\" from dual)\n"
    "order by \"Código\"");

// What the dialog looked like when a step of the user was done.
struct Seen {
    // A snapshot is needed because Open closes the query before it returns, and the list cannot be
    // read after that.
    QStringList sql;
    // Starts at -1, which no grid gives, so a snapshot that was not taken cannot pass for an empty
    // list of 0 rows.
    int rows = -1;
    QStringList columns;
    QStringList firstColumn; // the grid's first column, top to bottom
    QString focus;
    bool visible = false;
    int currentRow = -1; // the grid's current row
};

// A test assigns its steps to user and then calls open(). Open shows the window, and the modal
// script of SetUp runs user on it in place of an event loop and hands back the dialog's result.
// When the steps neither confirm nor find a single match, Open returns null.
class PesquisaGlobal5Test : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialog's connection is the wrapper faults around the host connection, so that
        // StatementWatch can list the statements a search runs. Rows inserted through host are
        // still seen by the dialog, as both use the same database.
        dataBase.adoptHandle(dbaccess::DatabaseHandle(dbaccess::Session::defaultSession(), faults));
        // Order 1004 belongs to company 2 and 1005 is dated November, so ordersSql leaves both
        // out. What remains is 1003, 1002, 1001, newest first, and the double clicks and Down keys
        // of the tests count on that order.
        const struct {
            int id;
            const char* date;
            const char* description;
            int company;
        } orders[] = {
            {1001, "02/12/2024", "OP 1001 - Desossa", 1}, {1002, "05/12/2024", "OP 1002 - Abate", 1},
            {1003, "10/12/2024", "OP 1003 - Desossa", 1}, {1004, "11/12/2024", "OP 1004 - Miúdos", 2},
            {1005, "20/11/2024", "OP 1005 - Desossa", 1},
        };
        for (const auto& o : orders)
            host.exec(QStringLiteral("insert into tarvo_pcp.tabela_pcp (id_tabela_pcp, data_programacao, "
                                     "descricao, codigo_empresa) "
                                     "values (:i, to_date(:d, 'dd/mm/yyyy'), :t, :c)"),
                      {{"i", o.id},
                       {"d", QString::fromUtf8(o.date)},
                       {"t", QString::fromUtf8(o.description)},
                       {"c", o.company}});
        const char* products[][2] = {
            {"1007", "Picanha Bovina"}, {"1014", "picanha suína"}, {"1021", "Contrafilé"},
            {"1028", "CORAÇÃO BOVINO"}, {"1035", "Fraldinha"},     {"1042", "Cupim"},
        };
        int sequence = 0;
        for (const auto& p : products)
            addProduct(++sequence, QString::fromUtf8(p[0]), QString::fromUtf8(p[1]));

        app().setExceptionHandler([this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
        // The reference cast throws if some window other than this dialog is shown modally. The
        // count is raised before the steps run, so a test can prove that Open failed without
        // showing anything.
        app().setModalScript([this](QWidget& window) {
            ++shownCount;
            auto& shown = dynamic_cast<TF_PesquisaGlobal5&>(window);
            if (user) user(shown);
            return shown.result();
        });
        dialog = app().createForm<TF_PesquisaGlobal5>();
        F_PesquisaGlobal5 = dialog;
    }

    // The global pointer is cleared before the dialog is deleted, so it does not point to a dead
    // object. The script and the handler hold this fixture and the Application outlives it, so
    // both must be taken off before the fixture goes.
    void TearDown() override {
        F_PesquisaGlobal5 = nullptr;
        delete dialog;
        app().setModalScript(nullptr);
        app().setExceptionHandler(nullptr);
    }

    static platform::Application& app() { return platform::Application::instance(); }

    // The values are bound, so descriptions with apostrophes or comment signs arrive as they are.
    // SetUp uses the sequences 1 to 6, and a test that adds products goes on from 7.
    void addProduct(int sequence, const QString& code, const QString& description) {
        host.exec(
            QStringLiteral("insert into tarvo_ven.produto (sequencial_produto, codigo_produto, descricao) "
                           "values (:s, :c, :d)"),
            {{"s", sequence}, {"c", code}, {"d", description}});
    }

    Variant open(const QString& sql, int resultField = 1, int defaultField = 2, int defaultOperator = 3,
                 pgStyle style = pgWordSearch, const QString& orderField = {}) {
        return dialog->Open(sql, resultField, defaultField, defaultOperator, style, orderField);
    }

    Seen look() const {
        Seen s;
        s.sql = dialog->Query().sql();
        s.visible = dialog->isVisible();
        const QAbstractItemModel* model = dialog->DBGrid1->model();
        s.rows = model->rowCount();
        for (int c = 0; c < model->columnCount(); ++c)
            s.columns << model->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < s.rows; ++r)
            s.firstColumn << model->index(r, 0).data().toString();
        // QWidget::focusWidget() gives the child that has the focus within its window even when
        // that window is not the active one, so the check does not depend on the window system. It
        // is null when no child has taken the focus, and the name then stays empty.
        if (QWidget* focus = dialog->focusWidget()) s.focus = focus->objectName();
        s.currentRow = dialog->DBGrid1->currentIndex().row();
        return s;
    }

    // The user's typing in the search box, ending with Enter.
    static void search(TF_PesquisaGlobal5& d, const QString& text) {
        d.Word_Search->selectAll();
        QTest::keyClick(d.Word_Search, Qt::Key_Delete);
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(d.Word_Search, char(c.unicode()));
            else // QTest maps ASCII only; an accented letter comes as its text
                QTest::sendKeyEvent(QTest::Click, d.Word_Search, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    }

    // findText gives -1 for a text that is not in the list, and setting index -1 clears the
    // choice. A misspelt operator therefore shows up later, as a search that fails, and not here.
    static void chooseOperator(TF_PesquisaGlobal5& d, const QString& op) {
        d.ComboBox2->setCurrentIndex(d.ComboBox2->findText(op));
    }

    static void chooseField(TF_PesquisaGlobal5& d, const QString& field) {
        d.ComboBox1->setCurrentIndex(d.ComboBox1->findText(field));
    }

    // The middle of the section is used because a press close to its edge could grip the resize
    // handle instead of the title.
    static void clickTitle(TF_PesquisaGlobal5& d, int column) {
        QHeaderView* header = d.DBGrid1->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    static void doubleClickRow(TF_PesquisaGlobal5& d, int row) {
        const QRect cell = d.DBGrid1->visualRect(d.DBGrid1->model()->index(row, 0));
        QTest::mouseClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(d.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // The statement lines the dialog builds around a caller's statement.
    static QStringList wrapped(const QString& sql, const QStringList& where = {},
                               const QStringList& orderBy = {}) {
        // The caller's statement stays one entry even when it has line breaks. Without condition
        // and ordering the list has five entries. A condition goes between the markers and an
        // ordering to the very end, so last() on the dialog's statement gives the ordering when
        // there is one.
        QStringList lines{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), whereMarker()};
        lines << where << orderByMarker() << orderBy;
        return lines;
    }

    // faults is built from host.connection, and C++ initialises members in the order of
    // declaration, so host must stay above it.
    hosttest::HostTestDatabase host;
    std::shared_ptr<dbaccess::FaultyConnection> faults = std::make_shared<dbaccess::FaultyConnection>(host.connection);
    dbaccess::Database dataBase{QStringLiteral("Data_Base"), &dbaccess::Session::defaultSession()};
    TF_PesquisaGlobal5* dialog = nullptr;
    std::function<void(TF_PesquisaGlobal5&)> user;
    int shownCount = 0;
    QStringList errors;
};

// ---- the lot screen's two lookups ----

TEST_F(PesquisaGlobal5Test, ProductionOrderLookupOpensOnTheDateColumnAndReturnsTheOrderNumber) {
    Seen first;
    user = [&](TF_PesquisaGlobal5& d) {
        first = look();
        EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("Data Programação"));
        EXPECT_EQ(d.ComboBox2->currentText(), QStringLiteral("Contendo"));
        EXPECT_TRUE(d.Panel1->isVisible());
        EXPECT_TRUE(d.B_Localiza->isVisible());
        // Grid row 1 is the second of 1003, 1002, 1001. Open returns the first column of that row
        // with its number type kept, while the product lookup below returns a text, so a caller
        // has to be ready for either.
        doubleClickRow(d, 1);
    };
    const Variant result = open(ordersSql);

    EXPECT_EQ(first.sql, wrapped(ordersSql));
    EXPECT_EQ(first.columns, (QStringList{QStringLiteral("Ordem Produção"),
                                          QStringLiteral("Data Programação"), QStringLiteral("Descrição")}));
    EXPECT_EQ(first.firstColumn, (QStringList{"1003", "1002", "1001"})); // the statement's own order
    EXPECT_EQ(first.focus, QStringLiteral("Word_Search"));
    EXPECT_TRUE(result.isNumeric());
    EXPECT_EQ(result.toInt(), 1002);
    EXPECT_FALSE(dialog->Query().isActive());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PesquisaGlobal5Test, ProductLookupSearchesTheDescriptionAndTodosReturnsTheTextZero) {
    QString field, op;
    user = [&](TF_PesquisaGlobal5& d) {
        field = d.ComboBox1->currentText();
        op = d.ComboBox2->currentText();
        search(d, QStringLiteral("<todos>")); // one row: taken at once
    };
    const Variant result = open(productsSql);

    EXPECT_EQ(field, QStringLiteral("Descrição"));
    EXPECT_EQ(op, QStringLiteral("Contendo"));
    EXPECT_EQ(result.type(), Variant::Type::Text);
    EXPECT_EQ(result.toText(), QStringLiteral("0"));
    EXPECT_EQ(dialog->Query().sql(),
              wrapped(productsSql,
                      {QStringLiteral("WHERE Upper(\"Descrição\") LIKE :PESQUISA_VALOR")}));
    EXPECT_FALSE(dialog->Query().isActive());
}

// ---- searching ----

TEST_F(PesquisaGlobal5Test, ASingleMatchIsTakenAtOnceAndMoreOrNoneLeaveTheDialogOpen) {
    // The field rows also tells how the search ends: -1 means that the dialog closed at once, 0
    // that it stayed open over an empty grid. "picanha" finds 1007 and 1014, and Enter takes 1007
    // because the first row is current after a search.
    const struct {
        const char* typed;
        int rows;             // rows listed after the search, while the dialog is open
        const char* firstRow; // the current row then
        const char* result;   // what Open returns after the user's OK (or the single match)
    } cases[] = {
        {"coração", -1, "", "1028"},    // one match: closed without a further OK
        {"picanha", 2, "1007", "1007"}, // two: first row current, Enter in the grid confirms
        {"frango", 0, "", ""},          // none: an empty grid, OK returns null
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Seen after;
        bool stillOpen = false;
        user = [&](TF_PesquisaGlobal5& d) {
            search(d, QString::fromUtf8(c.typed));
            stillOpen = d.isVisible();
            if (!stillOpen) return;
            after = look();
            QTest::keyClick(d.DBGrid1, Qt::Key_Return);
        };
        const Variant result = open(productsSql);
        EXPECT_EQ(result.toText(), QString::fromUtf8(c.result));
        EXPECT_EQ(result.isNull(), QString::fromUtf8(c.result).isEmpty());
        EXPECT_EQ(stillOpen, c.rows >= 0);
        if (c.rows >= 0) {
            EXPECT_EQ(after.rows, c.rows);
            EXPECT_EQ(after.focus, QStringLiteral("DBGrid1")); // Enter in the search box moves on
            if (c.rows > 0) {
                EXPECT_EQ(after.currentRow, 0);
            }
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PesquisaGlobal5Test, ASecondSearchReplacesTheFirstAndATitleClickKeepsIt) {
    Seen afterFirst, afterSecond, afterTitle, afterSameTitle, afterThird;
    user = [&](TF_PesquisaGlobal5& d) {
        search(d, QStringLiteral("a"));
        afterFirst = look();
        chooseField(d, QStringLiteral("Código"));
        chooseOperator(d, QStringLiteral(">="));
        search(d, QStringLiteral("1021"));
        afterSecond = look();
        // A title click orders by the column clicked and keeps the condition of the last search.
        // The same title again changes neither the statement nor the rows: there is no downward
        // order.
        clickTitle(d, 1); // "Descrição"
        afterTitle = look();
        clickTitle(d, 1);
        afterSameTitle = look();
        chooseOperator(d, QStringLiteral("<"));
        search(d, QStringLiteral("1042"));
        afterThird = look();
    };
    // The blanks around the order field are trimmed before the name is quoted; inside the quotes
    // they would belong to the name. This ordering holds for the searches until a title click puts
    // another column in its place.
    open(productsSql, 1, 2, 3, pgWordSearch, QStringLiteral("  Código "));

    const QStringList byCode{QStringLiteral("ORDER BY \"Código\"")};
    const QStringList byDescription{QStringLiteral("ORDER BY \"Descrição\"")};
    EXPECT_EQ(afterFirst.sql,
              wrapped(productsSql,
                      {QStringLiteral("WHERE Upper(\"Descrição\") LIKE :PESQUISA_VALOR")},
                      byCode));
    EXPECT_EQ(afterFirst.rows, 5);
    const QStringList codeAtLeast{QStringLiteral("WHERE Upper(\"Código\") >= :PESQUISA_VALOR")};
    EXPECT_EQ(afterSecond.sql, wrapped(productsSql, codeAtLeast, byCode));
    EXPECT_EQ(afterSecond.firstColumn, (QStringList{"1021", "1028", "1035", "1042"}));
    EXPECT_EQ(afterTitle.sql, wrapped(productsSql, codeAtLeast, byDescription));
    // Capitals sort before small letters here, so CORAÇÃO BOVINO comes ahead of Contrafilé. The
    // codes 1028, 1021, 1042, 1035 thus stand for CORAÇÃO BOVINO, Contrafilé, Cupim and Fraldinha.
    EXPECT_EQ(afterTitle.firstColumn, (QStringList{"1028", "1021", "1042", "1035"}));
    EXPECT_EQ(afterSameTitle.sql, afterTitle.sql);
    EXPECT_EQ(afterSameTitle.firstColumn, afterTitle.firstColumn);
    EXPECT_EQ(
        afterThird.sql,
        wrapped(productsSql, {QStringLiteral("WHERE Upper(\"Código\") < :PESQUISA_VALOR")}, byDescription));
    EXPECT_EQ(afterThird.firstColumn, (QStringList{"0", "1028", "1021", "1035", "1007", "1014"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// The option folds the column and the typed text alike: PICANHA under RadioMinuscula is compared
// in small letters and finds both spellings. Under RadioIdentico nothing is folded, so picanha
// finds 1014 and Picanha finds 1007.
TEST_F(PesquisaGlobal5Test, TheCaseOptionDecidesWhichLettersMatch) {
    const struct {
        QRadioButton* TF_PesquisaGlobal5::*option;
        const char* typed;
        const char* expression;
        QStringList codes;
    } cases[] = {
        {&TF_PesquisaGlobal5::RadioMaiuscula, "picanha", "Upper(\"Descrição\")", {"1007", "1014"}},
        {&TF_PesquisaGlobal5::RadioMaiuscula, "coração", "Upper(\"Descrição\")", {"1028"}},
        {&TF_PesquisaGlobal5::RadioMinuscula, "PICANHA", "Lower(\"Descrição\")", {"1007", "1014"}},
        {&TF_PesquisaGlobal5::RadioIdentico, "picanha", "\"Descrição\"", {"1014"}},
        {&TF_PesquisaGlobal5::RadioIdentico, "Picanha", "\"Descrição\"", {"1007"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Seen after;
        user = [&](TF_PesquisaGlobal5& d) {
            QTest::mouseClick(d.*c.option, Qt::LeftButton);
            chooseOperator(d, QStringLiteral("Iniciado"));
            search(d, QString::fromUtf8(c.typed));
            after = look();
        };
        const Variant result = open(productsSql);
        const QString condition = QStringLiteral("WHERE ") + QString::fromUtf8(c.expression) +
                                  QStringLiteral(" LIKE :PESQUISA_VALOR");
        EXPECT_EQ(dialog->Query().sql(), wrapped(productsSql, {condition}));
        // One expected code means that the search closed the dialog and the code is the value of
        // Open. With two the dialog stayed open and nobody confirmed, hence the null result and
        // the comparison with the listed rows.
        if (c.codes.size() == 1) {
            EXPECT_EQ(result.toText(), c.codes.front());
        } else {
            EXPECT_EQ(after.firstColumn, c.codes);
            EXPECT_TRUE(result.isNull());
        }
    }
}

TEST_F(PesquisaGlobal5Test, TheOperatorsCompareTheTrimmedTextAsABoundValue) {
    // The three LIKE operators share one comparison and differ in where the % is put: 12% for a
    // beginning, %12 for an end, %12% for anywhere. The other six bind the plain text. In all nine
    // the blanks around 12 are gone.
    const struct {
        const char* op;
        const char* comparison;
        const char* bound;
    } cases[] = {
        {"Iniciado", "LIKE :PESQUISA_VALOR", "12%"},
        {"Finalizado", "LIKE :PESQUISA_VALOR", "%12"},
        {"Contendo", "LIKE :PESQUISA_VALOR", "%12%"},
        {"=", "= :PESQUISA_VALOR", "12"},
        {"<", "< :PESQUISA_VALOR", "12"},
        {"<=", "<= :PESQUISA_VALOR", "12"},
        {">", "> :PESQUISA_VALOR", "12"},
        {">=", ">= :PESQUISA_VALOR", "12"},
        {"<>", "<> :PESQUISA_VALOR", "12"},
    };
    for (const auto& c : cases) {
        const TPredicado p = TF_PesquisaGlobal5::Predicado(QString::fromUtf8(c.op), QStringLiteral("  12 "));
        EXPECT_EQ(p.comparacao, QString::fromUtf8(c.comparison)) << c.op;
        EXPECT_EQ(p.valor, QString::fromUtf8(c.bound)) << c.op;
    }
    // The typed text's own wildcards stay wildcards.
    EXPECT_EQ(TF_PesquisaGlobal5::Predicado(QStringLiteral("Contendo"), QStringLiteral("5%_\\")).valor,
              QStringLiteral("%5%_\\%"));

    // "Iniciado" with 12 between blanks finds the codes that begin with 12, not those holding it.
    addProduct(7, QStringLiteral("1200"), QStringLiteral("Acém"));
    // 3124 contains 12 but does not begin with it. If it were found too there would be two rows,
    // the dialog would stay open and the value would be null.
    addProduct(8, QStringLiteral("3124"), QStringLiteral("Músculo"));
    user = [&](TF_PesquisaGlobal5& d) {
        chooseField(d, QStringLiteral("Código"));
        chooseOperator(d, QStringLiteral("Iniciado"));
        search(d, QStringLiteral("  12 "));
    };
    EXPECT_EQ(open(productsSql).toText(), QStringLiteral("1200"));
}

TEST_F(PesquisaGlobal5Test, HostileTextStaysABoundValueAndNeverChangesTheStatement) {
    // Some of the new rows are near twins: 2001 and 2002 differ by a percent sign. "ta 5_ m" finds
    // 2002, where the underscore stands for the 0, but not 2001, where a percent sign comes
    // between the 0 and the blank.
    addProduct(7, QStringLiteral("2001"), QStringLiteral("Paleta 50% magra"));
    addProduct(8, QStringLiteral("2002"), QStringLiteral("Paleta 50 magra"));
    addProduct(9, QStringLiteral("2003"), QStringLiteral("Costela d'Ouro"));
    addProduct(10, QStringLiteral("2004"), QStringLiteral("Lombo_A"));
    addProduct(11, QStringLiteral("2005"), QStringLiteral("LomboXA"));
    addProduct(12, QStringLiteral("2006"), QStringLiteral("Bife -- /* fino */; drop"));
    const QStringList condition{
        QStringLiteral("WHERE Upper(\"Descrição\") LIKE :PESQUISA_VALOR")};
    const struct {
        const char* typed;
        const char* result; // the single match, or empty for none
    } cases[] = {
        {"d'ouro", "2003"}, {"' OR '1'='1", ""},
        {"--", "2006"},     {"/* fino */", "2006"},
        {"; drop", "2006"}, {"\\", ""},
        {"'; delete from tarvo_ven.produto; --", ""},
        // A typed "%" or "_" is a wildcard, as users of this dialog type them.
        {"costela%ouro", "2003"}, {"ta 5_ m", "2002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Seen after;
        user = [&](TF_PesquisaGlobal5& d) {
            search(d, QString::fromUtf8(c.typed));
            if (d.isVisible()) after = look();
        };
        const Variant result = open(productsSql);
        // The built statement is the same for the nine texts, since what is typed goes into the
        // bound value alone.
        EXPECT_EQ(dialog->Query().sql(), wrapped(productsSql, condition));
        EXPECT_EQ(result.toText(), QString::fromUtf8(c.result));
        if (result.isNull()) {
            EXPECT_EQ(after.rows, 0);
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(host.scalar(QStringLiteral("select count(*) from tarvo_ven.produto")).toInt(), 12);

    // On a numeric column "=" hands the text to the database to convert: a text that is no
    // number finds nothing (or raises the database's own conversion error), a number finds its row.
    Seen after;
    bool stillOpen = false;
    user = [&](TF_PesquisaGlobal5& d) {
        // Without case folding the column stands bare in the condition, so the bound text is
        // compared with the number column itself and not with an upper-cased text of it.
        QTest::mouseClick(d.RadioIdentico, Qt::LeftButton);
        chooseField(d, QStringLiteral("Ordem Produção"));
        chooseOperator(d, QStringLiteral("="));
        search(d, QStringLiteral("' OR '1'='1"));
        after = look();
        stillOpen = d.isVisible();
        // The blanks are trimmed away, the number is found and the single match ends the dialog,
        // so the search that found nothing does not hinder the next one.
        search(d, QStringLiteral(" 1002 "));
    };
    EXPECT_EQ(open(ordersSql).toInt(), 1002);
    EXPECT_EQ(after.sql, wrapped(ordersSql, {QStringLiteral("WHERE \"Ordem Produção\" = :PESQUISA_VALOR")}));
    EXPECT_EQ(after.rows, 0);
    EXPECT_TRUE(stillOpen);
    EXPECT_LE(errors.size(), 1);
}

// The shared table of hostile values pasted into the search box of the order lookup, on its
// text and on its number column: the search runs no statement but those a plain search
// runs and changes no row; a text the number column cannot read is refused by the
// database's own conversion error, through the error dialog.
TEST_F(PesquisaGlobal5Test, TheHostileTableRunsOnlyTheIntendedStatement) {
    const int orders = host.scalar(QStringLiteral("select count(*) from tarvo_pcp.tabela_pcp")).toInt();
    int tried = 0;
    for (const char* field : {"Descrição", "Ordem Produção"}) {
        const QString column = QString::fromUtf8(field);
        auto run = [&](const QString& typed, QStringList& texts) {
            user = [&](TF_PesquisaGlobal5& d) {
                QTest::mouseClick(d.RadioIdentico, Qt::LeftButton);
                chooseField(d, column);
                chooseOperator(d, QStringLiteral("="));
                // The watch starts after the field and the operator are chosen, so it lists the
                // statements of the search and not those that Open ran before.
                hostile::StatementWatch watch(*faults);
                d.Word_Search->setText(typed);
                QTest::keyClick(d.Word_Search, Qt::Key_Return);
                texts = watch.texts();
                if (d.isVisible()) QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
            };
            open(ordersSql);
        };
        QStringList intended;
        run(QStringLiteral("1001"), intended);
        // The statements of a plain search for 1001 on the same field are the yardstick for the
        // values below. With an empty yardstick the comparison would reject any statement at all,
        // so the test stops here.
        ASSERT_FALSE(intended.isEmpty());
        for (const hostile::Value& v : hostile::values()) {
            SCOPED_TRACE(testing::Message() << field << ": " << v.what);
            ++tried;
            errors.clear();
            QStringList texts;
            run(v.text(), texts);
            for (const QString& t : texts)
                EXPECT_TRUE(intended.contains(t)) << "not a statement of the search:\n" << t.toStdString();
            EXPECT_LE(errors.size(), 1);
        }
    }
    EXPECT_EQ(host.scalar(QStringLiteral("select count(*) from tarvo_pcp.tabela_pcp")).toInt(), orders);
    std::cout << "[hostile] order lookup: " << tried << " values tried\n";
}

TEST_F(PesquisaGlobal5Test, ARejectedSearchReachesTheErrorHandlerAndTheNextSearchWorks) {
    Seen failed, recovered;
    bool waitCursorLeft = true;
    user = [&](TF_PesquisaGlobal5& d) {
        d.ComboBox2->setCurrentIndex(-1); // no operator: no valid comparison
        search(d, QStringLiteral("picanha"));
        failed = look();
        // The wait cursor must be taken off on the failing path too, as an override cursor left
        // behind would stay over the whole application. The variable starts as true, so a step
        // that did not run cannot pass.
        waitCursorLeft = QGuiApplication::overrideCursor() != nullptr;
        chooseOperator(d, QStringLiteral("Contendo"));
        search(d, QStringLiteral("picanha"));
        recovered = look();
    };
    open(productsSql);

    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(waitCursorLeft);
    EXPECT_EQ(failed.rows, 0);
    EXPECT_TRUE(failed.visible);
    EXPECT_EQ(recovered.rows, 2);
    EXPECT_EQ(recovered.sql,
              wrapped(productsSql,
                      {QStringLiteral("WHERE Upper(\"Descrição\") LIKE :PESQUISA_VALOR")}));
}

TEST_F(PesquisaGlobal5Test, ABadCallerStatementLeavesOpenBeforeTheDialogShows) {
    EXPECT_THROW(open(QStringLiteral("select no_such_column from tarvo_ven.produto")),
                 dbaccess::DatabaseError);
    // Open runs the caller's statement before it shows the window, so a mistake in it reaches the
    // caller as an exception and the modal script is not called. The query is closed on that path
    // as well.
    EXPECT_EQ(shownCount, 0);
    EXPECT_FALSE(dialog->Query().isActive());
}

// ---- confirming and cancelling ----

TEST_F(PesquisaGlobal5Test, EveryWayOfCancellingReturnsNullAndClosesTheQuery) {
    const std::pair<const char*, std::function<void(TF_PesquisaGlobal5&)>> ways[] = {
        {"Esc in the search box",
         [](TF_PesquisaGlobal5& d) { QTest::keyClick(d.Word_Search, Qt::Key_Escape); }},
        {"Esc in the grid", [](TF_PesquisaGlobal5& d) { QTest::keyClick(d.DBGrid1, Qt::Key_Escape); }},
        {"Cancela button", [](TF_PesquisaGlobal5& d) { QTest::mouseClick(d.B_Cancela, Qt::LeftButton); }},
        {"Cancela menu item", [](TF_PesquisaGlobal5& d) { d.Cancela1->trigger(); }},
        {"closing the window", [](TF_PesquisaGlobal5& d) { d.close(); }},
    };
    for (const auto& way : ways) {
        const auto& what = way.first;
        const auto& cancel = way.second; // named: the lambda below captures it
        SCOPED_TRACE(what);
        bool closed = false;
        user = [&](TF_PesquisaGlobal5& d) {
            // Down makes the second row current, so the null value comes from the cancel and not
            // from the lack of a row to return.
            QTest::keyClick(d.DBGrid1, Qt::Key_Down);
            cancel(d);
            closed = !d.isVisible();
        };
        EXPECT_TRUE(open(ordersSql).isNull());
        EXPECT_TRUE(closed);
        EXPECT_FALSE(dialog->Query().isActive());
    }
}

TEST_F(PesquisaGlobal5Test, EnterConfirmsFromTheGridTheListsAndTheCaseOptions) {
    // The search box is absent because Enter searches there. In these four places Enter means OK
    // and takes the grid's current row, even when the key goes to another control than the grid.
    const std::pair<const char*, std::function<QWidget*(TF_PesquisaGlobal5&)>> places[] = {
        {"grid", [](TF_PesquisaGlobal5& d) -> QWidget* { return d.DBGrid1; }},
        {"field list", [](TF_PesquisaGlobal5& d) -> QWidget* { return d.ComboBox1; }},
        {"operator list", [](TF_PesquisaGlobal5& d) -> QWidget* { return d.ComboBox2; }},
        {"case option", [](TF_PesquisaGlobal5& d) -> QWidget* { return d.RadioIdentico; }},
    };
    for (const auto& entry : places) {
        const auto& what = entry.first;
        const auto& place = entry.second; // named: the lambda below captures it
        SCOPED_TRACE(what);
        user = [&](TF_PesquisaGlobal5& d) {
            QTest::keyClick(d.DBGrid1, Qt::Key_Down); // second row
            QTest::keyClick(place(d), Qt::Key_Return);
        };
        EXPECT_EQ(open(ordersSql).toInt(), 1002);
    }
    // OK over an empty list returns null.
    user = [&](TF_PesquisaGlobal5& d) {
        search(d, QStringLiteral("nada disso"));
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    };
    EXPECT_TRUE(open(ordersSql).isNull());
}

TEST_F(PesquisaGlobal5Test, F3AndEnterSearchEvenWithAnEmptyBoxWhoseButtonIsDisabled) {
    Seen afterF3;
    // Both start as the opposite of what is expected, so the checks fail if the steps do not run.
    bool enabledEmpty = true, enabledBlank = false;
    user = [&](TF_PesquisaGlobal5& d) {
        d.Word_Search->clear();
        enabledEmpty = d.B_Localiza->isEnabled();
        QTest::keyClick(d.Word_Search, Qt::Key_Space);
        enabledBlank = d.B_Localiza->isEnabled();
        d.Word_Search->clear();
        chooseOperator(d, QStringLiteral("Iniciado"));
        QTest::keyClick(d.DBGrid1, Qt::Key_F3); // from the grid, with nothing typed
        afterF3 = look();
    };
    open(productsSql);

    EXPECT_FALSE(enabledEmpty);
    EXPECT_TRUE(enabledBlank); // a blank counts
    EXPECT_EQ(afterF3.sql,
              wrapped(productsSql,
                      {QStringLiteral("WHERE Upper(\"Descrição\") LIKE :PESQUISA_VALOR")}));
    EXPECT_EQ(afterF3.rows, 7); // every row
}

// ---- what one call leaves to the next ----

TEST_F(PesquisaGlobal5Test, TheSearchTextAndCaseOptionStayAndASingleStyleCallKeepsTheLists) {
    // "Picanha" finds two rows, so the dialog stays open for the title click. Together these steps
    // leave a condition, an ordering, an operator, a case option and a text behind, and the two
    // calls that follow show which of them are kept.
    user = [&](TF_PesquisaGlobal5& d) {
        QTest::mouseClick(d.RadioMinuscula, Qt::LeftButton);
        chooseOperator(d, QStringLiteral("Iniciado"));
        search(d, QStringLiteral("Picanha"));
        clickTitle(d, 1);
    };
    open(productsSql);

    // A browse-only call: no panel, F3 does nothing, the grid has the focus.
    Seen single;
    QStringList fields;
    QString op;
    user = [&](TF_PesquisaGlobal5& d) {
        QTest::keyClick(d.DBGrid1, Qt::Key_F3);
        single = look();
        for (int i = 0; i < d.ComboBox1->count(); ++i)
            fields << d.ComboBox1->itemText(i);
        op = d.ComboBox2->currentText();
        EXPECT_FALSE(d.Panel1->isVisible());
        EXPECT_FALSE(d.B_Localiza->isVisible());
    };
    // In this style the field and operator lists are left as the previous call filled them, which
    // is why they still name the product columns although the orders are shown.
    EXPECT_TRUE(open(ordersSql, 1, 1, 1, pgSingle).isNull());
    EXPECT_EQ(single.sql, wrapped(ordersSql)); // nothing searched, nothing ordered
    EXPECT_EQ(single.focus, QStringLiteral("DBGrid1"));
    EXPECT_EQ(fields, (QStringList{QStringLiteral("Código"), QStringLiteral("Descrição")}));
    EXPECT_EQ(op, QStringLiteral("Iniciado"));
    EXPECT_EQ(dialog->Tag, 0);

    // The next search call: the text shown again, all selected; the case option as left.
    QString shownText, selected;
    bool lower = false;
    Seen again;
    user = [&](TF_PesquisaGlobal5& d) {
        shownText = d.Word_Search->text();
        selected = d.Word_Search->selectedText();
        lower = d.RadioMinuscula->isChecked();
        again = look();
    };
    open(productsSql);
    EXPECT_EQ(shownText, QStringLiteral("Picanha"));
    EXPECT_EQ(selected, QStringLiteral("Picanha"));
    EXPECT_TRUE(lower);
    EXPECT_EQ(again.sql, wrapped(productsSql)); // the condition and ordering were not kept
    EXPECT_EQ(again.focus, QStringLiteral("Word_Search"));
    EXPECT_EQ(dialog->Tag, 1);
}

// Positions count the statement's own columns: Descrição is 1, ROWID 2 and Código 3, so 3 means
// Código both as the result and as the search field. The grid and the field list leave ROWID out,
// and Código is the second entry there.
TEST_F(PesquisaGlobal5Test, ARowIdColumnCountsInThePositionsButIsNeitherShownNorSearchable) {
    const QString sql = QStringLiteral("select descricao \"Descrição\", rowid, codigo_produto \"Código\" "
                                       "from tarvo_ven.produto order by codigo_produto");
    QStringList fields;
    QString selectedField;
    Seen shown;
    user = [&](TF_PesquisaGlobal5& d) {
        for (int i = 0; i < d.ComboBox1->count(); ++i)
            fields << d.ComboBox1->itemText(i);
        selectedField = d.ComboBox1->currentText();
        shown = look();
        clickTitle(d, 1); // the second column shown is "Código"
        // The single match closes the dialog, and the ordering set by the title click is still the
        // last line of the statement.
        search(d, QStringLiteral("1021"));
    };
    const Variant result = open(sql, 3, 3, 4);

    EXPECT_EQ(fields, (QStringList{QStringLiteral("Descrição"), QStringLiteral("Código")}));
    EXPECT_EQ(selectedField, QStringLiteral("Código"));
    EXPECT_EQ(shown.columns, (QStringList{QStringLiteral("Descrição"), QStringLiteral("Código")}));
    EXPECT_EQ(dialog->Query().sql().last(), QStringLiteral("ORDER BY \"Código\""));
    EXPECT_EQ(result.toText(), QStringLiteral("1021"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A default outside the columns, or on the ROWID itself, leaves the first column selected.
TEST_F(PesquisaGlobal5Test, ADefaultFieldOutsideTheColumnsSearchesTheFirstColumn) {
    const QString sql = QStringLiteral("select rowid, codigo_produto \"Código\", descricao \"Descrição\" "
                                       "from tarvo_ven.produto");
    // The statement has three columns: 0 lies before them, 1 is the ROWID, and 4 and 99 lie past
    // the end. None of these can be searched, so the choice falls on Código, the first column
    // offered, and Open does not fail.
    for (const int defaultField : {0, 1, 4, 99}) {
        SCOPED_TRACE(defaultField);
        QString selected;
        user = [&](TF_PesquisaGlobal5& d) { selected = d.ComboBox1->currentText(); };
        open(sql, 2, defaultField, 4);
        EXPECT_EQ(selected, QStringLiteral("Código"));
    }
}

} // namespace
