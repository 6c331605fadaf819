/*
 * Feeds random and damaged Oracle text to the tokenizer and the translator and checks what must
 * hold for any input. Even rounds string together loose fragments; odd rounds damage a whole
 * statement. The tokens must join back into the exact text, and the translator must either succeed
 * or throw DatabaseError.
 */
#include "platform/db/DatabaseError.h"
#include "platform/db/oracle/OracleTokenizer.h"
#include "platform/db/sqlite/SqliteDialect.h"

#include <gtest/gtest.h>

#include <random>

using namespace dbaccess;

namespace {

const char* const fragments[] = {
    "select ",
    "from ",
    "where ",
    " and ",
    "begin ",
    "BEGIN",
    " end;",
    "END",
    ";",
    "(",
    ")",
    ",",
    " || ",
    "||",
    "'",
    "''",
    "\"",
    "\"x\"",
    "--",
    "/*",
    "*/",
    "\n",
    ":",
    ":p",
    ":1",
    "::",
    ":=",
    "tarvo.",
    "tarvo_pcp.lote",
    ".",
    "*",
    "sysdate",
    "user",
    "USER \"USER\"",
    " minus ",
    "delete ",
    "set role r identified by p",
    "'01/12/2026'",
    "data_lote",
    " between ",
    " in ",
    " = ",
    "-",
    "1.5",
    "1e",
    "decode(",
    "case when ",
    " then ",
    " else ",
    "null",
    "to_date(",
    "rpad(x, 5)",
    "é",
    "\xF0\x9F\x98\x80",
    " ",
    "/",
    "a.b.c",
    "x.*",
};

// Each starts as a statement of a different shape: a query with parameters, a block, a query with
// comments, and SET ROLE.
const char* const seeds[] = {
    "select l.id_lote_separacao, pr.codigo_produto || ' - ' || pr.descricao d from tarvo_ven.produto pr, "
    "tarvo_pcp.lote_separacao l where pr.sequencial_produto = l.sequencial_produto and l.data_lote between "
    ":data_inicial and :data_final and pr.codigo_produto = decode(:codigo_produto, '0', pr.codigo_produto, "
    ":codigo_produto) order by l.sequencia_lote desc",
    "BEGIN  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
    "TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
    "select op.id_tabela_pcp \"Ordem Produção\" from tarvo_pcp.tabela_pcp op where op.data_programacao "
    "between "
    "'01/12/2026' and '15/12/2026' /* Clausula WHERE */ -- x\n order by op.data_programacao desc",
    "SET ROLE TARVO_USER IDENTIFIED BY segredo",
};

} // namespace

TEST(SqliteDialectRandomInput, NeverCrashesAndFailsOnlyWithDatabaseError) {
    sqlite::Catalog catalog{{"TARVO", "TARVO_PCP", "TARVO_VEN", "TARVO_FIS"},
                            {"DATA_LOTE", "DATA_PROGRAMACAO"}, {}};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(20260315);
    const int fragmentCount = int(std::size(fragments));
    int translated = 0;
    for (int round = 0; round < 6000; ++round) {
        QString sql;
        if (round % 2 == 0) {
            const int n = int(random() % 24);
            for (int i = 0; i < n; ++i)
                sql += QString::fromUtf8(fragments[random() % fragmentCount]);
        } else {
            sql = QString::fromUtf8(seeds[random() % std::size(seeds)]);
            const int edits = 1 + int(random() % 6);
            // Removals may empty the text, and the modulo below would then divide by zero.
            for (int e = 0; e < edits && !sql.isEmpty(); ++e) {
                // Positions count UTF-16 units, so a later edit can split an inserted emoji's
                // surrogate pair.
                const qsizetype at = qsizetype(random() % sql.size());
                switch (random() % 3) {
                case 0:
                    sql.remove(at, 1 + qsizetype(random() % 8));
                    break;
                case 1:
                    sql.insert(at, QString::fromUtf8(fragments[random() % fragmentCount]));
                    break;
                default:
                    // Any ASCII code may come up, including NUL and other control characters.
                    sql[at] = QChar(char16_t(random() % 128));
                }
            }
        }
        QString joined;
        for (const oracle::Token& t : oracle::tokenize(sql))
            joined += t.text;
        ASSERT_EQ(joined, sql);
        // The results of these two calls are ignored; they only have to return without throwing.
        oracle::parameterNames(sql);
        oracle::isOnlyComments(sql);
        try {
            const sqlite::Translation t = sqlite::translate(sql, catalog);
            EXPECT_GE(t.parameterCount, 0);
            ++translated;
        } catch (const DatabaseError&) {
        } catch (const std::exception& e) {
            FAIL() << "unexpected exception " << e.what() << " for " << sql.toStdString();
        }
    }
    // Without this floor the test would also pass if the translator refused nearly every text.
    EXPECT_GT(translated, 1000);
}
