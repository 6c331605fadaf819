// The on-line accounting of samples: a company with accounting on and no sample account
// refuses to mark a sample with an error marked "CTB_ONLINE", keeps the pre-label as it
// was and logs the reason for the database user; everywhere else marking goes through.
#include "host/db/HostDatabase.h"
#include "platform/db/DatabaseError.h"
#include "support/HostTestDatabase.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using hosttest::HostTestDatabase;

class OnlineAccountingTest : public ::testing::Test {
protected:
    // A pre-label not yet drawn as a sample, and its lot's company.
    void SetUp() override {
        auto row = host.select(QStringLiteral("select p.id_pre_etiqueta, l.codigo_empresa "
                                              "from tarvo_pcp.pre_etiqueta p "
                                              "join tarvo_pcp.lote_separacao l "
                                              "on l.id_lote_separacao = p.id_lote_separacao "
                                              "where p.amostra = 'N' order by p.id_pre_etiqueta"));
        ASSERT_FALSE(row.rows.empty());
        preLabel = row.at(0, "ID_PRE_ETIQUETA").toInt();
        company = row.at(0, "CODIGO_EMPRESA").toInt();
    }
    void configure(int active, const dbaccess::Variant& account) {
        host.exec(QStringLiteral("update tarvo_fis.contabilizacao_online set ativa = :a, conta_amostra = :c "
                                 "where codigo_empresa = :e"),
                  {{"a", active}, {"c", account}, {"e", company}});
    }
    void mark(const QString& value) {
        host.exec(QStringLiteral("update tarvo_pcp.pre_etiqueta set amostra = :a where id_pre_etiqueta = :p"),
                  {{"a", value}, {"p", preLabel}});
    }
    QString sample() {
        return host
            .scalar(QStringLiteral("select amostra from tarvo_pcp.pre_etiqueta where id_pre_etiqueta = :p"),
                    {{"p", preLabel}})
            .toText();
    }
    qint64 logged() {
        return host
            .scalar(QStringLiteral("select count(*) from tarvo_fis.erro_contabilizacao where usuario = user"))
            .toInt();
    }

    HostTestDatabase host{{.demo = hosttest::hostTestDemo(2)}};
    std::int64_t preLabel = 0;
    std::int64_t company = 0;
};

TEST_F(OnlineAccountingTest, ACompanyWithoutASampleAccountRefusesTheMarkAndLogsWhy) {
    configure(1, dbaccess::Variant());
    try {
        mark(QStringLiteral("S"));
        FAIL() << "the mark went through";
    } catch (const dbaccess::DatabaseError& error) {
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf(QStringLiteral("CTB_ONLINE")), -1) << error.what();
    }
    EXPECT_EQ(sample(), "N");
    ASSERT_EQ(logged(), 1);
    auto log = host.select(QStringLiteral("select codigo_empresa, chave, especie, descricao_erro "
                                          "from tarvo_fis.erro_contabilizacao"));
    EXPECT_EQ(log.at(0, "CODIGO_EMPRESA").toInt(), company);
    EXPECT_EQ(log.at(0, "CHAVE").toInt(), preLabel);
    EXPECT_EQ(log.at(0, "ESPECIE").toText(), "AMOSTRA");
    // The package copies the log into the session's list, as the error dialog asks it to.
    host.exec(QStringLiteral("BEGIN  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    EXPECT_EQ(
        host.scalar(QStringLiteral("select count(*) from tarvo_fis.inconsistencia_contabilizacao")).toInt(),
        1);
}

TEST_F(OnlineAccountingTest, MarkingGoesThroughWhereTheAccountingCanPostIt) {
    struct Case {
        int active;
        dbaccess::Variant account;
    } cases[] = {{1, QStringLiteral("3.1.02.004")}, {0, dbaccess::Variant()}};
    for (const auto& c : cases) {
        configure(c.active, c.account);
        mark(QStringLiteral("S"));
        EXPECT_EQ(sample(), "S");
        mark(QStringLiteral("N")); // unmarking is never posted
        EXPECT_EQ(sample(), "N");
    }
    EXPECT_EQ(logged(), 0);
}

// The file's own rules use SQLite's functions only: a program that opens the file without
// the access layer marks a sample where the accounting posts it and is refused with
// "CTB_ONLINE" where it cannot, as the screen is; also on a file made with the older rule,
// once upgraded.
TEST(OnlineAccountingFile, AProgramWithoutTheAccessLayerIsTreatedAsTheScreenIs) {
    LOTES_SQLITE_ONLY();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lotes.db"));
    {
        HostTestDatabase made{{.path = path, .demo = hosttest::hostTestDemo(40)}};
        // The rule as an older file holds it: the access layer's user function inside.
        made.native(QStringLiteral(
            "DROP TRIGGER TARVO_PCP__PRE_ETIQUETA_CONTABILIZA_AMOSTRA;"
            "CREATE TRIGGER TARVO_PCP__PRE_ETIQUETA_CONTABILIZA_AMOSTRA BEFORE UPDATE OF AMOSTRA "
            "ON TARVO_PCP__PRE_ETIQUETA WHEN NEW.AMOSTRA = 'S' BEGIN SELECT ORA_USER(); END;"
            "DELETE FROM ORA_SESSION_OBJECT WHERE DDL LIKE '%ERRO_CONTABILIZACAO_SESSAO%'"));
    }
    EXPECT_TRUE(hostdb::upgradeDatabase(path));
    EXPECT_FALSE(hostdb::upgradeDatabase(path)) << "a second upgrade changes nothing";

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    const auto markFirstOf = [raw](int company) {
        const QByteArray sql =
            QStringLiteral("UPDATE TARVO_PCP__PRE_ETIQUETA SET AMOSTRA = 'S' WHERE ID_PRE_ETIQUETA = "
                           "(SELECT MIN(P.ID_PRE_ETIQUETA) FROM TARVO_PCP__PRE_ETIQUETA P JOIN "
                           "TARVO_PCP__LOTE_SEPARACAO L ON L.ID_LOTE_SEPARACAO = P.ID_LOTE_SEPARACAO "
                           "WHERE L.CODIGO_EMPRESA = %1 AND COALESCE(P.AMOSTRA, 'N') = 'N')")
                .arg(company)
                .toUtf8();
        const int rc = sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(raw));
    };
    EXPECT_EQ(markFirstOf(1), QString()) << "company 1 posts samples to its account";
    EXPECT_EQ(sqlite3_changes(raw), 1);
    EXPECT_TRUE(markFirstOf(3).contains(QStringLiteral("CTB_ONLINE"))) << "company 3 has no sample account";
    sqlite3_close(raw);

    // The refusal is logged with the machine's clock and no user, the file having none.
    hosttest::HostTestOptions readOnly;
    readOnly.path = path;
    readOnly.install = false;
    HostTestDatabase reader(readOnly);
    const hosttest::HostResult log = reader.select(
        QStringLiteral("select usuario, codigo_empresa, data from tarvo_fis.erro_contabilizacao"));
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_EQ(log.at(0, "CODIGO_EMPRESA").toInt(), 3);
    EXPECT_TRUE(log.at(0, "USUARIO").toText().isEmpty());
    const double today = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    EXPECT_NEAR(log.at(0, "DATA").toDateTime().days, today, 1.0);
}

TEST_F(OnlineAccountingTest, TheDemoDataHasOneCompanyThatFails) {
    auto rows = host.select(QStringLiteral("select codigo_empresa from tarvo_fis.contabilizacao_online "
                                           "where ativa = 1 and conta_amostra is null"));
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.at(0, "CODIGO_EMPRESA").toInt(), 3);
}

} // namespace
