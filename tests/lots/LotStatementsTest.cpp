// The lot statements run unchanged on host databases built for their cases.
#include "LotFixture.h"

#include "data/DatabaseHelpers.h"
#include "lots/LotStatements.h"
#include "platform/db/DateTime.h"
#include "platform/db/UpdateSql.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using dbaccess::DateTime;
using dbaccess::Variant;
using hosttest::HostResult;
using hosttest::HostTestDatabase;
using hosttest::Params;
using lotstest::dayD;

// The statements come as lists of lines; joining them with newlines, not blanks, leaves whole-line
// markers such as the ORDER BY one on lines of their own.
QString sql(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

// Takes the column row by row without sorting or dropping repeats, so comparing the result with an
// expected vector checks membership, order and duplicates at once.
std::vector<std::int64_t> ids(const HostResult& r, const QString& column) {
    std::vector<std::int64_t> out;
    for (std::size_t i = 0; i < r.rows.size(); ++i)
        out.push_back(r.at(i, column).toInt());
    return out;
}

// Finds the first row with this id, so a check need not know where the row falls in the list. When
// there is none it records a non-fatal failure and returns 0: the test goes on and is reported as
// failed, though the row index it then uses is not the one asked for.
std::size_t rowOf(const HostResult& r, const QString& column, std::int64_t id) {
    for (std::size_t i = 0; i < r.rows.size(); ++i)
        if (r.at(i, column).toInt() == id) return i;
    ADD_FAILURE() << "no row with " << column.toStdString() << " = " << id;
    return 0;
}

// ---- MainTable ----------------------------------------------------------------------

struct LotListCase {
    // Also becomes the last part of the test's name through caseName, so it must be unique in the
    // table and hold nothing but letters, digits and underscores.
    const char* name;
    QString states; // one character per code in the scratch list, in order
    // Day numbers of the period's first and last day. Both days belong to the period: first = last
    // = dayD still lists what was made during dayD.
    double first, last;
    // The product code as text, not a number; "0" stands for any product.
    Variant product;
    // The production order's number, where 0 stands for any order.
    Variant order;
    std::int64_t company;
    std::vector<std::int64_t> expected; // lot ids, in the list's order
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LotListCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const LotListCase& c, std::ostream* out) {
    *out << c.name;
}

// The cases check one another. The open lots {4, 1, 6, 5} and the closed or inconsistent ones {9,
// 8, 3, 2} together make the eight lots of the first case, and lot 7 appears only under company 2.
// Likewise {8, 2, 1} is what product 1007 leaves of order 1001's {9, 8, 4, 2, 1}. A lot added to
// the shared fixture can therefore change several rows here.
const LotListCase lotListCases[] = {
    {"AllStatesAnyProductAnyOrder", "FAI", dayD - 1, dayD, "0", 0, 1, {9, 8, 4, 3, 2, 1, 6, 5}},
    {"EmptyStateListListsNothing", "", dayD - 1, dayD, "0", 0, 1, {}},
    {"OpenOnlyFirstDayAtAnyTimeInside", "A", dayD - 1, dayD, "0", 0, 1, {4, 1, 6, 5}},
    {"ClosedAndInconsistent", "FI", dayD - 1, dayD, "0", 0, 1, {9, 8, 3, 2}},
    {"OneProduct", "FAI", dayD - 1, dayD, "1014", 0, 1, {4, 3}},
    {"UnknownProduct", "FAI", dayD - 1, dayD, "9999", 0, 1, {}},
    {"OrderListsEachLotOnce", "FAI", dayD - 1, dayD, "0", 1002, 1, {2}},
    {"OrderWithManyLots", "FAI", dayD - 1, dayD, "0", 1001, 1, {9, 8, 4, 2, 1}},
    {"OrderAndProduct", "FAI", dayD - 1, dayD, "1007", 1001, 1, {8, 2, 1}},
    // The whole of the last day is in the period, whatever a lot's time of day.
    {"LastDayWithTimeOfDayFallsInside", "A", dayD, dayD, "0", 0, 1, {4, 1, 6}},
    {"LastDayNextPeriodHoldsIt", "A", dayD, dayD + 1, "0", 0, 1, {4, 1, 6}},
    {"OneDayPeriodHoldsItsLotWithATimeOfDay", "A", dayD - 1, dayD - 1, "0", 0, 1, {5}},
    {"OtherCompany", "FAI", dayD - 1, dayD, "0", 0, 2, {7}},
};

// Holds no state of its own: the base class supplies the case, and the test body builds a fresh
// database, so no case sees the states another one inserted.
class LotList : public ::testing::TestWithParam<LotListCase> {};

// Runs the list statement for one row of the table. The states do not travel as parameters: the
// statement reads them from the scratch table, so they have to be in place before the select.
TEST_P(LotList, KeepsTheLotsOfTheFilterInSequenceOrder) {
    const LotListCase& c = GetParam();
    auto host = lotstest::lotDatabase();
    // Clears the codes under key 1 first, so that the list holds exactly the case's states. For
    // the case with no states the loop below inserts nothing and the statement must list nothing,
    // not everything.
    host->exec(QStringLiteral("delete from tarvo.clausula_in where chave = 1"));
    for (QChar state : c.states)
        host->exec(QStringLiteral("insert into tarvo.clausula_in (chave, caracter) values (1, :c)"),
                   {{QStringLiteral("c"), QString(state)}});
    const HostResult r = host->select(sql(lots::MainTableSql()), {{"data_inicial", DateTime(c.first)},
                                                                  {"data_final", DateTime(c.last)},
                                                                  {"codigo_empresa", c.company},
                                                                  {"codigo_produto", c.product},
                                                                  {"id_tabela_pcp", c.order}});
    // An ordered comparison: the right lots in another sequence fail too, and so does a lot listed
    // twice, which is what OrderListsEachLotOnce relies on.
    EXPECT_EQ(ids(r, QStringLiteral("ID_LOTE_SEPARACAO")), c.expected);
}

// Gives each case a readable name in place of its index, as in
// Filters/LotList.KeepsTheLotsOfTheFilterInSequenceOrder/OneProduct.
std::string caseName(const ::testing::TestParamInfo<LotListCase>& c) {
    return c.param.name;
}

// Makes one test from each row of the table, so a new case needs only a new row.
INSTANTIATE_TEST_SUITE_P(Filters, LotList, ::testing::ValuesIn(lotListCases), caseName);

// Runs the list once with the widest filter of company 1 (all three states, any product, any
// order, both days) and lets each test read single values from that one result.
class LotListValues : public ::testing::Test {
protected:
    void SetUp() override {
        // The three state codes go in before the select below, because the statement looks them up
        // while it runs; a state left out would drop its lots from the result and make value()
        // fail for them.
        host->exec(QStringLiteral("insert into tarvo.clausula_in (chave, caracter) values (1, 'A')"));
        host->exec(QStringLiteral("insert into tarvo.clausula_in (chave, caracter) values (1, 'F')"));
        host->exec(QStringLiteral("insert into tarvo.clausula_in (chave, caracter) values (1, 'I')"));
        list = host->select(sql(lots::MainTableSql()), {{"data_inicial", DateTime(dayD - 1)},
                                                        {"data_final", DateTime(dayD)},
                                                        {"codigo_empresa", 1},
                                                        {"codigo_produto", "0"},
                                                        {"id_tabela_pcp", 0}});
    }
    // Looks the lot up by its id, so these checks do not depend on the list's order. A lot missing
    // from the list is reported by rowOf.
    const Variant& value(std::int64_t lot, const char* column) {
        return list.at(rowOf(list, QStringLiteral("ID_LOTE_SEPARACAO"), lot), QString::fromLatin1(column));
    }

    // Built with the fixture object, thus before SetUp uses it. GoogleTest creates a new fixture
    // object for each test, so each one starts from a fresh database.
    std::unique_ptr<HostTestDatabase> host = lotstest::lotDatabase();
    HostResult list;
};

TEST_F(LotListValues, ColumnsComeInTheirOrder) {
    // Compares names and positions: a column moved, renamed or added in the statement fails here
    // even when all the values are still right.
    EXPECT_EQ(list.columns,
              (QStringList{"ID_LOTE_SEPARACAO", "CODIGO_PRODUTO", "DESCRICAO", "PESO_LIMITE_LOTE",
                           "PESO_PRODUZIDO", "TOTAL_AMOSTRAS", "DATA_LOTE", "SEQUENCIA_LOTE",
                           "USUARIO_ALTERACAO_PESO", "DATA_ALTERACAO_PESO", "LOTE_COMPLETO",
                           "TOTAL_AMOSTRAS_GERADAS", "FORMATACAO_LOTE", "SITUACAO", "NUMERO_LOTE"}));
}

TEST_F(LotListValues, DerivedValues) {
    // Lot 1: format 1 through order 1001; one sample, one null AMOSTRA, one "N".
    EXPECT_EQ(value(1, "FORMATACAO_LOTE").toInt(), 1);
    // The layout for format 1: 131224 is the lot's day, 13/12/24, and 0007 its sequence. Lot 3
    // below, of the same day but without a format, shows the default layout instead.
    EXPECT_EQ(value(1, "NUMERO_LOTE").toText(), QStringLiteral("1312240007"));
    EXPECT_EQ(value(1, "TOTAL_AMOSTRAS_GERADAS").toInt(), 1);
    EXPECT_EQ(value(1, "LOTE_COMPLETO").toInt(), 0);
    EXPECT_EQ(value(1, "DESCRICAO").toText(), QStringLiteral("Picanha bovina resfriada"));
    // Lot 2: the greatest format over its pre-labels' orders (1 and 9); the long number is
    // cut to 40 characters; produced weight equal to the limit completes the lot.
    EXPECT_EQ(value(2, "FORMATACAO_LOTE").toInt(), 9);
    // The lone "D" at the end is the 40th character, where the cut falls in the middle of the
    // text.
    EXPECT_EQ(value(2, "NUMERO_LOTE").toText(), QStringLiteral("LOTE DE PRODUCAO 1007 SEQUENCIA 000008 D"));
    EXPECT_EQ(value(2, "TOTAL_AMOSTRAS_GERADAS").toInt(), 3);
    EXPECT_EQ(value(2, "LOTE_COMPLETO").toInt(), 1);
    // Lots 3 (no pre-labels) and 4 (destination without format): null format, and the lot
    // number function still gives its default layout.
    EXPECT_TRUE(value(3, "FORMATACAO_LOTE").isNull());
    // The default layout is the date as year, month and day, then the product code, then the
    // sequence. Lots 3 and 4 share day and product and differ only in the sequence, 0009 and 0010,
    // which is also why lot 4 stands before lot 3 in the list.
    EXPECT_EQ(value(3, "NUMERO_LOTE").toText(), QStringLiteral("20241213-1014-0009"));
    EXPECT_EQ(value(3, "TOTAL_AMOSTRAS_GERADAS").toInt(), 0);
    EXPECT_TRUE(value(4, "FORMATACAO_LOTE").isNull());
    EXPECT_EQ(value(4, "NUMERO_LOTE").toText(), QStringLiteral("20241213-1014-0010"));
    EXPECT_EQ(value(4, "LOTE_COMPLETO").toInt(), 1);
}

// Cuts the statement at its ORDER BY marker, puts a WHERE section in between and joins the parts
// again. This works only while the marker stays a line of its own and the text before it can still
// take a WHERE, so the outermost select must not have one already.
TEST(LotListFilterSection, FilterAppendedAfterTheSelectRunsAndKeepsTheOrder) {
    auto host = lotstest::lotDatabase();
    host->exec(QStringLiteral("insert into tarvo.clausula_in (chave, caracter) values (1, 'A')"));
    QStringList lines = lots::MainTableSql();
    // Matches a whole line, not a part of one. A marker that is missing gives -1 and one on the
    // first line gives 0; the assertion below refuses both, since neither leaves a select to
    // filter.
    const auto orderAt = lines.indexOf(QStringLiteral("/* Clausula ORDER BY */"));
    ASSERT_GT(orderAt, 0);
    // The tail is saved before the list is cut on the next line, as it is put back behind the
    // filter.
    const QStringList order = lines.mid(orderAt);
    lines = lines.mid(0, orderAt);
    lines << QStringLiteral("/* Clausula WHERE */") << QStringLiteral("WHERE ")
          << QStringLiteral("  \"PESO_PRODUZIDO\" > 0") << order;
    const HostResult r = host->select(sql(lines), {{"data_inicial", DateTime(dayD - 1)},
                                                   {"data_final", DateTime(dayD)},
                                                   {"codigo_empresa", 1},
                                                   {"codigo_produto", "0"},
                                                   {"id_tabela_pcp", 0}});
    // The open lots of this period are 4, 1, 6 and 5. The filter on the produced weight removes 6
    // and 5, and the other two keep their order, so the ORDER BY still applies after the inserted
    // section.
    EXPECT_EQ(ids(r, QStringLiteral("ID_LOTE_SEPARACAO")), (std::vector<std::int64_t>{4, 1}));
}

// The update names the limit as it was read along with the lot's id, and changes the row only
// while the stored limit still equals it. The number of rows written tells a caller whether the
// save took place: 0 means that the limit was changed meanwhile or that the lot is gone.
TEST(LotUpdate, WritesTheWeightLimitAndItsStampOnlyOverTheLimitAsRead) {
    auto host = lotstest::lotDatabase();
    // Gives lot 3 an empty limit for the null case below. In SQL a plain comparison of null with
    // null is not true, so a simple equality in the statement would refuse that row although
    // nothing had changed.
    host->exec(QStringLiteral(
        "update tarvo_pcp.lote_separacao set peso_limite_lote = null where id_lote_separacao = 3"));
    // The cases share one database and run in turn; each lot appears once, so no case meets a
    // limit written by an earlier one.
    struct Case {
        int lot;
        Variant limitAsRead;
        // The expected count of updated rows, 1 or 0.
        int written;
    } const cases[] = {
        {1, 500, 1},       // stored 500: written
        {4, 299.999, 0},   // stored 300: another limit was saved meanwhile, nothing written
        {3, Variant(), 1}, // no limit read, none stored: written
        {5, Variant(), 0}, // no limit read, 300 stored meanwhile
        {99, 500, 0},      // the lot is gone
    };
    for (const Case& c : cases) {
        // Read before the update, so that a refused write can be shown to have left the limit as
        // it was.
        const QString limitBefore =
            host->scalar(QStringLiteral("select peso_limite_lote from tarvo_pcp.lote_separacao where "
                                        "id_lote_separacao = :id"),
                         {{"id", c.lot}})
                .toText();
        EXPECT_EQ(
            host->exec(sql(lots::UPD_MainTableModifySql()), {{"PESO_LIMITE_LOTE", 650.5},
                                                             {"DATA_ALTERACAO_PESO", DateTime(dayD + 0.5)},
                                                             {"USUARIO_ALTERACAO_PESO", "SUPERVISOR"},
                                                             {"OLD_ID_LOTE_SEPARACAO", c.lot},
                                                             {"OLD_PESO_LIMITE_LOTE", c.limitAsRead}}),
            c.written)
            << "lot " << c.lot;
        const HostResult r =
            host->select(QStringLiteral("select peso_limite_lote, data_alteracao_peso, "
                                        "usuario_alteracao_peso from tarvo_pcp.lote_separacao "
                                        "where id_lote_separacao = :id"),
                         {{"id", c.lot}});
        // Lot 99 has no row to read back; for it the count of 0 is the whole check.
        if (r.rows.empty()) continue;
        if (c.written) {
            EXPECT_DOUBLE_EQ(r.at(0, "PESO_LIMITE_LOTE").toReal(), 650.5);
            EXPECT_DOUBLE_EQ(r.at(0, "DATA_ALTERACAO_PESO").toReal(), dayD + 0.5);
            EXPECT_EQ(r.at(0, "USUARIO_ALTERACAO_PESO").toText(), QStringLiteral("SUPERVISOR"));
        } else {
            EXPECT_EQ(r.at(0, "PESO_LIMITE_LOTE").toText(), limitBefore) << "lot " << c.lot;
            // The fixture leaves this stamp empty, so any name here would mean that the refused
            // update had touched the row.
            EXPECT_TRUE(r.at(0, "USUARIO_ALTERACAO_PESO").isNull()) << "lot " << c.lot;
        }
    }
    // Only changes to existing lots are written through this update; its insert and delete
    // statements have no lines.
    EXPECT_TRUE(lots::UPD_MainTableInsertSql().isEmpty());
    EXPECT_TRUE(lots::UPD_MainTableDeleteSql().isEmpty());
}

TEST(LotRow, ReadsOneLotAsTheListShowsItWhateverTheFilters) {
    auto host = lotstest::lotDatabase();
    // No state, period or company is given here, and lot 7 is not of the company used in most of
    // the other tests, yet the id alone must find it.
    const HostResult r = host->select(sql(lots::loteSql()), {{"id_lote_separacao", 7}}); // company 2
    const HostResult list = host->select(sql(lots::MainTableSql()), {{"data_inicial", DateTime(dayD)},
                                                                     {"data_final", DateTime(dayD)},
                                                                     {"codigo_empresa", 2},
                                                                     {"codigo_produto", "0"},
                                                                     {"id_tabela_pcp", 0}});
    // Only the columns of the list's result matter here, not its rows. Both statements must give
    // the same columns in the same order, so a column added to one has to be added to the other.
    EXPECT_EQ(r.columns, list.columns);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.at(0, "ID_LOTE_SEPARACAO").toInt(), 7);
    // An unknown id gives an empty result, not an error.
    EXPECT_TRUE(host->select(sql(lots::loteSql()), {{"id_lote_separacao", 99}}).rows.empty());
}

// ---- Q_Empresa ----------------------------------------------------------------------

TEST(CompanyList, ListsThePermittedCompaniesWithCodeAndName) {
    hosttest::HostTestOptions options;
    // The user is part of the options because the database is built from them; it has to be set
    // before the constructor below runs.
    options.user = QStringLiteral("OPERADOR");
    options.demo = hosttest::hostTestDemo(0);
    HostTestDatabase host(options);
    const HostResult r = host.select(sql(lots::Q_EmpresaSql()));
    EXPECT_EQ(r.columns, (QStringList{"CODIGO_EMPRESA", "RAZAO_SOCIAL"}));
    // A fatal check, so that the row lookups below are not made on an empty result.
    ASSERT_EQ(r.rows.size(), 2u);
    const std::size_t first = rowOf(r, QStringLiteral("CODIGO_EMPRESA"), 1);
    // The column holds the code and the name joined, "1 - " in front, not the bare company name.
    EXPECT_EQ(r.at(first, "RAZAO_SOCIAL").toText(), QStringLiteral("1 - Frigorífico Tarvo Ltda."));
    // The returned index is not needed: the call is made for the failure rowOf records when
    // company 2 is missing. The order of the companies is left open.
    rowOf(r, QStringLiteral("CODIGO_EMPRESA"), 2);
}

// ---- Q_PreEtiqueta and updPreEtiqueta ----------------------------------------------

TEST(PreLabelList, ListsEachPreLabelOnceWithItsBoxAndDerivedValues) {
    // Lot 1 has three pre-labels that differ in their sample mark and in how far they reach a box,
    // so joins that lose or repeat a row show up in the list of ids.
    auto host = lotstest::lotDatabase();
    const HostResult r = host->select(sql(lots::Q_PreEtiquetaSql()), {{"id_lote_separacao", 1}});
    EXPECT_EQ(r.columns, (QStringList{"ID_PRE_ETIQUETA", "SEQUENCIA_ETIQUETA", "DATA_CRIACAO",
                                      "USUARIO_CRIACAO", "NUMERO_CAIXA", "PESO_LIQUIDO", "AMOSTRA",
                                      "AMOSTRA_AUTOMATICA", "DATA_SEPARACAO_AMOSTRA",
                                      "USER_SEPARACAO_AMOSTRA", "HORA_PESAGEM", "SELECIONADO_AMOSTRA"}));
    // 12 has no automatic production, 13 one without box: each listed once, box empty.
    EXPECT_EQ(ids(r, QStringLiteral("ID_PRE_ETIQUETA")), (std::vector<std::int64_t>{11, 12, 13}));
    EXPECT_EQ(r.at(0, "NUMERO_CAIXA").toInt(), 90003);
    EXPECT_TRUE(r.at(1, "NUMERO_CAIXA").isNull());
    EXPECT_TRUE(r.at(2, "NUMERO_CAIXA").isNull());
    EXPECT_EQ(r.at(0, "AMOSTRA").toText(), QStringLiteral("S"));
    // Follows the mark: 1 for "S", and 0 for "N" as well as for a mark that is null in the table.
    EXPECT_EQ(r.at(0, "SELECIONADO_AMOSTRA").toInt(), 1);
    EXPECT_EQ(r.at(1, "AMOSTRA").toText(), QStringLiteral("N")); // null read as "N"
    EXPECT_EQ(r.at(1, "SELECIONADO_AMOSTRA").toInt(), 0);
    EXPECT_EQ(r.at(2, "SELECIONADO_AMOSTRA").toInt(), 0);
    // The time of day as text, without the date.
    EXPECT_EQ(r.at(0, "HORA_PESAGEM").toText(), QStringLiteral("06:00:00"));
    EXPECT_EQ(r.at(1, "HORA_PESAGEM").toText(), QStringLiteral("12:00:00"));
}

TEST(PreLabelList, EmptyForALotWithoutPreLabels) {
    auto host = lotstest::lotDatabase();
    EXPECT_TRUE(host->select(sql(lots::Q_PreEtiquetaSql()), {{"id_lote_separacao", 3}}).rows.empty());
}

// Works like the update of the weight limit: the mark as shown is compared with the stored one and
// the row count tells whether the write took place. As the list shows a null mark as "N", the
// comparison has to read null as "N" too; otherwise pre-label 12 could never be marked.
TEST(PreLabelUpdate, WritesTheSampleMarksOnlyOverTheMarkAsShown) {
    auto host = lotstest::lotDatabase();
    struct Case {
        int preLabel;
        const char* markAsShown;
        int written;
    } const cases[] = {
        {12, "N", 1}, // stored null reads as "N": written
        {11, "N", 0}, // stored "S": marked meanwhile by another workstation
        {13, "S", 0}, // stored "N": unmarked meanwhile
        {99, "N", 0}, // gone
    };
    for (const Case& c : cases) {
        // All the cases try to write the same mark and stamp, so only the id and the mark as shown
        // decide whether a row changes.
        EXPECT_EQ(host->exec(sql(lots::updPreEtiquetaModifySql()),
                             {{"AMOSTRA", "S"},
                              {"AMOSTRA_AUTOMATICA", 0},
                              {"DATA_SEPARACAO_AMOSTRA", DateTime(dayD + 0.75)},
                              {"USER_SEPARACAO_AMOSTRA", "TARVO"},
                              {"OLD_ID_PRE_ETIQUETA", c.preLabel},
                              {"OLD_AMOSTRA", c.markAsShown}}),
                  c.written)
            << "pre-label " << c.preLabel;
    }
    // Read back through the list: rows 0, 1 and 2 are pre-labels 11, 12 and 13. Only row 1 may
    // carry the new stamp.
    const HostResult r = host->select(sql(lots::Q_PreEtiquetaSql()), {{"id_lote_separacao", 1}});
    EXPECT_EQ(r.at(1, "AMOSTRA").toText(), QStringLiteral("S"));
    EXPECT_EQ(r.at(1, "AMOSTRA_AUTOMATICA").toInt(), 0);
    EXPECT_DOUBLE_EQ(r.at(1, "DATA_SEPARACAO_AMOSTRA").toReal(), dayD + 0.75);
    EXPECT_EQ(r.at(1, "USER_SEPARACAO_AMOSTRA").toText(), QStringLiteral("TARVO"));
    EXPECT_NE(r.at(0, "USER_SEPARACAO_AMOSTRA").toText(), QStringLiteral("TARVO")); // 11 kept its stamp
    // Pre-label 13 was shown as "S" but is stored as "N", so its update was refused and the mark
    // stays.
    EXPECT_EQ(r.at(2, "AMOSTRA").toText(), QStringLiteral("N"));
    EXPECT_TRUE(lots::updPreEtiquetaInsertSql().isEmpty());
    EXPECT_TRUE(lots::updPreEtiquetaDeleteSql().isEmpty());
}

// ---- Q_Relatorio --------------------------------------------------------------------

HostResult pending(HostTestDatabase& host, std::int64_t lot, const Variant& product, const Variant& order) {
    // Runs the report's statement for one lot; product "0" and order 0 leave that filter open, as
    // in the lot list.
    return host.select(sql(lots::Q_RelatorioSql()),
                       {{"ID_LOTE_SEPARACAO", lot}, {"CODIGO_PRODUTO", product}, {"ID_TABELA_PCP", order}});
}

TEST(PendingSamples, ListsTheLotsSamplesByGroupWithTheirTotalsAndPlaces) {
    auto host = lotstest::lotDatabase();
    const HostResult r = pending(*host, 2, "0", 0);
    // The report's column list is kept apart from its statement, and this check holds the two
    // together: a column added to one must be added to the other at the same place.
    EXPECT_EQ(r.columns, lots::Q_RelatorioColumns());
    EXPECT_EQ(r.columns.size(), 34);
    // Group 0 first (21, then 24 whose closing flag is null), then 22 drawn at the closing.
    ASSERT_EQ(ids(r, QStringLiteral("ID_PRE_ETIQUETA")), (std::vector<std::int64_t>{21, 24, 22}));
    // The totals are repeated on each row and cover all the listed samples: 1234.5 + 27.5 + 30.125
    // = 1292.125 for the weight and 3 for the count. The weight is a sum of fractions, hence the
    // tolerance.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(r.at(i, "PESO_LOTE").toReal(), 1234.5 + 27.5 + 30.125, 1e-9);
        EXPECT_EQ(r.at(i, "QTDE_AMOSTRA_LOTE").toInt(), 3);
        EXPECT_EQ(r.at(i, "ULTIMA_ETIQUETA_LOTE").toInt(), 4);
        EXPECT_EQ(r.at(i, "TOTAL_AMOSTRA_AUTOMATICA").toInt(), 2);
        EXPECT_DOUBLE_EQ(r.at(i, "PESO_LIMITE_LOTE").toReal(), 100);
        EXPECT_EQ(r.at(i, "NUMERO_LOTE").toText(),
                  QStringLiteral("LOTE DE PRODUCAO 1007 SEQUENCIA 000008 D"));
        EXPECT_EQ(r.at(i, "FORMATACAO_LOTE").toInt(), 9);
        EXPECT_EQ(r.at(i, "USUARIO").toText(), QStringLiteral("TARVO"));
        EXPECT_EQ(r.at(i, "P_EMPRESA").toText(), QStringLiteral("1 - Frigorífico Tarvo Ltda."));
        EXPECT_EQ(r.at(i, "P_DESCRICAO_PRODUTO").toText(), QStringLiteral("1007 - Picanha bovina resfriada"));
    }
    // The wording follows the label's place in the lot: 21 is the first, 24 the last, and 22, in
    // between, is "Aleatório".
    EXPECT_EQ(r.at(0, "DESCRICAO_COLETA").toText(), QStringLiteral("Primeiro"));
    EXPECT_EQ(r.at(1, "DESCRICAO_COLETA").toText(), QStringLiteral("Último"));
    EXPECT_EQ(r.at(2, "DESCRICAO_COLETA").toText(), QStringLiteral("Aleatório"));
    EXPECT_EQ(r.at(0, "AMOSTRA_SETADA_ENC_OP").toInt(), 0);
    EXPECT_EQ(r.at(1, "AMOSTRA_SETADA_ENC_OP").toInt(), 0);
    // Asked apart from the value, so that a null flag has to come out as a real 0 and place the
    // sample in group 0 with 21.
    EXPECT_FALSE(r.at(1, "AMOSTRA_SETADA_ENC_OP").isNull());
    EXPECT_EQ(r.at(2, "AMOSTRA_SETADA_ENC_OP").toInt(), 1);
    EXPECT_TRUE(r.at(0, "DESCRICAO_GRUPO").isNull());
    EXPECT_EQ(r.at(2, "DESCRICAO_GRUPO").toText(), lots::grupoEncerramentoOP());
    // Zero-padded text that holds the product code, 1007, and the pre-label's id, 21.
    EXPECT_EQ(r.at(0, "ETIQUETA").toText(), QStringLiteral("0000010070000000021"));
    EXPECT_EQ(r.at(0, "P_TABELA_PCP").toText(), QStringLiteral("1001 - OP 1001 - Desossa traseiro"));
    EXPECT_EQ(r.at(2, "P_TABELA_PCP").toText(), QStringLiteral("1002 - OP 1002 - Exportação"));
    EXPECT_EQ(r.at(0, "PECAS").toInt(), 4);
    EXPECT_DOUBLE_EQ(r.at(0, "DATA_COLETA_AMOSTRA").toReal(), dayD + 1);
    // 21: box in a position of a cold room; 22: box without position; 24: no box at all.
    EXPECT_EQ(r.at(0, "NUMERO_CAIXA").toInt(), 90001);
    EXPECT_EQ(r.at(0, "BUSCA").toText(), QStringLiteral("R01-P01-N1"));
    EXPECT_EQ(r.at(0, "DESCRICAO_ENDERECO").toText(), QStringLiteral("Rua 1, prédio 1, nível 1"));
    EXPECT_EQ(r.at(0, "CODIGO_CAMARA").toText(), QStringLiteral("C01"));
    EXPECT_EQ(r.at(0, "DESCRICAO_CAMARA").toText(), QStringLiteral("Câmara de resfriamento 1"));
    EXPECT_EQ(r.at(2, "NUMERO_CAIXA").toInt(), 90002);
    EXPECT_TRUE(r.at(1, "NUMERO_CAIXA").isNull());
    // A sample without a box or without a position is still listed, with its place columns null.
    // An inner join to the places would drop rows 1 and 2 from the report.
    for (std::size_t i : {1u, 2u})
        for (const char* column : {"BUSCA", "DESCRICAO_ENDERECO", "CODIGO_CAMARA", "DESCRICAO_CAMARA"})
            EXPECT_TRUE(r.at(i, column).isNull()) << column << " of row " << i;
}

// The filters act before the totals are made, so weight and count describe the samples listed and
// not the whole lot.
TEST(PendingSamples, OrderAndProductFiltersNarrowTheSamplesAndTheirTotals) {
    auto host = lotstest::lotDatabase();
    const HostResult byOrder = pending(*host, 2, "0", 1002);
    ASSERT_EQ(ids(byOrder, QStringLiteral("ID_PRE_ETIQUETA")), (std::vector<std::int64_t>{24, 22}));
    // With order 1002 only 24 and 22 remain: 27.5 + 30.125 = 57.625, without the 1234.5 of sample
    // 21.
    EXPECT_NEAR(byOrder.at(0, "PESO_LOTE").toReal(), 57.625, 1e-9);
    EXPECT_EQ(byOrder.at(0, "QTDE_AMOSTRA_LOTE").toInt(), 2);
    EXPECT_EQ(ids(pending(*host, 2, "1007", 1001), QStringLiteral("ID_PRE_ETIQUETA")),
              (std::vector<std::int64_t>{21}));
    // Lot 2 is of product 1007, so another product's code leaves nothing.
    EXPECT_TRUE(pending(*host, 2, "1014", 0).rows.empty());
}

TEST(PendingSamples, FirstPreLabelIsPrimeiroAlsoWhenItIsTheLast) {
    auto host = lotstest::lotDatabase();
    // The only sample of lot 8 is both the first and the last label, so the test for the first has
    // to come before the one for the last.
    const HostResult r = pending(*host, 8, "0", 0);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.at(0, "DESCRICAO_COLETA").toText(), QStringLiteral("Primeiro"));
}

// Lots 9 and 4 do have pre-labels, as the lot list finds both through order 1001. Their empty
// results therefore come from the product's or the destination's setting, and only lot 3's from
// having no labels.
TEST(PendingSamples, NothingQualifiesWithoutPreWeighingSamplingOrSample) {
    auto host = lotstest::lotDatabase();
    EXPECT_TRUE(pending(*host, 9, "0", 0).rows.empty()); // product without pre-weighing
    EXPECT_TRUE(pending(*host, 4, "0", 0).rows.empty()); // destination without lot sampling
    EXPECT_TRUE(pending(*host, 3, "0", 0).rows.empty()); // no pre-labels
}

// ---- Pick lists and checks ---------------------------------------------------------

TEST(PickLists, OrderPickListHoldsTheCompanysOrdersOfThePeriodNewestFirst) {
    auto host = lotstest::lotDatabase();
    // The period and the company are written into the text as literals, so the select below runs
    // without parameters. The last day becomes an open end at the day after: 13/12 gives "<
    // '14/12/2024'".
    const QString text = lots::ordemProducaoPickList(QDate(2024, 12, 12), QDate(2024, 12, 13), 1);
    EXPECT_TRUE(text.contains(
        QStringLiteral("op.data_programacao >= '12/12/2024' and op.data_programacao < '14/12/2024'")));
    const HostResult r = host->select(text);
    EXPECT_EQ(r.columns, (QStringList{"Ordem Produção", "Data Programação", "Descrição"}));
    // Newest first means by date, not by number: order 1001 is of the 13th and 1002 of the 12th.
    EXPECT_EQ(ids(r, QStringLiteral("Ordem Produção")), (std::vector<std::int64_t>{1001, 1002}));
    EXPECT_TRUE(
        host->select(lots::ordemProducaoPickList(QDate(2024, 12, 12), QDate(2024, 12, 12), 2)).rows.empty());
    // Wrapped by the lookup dialog.
    const HostResult wrapped =
        host->select(QStringLiteral("SELECT * FROM (\n") + text +
                     QStringLiteral("\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */"));
    // The wrapper puts the text in parentheses as a subquery, so the pick list must stay one
    // complete select without a closing semicolon, and still return the same two orders.
    EXPECT_EQ(wrapped.rows.size(), 2u);
}

TEST(PickLists, ProductPickListHoldsTheOrdersProductsAndTodos) {
    auto host = lotstest::lotDatabase();
    const HostResult r = host->select(lots::produtoPickList(1002));
    EXPECT_EQ(r.columns, (QStringList{"Código", "Descrição"}));
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.at(0, "Código").toText(), QStringLiteral("0"));
    EXPECT_EQ(r.at(0, "Descrição").toText(), QStringLiteral("<Todos>"));
    EXPECT_EQ(r.at(1, "Código").toText(), QStringLiteral("1007"));
    EXPECT_EQ(r.at(2, "Código").toText(), QStringLiteral("1021"));
    EXPECT_EQ(host->select(lots::produtoPickList(0)).rows.size(), 21u); // 20 products and "<Todos>"
}

TEST(Checks, OrderCheckFindsTheCompanysOrderWithinThePeriodOnly) {
    auto host = lotstest::lotDatabase();
    // Builds the lookup from table, field, key and condition and binds the typed key as parameter
    // "1". The company and the period are part of the condition. When no row matches, the result
    // is null, which is how an invalid order shows.
    const auto check = [&](const QString& key, std::int64_t company, const QDate& first, const QDate& last) {
        return host->scalar(
            sql(BuscaCampoSql(lots::checkOrdemTable(), lots::checkOrdemField(), lots::checkOrdemKey(),
                              lots::checkOrdemCondition(company, first, last))),
            {{"1", key}});
    };
    const QDate d(2024, 12, 13);
    EXPECT_EQ(check("1001", 1, d, d).toText(), QStringLiteral("OP 1001 - Desossa traseiro"));
    EXPECT_TRUE(check("1002", 1, d, d).isNull()); // outside the period
    EXPECT_TRUE(check("2001", 1, d, d).isNull()); // another company
    EXPECT_TRUE(check("9999", 1, d, d).isNull()); // unknown
    // Starting the period one day earlier brings in order 1002, which the first period had left
    // out.
    EXPECT_EQ(check("1002", 1, d.addDays(-1), d).toText(), QStringLiteral("OP 1002 - Exportação"));
}

// One period rule for the lot list, the order pick list and the order check: the whole of
// the last day, so a lot and an order made on it at 17:15 are in, and nothing of the day
// after is.
TEST(PeriodRule, TheLastDayIsWholeInTheLotListThePickListAndTheOrderCheck) {
    auto host = lotstest::lotDatabase();
    // The numbers count days, with the time as a fraction: 45639 is 13/12/2024, and .71875 of a
    // day is 17.25 hours, 17:15. 45640 is midnight at the start of the 14th, the first moment
    // outside the period, so an end compared with <= in place of < would let lot 11 and order 1004
    // in.
    host->native(QStringLiteral(
        "INSERT INTO TARVO_PCP__TABELA_PCP VALUES (1003, 45639.71875, 'OP 1003 - Turno da tarde', 1);"
        "INSERT INTO TARVO_PCP__TABELA_PCP VALUES (1004, 45640, 'OP 1004 - Dia seguinte', 1);"
        "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (10, 1, 1, 45639.71875, 20, 300, 0, 0, 'A', NULL, "
        "NULL);"
        "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (11, 1, 1, 45640, 21, 300, 0, 0, 'A', NULL, NULL);"
        "INSERT INTO TARVO__CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, 'A')"));
    const QDate d(2024, 12, 13);
    struct Case {
        const char* name;
        QDate first, last;
        // What each period must hold: lot 10 and order 1003, both of 17:15 on the 13th, and for
        // nextDay both lot 11 and order 1004 of the 14th.
        bool lateLot, lateOrder, nextDay;
    } const cases[] = {
        {"OneDayEndingOnIt", d, d, true, true, false},
        {"PeriodEndingOnIt", d.addDays(-3), d, true, true, false},
        {"PeriodEndingTheDayBefore", d.addDays(-3), d.addDays(-1), false, false, false},
        {"PeriodOfTheDayAfter", d.addDays(1), d.addDays(1), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lot list takes day numbers while the pick list and the check take dates. Counting
        // the days from 30/12/1899 turns 13/12/2024 into 45639, so all three get the same period.
        const std::vector<std::int64_t> lotsListed =
            ids(host->select(sql(lots::MainTableSql()),
                             {{"data_inicial", DateTime(double(QDate(1899, 12, 30).daysTo(c.first)))},
                              {"data_final", DateTime(double(QDate(1899, 12, 30).daysTo(c.last)))},
                              {"codigo_empresa", 1},
                              {"codigo_produto", "0"},
                              {"id_tabela_pcp", 0}}),
                QStringLiteral("ID_LOTE_SEPARACAO"));
        // Looks for single lots, because the fixture's own open lots are in the list as well.
        const auto listed = [&](std::int64_t lot) {
            return std::find(lotsListed.begin(), lotsListed.end(), lot) != lotsListed.end();
        };
        EXPECT_EQ(listed(10), c.lateLot);
        EXPECT_EQ(listed(11), c.nextDay);

        const std::vector<std::int64_t> picked = ids(
            host->select(lots::ordemProducaoPickList(c.first, c.last, 1)), QStringLiteral("Ordem Produção"));
        // Counts instead of searching, so an order offered twice fails too.
        EXPECT_EQ(std::count(picked.begin(), picked.end(), 1003), c.lateOrder ? 1 : 0);
        EXPECT_EQ(std::count(picked.begin(), picked.end(), 1004), c.nextDay ? 1 : 0);

        // True when the check finds the order's description, that is, when it would accept the
        // number for this period.
        const auto checked = [&](const char* key) {
            return !host->scalar(sql(BuscaCampoSql(lots::checkOrdemTable(), lots::checkOrdemField(),
                                                   lots::checkOrdemKey(),
                                                   lots::checkOrdemCondition(1, c.first, c.last))),
                                 {{"1", key}})
                        .isNull();
        };
        EXPECT_EQ(checked("1003"), c.lateOrder);
        EXPECT_EQ(checked("1004"), c.nextDay);
    }
}

TEST(Checks, ProductCheckFindsTheProductByItsTextCode) {
    auto host = lotstest::lotDatabase();
    const auto check = [&](const QString& code) {
        return host->scalar(sql(BuscaCampoSql(lots::checkProdutoTable(), lots::checkProdutoField(),
                                              lots::checkProdutoKey(), QString())),
                            {{"1", code}});
    };
    EXPECT_EQ(check("1007").toText(), QStringLiteral("Picanha bovina resfriada"));
    // "0" means any product in the filters but is no product itself, so this lookup finds nothing
    // for it.
    EXPECT_TRUE(check("0").isNull());
    // The code is bound as a parameter and compared as one whole text. Pasted into the statement,
    // the quotes would end the literal and the condition would hold for every product.
    EXPECT_TRUE(check("x' or '1'='1").isNull());
}

} // namespace
