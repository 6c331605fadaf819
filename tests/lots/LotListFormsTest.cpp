// The lot list's statement, written so that each engine can start from the production order,
// returns exactly the rows of its plain form (one select whose order condition is a union
// over the outer lot) for every combination of period, company, product, order and state
// boxes, on the demo database.
#include "lots/LotStatements.h"
#include "platform/db/DateTime.h"
#include "support/HostTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using dbaccess::DateTime;
using dbaccess::Variant;
using hosttest::HostResult;
using hosttest::HostTestDatabase;

// The plain form: one select, the order condition as the lots of the order's pre-labels
// united with the lot itself when the order is 0.
const QString plainLotList = QStringLiteral(
    "select x.*,\n"
    "       substr(tarvo_pcp.pkg_lote_separacao.etiqueta_lote(x.data_lote, x.codigo_produto,\n"
    "                                                          x.sequencia_lote, x.formatacao_lote),\n"
    "              1, 40) numero_lote\n"
    "  from (select l.id_lote_separacao, pr.codigo_produto, pr.descricao, l.peso_limite_lote,\n"
    "               l.peso_produzido, l.total_amostras, l.data_lote, l.sequencia_lote,\n"
    "               l.usuario_alteracao_peso, l.data_alteracao_peso,\n"
    "               case when l.peso_produzido >= l.peso_limite_lote then 1 else 0 end lote_completo,\n"
    "               (select count(*) from tarvo_pcp.pre_etiqueta pa\n"
    "                 where pa.id_lote_separacao = l.id_lote_separacao\n"
    "                   and pa.amostra = 'S') total_amostras_geradas,\n"
    "               (select max(d.formatacao_lote)\n"
    "                  from tarvo_pcp.pre_etiqueta pe, tarvo_pcp.item_tabela_pcp it,\n"
    "                       tarvo_ven.ordem_venda ov, tarvo_pec.destino_abate d\n"
    "                 where pe.id_lote_separacao = l.id_lote_separacao\n"
    "                   and it.id_tabela_pcp = pe.id_tabela_pcp\n"
    "                   and it.sequencial_produto = l.sequencial_produto\n"
    "                   and ov.id_ordem_venda = it.id_ordem_venda\n"
    "                   and d.id_destino_abate = ov.id_destino_abate) formatacao_lote,\n"
    "               l.situacao\n"
    "          from tarvo_ven.produto pr, tarvo_pcp.lote_separacao l\n"
    "         where pr.sequencial_produto = l.sequencial_produto\n"
    "           and l.data_lote >= :data_inicial and l.data_lote < :data_final + 1\n"
    "           and l.situacao in (select caracter from tarvo.clausula_in where chave = 1 )\n"
    "           and l.codigo_empresa = :codigo_empresa\n"
    "           and pr.codigo_produto = decode(:codigo_produto , '0' ,pr.codigo_produto , :codigo_produto )\n"
    "           and l.id_lote_separacao in (select pt.id_lote_separacao\n"
    "                                         from tarvo_pcp.pre_etiqueta pt\n"
    "                                        where pt.id_tabela_pcp = :id_tabela_pcp\n"
    "                                       union\n"
    "                                       select l.id_lote_separacao\n"
    "                                         from dual\n"
    "                                        where :id_tabela_pcp = 0)) x\n"
    "order by x.sequencia_lote desc");

// A row as text, every column, for comparing two results as multisets.
QString rowText(const std::vector<Variant>& row) {
    QStringList cells;
    for (const Variant& v : row)
        cells << (v.isNull() ? QStringLiteral("<null>") : v.toText());
    return cells.join(QLatin1Char('|'));
}

QStringList sortedRows(const HostResult& r) {
    QStringList rows;
    for (const auto& row : r.rows)
        rows << rowText(row);
    rows.sort();
    return rows;
}

bool inSequenceOrder(const HostResult& r) {
    const int seq = r.column(QStringLiteral("SEQUENCIA_LOTE"));
    for (std::size_t i = 1; i < r.rows.size(); ++i)
        if (r.rows[i - 1][seq].toReal() < r.rows[i][seq].toReal()) return false;
    return true;
}

class LotListForms : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        hosttest::HostTestOptions options;
        options.demo = hosttest::hostTestDemo(300);
        host = new HostTestDatabase(options);
    }
    static void TearDownTestSuite() {
        delete host;
        host = nullptr;
    }
    // The first column of each row of an Oracle-dialect select, as numbers or texts.
    static std::vector<Variant> column(const QString& sql) {
        std::vector<Variant> out;
        for (const auto& row : host->select(sql).rows)
            out.push_back(row[0]);
        return out;
    }
    static HostTestDatabase* host;
};

HostTestDatabase* LotListForms::host = nullptr;

TEST_F(LotListForms, EveryFilterCombinationGivesThePlainFormsRows) {
    const double newest =
        host->scalar(QStringLiteral("select max(data_lote) from tarvo_pcp.lote_separacao")).toDateTime().days;
    const double day = static_cast<double>(static_cast<std::int64_t>(newest));
    const double oldest =
        host->scalar(QStringLiteral("select min(data_lote) from tarvo_pcp.lote_separacao")).toDateTime().days;

    struct Period {
        const char* name;
        double first, last;
    };
    const Period periods[] = {
        {"the newest day", day, day},        {"its week", day - 6, day},
        {"every lot", oldest - 1, day},      {"the day after", day + 1, day + 1},
        {"last before first", day, day - 1},
    };
    // The companies that own lots, and one that owns none.
    std::vector<Variant> companies =
        column(QStringLiteral("select distinct codigo_empresa from tarvo_pcp.lote_separacao"));
    companies.emplace_back(999);
    // Any product, the product of the newest lot, a code that exists nowhere, an empty box.
    const std::vector<Variant> products{
        Variant(QStringLiteral("0")),
        host->scalar(QStringLiteral("select max(pr.codigo_produto) from tarvo_ven.produto pr, "
                                    "tarvo_pcp.lote_separacao l where pr.sequencial_produto = "
                                    "l.sequencial_produto and l.data_lote >= :d"),
                     {{QStringLiteral("d"), DateTime(day)}}),
        Variant(QStringLiteral("9999")), Variant(QStringLiteral(""))};
    // Any order, the order of the newest day's most pre-labels, the order of the oldest lot's
    // pre-labels (outside the short periods), an order without pre-labels.
    const std::vector<Variant> orders{
        Variant(0),
        host->scalar(QStringLiteral("select max(pt.id_tabela_pcp) from tarvo_pcp.pre_etiqueta pt, "
                                    "tarvo_pcp.lote_separacao l where pt.id_lote_separacao = "
                                    "l.id_lote_separacao and l.data_lote >= :d"),
                     {{QStringLiteral("d"), DateTime(day)}}),
        host->scalar(QStringLiteral("select min(pt.id_tabela_pcp) from tarvo_pcp.pre_etiqueta pt")),
        Variant(987654)};
    const QString stateSets[] = {QString(), "A", "F", "I", "AF", "AI", "FI", "AFI"};

    const QString listed = lots::MainTableSql().join(QLatin1Char('\n'));
    int combinations = 0, withRows = 0, orderWithRows = 0;
    for (const QString& states : stateSets) {
        host->exec(QStringLiteral("delete from tarvo.clausula_in where chave = 1"));
        for (QChar state : states)
            host->exec(QStringLiteral("insert into tarvo.clausula_in (chave, caracter) values (1, :c)"),
                       {{QStringLiteral("c"), QString(state)}});
        for (const Period& period : periods)
            for (const Variant& company : companies)
                for (const Variant& product : products)
                    for (const Variant& order : orders) {
                        const hosttest::Params params{{"data_inicial", DateTime(period.first)},
                                                      {"data_final", DateTime(period.last)},
                                                      {"codigo_empresa", company},
                                                      {"codigo_produto", product},
                                                      {"id_tabela_pcp", order}};
                        const HostResult plain = host->select(plainLotList, params);
                        const HostResult list = host->select(listed, params);
                        SCOPED_TRACE(QStringLiteral("states '%1', %2, company %3, product '%4', order %5")
                                         .arg(states, QString::fromLatin1(period.name), company.toText(),
                                              product.toText(), order.toText())
                                         .toStdString());
                        ASSERT_EQ(list.columns, plain.columns);
                        ASSERT_EQ(sortedRows(list), sortedRows(plain));
                        EXPECT_TRUE(inSequenceOrder(list));
                        ++combinations;
                        if (!list.rows.empty()) {
                            ++withRows;
                            if (order.toInt() != 0) ++orderWithRows;
                        }
                    }
    }
    // The table reaches real rows, with and without an order.
    EXPECT_EQ(combinations, 8 * 5 * int(companies.size()) * 4 * 4);
    // (Most combinations list nothing by design: an empty state list, an unknown company,
    // product or order, an empty period.)
    EXPECT_GT(withRows, 100) << combinations;
    EXPECT_GT(orderWithRows, 20) << withRows;
}

} // namespace
