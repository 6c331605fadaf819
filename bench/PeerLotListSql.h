#pragma once
// The lot list as the peer a Qt developer would write it, by hand in each engine's SQL, for
// QSqlQuery with the named values :data_inicial, :data_final_mais_um, :codigo_empresa,
// :codigo_produto and :id_tabela_pcp, and the states listed in the session's table
// peer_states (one column, caracter).
#include <QString>

namespace bench {

// The lot list's inner columns, shared by the two hand-written peers; %1 is the separator
// of schema and table ("__" on SQLite, "." on PostgreSQL), %2 and %3 the two dates.
inline QString peerInner(const QString& dot, const QString& from, const QString& to) {
    return QStringLiteral(
               "select l.id_lote_separacao, pr.codigo_produto, pr.descricao, l.peso_limite_lote, "
               "l.peso_produzido,\n"
               "       l.total_amostras, l.data_lote, l.sequencia_lote, l.usuario_alteracao_peso, "
               "l.data_alteracao_peso,\n"
               "       case when l.peso_produzido >= l.peso_limite_lote then 1 else 0 end lote_completo,\n"
               "       (select count(*) from tarvo_pcp%1pre_etiqueta pa\n"
               "         where pa.id_lote_separacao = l.id_lote_separacao and pa.amostra = 'S') "
               "total_amostras_geradas,\n"
               "       (select max(d.formatacao_lote)\n"
               "          from tarvo_pcp%1pre_etiqueta pe, tarvo_pcp%1item_tabela_pcp it,\n"
               "               tarvo_ven%1ordem_venda ov, tarvo_pec%1destino_abate d\n"
               "         where pe.id_lote_separacao = l.id_lote_separacao and it.id_tabela_pcp = "
               "pe.id_tabela_pcp\n"
               "           and it.sequencial_produto = l.sequencial_produto and ov.id_ordem_venda = "
               "it.id_ordem_venda\n"
               "           and d.id_destino_abate = ov.id_destino_abate) formatacao_lote,\n"
               "       l.situacao\n"
               "  from tarvo_ven%1produto pr, tarvo_pcp%1lote_separacao l\n"
               " where pr.sequencial_produto = l.sequencial_produto\n"
               "   and l.data_lote >= %2 and l.data_lote < %3\n"
               "   and l.situacao in (select caracter from peer_states)\n"
               "   and l.codigo_empresa = :codigo_empresa\n"
               "   and (:codigo_produto = '0' or pr.codigo_produto = :codigo_produto)\n"
               "   and (:id_tabela_pcp = 0 or l.id_lote_separacao in\n"
               "        (select pt.id_lote_separacao from tarvo_pcp%1pre_etiqueta pt where pt.id_tabela_pcp "
               "= "
               ":id_tabela_pcp))")
        .arg(dot, from, to);
}

// SQLite: dates as day counts (a Julian day is the count plus 2415018.5), the lot number as CASE.
inline QString sqlitePeerSql() {
    return QStringLiteral(
               "select x.*,\n"
               "       substr(case x.formatacao_lote\n"
               "         when 1 then strftime('%d%m', x.data_lote + 2415018.5) || substr(strftime('%Y', "
               "x.data_lote "
               "+ 2415018.5), 3)\n"
               "                     || printf('%04d', cast(x.sequencia_lote as integer))\n"
               "         when 2 then x.codigo_produto || '/' || strftime('%Y', x.data_lote + 2415018.5) || "
               "'/'\n"
               "                     || printf('%05d', cast(x.sequencia_lote as integer))\n"
               "         when 3 then 'L' || substr(strftime('%Y', x.data_lote + 2415018.5), 3) || "
               "strftime('%m%d', "
               "x.data_lote + 2415018.5)\n"
               "                     || '.' || x.codigo_produto || '.' || cast(x.sequencia_lote as integer)\n"
               "         when 9 then 'LOTE DE PRODUCAO ' || x.codigo_produto || ' SEQUENCIA '\n"
               "                     || printf('%06d', cast(x.sequencia_lote as integer)) || ' DATA '\n"
               "                     || strftime('%d/%m/%Y', x.data_lote + 2415018.5)\n"
               "         else strftime('%Y%m%d', x.data_lote + 2415018.5) || '-' || x.codigo_produto || '-'\n"
               "              || printf('%04d', cast(x.sequencia_lote as integer))\n"
               "       end, 1, 40) numero_lote\n"
               "  from (") +
           peerInner(QStringLiteral("__"), QStringLiteral(":data_inicial"),
                     QStringLiteral(":data_final_mais_um")) +
           QStringLiteral(") x\n order by x.sequencia_lote desc");
}

// PostgreSQL: the server's own lot-number function.
inline QString postgresPeerSql() {
    return QStringLiteral("select x.*, substr(tarvo_pcp.pkg_lote_separacao__etiqueta_lote(x.data_lote, "
                          "x.codigo_produto, x.sequencia_lote, x.formatacao_lote), 1, 40) numero_lote\n"
                          "  from (") +
           peerInner(QStringLiteral("."), QStringLiteral("cast(:data_inicial as timestamp)"),
                     QStringLiteral("cast(:data_final_mais_um as timestamp)")) +
           QStringLiteral(") x\n order by x.sequencia_lote desc");
}

} // namespace bench
