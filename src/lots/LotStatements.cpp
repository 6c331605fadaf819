/*
 * Supplies SQL text for the lot screens and printouts in two ways. The fixed statements are lists
 * of lines kept in function-local statics, and they take their values as named parameters. The
 * pick lists and the order check are formatted on each call, with the values written into the
 * text. The pieces depend on each other: the code '0' that the product pick list offers is the one
 * the sample statements read as any product, and the one-lot statement is cut from the main list's
 * select, so a change to one side has to be carried to the other.
 */
#include "LotStatements.h"

namespace lots {

// One row per sample pre-label of a single lot, with the headings (order, company, product, user)
// repeated on each row. The outer select exists because NUMERO_LOTE needs FORMATACAO_LOTE, an
// alias computed inside X that the same select level could not refer to. That format is a MAX over
// the slaughter destinations reached through the lot's pre-labels, so a lot with several
// destinations still gets one value. The joins to automatic production, entry lot, address and
// chamber are outer ones: a sample that was never stored keeps its row, with those columns null.
const QStringList& Q_RelatorioSql() {
    // The CASE tests the first position before the last, so a pre-label that is both, in a lot of
    // one, reads 'Primeiro'. ETIQUETA is a fixed 19 characters, 9 for the product and 10 for the
    // pre-label: product 123 with pre-label 4567 gives 0000001230000004567. The SUM and MAX OVER
    // columns are worked out after the WHERE, so they cover the rows this statement keeps, not the
    // lot's other pre-labels.
    static const QStringList value{
        QStringLiteral("SELECT X.*,"),
        QStringLiteral(
            "       SUBSTR(TARVO_PCP.PKG_LOTE_SEPARACAO.ETIQUETA_LOTE(X.DATA_LOTE, X.CODIGO_PRODUTO,"),
        QStringLiteral("                                                          X.SEQUENCIA_LOTE, "
                       "X.FORMATACAO_LOTE),"),
        QStringLiteral("              1, 40) NUMERO_LOTE"),
        QStringLiteral("  FROM (SELECT D.COLETA_PRIMEIRA_CAIXA_LOTE,"),
        QStringLiteral("               D.COLETA_ALEATORIA_CAIXA_LOTE,"),
        QStringLiteral("               D.COLETA_ULTIMA_CAIXA_LOTE,"),
        QStringLiteral("               D.QTDE_CAIXA_COLETA_LOTE,"),
        QStringLiteral("               P.PESO_LIQUIDO,"),
        QStringLiteral("               P.AMOSTRA,"),
        QStringLiteral("               P.SEQUENCIA_ETIQUETA,"),
        QStringLiteral("               PR.CODIGO_PRODUTO,"),
        QStringLiteral("               L.ID_LOTE_SEPARACAO,"),
        QStringLiteral("               L.SEQUENCIA_LOTE,"),
        QStringLiteral("               L.DATA_LOTE,"),
        QStringLiteral("               P.ID_PRE_ETIQUETA,"),
        QStringLiteral("               P.DATA_COLETA_AMOSTRA,"),
        QStringLiteral(
            "               SUM(P.PESO_LIQUIDO) OVER (PARTITION BY L.ID_LOTE_SEPARACAO) PESO_LOTE,"),
        QStringLiteral(
            "               SUM(DECODE(P.AMOSTRA, 'S', 1, 0)) OVER (PARTITION BY L.ID_LOTE_SEPARACAO)"),
        QStringLiteral("                   QTDE_AMOSTRA_LOTE,"),
        QStringLiteral("               L.PESO_LIMITE_LOTE,"),
        QStringLiteral("               MAX(P.SEQUENCIA_ETIQUETA) OVER (PARTITION BY L.ID_LOTE_SEPARACAO)"),
        QStringLiteral("                   ULTIMA_ETIQUETA_LOTE,"),
        QStringLiteral("               SUM(P.AMOSTRA_AUTOMATICA) OVER (PARTITION BY L.ID_LOTE_SEPARACAO)"),
        QStringLiteral("                   TOTAL_AMOSTRA_AUTOMATICA,"),
        QStringLiteral("               CASE"),
        QStringLiteral("                 WHEN P.SEQUENCIA_ETIQUETA = 1 THEN 'Primeiro'"),
        QStringLiteral("                 WHEN P.ULTIMA_ETIQUETA_LOTE = 1 THEN 'Último'"),
        QStringLiteral("                 ELSE 'Aleatório'"),
        QStringLiteral("               END DESCRICAO_COLETA,"),
        QStringLiteral("               LE.NUMERO_CAIXA,"),
        QStringLiteral("               NVL(P.AMOSTRA_SETADA_ENC_OP, 0) AMOSTRA_SETADA_ENC_OP,"),
        QStringLiteral("               CASE"),
        QStringLiteral("                 WHEN NVL(P.AMOSTRA_SETADA_ENC_OP, 0) = 1"),
        QStringLiteral(
            "                   THEN 'Pré etiquetas sorteadas para amostragem no encerramento da O.P'"),
        QStringLiteral("               END DESCRICAO_GRUPO,"),
        QStringLiteral("               E.BUSCA,"),
        QStringLiteral("               E.DESCRICAO DESCRICAO_ENDERECO,"),
        QStringLiteral("               C.CODIGO_CAMARA,"),
        QStringLiteral("               C.DESCRICAO DESCRICAO_CAMARA,"),
        QStringLiteral("               TRIM(USER) USUARIO,"),
        QStringLiteral("               TO_CHAR(T.ID_TABELA_PCP) || ' - ' || T.DESCRICAO P_TABELA_PCP,"),
        QStringLiteral("               TO_CHAR(EMP.CODIGO_EMPRESA) || ' - ' || EMP.RAZAO_SOCIAL P_EMPRESA,"),
        QStringLiteral("               PR.CODIGO_PRODUTO || ' - ' || PR.DESCRICAO P_DESCRICAO_PRODUTO,"),
        QStringLiteral(
            "               LPAD(PR.CODIGO_PRODUTO, 9, '0') || LPAD(TO_CHAR(P.ID_PRE_ETIQUETA), 10, "
            "'0') ETIQUETA,"),
        QStringLiteral("               (SELECT MAX(DX.FORMATACAO_LOTE)"),
        QStringLiteral("                  FROM TARVO_PCP.PRE_ETIQUETA PX, TARVO_PCP.ITEM_TABELA_PCP ITX,"),
        QStringLiteral("                       TARVO_VEN.ORDEM_VENDA OVX, TARVO_PEC.DESTINO_ABATE DX"),
        QStringLiteral("                 WHERE PX.ID_LOTE_SEPARACAO = L.ID_LOTE_SEPARACAO"),
        QStringLiteral("                   AND ITX.ID_TABELA_PCP = PX.ID_TABELA_PCP"),
        QStringLiteral("                   AND ITX.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"),
        QStringLiteral("                   AND OVX.ID_ORDEM_VENDA = ITX.ID_ORDEM_VENDA"),
        QStringLiteral("                   AND DX.ID_DESTINO_ABATE = OVX.ID_DESTINO_ABATE) FORMATACAO_LOTE,"),
        QStringLiteral("               P.PECAS"),
        QStringLiteral("          FROM TARVO_PCP.PRE_ETIQUETA P"),
        QStringLiteral("          JOIN TARVO_PCP.ITEM_TABELA_PCP IT"),
        QStringLiteral("            ON P.ID_TABELA_PCP        = IT.ID_TABELA_PCP"),
        QStringLiteral("           AND IT.SEQUENCIAL_PRODUTO  = P.SEQUENCIAL_PRODUTO"),
        QStringLiteral(
            "          JOIN TARVO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"),
        QStringLiteral("          JOIN TARVO_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA"),
        QStringLiteral(
            "          JOIN TARVO_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE"),
        QStringLiteral("          JOIN TARVO_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = IT.ID_TABELA_PCP"),
        QStringLiteral("          JOIN TARVO_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = T.CODIGO_EMPRESA"),
        QStringLiteral(
            "          JOIN TARVO_PCP.LOTE_SEPARACAO L ON L.ID_LOTE_SEPARACAO = P.ID_LOTE_SEPARACAO"),
        QStringLiteral("          LEFT OUTER JOIN TARVO_PCP.PRODUCAO_AUTOMATICA PA ON PA.ID_PRE_ETIQUETA = "
                       "P.ID_PRE_ETIQUETA"),
        QStringLiteral(
            "          LEFT OUTER JOIN TARVO_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = PA.ID_LOTE_ENTRADA"),
        QStringLiteral("          LEFT OUTER JOIN TARVO_MAT.ENDERECO_ALMOXARIFADO E"),
        QStringLiteral("            ON E.ID_ENDERECO_ALMOXARIFADO = LE.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("          LEFT OUTER JOIN TARVO_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA"),
        QStringLiteral("         WHERE PR.UTILIZA_PRE_PESAGEM = 1"),
        QStringLiteral("           AND D.UTILIZA_COLETA_LOTE  = 1"),
        QStringLiteral("           AND P.AMOSTRA  = 'S'"),
        QStringLiteral("           AND L.ID_LOTE_SEPARACAO    = :ID_LOTE_SEPARACAO"),
        QStringLiteral("           AND PR.CODIGO_PRODUTO = DECODE(:CODIGO_PRODUTO , '0' ,PR.CODIGO_PRODUTO , "
                       ":CODIGO_PRODUTO )"),
        QStringLiteral(
            "           AND IT.ID_TABELA_PCP       = DECODE(:ID_TABELA_PCP , '0' ,IT.ID_TABELA_PCP , "
            ":ID_TABELA_PCP )) X"),
        QStringLiteral(" ORDER BY X.ID_LOTE_SEPARACAO, X.AMOSTRA_SETADA_ENC_OP, X.SEQUENCIA_ETIQUETA"),
    };
    // In the two DECODE filters above, '0' makes the column compare with itself, which lets each
    // non-null value through; another value must match exactly. A null parameter matches nothing,
    // so callers pass '0' for no filter. The sort on AMOSTRA_SETADA_ENC_OP puts 0 before 1, which
    // keeps the samples drawn at the closing of the order together after the others, as a group
    // under DESCRICAO_GRUPO needs.
    return value;
}

// The result columns of Q_RelatorioSql in select order: those of the inner select as X.* expands
// them, then NUMERO_LOTE, which the outer select adds at the end. A column added, renamed or moved
// in the statement needs the same change here.
const QStringList& Q_RelatorioColumns() {
    // FORMATACAO_LOTE is listed although it serves to build NUMERO_LOTE, because X.* brings it out
    // with the rest.
    static const QStringList value{
        QStringLiteral("COLETA_PRIMEIRA_CAIXA_LOTE"),
        QStringLiteral("COLETA_ALEATORIA_CAIXA_LOTE"),
        QStringLiteral("COLETA_ULTIMA_CAIXA_LOTE"),
        QStringLiteral("QTDE_CAIXA_COLETA_LOTE"),
        QStringLiteral("PESO_LIQUIDO"),
        QStringLiteral("AMOSTRA"),
        QStringLiteral("SEQUENCIA_ETIQUETA"),
        QStringLiteral("CODIGO_PRODUTO"),
        QStringLiteral("ID_LOTE_SEPARACAO"),
        QStringLiteral("SEQUENCIA_LOTE"),
        QStringLiteral("DATA_LOTE"),
        QStringLiteral("ID_PRE_ETIQUETA"),
        QStringLiteral("DATA_COLETA_AMOSTRA"),
        QStringLiteral("PESO_LOTE"),
        QStringLiteral("QTDE_AMOSTRA_LOTE"),
        QStringLiteral("PESO_LIMITE_LOTE"),
        QStringLiteral("ULTIMA_ETIQUETA_LOTE"),
        QStringLiteral("TOTAL_AMOSTRA_AUTOMATICA"),
        QStringLiteral("DESCRICAO_COLETA"),
        QStringLiteral("NUMERO_CAIXA"),
        QStringLiteral("AMOSTRA_SETADA_ENC_OP"),
        QStringLiteral("DESCRICAO_GRUPO"),
        QStringLiteral("BUSCA"),
        QStringLiteral("DESCRICAO_ENDERECO"),
        QStringLiteral("CODIGO_CAMARA"),
        QStringLiteral("DESCRICAO_CAMARA"),
        QStringLiteral("USUARIO"),
        QStringLiteral("P_TABELA_PCP"),
        QStringLiteral("P_EMPRESA"),
        QStringLiteral("P_DESCRICAO_PRODUTO"),
        QStringLiteral("ETIQUETA"),
        QStringLiteral("FORMATACAO_LOTE"),
        QStringLiteral("PECAS"),
        QStringLiteral("NUMERO_LOTE"),
    };
    return value;
}

// The sample pre-labels to collect for one company over a period, across lots in situation 'I',
// each with the place where its box is stored. The period is half open: DATA_FINAL + 1 is
// excluded, so with a final date of the 10th a lot stamped 23:59 on the 10th is in and one at
// 00:00 on the 11th is out. This relies on DATA_FINAL carrying no time of day. The joins to the
// order and its company select no column here, but being inner joins they drop a line that lacks
// either.
const QStringList& Q_RoteiroSql() {
    // A box with no chamber gets the text 'Sem câmara' in CAMARA, so a grouping on that column has
    // a caption for it. The raw ID_CAMARA stays null and is what the sort tests.
    static const QStringList value{
        QStringLiteral("SELECT X.*"),
        QStringLiteral("  FROM (SELECT L.ID_LOTE_SEPARACAO,"),
        QStringLiteral("               L.DATA_LOTE,"),
        QStringLiteral("               L.SEQUENCIA_LOTE,"),
        QStringLiteral("               PR.CODIGO_PRODUTO,"),
        QStringLiteral("               P.ID_PRE_ETIQUETA,"),
        QStringLiteral("               P.SEQUENCIA_ETIQUETA,"),
        QStringLiteral("               P.PECAS,"),
        QStringLiteral("               P.PESO_LIQUIDO,"),
        QStringLiteral(
            "               LPAD(PR.CODIGO_PRODUTO, 9, '0') || LPAD(TO_CHAR(P.ID_PRE_ETIQUETA), 10, "
            "'0') ETIQUETA,"),
        QStringLiteral("               CASE"),
        QStringLiteral("                 WHEN P.SEQUENCIA_ETIQUETA = 1 THEN 'Primeiro'"),
        QStringLiteral("                 WHEN P.ULTIMA_ETIQUETA_LOTE = 1 THEN 'Último'"),
        QStringLiteral("                 ELSE 'Aleatório'"),
        QStringLiteral("               END DESCRICAO_COLETA,"),
        QStringLiteral("               LE.NUMERO_CAIXA,"),
        QStringLiteral("               E.BUSCA,"),
        QStringLiteral("               E.DESCRICAO DESCRICAO_ENDERECO,"),
        QStringLiteral("               C.ID_CAMARA,"),
        QStringLiteral("               C.CODIGO_CAMARA,"),
        QStringLiteral("               C.DESCRICAO DESCRICAO_CAMARA,"),
        QStringLiteral("               CASE"),
        QStringLiteral("                 WHEN C.ID_CAMARA IS NULL THEN 'Sem câmara'"),
        QStringLiteral("                 ELSE C.CODIGO_CAMARA || ' - ' || C.DESCRICAO"),
        QStringLiteral("               END CAMARA,"),
        // The lot's number, its format looked up once per sample line.
        QStringLiteral("               SUBSTR(TARVO_PCP.PKG_LOTE_SEPARACAO.ETIQUETA_LOTE(L.DATA_LOTE, "
                       "PR.CODIGO_PRODUTO,"),
        QStringLiteral("                          L.SEQUENCIA_LOTE,"),
        QStringLiteral("                          (SELECT MAX(DX.FORMATACAO_LOTE)"),
        QStringLiteral(
            "                             FROM TARVO_PCP.PRE_ETIQUETA PX, TARVO_PCP.ITEM_TABELA_PCP ITX,"),
        QStringLiteral(
            "                                  TARVO_VEN.ORDEM_VENDA OVX, TARVO_PEC.DESTINO_ABATE DX"),
        QStringLiteral("                            WHERE PX.ID_LOTE_SEPARACAO = L.ID_LOTE_SEPARACAO"),
        QStringLiteral("                              AND ITX.ID_TABELA_PCP = PX.ID_TABELA_PCP"),
        QStringLiteral("                              AND ITX.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"),
        QStringLiteral("                              AND OVX.ID_ORDEM_VENDA = ITX.ID_ORDEM_VENDA"),
        QStringLiteral("                              AND DX.ID_DESTINO_ABATE = OVX.ID_DESTINO_ABATE)),"),
        QStringLiteral("                      1, 40) NUMERO_LOTE"),
        QStringLiteral("          FROM TARVO_PCP.LOTE_SEPARACAO L"),
        QStringLiteral(
            "          JOIN TARVO_PCP.PRE_ETIQUETA P ON P.ID_LOTE_SEPARACAO = L.ID_LOTE_SEPARACAO"),
        QStringLiteral("          JOIN TARVO_PCP.ITEM_TABELA_PCP IT"),
        QStringLiteral("            ON P.ID_TABELA_PCP        = IT.ID_TABELA_PCP"),
        QStringLiteral("           AND IT.SEQUENCIAL_PRODUTO  = P.SEQUENCIAL_PRODUTO"),
        QStringLiteral(
            "          JOIN TARVO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"),
        QStringLiteral("          JOIN TARVO_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA"),
        QStringLiteral(
            "          JOIN TARVO_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE"),
        QStringLiteral("          JOIN TARVO_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = IT.ID_TABELA_PCP"),
        QStringLiteral("          JOIN TARVO_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = T.CODIGO_EMPRESA"),
        QStringLiteral("          LEFT OUTER JOIN TARVO_PCP.PRODUCAO_AUTOMATICA PA ON PA.ID_PRE_ETIQUETA = "
                       "P.ID_PRE_ETIQUETA"),
        QStringLiteral(
            "          LEFT OUTER JOIN TARVO_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = PA.ID_LOTE_ENTRADA"),
        QStringLiteral("          LEFT OUTER JOIN TARVO_MAT.ENDERECO_ALMOXARIFADO E"),
        QStringLiteral("            ON E.ID_ENDERECO_ALMOXARIFADO = LE.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("          LEFT OUTER JOIN TARVO_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA"),
        QStringLiteral("         WHERE L.CODIGO_EMPRESA       = :CODIGO_EMPRESA"),
        QStringLiteral("           AND L.DATA_LOTE           >= :DATA_INICIAL"),
        QStringLiteral("           AND L.DATA_LOTE            < :DATA_FINAL + 1"),
        QStringLiteral("           AND L.SITUACAO             = 'I'"),
        QStringLiteral("           AND PR.UTILIZA_PRE_PESAGEM = 1"),
        QStringLiteral("           AND D.UTILIZA_COLETA_LOTE  = 1"),
        QStringLiteral("           AND P.AMOSTRA  = 'S'"),
        // "0" is any product and any order. Written as a test that a plan made without the
        // values cannot take for a narrow one, so such a plan still starts from the lots of
        // the period instead of from the product's or order's pre-labels.
        QStringLiteral("           AND DECODE(:CODIGO_PRODUTO, '0', 1, PR.CODIGO_PRODUTO, 1, 0) <> 0"),
        QStringLiteral("           AND DECODE(:ID_TABELA_PCP, '0', 1, IT.ID_TABELA_PCP, 1, 0) <> 0) X"),
        QStringLiteral(
            " ORDER BY CASE WHEN X.ID_CAMARA IS NULL THEN 1 ELSE 0 END, X.CODIGO_CAMARA, X.ID_CAMARA,"),
        QStringLiteral("          CASE WHEN X.BUSCA IS NULL THEN 1 ELSE 0 END, X.BUSCA,"),
        QStringLiteral("          X.DATA_LOTE, X.SEQUENCIA_LOTE, X.ID_LOTE_SEPARACAO,"),
        QStringLiteral("          CASE WHEN X.NUMERO_CAIXA IS NULL THEN 1 ELSE 0 END, X.NUMERO_CAIXA,"),
        QStringLiteral("          X.ETIQUETA"),
    };
    // The ORDER BY above sets the walking order: chamber, then address, then lot, then box. Each
    // CASE that yields 1 for null and 0 otherwise sends the lines without a chamber, address or
    // box number to the end of their level, whatever the server's own placing of nulls. ID_CAMARA
    // after CODIGO_CAMARA keeps two chambers that share a code from mixing their lines, and
    // ETIQUETA settles what is still equal, so that repeated runs list the samples alike.
    return value;
}

// The heading values on their own, for use even when Q_RoteiroSql finds no samples. DUAL has
// exactly one row, and the company is read in a scalar subquery, so an unknown CODIGO_EMPRESA
// still gives one row, with P_EMPRESA null and the user filled in. With EMPRESA in the FROM
// instead, that case would give no row at all.
const QStringList& Q_RoteiroCabecalhoSql() {
    // P_EMPRESA and USUARIO are built by the same expressions and under the same names as in
    // Q_RelatorioSql; keep them alike so both headings read the same.
    static const QStringList value{
        QStringLiteral("SELECT (SELECT TO_CHAR(E.CODIGO_EMPRESA) || ' - ' || E.RAZAO_SOCIAL"),
        QStringLiteral("          FROM TARVO_FIS.EMPRESA E"),
        QStringLiteral("         WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA) P_EMPRESA,"),
        QStringLiteral("       TRIM(USER) USUARIO"),
        QStringLiteral("  FROM DUAL"),
    };
    return value;
}

// Derives the statement for one lot from MainTableSql, so a row read again has the same columns as
// a row of the list. The only parameter added is id_lote_separacao; any that stand in the copied
// lines remain and must still be set.
QStringList loteSql() {
    // The list's select up to its join, then the one lot instead of the filters; no order.
    QStringList lines;
    // The cut depends on the text of MainTableSql: one of its lines must begin, after its
    // indentation and in this exact lower case, with "where pr.sequencial_produto". If none does,
    // the loop copies the whole statement and the tail below lands after its end.
    for (const QString& line : MainTableSql()) {
        lines.append(line);
        // The test comes after the append, so the where line itself is kept. The tail starts with
        // "and" and needs that where before it.
        if (line.trimmed().startsWith(QLatin1String("where pr.sequencial_produto"))) break;
    }
    // The closing ") x" ends the inline view that the copied lines opened, since the list's own
    // ending was left behind with its filters.
    lines.append(QStringLiteral("           and l.id_lote_separacao = :id_lote_separacao) x"));
    return lines;
}

// A date as a quoted day/month/year literal with leading zeros: 5 March 2020 becomes '05/03/2020'.
// It carries no format of its own, so whatever runs the statement must read text in this order as
// a date; the pick list and the order check both depend on that.
QString dateLiteral(const QDate& date) {
    return QLatin1Char('\'') + date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('\'');
}

// The production orders of a company scheduled from first to last, both days included, newest
// first. The quoted aliases are column names meant to be read by the user, so they keep their
// accents and capitals.
QString ordemProducaoPickList(const QDate& first, const QDate& last, qint64 codigoEmpresa) {
    // The upper bound is the day after last with a strict "<", so times during the last day count.
    // For 1 to 31 March the text says >= '01/03/...' and < '01/04/...'. If first is later than
    // last by a day or more, the range is empty and so is the list.
    return QStringLiteral("select op.id_tabela_pcp \"Ordem Produção\",\n"
                          "       op.data_programacao \"Data Programação\",\n"
                          "       op.descricao \"Descrição\"\n"
                          "  from tarvo_pcp.tabela_pcp op\n"
                          " where op.data_programacao >= %1 and op.data_programacao < %2\n"
                          "   and op.codigo_empresa = %3\n"
                          " order by op.data_programacao desc")
        .arg(dateLiteral(first), dateLiteral(last.addDays(1)), QString::number(codigoEmpresa));
}

QString produtoPickList(qint64 idTabelaPcp) {
    const QString order = QString::number(idTabelaPcp);
    // The order number goes in twice: once to find its items and once in the "= 0" test. For 57
    // the test reads 57 = 0, is false, and the items decide; for 0 it reads 0 = 0 and admits all
    // products. The union sits inside a subselect so the sort covers both halves. Codes sort as
    // text, which puts '10' before '2' and '0' ahead of codes that start with a higher digit.
    return QStringLiteral("select *\n"
                          "  from (select pr.codigo_produto \"Código\", pr.descricao \"Descrição\"\n"
                          "          from tarvo_ven.produto pr\n"
                          "         where pr.sequencial_produto in (select it.sequencial_produto\n"
                          "                                           from tarvo_pcp.item_tabela_pcp it\n"
                          "                                          where it.id_tabela_pcp = %1)\n"
                          "            or %2 = 0\n"
                          "        union\n"
                          "        select '0' \"Código\", '<Todos>' \"Descrição\"\n"
                          "          from dual)\n"
                          " order by \"Código\"")
        .arg(order, order);
}

// The bare condition, without "where", for checking an order against the same company and days as
// ordemProducaoPickList. The two must stay in step, or an order offered by the list could be
// refused by the check. The company comes first here but last there.
QString checkOrdemCondition(qint64 codigoEmpresa, const QDate& first, const QDate& last) {
    // The columns carry no "op." prefix, unlike in the pick list, so this fits a statement that
    // reads the orders table without needing that alias.
    return QStringLiteral("codigo_empresa = %1 and data_programacao >= %2 and data_programacao < %3")
        .arg(QString::number(codigoEmpresa), dateLiteral(first), dateLiteral(last.addDays(1)));
}

} // namespace lots
