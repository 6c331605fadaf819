// The lot history the database records by itself: which changes of a weight limit and of
// a sample mark leave a row (and which leave none), from any connection, and the upgrade
// of a database made before the history existed.
#include "host/db/HostDatabase.h"
#include "host/db/postgres/PostgresHostDatabase.h"
#include "lots/LotFixture.h"
#include "support/TestEngine.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

using dbaccess::Variant;
using hosttest::HostTestDatabase;

// Dates are day numbers with the time as a fraction, so 0.5 is noon. A half is exact in binary,
// which lets the time read back be compared closely.
constexpr double relogio = lotstest::dayD + 0.5; // 13/12/2024 12:00 on the server

// One history row, as text for comparing.
struct Linha {
    // "P" for a change of a lot's weight limit, "A" for one of a sample mark.
    QString tipo;
    // Empty for a limit change, which concerns the whole lot.
    QString preEtiqueta;
    // The weight or the mark before the change, depending on tipo, as text so that one field
    // serves both; novo is its counterpart after it.
    QString anterior;
    QString novo;
    // "1" for a mark set automatically, "0" otherwise, and empty for a limit change, where the
    // column is null.
    QString automatica;
    QString usuario;
};

// EXPECT_EQ compares whole vectors of rows and needs this for their elements.
bool operator==(const Linha& a, const Linha& b) {
    return a.tipo == b.tipo && a.preEtiqueta == b.preEtiqueta && a.anterior == b.anterior &&
           a.novo == b.novo && a.automatica == b.automatica && a.usuario == b.usuario;
}

// Used by GoogleTest to print rows when a comparison fails, for example "A 23 N->S auto=0 TARVO".
std::ostream& operator<<(std::ostream& out, const Linha& l) {
    return out << l.tipo.toStdString() << ' ' << l.preEtiqueta.toStdString() << ' '
               << l.anterior.toStdString() << "->" << l.novo.toStdString()
               << " auto=" << l.automatica.toStdString() << ' ' << l.usuario.toStdString();
}

std::vector<Linha> historico(HostTestDatabase& host) {
    // Ordered by id, so the rows come in the order they were recorded and can be compared with a
    // list.
    const hosttest::HostResult r = host.select(QStringLiteral(
        "select tipo, id_pre_etiqueta, peso_anterior, peso_novo, amostra_anterior, amostra_nova, "
        "amostra_automatica, usuario, data_alteracao from tarvo_pcp.historico_lote order by id_historico"));
    std::vector<Linha> linhas;
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        // A row fills either the weight columns or the mark columns; its type says which pair to
        // read.
        const bool peso = r.at(i, "TIPO").toText() == QLatin1String("P");
        linhas.push_back({r.at(i, "TIPO").toText(), r.at(i, "ID_PRE_ETIQUETA").toText(),
                          (peso ? r.at(i, "PESO_ANTERIOR") : r.at(i, "AMOSTRA_ANTERIOR")).toText(),
                          (peso ? r.at(i, "PESO_NOVO") : r.at(i, "AMOSTRA_NOVA")).toText(),
                          r.at(i, "AMOSTRA_AUTOMATICA").toText(), r.at(i, "USUARIO").toText()});
        // The time is checked here for each row and left out of Linha. This function therefore
        // suits just databases whose clock was set to relogio.
        EXPECT_DOUBLE_EQ(r.at(i, "DATA_ALTERACAO").toReal(), relogio) << "the server's time of the change";
    }
    return linhas;
}

// A lot database on a file and a second connection to it as another user, both with the
// server's clock fixed.
struct World {
    World() {
        // Each of the two connections gets the fixed clock, so a change is stamped with relogio
        // whichever of them makes it.
        host->setServerClock(relogio);
        other.setServerClock(relogio);
    }
    // Declared first, so the folder exists before the database is made in it and goes after both
    // connections have closed.
    QTemporaryDir dir;
    std::unique_ptr<HostTestDatabase> host = lotstest::lotDatabase(dir.filePath(QStringLiteral("lotes.db")));
    HostTestDatabase other{hosttest::anotherWorkstation(*host)};
};

void exec(HostTestDatabase& host, const char* sql) {
    host.exec(QString::fromUtf8(sql));
}

// One change and the history rows it must leave, in order. The change gets both connections: the
// first writes as TARVO, the second as SUPERVISOR.
struct Caso {
    const char* nome;
    std::function<void(HostTestDatabase& host, HostTestDatabase& outra)> alteracao;
    std::vector<Linha> esperado;
};

// Starts each case from a new database, so the expected list is the complete history and an extra
// row fails the test as surely as a missing one.
TEST(LotHistory, EachChangeIsRecordedOnceAndNothingElseIs) {
    // Lot 2: limit 100. Pre-labels: 21 automatic sample, 23 not a sample, 24 sample by hand;
    // lot 1: 12 has a null mark.
    const Caso casos[] = {
        {"limit changed",
         [](HostTestDatabase& h, HostTestDatabase&) {
             // Limits are compared as text, so 100 must read "100" and 150.5 "150.5", without
             // trailing zeros.
             exec(h,
                  "update tarvo_pcp.lote_separacao set peso_limite_lote = 150.5 where id_lote_separacao = 2");
         },
         {{"P", "", "100", "150.5", "", "TARVO"}}},
        {"limit written again unchanged",
         [](HostTestDatabase& h, HostTestDatabase&) {
             // The limit column is written with its old value and another column changes. The rule
             // has to compare values; being named in the SET list isn't enough.
             exec(h,
                  "update tarvo_pcp.lote_separacao set peso_limite_lote = 100, usuario_alteracao_peso = USER "
                  "where id_lote_separacao = 2");
         },
         {}},
        {"limit changed and rolled back",
         [](HostTestDatabase& h, HostTestDatabase&) {
             // The history row is written in the same transaction as the change, so the rollback
             // removes both.
             h.db.startTransaction();
             exec(h,
                  "update tarvo_pcp.lote_separacao set peso_limite_lote = 900 where id_lote_separacao = 2");
             h.db.rollback();
         },
         {}},
        {"mark set by hand",
         [](HostTestDatabase& h, HostTestDatabase&) {
             exec(h, "update tarvo_pcp.pre_etiqueta set amostra = 'S', amostra_automatica = 0 "
                     "where id_pre_etiqueta = 23");
         },
         {{"A", "23", "N", "S", "0", "TARVO"}}},
        {"mark unset",
         [](HostTestDatabase& h, HostTestDatabase&) {
             // The date is cleared along with the mark, yet a single row results.
             exec(h, "update tarvo_pcp.pre_etiqueta set amostra = 'N', data_separacao_amostra = null "
                     "where id_pre_etiqueta = 24");
         },
         {{"A", "24", "S", "N", "0", "TARVO"}}},
        {"mark set automatically",
         [](HostTestDatabase& h, HostTestDatabase&) {
             exec(h, "update tarvo_pcp.pre_etiqueta set amostra = 'S', amostra_automatica = 1 "
                     "where id_pre_etiqueta = 23");
         },
         {{"A", "23", "N", "S", "1", "TARVO"}}},
        {"null mark written as N (no change)",
         [](HostTestDatabase& h, HostTestDatabase&) {
             // Null and 'N' both mean not a sample, so going from one to the other is no change.
             exec(h, "update tarvo_pcp.pre_etiqueta set amostra = 'N' where id_pre_etiqueta = 12");
         },
         {}},
        {"mark refused by the database",
         [](HostTestDatabase& h, HostTestDatabase&) {
             // Company 3 keeps its accounts on line without a sample account: the mark fails.
             exec(h, "update tarvo_pcp.lote_separacao set codigo_empresa = 3 where id_lote_separacao = 1");
             // The refused statement is undone as a whole, with whatever history it had begun to
             // write. The change of company before it succeeds but touches neither a limit nor a
             // mark, so the history stays empty.
             EXPECT_ANY_THROW(
                 exec(h, "update tarvo_pcp.pre_etiqueta set amostra = 'S' where id_pre_etiqueta = 13"));
         },
         {}},
        {"changes from another connection",
         [](HostTestDatabase&, HostTestDatabase& o) {
             // The user recorded is that of the connection that writes, so both rows name
             // SUPERVISOR although they are read through the other connection.
             exec(o, "update tarvo_pcp.lote_separacao set peso_limite_lote = 80 where id_lote_separacao = 8");
             exec(o, "update tarvo_pcp.pre_etiqueta set amostra = 'N' where id_pre_etiqueta = 24");
         },
         {{"P", "", "300", "80", "", "SUPERVISOR"}, {"A", "24", "S", "N", "0", "SUPERVISOR"}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        World world;
        caso.alteracao(*world.host, world.other);
        EXPECT_EQ(historico(*world.host), caso.esperado);
    }
}

// A pre-label's mark written again by someone else or at another time is recorded too, the
// mark staying what it was; writing the three as they are, or other columns, records nothing.
TEST(LotHistory, TheSampleMarkItsAuthorAndItsTimeAreRecordedTogether) {
    // Lot 2: 21 and 22 automatic samples without author or time, 23 not a sample, 24 sample by
    // hand (SUPERVISOR, 13/12/2024 09:36). The server's clock reads 12:00.
    const Caso casos[] = {
        {"N to S",
         [](HostTestDatabase& h, HostTestDatabase&) {
             // Mark, author and time change in one statement and give one row, not one for each
             // column.
             exec(h, "update tarvo_pcp.pre_etiqueta set amostra = 'S', user_separacao_amostra = user, "
                     "data_separacao_amostra = sysdate where id_pre_etiqueta = 23");
         },
         {{"A", "23", "N", "S", "0", "TARVO"}}},
        {"S to N",
         [](HostTestDatabase& h, HostTestDatabase&) {
             // The author is cleared in the pre-label, but the history still says who did it,
             // since it takes the user from the connection.
             exec(h, "update tarvo_pcp.pre_etiqueta set amostra = 'N', user_separacao_amostra = null, "
                     "data_separacao_amostra = null where id_pre_etiqueta = 24");
         },
         {{"A", "24", "S", "N", "0", "TARVO"}}},
        {"S kept by another user",
         [](HostTestDatabase& h, HostTestDatabase&) {
             // The mark stays S and the author goes from SUPERVISOR to TARVO, which is enough for
             // a row, with S as both the old and the new mark.
             exec(h, "update tarvo_pcp.pre_etiqueta set amostra = 'S', user_separacao_amostra = user "
                     "where id_pre_etiqueta = 24");
         },
         {{"A", "24", "S", "S", "0", "TARVO"}}},
        {"S kept at another time",
         [](HostTestDatabase& h, HostTestDatabase&) {
             // Just the time moves, from 09:36 to the fixed 12:00. The author column keeps
             // SUPERVISOR, while the history names TARVO, who made this change.
             exec(h, "update tarvo_pcp.pre_etiqueta set data_separacao_amostra = sysdate where "
                     "id_pre_etiqueta = 24");
         },
         {{"A", "24", "S", "S", "0", "TARVO"}}},
        {"author and time given to a mark that had none",
         [](HostTestDatabase&, HostTestDatabase& o) {
             // Going from null to a value counts as a change. The mark stays automatic, so the row
             // says "1" even though a user wrote it.
             exec(o, "update tarvo_pcp.pre_etiqueta set user_separacao_amostra = user, "
                     "data_separacao_amostra = sysdate where id_pre_etiqueta = 21");
         },
         {{"A", "21", "S", "S", "1", "SUPERVISOR"}}},
        {"mark, author and time written as they are",
         [](HostTestDatabase& h, HostTestDatabase&) {
             // Names all three watched columns for each pre-label of the lot with their own
             // values, null ones included. The comparison must treat null as equal to null, or 21
             // and 22 would leave rows.
             exec(h, "update tarvo_pcp.pre_etiqueta set amostra = amostra, "
                     "user_separacao_amostra = user_separacao_amostra, "
                     "data_separacao_amostra = data_separacao_amostra where id_lote_separacao = 2");
             // The same with constants: S and SUPERVISOR are what pre-label 24 already holds.
             exec(h, "update tarvo_pcp.pre_etiqueta set amostra = 'S', user_separacao_amostra = 'SUPERVISOR' "
                     "where id_pre_etiqueta = 24");
         },
         {}},
        {"other columns only",
         [](HostTestDatabase& h, HostTestDatabase&) {
             exec(
                 h,
                 "update tarvo_pcp.pre_etiqueta set pecas = 9, peso_liquido = 1 where id_lote_separacao = 2");
         },
         {}},
        {"author changed on several pre-labels: one row each",
         [](HostTestDatabase& h, HostTestDatabase&) {
             // OPERADOR is the value written in the column; the history names TARVO, the
             // connection's user. Pre-label 23 isn't a sample, yet its new author is recorded too,
             // as N to N.
             exec(h, "update tarvo_pcp.pre_etiqueta set user_separacao_amostra = 'OPERADOR' "
                     "where id_pre_etiqueta in (22, 23, 24)");
         },
         {{"A", "22", "S", "S", "1", "TARVO"},
          {"A", "23", "N", "N", "0", "TARVO"},
          {"A", "24", "S", "S", "0", "TARVO"}}},
    };
    // A statement that updates several rows promises no order among them, so the rows are sorted
    // before comparing. Sorting by text is enough here because the ids all have two digits.
    const auto byPreLabel = [](std::vector<Linha> linhas) {
        std::sort(linhas.begin(), linhas.end(),
                  [](const Linha& a, const Linha& b) { return a.preEtiqueta < b.preEtiqueta; });
        return linhas;
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        World world;
        caso.alteracao(*world.host, world.other);
        EXPECT_EQ(byPreLabel(historico(*world.host)), caso.esperado);
    }
}

// The history is written by the database's own rules, so users need no right to write it. On the
// server the second user may read it, but a direct delete or insert must fail.
TEST(LotHistory, UsersReadTheHistoryButCannotWriteIt) {
    World world;
    HostTestDatabase* main = world.host.get();
    HostTestDatabase* other = &world.other;
    // This change leaves the one row that is counted below, before and after the refused
    // statements.
    exec(*main, "update tarvo_pcp.lote_separacao set peso_limite_lote = 150 where id_lote_separacao = 2");
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from tarvo_pcp.historico_lote")).toInt(), 1);
    if (!dbtest::onPostgres()) return; // an embedded file has no users
    EXPECT_ANY_THROW(exec(*other, "delete from tarvo_pcp.historico_lote"));
    EXPECT_ANY_THROW(exec(*other,
                          "insert into tarvo_pcp.historico_lote (id_lote_separacao, tipo, data_alteracao) "
                          "values (2, 'P', sysdate)"));
    // Still one row: neither the delete nor the insert had any effect.
    EXPECT_EQ(main->scalar(QStringLiteral("select count(*) from tarvo_pcp.historico_lote")).toInt(), 1);
}

// A program that opens the file with SQLite alone (no access layer, none of its functions)
// still writes it, and its changes are recorded with the machine's clock and no user.
TEST(LotHistory, AProgramWithoutTheAccessLayerIsRecordedToo) {
    LOTES_SQLITE_ONLY();
    World world;
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(world.dir.filePath(QStringLiteral("lotes.db")).toUtf8().constData(), &raw),
              SQLITE_OK);
    // Today as a day number, taken before the write so that the recorded time can't be earlier
    // than this.
    const double before = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    // This handle has none of the functions the access layer adds. A trigger that called one would
    // make the update itself fail, so SQLITE_OK is part of what is tested.
    EXPECT_EQ(sqlite3_exec(raw,
                           "UPDATE TARVO_PCP__LOTE_SEPARACAO SET PESO_LIMITE_LOTE = 120 "
                           "WHERE ID_LOTE_SEPARACAO = 2",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(raw);
    sqlite3_close(raw);
    const hosttest::HostResult r = world.host->select(
        QStringLiteral("select peso_novo, usuario, data_alteracao from tarvo_pcp.historico_lote"));
    // Stops the test unless there is exactly one row, since the checks below read row 0.
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.at(0, "PESO_NOVO").toInt(), 120);
    // A plain SQLite connection has no user to record, so the column stays null.
    EXPECT_TRUE(r.at(0, "USUARIO").isNull());
    // The fraction of the day lies between 0 and 1: a change at 18:00 reads before + 0.75. The
    // clock fixed in World belongs to its own connections and doesn't reach this one.
    EXPECT_NEAR(r.at(0, "DATA_ALTERACAO").toReal(), before, 1.0) << "today, by the machine's clock";
}

// Runs PostgreSQL's own SQL as the test server's superuser; returns the first value.
QString onServer(const QString& conninfo, const char* sql) {
    // Opens a connection for each call and closes it again, so nothing such as an open transaction
    // carries over from one call to the next.
    PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
    PGresult* result = PQexec(conn, sql);
    // A failed statement marks the test as failed with the server's message but doesn't stop it;
    // the caller then gets an empty string.
    const ExecStatusType status = PQresultStatus(result);
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << PQerrorMessage(conn);
    // The value is copied before PQclear, which frees the memory it points to. A query must return
    // at least one row, while a command without a result gives an empty string.
    const QString value = status == PGRES_TUPLES_OK ? QString::fromUtf8(PQgetvalue(result, 0, 0)) : QString();
    PQclear(result);
    PQfinish(conn);
    return value;
}

// A database made before the history: the host schema and a lot, without the history.
TEST(LotHistoryUpgrade, AnOlderDatabaseGetsTheHistoryOnceAndKeepsItsRows) {
    // The history's triggers go before its table, because they sit on the lot and pre-label tables
    // and would outlive it. On SQLite the rows of ORA_SESSION_OBJECT whose DDL names the history
    // table are removed too, so that no record of it is left behind.
    const char* dropHistory = dbtest::onPostgres()
                                  ? "DROP TRIGGER lote_separacao_historico_peso ON tarvo_pcp.lote_separacao;"
                                    "DROP TRIGGER pre_etiqueta_historico_amostra ON tarvo_pcp.pre_etiqueta;"
                                    "DROP TABLE tarvo_pcp.historico_lote;"
                                  : "DROP TRIGGER TARVO_PCP__LOTE_SEPARACAO_HISTORICO_PESO;"
                                    "DROP TRIGGER TARVO_PCP__PRE_ETIQUETA_HISTORICO_AMOSTRA;"
                                    "DROP TABLE TARVO_PCP__HISTORICO_LOTE;"
                                    "DELETE FROM ORA_SESSION_OBJECT WHERE DDL LIKE '%HISTORICO_LOTE%';";
    // For the server; the SQLite branch inserts the same lot with the file's own table name and a
    // day number as the date.
    const char* addLot =
        "INSERT INTO tarvo_pcp.lote_separacao (id_lote_separacao, codigo_empresa, sequencial_produto, "
        "data_lote, sequencia_lote, peso_limite_lote, peso_produzido, total_amostras, situacao) "
        "VALUES (7, 1, 1, DATE '2024-12-13', 1, 100, 0, 0, 'A')";
    // Shared by both engines: a real change of the limit, from 100 to 120, that the newly
    // installed rule must record.
    const char* changeLimit =
        "UPDATE tarvo_pcp.lote_separacao SET peso_limite_lote = 120 WHERE id_lote_separacao = 7";
    const char* countHistory = "SELECT count(*) FROM tarvo_pcp.historico_lote";
    if (dbtest::onPostgres()) {
        dbtest::ServerDatabase older(dbtest::ServerDatabase::Content::HostSchema);
        onServer(older.conninfo(), dropHistory);
        onServer(older.conninfo(), addLot);
        // True for the upgrade that installs the history, false for the next one, which finds
        // nothing to do.
        EXPECT_TRUE(hostdb::postgres::upgradeDatabase(older.conninfo()));
        EXPECT_FALSE(hostdb::postgres::upgradeDatabase(older.conninfo()))
            << "a second upgrade changes nothing";
        EXPECT_EQ(onServer(older.conninfo(), "SELECT count(*) FROM tarvo_pcp.lote_separacao"),
                  QStringLiteral("1"));
        // Made after the upgrade, so the single row counted below proves that the trigger works.
        // It also shows that the upgrade made up no history for the lot already there.
        onServer(older.conninfo(), changeLimit);
        EXPECT_EQ(onServer(older.conninfo(), countHistory), QStringLiteral("1"));

        // A database without the host schema isn't an older host database, so the upgrade must
        // refuse it with an error.
        dbtest::ServerDatabase other(dbtest::ServerDatabase::Content::OracleFunctionsOnly);
        EXPECT_THROW(hostdb::postgres::upgradeDatabase(other.conninfo()), std::runtime_error);
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("older.db"));
    {
        // This block closes the older database before the upgrade opens the file by its path.
        hosttest::HostTestOptions options;
        options.path = path;
        HostTestDatabase older(options);
        older.native(QString::fromLatin1(dropHistory));
        // The date 45639 is 13/12/2024 counted in days from 30/12/1899, the same day as in addLot.
        older.native(
            QStringLiteral("INSERT INTO TARVO_PCP__LOTE_SEPARACAO (ID_LOTE_SEPARACAO, CODIGO_EMPRESA, "
                           "SEQUENCIAL_PRODUTO, DATA_LOTE, SEQUENCIA_LOTE, PESO_LIMITE_LOTE, PESO_PRODUZIDO, "
                           "TOTAL_AMOSTRAS, SITUACAO) VALUES (7, 1, 1, 45639, 1, 100, 0, 0, 'A')"));
    }
    EXPECT_TRUE(hostdb::upgradeDatabase(path));
    EXPECT_FALSE(hostdb::upgradeDatabase(path)) << "a second upgrade changes nothing";
    hosttest::HostTestOptions options;
    options.path = path;
    // Opens the file as it is; installing the schema here would hide anything the upgrade had left
    // out.
    options.install = false;
    HostTestDatabase upgraded(options);
    EXPECT_EQ(upgraded.scalar(QStringLiteral("select count(*) from tarvo_pcp.lote_separacao")).toInt(), 1);
    // The upgraded file is used through the access layer, which accepts the same SQL that the
    // server branch sends directly.
    upgraded.exec(QString::fromLatin1(changeLimit));
    EXPECT_EQ(upgraded.scalar(QString::fromLatin1(countHistory)).toInt(), 1);

    const QString notHost = dir.filePath(QStringLiteral("other.db"));
    {
        // The block closes the file, so its text is on disk before the upgrade tries to read it.
        QFile file(notHost);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a database");
    }
    EXPECT_THROW(hostdb::upgradeDatabase(notHost), std::runtime_error);
    // A path without a file must give an error. A plain sqlite3_open would create an empty
    // database there, and a mistyped name would go unnoticed.
    EXPECT_THROW(hostdb::upgradeDatabase(dir.filePath(QStringLiteral("missing.db"))), std::runtime_error);
}

} // namespace
