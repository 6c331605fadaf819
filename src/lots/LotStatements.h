#pragma once
// The statements of the lot separation screens, in the Oracle dialect, as the lines the
// screens put into their queries and update objects. Parameters are bound by name; a
// name that occurs twice is one parameter.
#include <QDate>
#include <QString>
#include <QStringList>

namespace lots {

// The lot list (MainTable). Parameters: data_inicial, data_final (dates without time of
// day), codigo_empresa, codigo_produto (text, "0" = any product), id_tabela_pcp (number,
// 0 = any production order). The selected states are the rows of key 1 of
// TARVO.CLAUSULA_IN. Columns: ID_LOTE_SEPARACAO, CODIGO_PRODUTO, DESCRICAO,
// PESO_LIMITE_LOTE, PESO_PRODUZIDO, TOTAL_AMOSTRAS, DATA_LOTE, SEQUENCIA_LOTE,
// USUARIO_ALTERACAO_PESO, DATA_ALTERACAO_PESO, LOTE_COMPLETO, TOTAL_AMOSTRAS_GERADAS,
// FORMATACAO_LOTE, SITUACAO, NUMERO_LOTE. The outer select has no WHERE of its own and
// the sort order follows the ORDER BY marker, so the filter builder can append its
// section.
//
// Two departures from the plain form of this list, both keeping its rows:
// - The period holds the whole of its last day ("data_lote < data_final + 1" instead of
//   "between"): lots carry a time of day, and a lot made today at 17:15 belongs to a period
//   that ends today. The order pick list and the order check use the same rule.
// - The order condition ("the lots of the order's pre-labels, united with the lot itself for
//   order 0") is written as two branches under UNION ALL, one for order 0 and one for any
//   other order, each switched off by a test on the parameter alone. In the plain form the
//   union refers to the outer lot, so every engine re-reads the order's pre-labels for each
//   lot of the period; here the order branch starts from the order's pre-labels and reaches
//   their lots by key, and the other starts from the period. The two branches never both
//   hold rows, and each lot comes once, as before (a test compares both forms on every
//   combination of filters). Under the union the server also computes the lot number's
//   format once per row: the outer select reads the branch's column instead of repeating
//   its subquery inside the lot-number function.
namespace detail {

// One branch of the lot list's inner select: its columns, then its tables (`from`, which
// ends with a WHERE that joins them), then the filters that both branches share. The first
// line opens with `opening` ("  from (" or "        ").
inline QStringList lotListBranch(const QString& opening, const QStringList& from) {
    QStringList lines{
        opening + QStringLiteral("select l.id_lote_separacao,"),
        QStringLiteral("               pr.codigo_produto,"),
        QStringLiteral("               pr.descricao,"),
        QStringLiteral("               l.peso_limite_lote,"),
        QStringLiteral("               l.peso_produzido,"),
        QStringLiteral("               l.total_amostras,"),
        QStringLiteral("               l.data_lote,"),
        QStringLiteral("               l.sequencia_lote,"),
        QStringLiteral("               l.usuario_alteracao_peso,"),
        QStringLiteral("               l.data_alteracao_peso,"),
        QStringLiteral("               case when l.peso_produzido >= l.peso_limite_lote then 1 else 0 end "
                       "lote_completo,"),
        QStringLiteral("               (select count(*)"),
        QStringLiteral("                  from tarvo_pcp.pre_etiqueta pa"),
        QStringLiteral("                 where pa.id_lote_separacao = l.id_lote_separacao"),
        QStringLiteral("                   and pa.amostra = 'S') total_amostras_geradas,"),
        // The greatest format over the items of the lot's orders: each order's item once,
        // instead of once per pre-label, and the same greatest value. Each item is reached by
        // its key (order, product); "+ 0" keeps a planner from reading every item of the
        // product instead, whatever the size of the tables.
        QStringLiteral("               (select max(d.formatacao_lote)"),
        QStringLiteral("                  from tarvo_pcp.item_tabela_pcp it,"),
        QStringLiteral("                       tarvo_ven.ordem_venda ov, tarvo_pec.destino_abate d"),
        QStringLiteral("                 where it.id_tabela_pcp in (select pe.id_tabela_pcp"),
        QStringLiteral("                                              from tarvo_pcp.pre_etiqueta pe"),
        QStringLiteral(
            "                                             where pe.id_lote_separacao = l.id_lote_separacao)"),
        QStringLiteral("                   and it.sequencial_produto + 0 = l.sequencial_produto"),
        QStringLiteral("                   and ov.id_ordem_venda = it.id_ordem_venda"),
        QStringLiteral("                   and d.id_destino_abate = ov.id_destino_abate) formatacao_lote,"),
        QStringLiteral("               l.situacao"),
    };
    lines << from;
    lines << QStringList{
        QStringLiteral("           and l.data_lote  >= :data_inicial and l.data_lote < :data_final + 1"),
        QStringLiteral(
            "           and l.situacao in (select caracter from tarvo.clausula_in where chave = 1 )"),
        QStringLiteral("           and l.codigo_empresa = :codigo_empresa"),
        // The product filter on the lot (a product's code is unique and never null): a plan
        // made once for any values then reads the period's lots once, where the filter on the
        // product made it start from the products and read the lots once per product.
        QStringLiteral("           and (:codigo_produto = '0'"),
        QStringLiteral("                or l.sequencial_produto in (select pf.sequencial_produto"),
        QStringLiteral("                                              from tarvo_ven.produto pf"),
        QStringLiteral("                                             where pf.codigo_produto = :codigo_produto))"),
    };
    return lines;
}

} // namespace detail

inline const QStringList& MainTableSql() {
    static const QStringList value = [] {
        QStringList lines{
            QStringLiteral("select x.*,"),
            QStringLiteral(
                "       substr(tarvo_pcp.pkg_lote_separacao.etiqueta_lote(x.data_lote, x.codigo_produto,"),
            QStringLiteral("                                                          x.sequencia_lote, "
                           "x.formatacao_lote),"),
            QStringLiteral("              1, 40) numero_lote"),
        };
        // Any order: every lot of the period.
        lines << detail::lotListBranch(
            QStringLiteral("  from ("),
            {QStringLiteral("          from tarvo_ven.produto pr, tarvo_pcp.lote_separacao l"),
             QStringLiteral("         where pr.sequencial_produto = l.sequencial_produto")});
        lines << QStringLiteral("           and :id_tabela_pcp = 0");
        lines << QStringLiteral("        union all");
        // One order: the distinct lots of its pre-labels, then each lot by its key (the cross
        // join keeps that order of tables on every engine).
        lines << detail::lotListBranch(
            QStringLiteral("        "),
            {QStringLiteral("          from (select pt.id_lote_separacao"),
             QStringLiteral("                  from tarvo_pcp.pre_etiqueta pt"),
             QStringLiteral("                 where pt.id_tabela_pcp = :id_tabela_pcp"),
             QStringLiteral("                   and :id_tabela_pcp <> 0"),
             QStringLiteral("                 group by pt.id_lote_separacao) o"),
             QStringLiteral("         cross join tarvo_pcp.lote_separacao l"),
             QStringLiteral(
                 "          join tarvo_ven.produto pr on pr.sequencial_produto = l.sequencial_produto"),
             QStringLiteral("         where l.id_lote_separacao = o.id_lote_separacao")});
        lines << QStringLiteral("           and :id_tabela_pcp <> 0) x")
              << QStringLiteral("/* Clausula ORDER BY */")
              << QStringLiteral("order by x.sequencia_lote desc");
        return lines;
    }();
    return value;
}

// One lot as the list shows it, whatever the list's filters (parameter id_lote_separacao):
// the same columns as MainTable, to read a lot again after another workstation changed it.
QStringList loteSql();

// The lots changed by any connection after a version (the embedded engine's change feed;
// parameter versao). Columns: ID_LOTE_SEPARACAO, VERSAO.
inline QString lotesAlteradosSql() {
    return QStringLiteral(
        "select id_lote_separacao, versao from tarvo_pcp.lote_alterado where versao > :versao");
}
inline QString ultimaVersaoSql() {
    return QStringLiteral("select nvl(max(versao), 0) versao from tarvo_pcp.lote_alterado");
}
// The notification channel on which the server announces the id of each changed lot.
inline QString canalLotesAlterados() {
    return QStringLiteral("lotes_lote");
}

// UPD_MainTable: the lot update (weight limit and its stamp), keyed by the id as read. It
// writes only over the limit the screen read (null matching null), so a limit another
// workstation saved meanwhile is never replaced unseen: the update then changes no row.
// Lots are never inserted or deleted.
inline const QStringList& UPD_MainTableModifySql() {
    static const QStringList value{
        QStringLiteral("UPDATE TARVO_PCP.LOTE_SEPARACAO "),
        QStringLiteral("   SET PESO_LIMITE_LOTE = :PESO_LIMITE_LOTE,"),
        QStringLiteral("       DATA_ALTERACAO_PESO = :DATA_ALTERACAO_PESO,"),
        QStringLiteral("       USUARIO_ALTERACAO_PESO = :USUARIO_ALTERACAO_PESO"),
        QStringLiteral("WHERE ID_LOTE_SEPARACAO = :OLD_ID_LOTE_SEPARACAO"),
        QStringLiteral("  AND DECODE(PESO_LIMITE_LOTE, :OLD_PESO_LIMITE_LOTE, 1, 0) = 1"),
    };
    return value;
}
inline const QStringList& UPD_MainTableInsertSql() {
    static const QStringList value{};
    return value;
}
inline const QStringList& UPD_MainTableDeleteSql() {
    static const QStringList value{};
    return value;
}

// Q_Empresa: the companies the user may work with; CODIGO_EMPRESA and RAZAO_SOCIAL
// ("code - legal name").
inline const QStringList& Q_EmpresaSql() {
    static const QStringList value{
        QStringLiteral("SELECT E.CODIGO_EMPRESA,"),
        QStringLiteral("E.CODIGO_EMPRESA || ' - ' ||  E.RAZAO_SOCIAL  RAZAO_SOCIAL"),
        QStringLiteral("FROM TARVO_FIS.EMPRESA E"),
        QStringLiteral(
            " WHERE E.CODIGO_EMPRESA IN (SELECT X.CODIGO_EMPRESA FROM TARVO.EMPRESAS_PERMITIDAS X)"),
    };
    return value;
}

// Q_PreEtiqueta: the pre-labels of one lot (parameter id_lote_separacao), each once: with
// the box number of its automatic production, or with an empty box number when no
// automatic-production row leads to a box.
inline const QStringList& Q_PreEtiquetaSql() {
    static const QStringList value{
        QStringLiteral("select t.id_pre_etiqueta, t.sequencia_etiqueta, t.data_criacao, t.usuario_criacao,"),
        QStringLiteral(
            "       le.numero_caixa, t.peso_liquido, nvl(t.amostra, 'N') amostra, t.amostra_automatica,"),
        QStringLiteral("       t.data_separacao_amostra, t.user_separacao_amostra,"),
        QStringLiteral("       to_char(t.data_criacao, 'HH24:MI:SS') hora_pesagem,"),
        QStringLiteral("       decode(nvl(t.amostra, 'N'), 'S', 1, 0) selecionado_amostra"),
        QStringLiteral(
            "  from tarvo_pcp.pre_etiqueta t, tarvo_pcp.producao_automatica p, tarvo_pcp.lote_entrada le"),
        QStringLiteral(" where t.id_lote_separacao =  :id_lote_separacao"),
        QStringLiteral("   and t.id_pre_etiqueta = p.id_pre_etiqueta"),
        QStringLiteral("   and le.id_lote_entrada = p.id_lote_entrada"),
        QStringLiteral("union"),
        QStringLiteral("select t.id_pre_etiqueta, t.sequencia_etiqueta, t.data_criacao, t.usuario_criacao,"),
        QStringLiteral(
            "       null numero_caixa, t.peso_liquido, nvl(t.amostra, 'N') amostra, t.amostra_automatica,"),
        QStringLiteral("       t.data_separacao_amostra, t.user_separacao_amostra,"),
        QStringLiteral("       to_char(t.data_criacao, 'HH24:MI:SS') hora_pesagem,"),
        QStringLiteral("       decode(nvl(t.amostra, 'N'), 'S', 1, 0) selecionado_amostra"),
        QStringLiteral("  from tarvo_pcp.pre_etiqueta t"),
        QStringLiteral(" where t.id_lote_separacao =  :id_lote_separacao"),
        QStringLiteral("   and not exists (select 1"),
        QStringLiteral("                     from tarvo_pcp.producao_automatica p"),
        QStringLiteral("                    where p.id_pre_etiqueta = t.id_pre_etiqueta"),
        QStringLiteral("                      and p.id_lote_entrada is not null)"),
        QStringLiteral("order by sequencia_etiqueta"),
    };
    return value;
}

// updPreEtiqueta: the sample marks of a pre-label, keyed by the id as read. It writes only
// over the mark the grid showed (a null mark reads as "N"), so a mark set or cleared by
// another workstation is never replaced nor re-stamped unseen: the update then changes no
// row. Pre-labels are never inserted or deleted.
inline const QStringList& updPreEtiquetaModifySql() {
    static const QStringList value{
        QStringLiteral("UPDATE TARVO_PCP.PRE_ETIQUETA "),
        QStringLiteral("   SET AMOSTRA = :AMOSTRA,"),
        QStringLiteral("       AMOSTRA_AUTOMATICA = :AMOSTRA_AUTOMATICA,"),
        QStringLiteral("       DATA_SEPARACAO_AMOSTRA = :DATA_SEPARACAO_AMOSTRA,"),
        QStringLiteral("       USER_SEPARACAO_AMOSTRA = :USER_SEPARACAO_AMOSTRA"),
        QStringLiteral("WHERE ID_PRE_ETIQUETA = :OLD_ID_PRE_ETIQUETA "),
        QStringLiteral("  AND NVL(AMOSTRA, 'N') = :OLD_AMOSTRA"),
    };
    return value;
}
inline const QStringList& updPreEtiquetaInsertSql() {
    static const QStringList value{};
    return value;
}
inline const QStringList& updPreEtiquetaDeleteSql() {
    static const QStringList value{};
    return value;
}

// The group description of the samples drawn at the closing of the production order.
inline QString grupoEncerramentoOP() {
    return QStringLiteral("Pré etiquetas sorteadas para amostragem no encerramento da O.P");
}

// Q_Relatorio: the pending samples of one lot. Parameters: ID_LOTE_SEPARACAO,
// CODIGO_PRODUTO (text, "0" = any product), ID_TABELA_PCP (number, 0 = any production
// order). 34 columns (see Q_RelatorioColumns); the lot's totals cover the listed samples
// only. Ordered by lot, group (AMOSTRA_SETADA_ENC_OP) and pre-label sequence.
const QStringList& Q_RelatorioSql();
const QStringList& Q_RelatorioColumns();

// Q_Roteiro: the pending samples of every inconsistent lot (state "I") of one company within
// a period, qualified as in Q_Relatorio, in the order a clerk walks the cold rooms: room,
// storage place, lot, box, pre-label; samples without a room or a storage place last.
// Parameters: CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL (dates without time of day),
// CODIGO_PRODUTO (text, "0" = any product), ID_TABELA_PCP (number, 0 = any production
// order). Columns: ID_LOTE_SEPARACAO, DATA_LOTE, SEQUENCIA_LOTE, CODIGO_PRODUTO,
// ID_PRE_ETIQUETA, SEQUENCIA_ETIQUETA, PECAS, PESO_LIQUIDO, ETIQUETA, DESCRICAO_COLETA,
// NUMERO_CAIXA, BUSCA, DESCRICAO_ENDERECO, ID_CAMARA, CODIGO_CAMARA, DESCRICAO_CAMARA, CAMARA
// (the room as "code - description", or "Sem câmara"), NUMERO_LOTE.
const QStringList& Q_RoteiroSql();
// The room of the samples that have none.
inline QString semCamara() {
    return QStringLiteral("Sem câmara");
}

// Q_RoteiroCabecalho: one row with the company's "code - legal name" (P_EMPRESA, null for an
// unknown company; parameter CODIGO_EMPRESA) and the database user (USUARIO).
const QStringList& Q_RoteiroCabecalhoSql();

// The production-order pick list: the company's orders scheduled within the period,
// newest first. Dates go into the text as 'dd/mm/yyyy' literals, the company as a number.
// Like the lot list, the period holds the whole of its last day (an order scheduled at
// 17:15 on the last day is in it), so the period runs to the day after the last one,
// exclusive, instead of a plain "between" on the dates.
QString ordemProducaoPickList(const QDate& first, const QDate& last, qint64 codigoEmpresa);

// The product pick list: the products of the order's items (any product for order 0)
// plus the row "0" / "<Todos>", ordered by code as text.
QString produtoPickList(qint64 idTabelaPcp);

// The production-order check and the product check, run through BuscaCampo; the result
// is the description or null.
inline QString checkOrdemTable() {
    return QStringLiteral("tarvo_pcp.tabela_pcp");
}
inline QString checkOrdemField() {
    return QStringLiteral("descricao");
}
inline QString checkOrdemKey() {
    return QStringLiteral("id_tabela_pcp");
}
// The extra condition of the order check: the company and the period, which holds the
// whole of its last day, as in the lot list and the order pick list.
QString checkOrdemCondition(qint64 codigoEmpresa, const QDate& first, const QDate& last);

inline QString checkProdutoTable() {
    return QStringLiteral("tarvo_ven.produto");
}
inline QString checkProdutoField() {
    return QStringLiteral("descricao");
}
inline QString checkProdutoKey() {
    return QStringLiteral("codigo_produto");
}

// A date as the quoted literal the session's date convention reads ('dd/mm/yyyy').
QString dateLiteral(const QDate& date);

} // namespace lots
