// The shared database routines against a real host database with demo data.
#include "ModuleDatabase.h"

#include "data/DatabaseHelpers.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"
#include "platform/db/UpdateSql.h"

#include <gtest/gtest.h>
#include <string_view>

using dbaccess::DateTime;
using dbaccess::Query;
using dbaccess::Variant;

namespace {

using HelpersTest = datatest::ModuleDatabaseTest;

// ---- companies ----

TEST(NomeEmpresaAllCompanies, ZeroAndNegativeCodesNeedNoDatabase) {
    // Database1 is closed and cannot open: no file is configured.
    hosttest::HostEnvironmentUnset noServer("LOTES_DB_SERVER");
    // Created after the variable is removed, since the module reads its server setting when it is
    // constructed.
    TDataModule_Library module;
    for (double code : {0.0, -5.0}) {
        EXPECT_EQ(NomeEmpresa(code), QStringLiteral("<Todas>")) << code;
        EXPECT_FALSE(module.Database1.isOpen());
    }
    // A real code does need it, and fails here.
    EXPECT_THROW(NomeEmpresa(1), dbaccess::DatabaseError);
}

// Letters outside a to z keep their case, so "Frigorífico" becomes "FRIGORíFICO" with a small í.
// The expected texts look odd but are the rule being checked.
TEST_F(HelpersTest, NomeEmpresaUpperCasesOnlyAToZ) {
    EXPECT_EQ(NomeEmpresa(1), QStringLiteral("FRIGORíFICO TARVO LTDA."));
    EXPECT_EQ(NomeEmpresa(3), QStringLiteral("FRIGORíFICO SãO JOãO DO OESTE LTDA."));
    // Adds the remaining kinds of letter: ç and ÿ stay small, É is already a capital and stays
    // one, and z shows that the range includes its last letter.
    host.exec(QStringLiteral("UPDATE TARVO_FIS.EMPRESA SET RAZAO_SOCIAL = :n WHERE CODIGO_EMPRESA = 4"),
              {{QStringLiteral("n"), QStringLiteral("Açougue Ébano ÿz")}});
    EXPECT_EQ(NomeEmpresa(4), QStringLiteral("AçOUGUE ÉBANO ÿZ"));
    EXPECT_EQ(NomeEmpresa(99), QString()); // no such company
}

TEST_F(HelpersTest, EmpresaAtualFollowsSetEmpresa) {
    module.SetEmpresa(2);
    const Variant company = EmpresaAtual();
    EXPECT_EQ(company.type(), Variant::Type::Int);
    EXPECT_EQ(company.toInt(), 2);
    // A second change guards against an answer that was remembered from the first call.
    module.SetEmpresa(4);
    EXPECT_EQ(EmpresaAtual().toInt(), 4);
}

TEST_F(HelpersTest, LogotipoEmpresaReadsTheCurrentCompanysBitmap) {
    module.SetEmpresa(1);
    const std::unique_ptr<QImage> logo = LogotipoEmpresa();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(96, 48));
}

// Four different causes give the same null result: no logo stored, bytes that can't be read as an
// image, no matching row and a failing query. A caller needs to test only for null.
TEST_F(HelpersTest, LogotipoEmpresaGivesNoneInsteadOfFailing) {
    module.SetEmpresa(3); // a company without logo
    EXPECT_EQ(LogotipoEmpresa(), nullptr);

    // The native statement names the table as the host database stores it, TARVO_FIS__EMPRESA,
    // where the module's SQL writes TARVO_FIS.EMPRESA.
    host.native(QStringLiteral(
        "UPDATE TARVO_FIS__EMPRESA SET LOGOTIPO = x'424D00000000FFFF' WHERE CODIGO_EMPRESA = 3"));
    EXPECT_EQ(LogotipoEmpresa(), nullptr); // bytes that are not a bitmap

    module.SetEmpresa(99); // no such company: no row
    EXPECT_EQ(LogotipoEmpresa(), nullptr);

    // Has to come last, because the table is gone for the rest of the test.
    host.native(QStringLiteral("DROP TABLE TARVO_FIS__EMPRESA"));
    EXPECT_EQ(LogotipoEmpresa(), nullptr); // a database error
}

// ---- session ----

TEST_F(HelpersTest, UsuarioBancoIsTheSessionsUser) {
    EXPECT_EQ(UsuarioBanco(), QStringLiteral("TARVO"));
}

TEST_F(HelpersTest, DataServidorReadsTheServersClock) {
    // A fixed clock makes an exact comparison possible, and the 30 seconds show that the time is
    // read in full, not just the date.
    const DateTime serverNow = DateTime::fromDate(2024, 12, 13, 17, 45, 30);
    host.setServerClock(serverNow.days);
    EXPECT_EQ(DataServidor(), serverNow);
}

TEST_F(HelpersTest, CarimboServidorIsTheServersClockAndTheSessionsUser) {
    const DateTime serverNow = DateTime::fromDate(2024, 12, 13, 17, 15, 0);
    host.setServerClock(serverNow.days);
    const ServerStamp stamp = CarimboServidor();
    EXPECT_EQ(stamp.data, serverNow);
    // Compared with the separate functions as well as with fixed values, so the stamp can't drift
    // away from DataServidor and UsuarioBanco.
    EXPECT_EQ(stamp.data, DataServidor());
    EXPECT_EQ(stamp.usuario, UsuarioBanco());
    EXPECT_EQ(stamp.usuario, QStringLiteral("TARVO"));
}

// ---- BuscaCampo ----

TEST(BuscaCampoText, OneLineWithoutConditionTwoWithIt) {
    // The key is bound as :1, while table and column names go into the text as they are. An empty
    // condition adds no second line.
    EXPECT_EQ(
        BuscaCampoSql(QStringLiteral("TARVO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                      QStringLiteral("CODIGO_EMPRESA"), QString()),
        QStringList{QStringLiteral("SELECT RAZAO_SOCIAL FROM TARVO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1")});
    // The condition is put in parentheses so that an OR inside it can't widen the search: with "A
    // = 1 OR B = 2" the key must still match.
    EXPECT_EQ(
        BuscaCampoSql(QStringLiteral("TARVO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                      QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("CODIGO_EMPRESA > 1")),
        (QStringList{QStringLiteral("SELECT RAZAO_SOCIAL FROM TARVO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1"),
                     QStringLiteral("AND (CODIGO_EMPRESA > 1)")}));
}

TEST_F(HelpersTest, BuscaCampoFindsByBoundKey) {
    struct Case {
        const char* what;
        QString condition;
        Variant key;
        Variant expected;
    };
    // The key may come as an integer, a real or a text and finds the same row. A miss is a null
    // Variant and not an error, whether the key doesn't exist, the condition fails or the key is
    // null, which equals nothing in SQL. The text "1 OR 1=1" is compared as one value and so
    // matches no company.
    const Case cases[] = {
        {"integer key", {}, Variant(2), Variant("Tarvo Alimentos do Sul S.A.")},
        {"real key, as text", {}, Variant(2.0), Variant("Tarvo Alimentos do Sul S.A.")},
        {"text key", {}, Variant("2"), Variant("Tarvo Alimentos do Sul S.A.")},
        {"condition that holds", QStringLiteral("CODIGO_EMPRESA > 1"), Variant(2),
         Variant("Tarvo Alimentos do Sul S.A.")},
        {"condition that fails", QStringLiteral("CODIGO_EMPRESA > 2"), Variant(2), Variant()},
        {"no such key", {}, Variant(99), Variant()},
        {"hostile key stays a value", {}, Variant("1 OR 1=1"), Variant()},
        {"null key", {}, Variant(), Variant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server, as Oracle, refuses a text that is no number where a number is compared.
        if (dbtest::onPostgres() && std::string_view(c.what) == "hostile key stays a value") {
            EXPECT_THROW(BuscaCampo(QStringLiteral("TARVO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                                    QStringLiteral("CODIGO_EMPRESA"), c.condition, c.key),
                         dbaccess::DatabaseError);
            // The error has just been checked, so the comparison with a null result below doesn't
            // apply to this case.
            continue;
        }
        const Variant found = BuscaCampo(QStringLiteral("TARVO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                                         QStringLiteral("CODIGO_EMPRESA"), c.condition, c.key);
        EXPECT_EQ(found, c.expected) << found.toText().toStdString();
    }
}

// A failing statement raises an error instead of giving null, so a caller can tell a broken query
// from a key that wasn't found. LogotipoEmpresa, by contrast, hides such errors.
TEST_F(HelpersTest, BuscaCampoRaisesDatabaseErrors) {
    EXPECT_THROW(BuscaCampo(QStringLiteral("TARVO_FIS.NAO_EXISTE"), QStringLiteral("X"), QStringLiteral("Y"),
                            {}, Variant(1)),
                 dbaccess::DatabaseError);
}

// ---- scratch list ----

class ClausulaInTest : public datatest::ModuleDatabaseTest {
protected:
    // Sorting by the three value columns gives rows of the same key a fixed order, on which the
    // index checks below depend.
    hosttest::HostResult rows(int key) {
        return host.select(QStringLiteral("SELECT CHAVE, NUMERO, DATA, CARACTER FROM TARVO.CLAUSULA_IN "
                                          "WHERE CHAVE = :k ORDER BY NUMERO, DATA, CARACTER"),
                           {{QStringLiteral("k"), Variant(key)}});
    }
};

// Text goes to CARACTER, a date to DATA and numbers to NUMERO, while the other value columns stay
// null.
TEST_F(ClausulaInTest, EachTypeGoesToItsColumn) {
    InsereClausulaIn(1, Variant("F"));
    InsereClausulaIn(2, Variant(DateTime::fromDate(2024, 12, 13)));
    InsereClausulaIn(3, Variant(2.5));
    // An integer shares the NUMERO column with the real above. Sorted, 2.5 is row 0 and 7 is row
    // 1.
    InsereClausulaIn(3, Variant(7));

    const hosttest::HostResult text = rows(1);
    ASSERT_EQ(text.rows.size(), 1u);
    EXPECT_EQ(text.at(0, QStringLiteral("CHAVE")).toInt(), 1);
    EXPECT_EQ(text.at(0, QStringLiteral("CARACTER")), Variant("F"));
    EXPECT_TRUE(text.at(0, QStringLiteral("NUMERO")).isNull());
    EXPECT_TRUE(text.at(0, QStringLiteral("DATA")).isNull());

    // The date compares equal to the date in the database's own condition.
    EXPECT_EQ(
        host.scalar(QStringLiteral("SELECT COUNT(*) FROM TARVO.CLAUSULA_IN WHERE CHAVE = 2 AND DATA = :d"),
                    {{QStringLiteral("d"), Variant(DateTime::fromDate(2024, 12, 13))}})
            .toInt(),
        1);
    EXPECT_TRUE(rows(2).at(0, QStringLiteral("CARACTER")).isNull());

    const hosttest::HostResult numbers = rows(3);
    ASSERT_EQ(numbers.rows.size(), 2u);
    EXPECT_DOUBLE_EQ(numbers.at(0, QStringLiteral("NUMERO")).toReal(), 2.5);
    EXPECT_DOUBLE_EQ(numbers.at(1, QStringLiteral("NUMERO")).toReal(), 7.0);
}

TEST_F(ClausulaInTest, NumbersTravelInTheModulesNumberFormat) {
    // The format stays in force until the test ends, so it covers both the writing and the reading
    // back. The value must survive the trip through a text with a decimal comma.
    datatest::NumberFormat brazil(datatest::brazilian());
    InsereClausulaIn(1, Variant(1234.5)); // "1234,5"
    EXPECT_DOUBLE_EQ(rows(1).at(0, QStringLiteral("NUMERO")).toReal(), 1234.5);
}

TEST_F(ClausulaInTest, UnsupportedTypesInsertNothing) {
    // The same letter F is accepted as text but refused as bytes: the type decides, not the
    // content.
    for (const Variant& value : {Variant(true), Variant(), Variant::fromBytes(QByteArray("F"))}) {
        try {
            InsereClausulaIn(1, value);
            ADD_FAILURE() << "no error for type " << int(value.type());
        } catch (const InvalidDataTypeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Tipo de dado inválido!"));
        }
    }
    // The error has to come before the insert, so after three refused values the key still has no
    // rows.
    EXPECT_TRUE(rows(1).rows.empty());
}

TEST_F(ClausulaInTest, LimpaClausulaInClearsOneKeyOnly) {
    InsereClausulaIn(1, Variant("A"));
    InsereClausulaIn(1, Variant("F"));
    InsereClausulaIn(2, Variant("I"));
    LimpaClausulaIn(1);
    EXPECT_TRUE(rows(1).rows.empty());
    EXPECT_EQ(rows(2).rows.size(), 1u);
}

// The list holds the codes as text, so the query converts CODIGO_EMPRESA with TO_CHAR before
// comparing. The texts "1" and "3" then select two companies. Clearing a key that has no rows is
// allowed.
TEST_F(ClausulaInTest, ListFeedsAnInCondition) {
    LimpaClausulaIn(1);
    EXPECT_EQ(
        host.scalar(QStringLiteral("SELECT COUNT(*) FROM TARVO_FIS.EMPRESA WHERE TO_CHAR(CODIGO_EMPRESA) IN "
                                   "(select caracter from tarvo.clausula_in where chave = 1 )"))
            .toInt(),
        0); // an empty list selects nothing
    InsereClausulaIn(1, Variant("1"));
    InsereClausulaIn(1, Variant("3"));
    EXPECT_EQ(
        host.scalar(QStringLiteral("SELECT COUNT(*) FROM TARVO_FIS.EMPRESA WHERE TO_CHAR(CODIGO_EMPRESA) IN "
                                   "(select caracter from tarvo.clausula_in where chave = 1 )"))
            .toInt(),
        2);
}

// ---- HouveAlteracao ----

class HouveAlteracaoTest : public datatest::ModuleDatabaseTest {
protected:
    // Company 3 (name, no logo), editable in the cache only.
    void openCompany(int code = 3) {
        query.setSqlText(
            QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO FROM TARVO_FIS.EMPRESA "
                           "WHERE CODIGO_EMPRESA = :c"));
        query.paramByName(QStringLiteral("c")).setValue(code);
        // Cached updates keep the edits inside the query; no test here applies them, so the
        // company's row in the database stays as it was.
        query.setCachedUpdates(true);
        query.setUpdateObject(&update);
        query.open();
    }
    dbaccess::Field& name() { return query.fieldByName(QStringLiteral("RAZAO_SOCIAL")); }
    dbaccess::Field& logo() { return query.fieldByName(QStringLiteral("LOGOTIPO")); }

    // The three statements are mere comments, as they are never meant to run. The member stands
    // before the query, which holds its address, so the query is destroyed first.
    dbaccess::UpdateSql update{{QStringLiteral("/* cache only */")},
                               {QStringLiteral("/* cache only */")},
                               {QStringLiteral("/* cache only */")}};
    Query query{QStringLiteral("Data_Base")};
};

TEST_F(HouveAlteracaoTest, NoQueryClosedOrEmptyHasNoChange) {
    EXPECT_FALSE(HouveAlteracao(nullptr));
    EXPECT_FALSE(HouveAlteracao(&query)); // closed
    // No company has code 99, so the query is open but has no current row, which differs from
    // being closed.
    openCompany(99);
    EXPECT_FALSE(HouveAlteracao(&query)); // empty
}

TEST_F(HouveAlteracaoTest, EditComparesTextWithTheValueAsRead) {
    openCompany();
    query.edit();
    EXPECT_FALSE(HouveAlteracao(&query));
    // Kept so that the same value can be written back: the check compares contents, so an edit
    // that is undone no longer counts as a change.
    const Variant original = name().value();
    name().setValue(Variant("Outro nome"));
    EXPECT_TRUE(HouveAlteracao(&query));
    name().setValue(original);
    EXPECT_FALSE(HouveAlteracao(&query)); // changed and changed back
    // The field held the integer 3 and now gets the real 3.0. Both give the same text, so it isn't
    // a change.
    query.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(Variant(3.0));
    EXPECT_FALSE(HouveAlteracao(&query)); // same number, same text
    query.cancel();
    EXPECT_FALSE(HouveAlteracao(&query)); // browse state
}

// Large objects aren't compared by content, so writing the same value again counts as a change,
// unlike with the text fields above.
TEST_F(HouveAlteracaoTest, LargeObjectCountsByItsFlagAlone) {
    openCompany();
    query.edit();
    logo().setValue(Variant()); // was null, stays null: only the flag says it was written
    EXPECT_TRUE(HouveAlteracao(&query));
    query.cancel();
    EXPECT_FALSE(HouveAlteracao(&query));
    // The edit was cancelled, so the query is only browsing; setting the flag by hand is still
    // enough.
    logo().setModified(true); // the flag counts in any state
    EXPECT_TRUE(HouveAlteracao(&query));
}

// A new record has no earlier values to compare with, so the question becomes whether a field
// holds something other than null.
TEST_F(HouveAlteracaoTest, InsertCountsAnyValueThatIsNotNull) {
    openCompany();
    query.append();
    EXPECT_FALSE(HouveAlteracao(&query)); // only nulls
    name().setValue(Variant("Nova empresa"));
    EXPECT_TRUE(HouveAlteracao(&query));
    query.cancel();
    // Closed so that openCompany can set the query up again with another code.
    query.close();

    openCompany(99); // insert into an empty dataset
    query.append();
    EXPECT_FALSE(HouveAlteracao(&query));
    query.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(Variant(5));
    EXPECT_TRUE(HouveAlteracao(&query));
}

// ---- IIf ----

TEST(IIfTest, ChoosesByTheConditionsTruth) {
    struct Case {
        Variant condition;
        const char* expected;
    };
    // Null counts as false. A number is true when it isn't zero, so 0.5 gives "DESC". Text is
    // converted by its meaning, so "false" gives "ASC" although it isn't empty.
    const Case cases[] = {
        {Variant(true), "DESC"}, {Variant(false), "ASC"}, {Variant(), "ASC"},     {Variant(1), "DESC"},
        {Variant(0), "ASC"},     {Variant(0.5), "DESC"},  {Variant("1"), "DESC"}, {Variant("false"), "ASC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IIf(c.condition, Variant("DESC"), Variant("ASC")), Variant(c.expected))
            << c.condition.toText().toStdString();
    // A text that stands for neither true nor false raises an error instead of quietly taking the
    // second value.
    EXPECT_THROW(IIf(Variant("talvez"), Variant(1), Variant(2)), dbaccess::ConversionError);
}

} // namespace
