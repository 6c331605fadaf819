// The schema and the demo data, read with plain SQLite so the checks do not depend on
// the dialect: every lot state and every kind of row the screens must show is present,
// the lot totals agree with the pre-labels, and the same options give the same rows.
#include "support/HostTestDatabase.h"

#include <QCryptographicHash>
#include <QImage>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using hosttest::HostTestDatabase;
using hosttest::HostTestOptions;

// Generates demo databases of several sizes and checks their content, mostly with counting queries
// on the raw sqlite3 handle. Those queries look either for at least one row of a wanted kind or
// for zero rows that break a rule; count returns -1 when it gets no row, so a failed query
// satisfies neither. The DemoDataTest tests share one database of 200 lots, built once for the
// suite, and must leave it unchanged. The other tests build their own with the options they need.
// The last test compares answers read through the access layer with a second, in-memory SQLite
// database generated from the same options.
std::int64_t count(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << "\n" << sql;
    std::int64_t n = -1;
    if (st && sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

// Every row of every table as text, in a fixed order: the fingerprint of a database.
QByteArray fingerprint(sqlite3* db) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    sqlite3_stmt* tables = nullptr;
    // Sorting by name makes the result independent of the order in which the tables were created.
    // SQLite's own tables and SYS__PAPEL stay out of the fingerprint.
    sqlite3_prepare_v2(db,
                       "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                       "AND name NOT IN ('SYS__PAPEL') ORDER BY name",
                       -1, &tables, nullptr);
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const QByteArray table(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)));
        sqlite3_stmt* rows = nullptr;
        // A table name cannot be a bound parameter, so it is joined into the text; it comes from
        // sqlite_master just above. Without ORDER BY, SQLite promises no row order, and equal
        // databases could hash differently.
        sqlite3_prepare_v2(db, ("SELECT * FROM " + table + " ORDER BY rowid").constData(), -1, &rows,
                           nullptr);
        // Hashing the name first makes the same rows under another table give another fingerprint.
        hash.addData(table);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(rows); ++c) {
                // sqlite3_column_blob turns numbers into their text form, so it has to run before
                // sqlite3_column_bytes, which then gives the length of the converted value. A NULL
                // adds no bytes of its own, just the separator.
                const void* blob = sqlite3_column_blob(rows, c);
                hash.addData(QByteArrayView(static_cast<const char*>(blob), sqlite3_column_bytes(rows, c)));
                // The separator keeps column borders in the hash: "ab", "c" goes in as "ab|c|" and
                // "a", "bc" as "a|bc|", which would otherwise be the same bytes.
                hash.addData("|");
            }
            hash.addData("\n");
        }
        sqlite3_finalize(rows);
    }
    sqlite3_finalize(tables);
    return hash.result().toHex();
}

// Fixture around one generated database that its tests share, because building 200 lots for every
// test would repeat the same work. Tests here should read and not write, since a changed row would
// be seen by whichever test runs next.
class DemoDataTest : public ::testing::Test {
protected:
    // The generator's rows, read with SQLite's own SQL; the copy onto the server is checked
    // by DemoCopy below.
    static void SetUpTestSuite() {
        // GoogleTest calls this before the SetUp of the first test, so the engine has to be
        // checked here too. On PostgreSQL host stays null, and the test bodies, which use it
        // without a check, depend on SetUp keeping them from running.
        if (dbtest::onPostgres()) return;
        HostTestOptions options;
        options.demo = hosttest::hostTestDemo(200);
        host = new HostTestDatabase(options);
    }
    static void TearDownTestSuite() {
        // Deleting a null pointer does nothing, so this also holds when no database was built.
        delete host;
        host = nullptr;
    }
    void SetUp() override { LOTES_SQLITE_ONLY(); }
    static std::int64_t n(const char* sql) { return count(host->sqlite()->db(), sql); }
    static HostTestDatabase* host;
};

HostTestDatabase* DemoDataTest::host = nullptr;

TEST_F(DemoDataTest, LotsInEveryStateAndTodaysLotsInEachState) {
    EXPECT_EQ(n("SELECT count(*) FROM TARVO_PCP__LOTE_SEPARACAO"), 200);
    // Dates are stored as days counted from 30/12/1899, with the time of day as the fraction:
    // 45639.75 is 18:00 on 13/12/2024.
    const double today = 45639; // 13/12/2024
    for (const char* state : {"A", "F", "I"}) {
        const QByteArray all =
            QByteArray("SELECT count(*) FROM TARVO_PCP__LOTE_SEPARACAO WHERE SITUACAO = '") + state + "'";
        EXPECT_GT(n(all.constData()), 0) << state;
        // The range includes its start and excludes its end, so lots of any hour count: 45639.75
        // is in, 45640 is already the next day. Comparing with = would find just the lots stamped
        // at midnight.
        const QByteArray ofToday = all + " AND DATA_LOTE >= " + QByteArray::number(today) +
                                   " AND DATA_LOTE < " + QByteArray::number(today + 1);
        EXPECT_GT(n(ofToday.constData()), 0) << state;
    }
    EXPECT_EQ(n("SELECT count(*) FROM TARVO_PCP__LOTE_SEPARACAO WHERE DATA_LOTE > 45640"), 0)
        << "no lot after the base date";
}

TEST_F(DemoDataTest, VarietyTheScreensNeed) {
    struct Case {
        const char* what;
        const char* sql;
    };
    // One row of a kind is enough to pass. The time-of-day query compares a date with its whole
    // part: 45639.5 becomes 45639 and differs, while a midnight date is equal. The lot that leads
    // to no destination does have pre-labels, but none of their orders holds an item for the lot's
    // own product, so the join through ITEM_TABELA_PCP finds nothing. Several kinds come in
    // opposite pairs, so a generator that sets a flag the same way everywhere fails one of the
    // two.
    const Case cases[] = {
        {"company with logo", "SELECT count(*) FROM TARVO_FIS__EMPRESA WHERE LOGOTIPO IS NOT NULL"},
        {"company without logo", "SELECT count(*) FROM TARVO_FIS__EMPRESA WHERE LOGOTIPO IS NULL"},
        {"product with pre-weighing",
         "SELECT count(*) FROM TARVO_VEN__PRODUTO WHERE UTILIZA_PRE_PESAGEM = 1"},
        {"product without pre-weighing",
         "SELECT count(*) FROM TARVO_VEN__PRODUTO WHERE UTILIZA_PRE_PESAGEM = 0"},
        {"destination with lot sampling",
         "SELECT count(*) FROM TARVO_PEC__DESTINO_ABATE WHERE UTILIZA_COLETA_LOTE = 1"},
        {"destination without lot sampling",
         "SELECT count(*) FROM TARVO_PEC__DESTINO_ABATE WHERE UTILIZA_COLETA_LOTE = 0"},
        {"destination without format code",
         "SELECT count(*) FROM TARVO_PEC__DESTINO_ABATE WHERE FORMATACAO_LOTE IS NULL"},
        {"destination with format code",
         "SELECT count(*) FROM TARVO_PEC__DESTINO_ABATE WHERE FORMATACAO_LOTE IS NOT NULL"},
        {"lot without pre-labels",
         "SELECT count(*) FROM TARVO_PCP__LOTE_SEPARACAO L WHERE NOT EXISTS "
         "(SELECT 1 FROM TARVO_PCP__PRE_ETIQUETA P WHERE P.ID_LOTE_SEPARACAO = L.ID_LOTE_SEPARACAO)"},
        {"lot with a time of day",
         "SELECT count(*) FROM TARVO_PCP__LOTE_SEPARACAO WHERE DATA_LOTE <> CAST(DATA_LOTE AS INTEGER)"},
        {"lot with pre-labels of two orders",
         "SELECT count(*) FROM (SELECT ID_LOTE_SEPARACAO FROM TARVO_PCP__PRE_ETIQUETA "
         "GROUP BY ID_LOTE_SEPARACAO HAVING count(DISTINCT ID_TABELA_PCP) > 1)"},
        {"lot whose pre-labels lead to no destination",
         "SELECT count(*) FROM TARVO_PCP__LOTE_SEPARACAO L WHERE EXISTS (SELECT 1 FROM "
         "TARVO_PCP__PRE_ETIQUETA P "
         "WHERE P.ID_LOTE_SEPARACAO = L.ID_LOTE_SEPARACAO) AND NOT EXISTS (SELECT 1 FROM "
         "TARVO_PCP__PRE_ETIQUETA P "
         "JOIN TARVO_PCP__ITEM_TABELA_PCP IT ON IT.ID_TABELA_PCP = P.ID_TABELA_PCP AND IT.SEQUENCIAL_PRODUTO "
         "= L.SEQUENCIAL_PRODUTO "
         "WHERE P.ID_LOTE_SEPARACAO = L.ID_LOTE_SEPARACAO)"},
        {"lot with its weight limit changed",
         "SELECT count(*) FROM TARVO_PCP__LOTE_SEPARACAO WHERE USUARIO_ALTERACAO_PESO IS NOT NULL "
         "AND DATA_ALTERACAO_PESO IS NOT NULL"},
        {"automatic sample",
         "SELECT count(*) FROM TARVO_PCP__PRE_ETIQUETA WHERE AMOSTRA = 'S' AND AMOSTRA_AUTOMATICA = 1"},
        {"hand-drawn sample with stamps",
         "SELECT count(*) FROM TARVO_PCP__PRE_ETIQUETA WHERE AMOSTRA = 'S' AND AMOSTRA_AUTOMATICA = 0 "
         "AND DATA_SEPARACAO_AMOSTRA IS NOT NULL AND USER_SEPARACAO_AMOSTRA IS NOT NULL"},
        {"null AMOSTRA", "SELECT count(*) FROM TARVO_PCP__PRE_ETIQUETA WHERE AMOSTRA IS NULL"},
        {"unmarked 'N'", "SELECT count(*) FROM TARVO_PCP__PRE_ETIQUETA WHERE AMOSTRA = 'N'"},
        {"sample drawn at the closing of the order",
         "SELECT count(*) FROM TARVO_PCP__PRE_ETIQUETA WHERE AMOSTRA_SETADA_ENC_OP = 1 AND AMOSTRA = 'S'"},
        {"null closing flag",
         "SELECT count(*) FROM TARVO_PCP__PRE_ETIQUETA WHERE AMOSTRA_SETADA_ENC_OP IS NULL"},
        {"collected sample",
         "SELECT count(*) FROM TARVO_PCP__PRE_ETIQUETA WHERE DATA_COLETA_AMOSTRA IS NOT NULL"},
        {"box in a storage place",
         "SELECT count(*) FROM TARVO_PCP__LOTE_ENTRADA WHERE ID_ENDERECO_ALMOXARIFADO IS NOT NULL"},
        {"box without storage place",
         "SELECT count(*) FROM TARVO_PCP__LOTE_ENTRADA WHERE ID_ENDERECO_ALMOXARIFADO IS NULL"},
        {"automatic production with box",
         "SELECT count(*) FROM TARVO_PCP__PRODUCAO_AUTOMATICA WHERE ID_LOTE_ENTRADA IS NOT NULL"},
        {"automatic production without box",
         "SELECT count(*) FROM TARVO_PCP__PRODUCAO_AUTOMATICA WHERE ID_LOTE_ENTRADA IS NULL"},
        {"pre-label without automatic production",
         "SELECT count(*) FROM TARVO_PCP__PRE_ETIQUETA P WHERE NOT EXISTS "
         "(SELECT 1 FROM TARVO_PCP__PRODUCAO_AUTOMATICA A WHERE A.ID_PRE_ETIQUETA = P.ID_PRE_ETIQUETA)"},
        {"lot of one pre-label, first and last", "SELECT count(*) FROM TARVO_PCP__PRE_ETIQUETA WHERE "
                                                 "SEQUENCIA_ETIQUETA = 1 AND ULTIMA_ETIQUETA_LOTE = 1"},
        {"user without update right", "SELECT count(*) FROM TARVO__DIREITO_USUARIO WHERE NO_UPDATE = 1"},
        {"sales order", "SELECT count(*) FROM TARVO_VEN__ORDEM_VENDA"},
        {"warehouse position in a cold room", "SELECT count(*) FROM TARVO_MAT__ENDERECO_ALMOXARIFADO E JOIN "
                                              "TARVO_MAT__CAMARA C ON C.ID_CAMARA = E.ID_CAMARA"},
    };
    // EXPECT rather than ASSERT, so one run names all the kinds that are absent.
    for (const Case& c : cases)
        EXPECT_GT(n(c.sql), 0) << c.what;
}

TEST_F(DemoDataTest, LotTotalsAgreeWithTheirPreLabels) {
    // The weights are floating-point sums, so a small difference is allowed: 0.0004 passes and
    // 0.001 is counted. For a lot without pre-labels sum gives NULL; coalesce makes it 0, as a
    // comparison with NULL is not true and such a lot would escape the check.
    EXPECT_EQ(n("SELECT count(*) FROM TARVO_PCP__LOTE_SEPARACAO L WHERE abs(L.PESO_PRODUZIDO - "
                "(SELECT coalesce(sum(P.PESO_LIQUIDO), 0) FROM TARVO_PCP__PRE_ETIQUETA P WHERE "
                "P.ID_LOTE_SEPARACAO = L.ID_LOTE_SEPARACAO)) > 0.0005"),
              0);
    // Just 'S' counts as a sample; pre-labels with 'N' or a null AMOSTRA are left out of the
    // total.
    EXPECT_EQ(n("SELECT count(*) FROM TARVO_PCP__LOTE_SEPARACAO L WHERE L.TOTAL_AMOSTRAS <> "
                "(SELECT count(*) FROM TARVO_PCP__PRE_ETIQUETA P WHERE P.ID_LOTE_SEPARACAO = "
                "L.ID_LOTE_SEPARACAO AND P.AMOSTRA = 'S')"),
              0);
    // Pre-labels are numbered 1..n within their lot, and belong to the lot's product.
    EXPECT_EQ(n("SELECT count(*) FROM (SELECT ID_LOTE_SEPARACAO FROM TARVO_PCP__PRE_ETIQUETA GROUP BY "
                "ID_LOTE_SEPARACAO "
                "HAVING min(SEQUENCIA_ETIQUETA) <> 1 OR max(SEQUENCIA_ETIQUETA) <> count(*))"),
              0);
    EXPECT_EQ(
        n("SELECT count(*) FROM TARVO_PCP__PRE_ETIQUETA P JOIN TARVO_PCP__LOTE_SEPARACAO L "
          "ON L.ID_LOTE_SEPARACAO = P.ID_LOTE_SEPARACAO WHERE P.SEQUENCIAL_PRODUTO <> L.SEQUENCIAL_PRODUTO"),
        0);
    // Closed lots are complete.
    EXPECT_EQ(n("SELECT count(*) FROM TARVO_PCP__LOTE_SEPARACAO WHERE SITUACAO = 'F' AND PESO_PRODUZIDO < "
                "PESO_LIMITE_LOTE"),
              0);
}

TEST_F(DemoDataTest, LogoIsAWindowsBitmap) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(host->sqlite()->db(),
                       "SELECT LOGOTIPO FROM TARVO_FIS__EMPRESA WHERE LOGOTIPO IS NOT NULL", -1, &st,
                       nullptr);
    // The column calls below need a current row, so the test stops here if no company has a logo.
    // One logo is examined, the first the query returns.
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // QByteArray copies the bytes; the pointer SQLite returns is no longer valid after the
    // finalize on the next line.
    const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
    sqlite3_finalize(st);
    // "BM" is the signature at the start of a Windows bitmap file.
    EXPECT_TRUE(bytes.startsWith("BM"));
    QImage image;
    // Naming the format makes Qt use its BMP reader instead of detecting the type, so a picture in
    // another format fails. Decoding also covers the data behind the two signature bytes.
    EXPECT_TRUE(image.loadFromData(bytes, "BMP"));
    EXPECT_FALSE(image.isNull());
}

TEST(DemoDataDeterminism, SameOptionsSameRowsOtherSeedOtherRows) {
    LOTES_SQLITE_ONLY();
    HostTestOptions options;
    options.demo = hosttest::hostTestDemo(60);
    // Two databases from the same options must come out equal, which fails if the generator lets a
    // clock or an unseeded random source into its rows.
    HostTestDatabase first(options), second(options);
    // Changed after the first two databases are built, so it affects just the third.
    options.demo->seed += 1;
    HostTestDatabase other(options);
    const QByteArray a = fingerprint(first.sqlite()->db());
    EXPECT_EQ(a, fingerprint(second.sqlite()->db()));
    // The counterpart of the equality above: a generator that ignored its seed would pass that one
    // and fail here.
    EXPECT_NE(a, fingerprint(other.sqlite()->db()));
}

TEST(DemoDataSize, PreLabelsAverageTheRequestedCount) {
    LOTES_SQLITE_ONLY();
    HostTestOptions options;
    options.demo = hosttest::hostTestDemo(500);
    options.demo->preLabelsPerLot = 10;
    HostTestDatabase host(options);
    const auto preLabels = count(host.sqlite()->db(), "SELECT count(*) FROM TARVO_PCP__PRE_ETIQUETA");
    // 500 lots at 10 each ask for about 5000 pre-labels. The count per lot varies, so the total
    // may lie between 3500 and 6000, an average above 7 and below 12.
    EXPECT_GT(preLabels, 500 * 7);
    EXPECT_LT(preLabels, 500 * 12);
}

TEST(DemoDataSize, NoLotsStillGivesCompaniesUsersAndProducts) {
    LOTES_SQLITE_ONLY();
    HostTestOptions options;
    // Zero lots is a valid request: the master data must still be there, so that a database
    // without lots can be opened and used.
    options.demo = hosttest::hostTestDemo(0);
    HostTestDatabase host(options);
    sqlite3* db = host.sqlite()->db();
    EXPECT_EQ(count(db, "SELECT count(*) FROM TARVO_PCP__LOTE_SEPARACAO"), 0);
    EXPECT_EQ(count(db, "SELECT count(*) FROM TARVO_FIS__EMPRESA"), 4);
    // DISTINCT because the table links users to companies, and a user with several companies has
    // several rows.
    EXPECT_EQ(count(db, "SELECT count(DISTINCT USUARIO) FROM TARVO__USUARIO_EMPRESA"), 3);
    EXPECT_GT(count(db, "SELECT count(*) FROM TARVO_VEN__PRODUTO"), 0);
}

TEST(HostSchema, DatesAreDayCountsAndTheSchemaHoldsItsIndexes) {
    LOTES_SQLITE_ONLY();
    HostTestOptions options;
    options.demo = hosttest::hostTestDemo(20);
    HostTestDatabase host(options);
    sqlite3* db = host.sqlite()->db();
    // SQLite lets a column hold values of mixed types, so the type is checked value by value. A
    // date stored as text would sort after every number and fall out of the day ranges used in
    // queries. Both numeric types are accepted, since a date without a time is a whole number; a
    // NULL has the type 'null' and counts as an error.
    EXPECT_EQ(count(db, "SELECT count(*) FROM TARVO_PCP__LOTE_SEPARACAO WHERE typeof(DATA_LOTE) NOT IN "
                        "('real', 'integer')"),
              0);
    EXPECT_EQ(count(db, "SELECT count(*) FROM TARVO_PCP__PRE_ETIQUETA WHERE typeof(DATA_CRIACAO) <> 'real'"),
              0);
    // A missing index changes the speed of queries and not their results, so checks on the rows
    // would not reveal it.
    for (const char* index : {"IX_LOTE_SEPARACAO_EMPRESA_DATA", "IX_LOTE_SEPARACAO_SITUACAO",
                              "IX_PRE_ETIQUETA_LOTE", "IX_PRODUCAO_AUTOMATICA_PRE_ETIQUETA"}) {
        const QByteArray sql =
            QByteArray("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = '") + index + "'";
        EXPECT_EQ(count(db, sql.constData()), 1) << index;
    }
    // Oracle's DUAL has exactly one row, and selects from it rely on that. SQLite looks up a bare
    // name in the temp schema before main, so the qualified and the bare name are checked
    // separately.
    EXPECT_EQ(count(db, "SELECT count(*) FROM main.DUAL"), 1);
    EXPECT_EQ(count(db, "SELECT count(*) FROM DUAL"), 1);
}

} // namespace

// The rows the access layer reads on either engine are the generator's: counts, sums and
// dates of the main tables agree with the generator's own SQLite rows.
TEST(DemoCopy, EveryEngineHoldsTheGeneratorsRows) {
    // Kept in a variable because both sides must get identical options; with another seed or lot
    // count the comparison below would mean nothing.
    const hostdb::DemoOptions demo = hosttest::hostTestDemo(120);
    HostTestOptions options;
    options.demo = demo;
    HostTestDatabase host(options);
    sqlite3* reference = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &reference), SQLITE_OK);
    // The schema goes in first, because the demo rows need its tables.
    hostdb::installSchema(reference);
    hostdb::loadDemoData(reference, demo);
    struct Case {
        const char* oracle;
        const char* sqlite;
    };
    // The left query is in Oracle's form and goes through the access layer; the right one asks the
    // reference directly, where the schema becomes a prefix: tarvo_pcp.lote_separacao is
    // TARVO_PCP__LOTE_SEPARACAO, and to_date of 13/12/2024 is 45639. The weight sum is multiplied
    // by 1000 and rounded, so 12.3456 becomes 12346 and tiny differences in floating-point
    // addition between engines do not matter. It also makes the sum a whole number, which count
    // can read as an integer without loss.
    const Case cases[] = {
        {"select count(*) from tarvo_pcp.lote_separacao", "SELECT count(*) FROM TARVO_PCP__LOTE_SEPARACAO"},
        {"select count(*) from tarvo_pcp.pre_etiqueta where amostra = 'S'",
         "SELECT count(*) FROM TARVO_PCP__PRE_ETIQUETA WHERE AMOSTRA = 'S'"},
        {"select round(sum(peso_liquido) * 1000) from tarvo_pcp.pre_etiqueta",
         "SELECT round(sum(PESO_LIQUIDO) * 1000) FROM TARVO_PCP__PRE_ETIQUETA"},
        {"select count(*) from tarvo_fis.empresa where logotipo is not null",
         "SELECT count(*) FROM TARVO_FIS__EMPRESA WHERE LOGOTIPO IS NOT NULL"},
        {"select count(*) from tarvo_pcp.lote_separacao where data_lote = to_date('13/12/2024', 'DD/MM/YYYY')",
         "SELECT count(*) FROM TARVO_PCP__LOTE_SEPARACAO WHERE DATA_LOTE = 45639"},
        {"select count(*) from tarvo_pcp.pre_etiqueta where data_criacao > data_separacao_amostra",
         "SELECT count(*) FROM TARVO_PCP__PRE_ETIQUETA WHERE DATA_CRIACAO > DATA_SEPARACAO_AMOSTRA"},
        {"select count(*) from tarvo.mensagem_erro where prioridade < 12",
         "SELECT count(*) FROM TARVO__MENSAGEM_ERRO WHERE PRIORIDADE < 12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host.scalar(QString::fromLatin1(c.oracle)).toReal(), double(count(reference, c.sqlite))) << c.oracle;
    // Comparing the lengths shows whether the logo arrived whole, which the count of non-null
    // logos above cannot tell.
    EXPECT_EQ(host.scalar(QStringLiteral("select length(logotipo) from tarvo_fis.empresa where codigo_empresa = 1"))
                  .toReal(),
              double(count(reference, "SELECT length(LOGOTIPO) FROM TARVO_FIS__EMPRESA WHERE CODIGO_EMPRESA = 1")));
    // sqlite3_close refuses while statements are open; count finalizes its own, so none of them
    // holds the connection here.
    sqlite3_close(reference);
}
