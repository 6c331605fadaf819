// The on-line accounting of samples: a company with accounting on and no sample account
// refuses to mark a sample with an error marked "CTB_ONLINE", keeps the pre-label as it
// was and logs the reason for the database user; everywhere else marking goes through.
#include "platform/db/DatabaseError.h"
#include "support/HostTestDatabase.h"

#include <gtest/gtest.h>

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

TEST_F(OnlineAccountingTest, TheDemoDataHasOneCompanyThatFails) {
    auto rows = host.select(QStringLiteral("select codigo_empresa from tarvo_fis.contabilizacao_online "
                                           "where ativa = 1 and conta_amostra is null"));
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.at(0, "CODIGO_EMPRESA").toInt(), 3);
}

} // namespace
