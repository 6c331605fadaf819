/*
 * Gives a test an in-memory lot database, a lot list opened over it and the pre-label screen fed
 * from that list. SetUp connects the module, opens the company and lot queries, creates the screen
 * and installs a script that answers modal windows. A test then calls open with a step; the script
 * runs that step when the screen comes up, and the step uses the click and typing helpers.
 * Afterwards the test reads the stored rows through host and the collected messages from errors.
 */
#pragma once
// The pre-label screen over a lot list of its own, as the browse screen sets it up (its
// statements and weight-limit rule), driven as a user would; error dialogs are collected
// instead of shown. The module's connection passes through a FaultyConnection, so a test
// can make any step of a write fail.
#include "data/DatabaseHelpers.h"
#include "framework/Erro.h"
#include "framework/SingleForm5.h"
#include "lots/LotFixture.h"
#include "lots/LotStatements.h"
#include "lots/SeparacaoLotesDetalhe.h"
#include "lots/WeightLimitRule.h"
#include "module/Module.h"
#include "platform/db/FaultyConnection.h"
#include "platform/db/Session.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbText.h"
#include "platform/ui/SpeedButton.h"
#include "reports/ProcessarContabilizacaoInconsistencia.h"
#include "support/BrazilianSettings.h"
#include "support/ModuleGuiEnvironment.h"
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace lotstest {

using dbaccess::Query;
using dbaccess::Variant;
using platform::Application;
using platform::MessageButton;
using Screen = TF_SeparacaoLotesDetalhe;

// Dates count in days, so 0.5 adds twelve hours and 1.0 / 24 one more.
inline constexpr double agora = dayD + 0.5 + 1.0 / 24; // 13/12/2024 13:00 on the server

class DetailScreenFixture : public ::testing::Test {
public:
    // The lot cases in memory, or in a file that other connections can share.
    explicit DetailScreenFixture(const QString& path = QStringLiteral(":memory:"))
        : host(lotDatabase(path)) {}

    void SetUp() override {
        lotes::startUp();
        lotes::dbSync(&handle);
        host->setServerClock(agora);
        LimpaClausulaIn(1);
        for (const char* situacao : {"F", "A", "I"})
            InsereClausulaIn(1, Variant(situacao));

        Q_Empresa.setSql(lots::Q_EmpresaSql());
        DS_Empresa.setDataSet(&Q_Empresa);
        Q_Empresa.open();
        // The screen takes its company from the current row here, so it has to agree with the
        // codigo_empresa parameter set to 1 below.
        Q_Empresa.locate(QStringLiteral("CODIGO_EMPRESA"), {Variant(1)});

        UPD_MainTable.modifySql = lots::UPD_MainTableModifySql();
        MainTable.setSql(lots::MainTableSql());
        MainTable.setCachedUpdates(true);
        MainTable.setUpdateObject(&UPD_MainTable);
        // The handlers are set before MainTable.open(), so that afterOpen already runs for that
        // first opening.
        MainTable.beforePost = [](Query& lot) { lots::applyWeightLimitRule(lot); };
        MainTable.afterOpen = [](Query& lot) {
            lot.fieldByName(QStringLiteral("PESO_PRODUZIDO")).displayFormat =
                QStringLiteral("##,###,##0.000");
            lot.fieldByName(QStringLiteral("PESO_LIMITE_LOTE")).displayFormat =
                QStringLiteral("##,###,##0.000");
        };
        // The period runs from 12/12/2024 to 13/12/2024; a lot dated outside it is not something
        // open() can count on locating.
        MainTable.paramByName(QStringLiteral("data_inicial")).setValue(dbaccess::DateTime(dayD - 1));
        MainTable.paramByName(QStringLiteral("data_final")).setValue(dbaccess::DateTime(dayD));
        MainTable.paramByName(QStringLiteral("codigo_empresa")).setValue(Variant(1));
        MainTable.paramByName(QStringLiteral("codigo_produto")).setValue(Variant("0"));
        MainTable.paramByName(QStringLiteral("id_tabela_pcp")).setValue(Variant(0));
        DS_MainTable.setDataSet(&MainTable);
        MainTable.open();

        screen = createForm5<Screen>(&DS_Empresa, &DS_MainTable);
        app().scriptMessageAnswers({});
        app().setModalScript([this](QWidget& window) {
            // Error dialogs are handled ahead of everything else, even while a step is running.
            // Their text only lands in errors, so a test that expects no error has to check that
            // the list is empty.
            if (auto* erro = qobject_cast<TF_Erro*>(&window)) {
                errors << erro->Memo1->toPlainText();
                return 0;
            }
            if (&window == screen && user) {
                window.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
                // The step is moved out and user cleared before it runs: a modal window raised by
                // the step then goes to otherWindow instead of starting the step again, and open()
                // can tell from the empty user that the step was reached.
                const auto step = std::move(user);
                user = nullptr;
                step(*screen);
                return 0;
            }
            return otherWindow ? otherWindow(window) : 0;
        });
    }
    void TearDown() override {
        // The script captures this, while the Application instance outlives the fixture, so it is
        // removed before the fixture goes away.
        app().setModalScript(nullptr);
        app().stopScriptingMessages();
        lotes::libExit();
    }
    static Application& app() { return Application::instance(); }

    // Opens the lot as the browse screen does; step runs while the screen is shown.
    void open(int lot, std::function<void(Screen&)> step) {
        // A failed ASSERT leaves only this helper, not the calling test; user is still unset then,
        // so no step is left waiting.
        ASSERT_TRUE(MainTable.locate(QStringLiteral("ID_LOTE_SEPARACAO"), {Variant(lot)}));
        user = std::move(step);
        app().guard([&] { screen->AlteraRegistro(MainTable); });
        EXPECT_FALSE(user) << "the screen was not shown";
    }
    // The flags are negative: setRights(0, 1, 0) stores no_update = 1 and leaves the other two at
    // 0. Each call inserts another row for the database's current user.
    void setRights(int noInsert, int noUpdate, int noDelete) {
        host->exec(
            QStringLiteral("insert into tarvo.direito_usuario (usuario, no_insert, no_update, no_delete) "
                           "values (USER, :i, :u, :d)"),
            {{"i", noInsert}, {"u", noUpdate}, {"d", noDelete}});
    }
    // The row is the zero-based position in the table, not a pre-label id. visualRect answers in
    // viewport coordinates, which is why the click goes to the viewport; an invalid rectangle
    // means there is no such visible cell.
    static void clickSample(Screen& s, int row) {
        QTableView* table = s.grdPreEtiquetaDBTableView1->table();
        const QRect cell = table->visualRect(table->model()->index(row, Screen::colAmostra));
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static void typeLimit(Screen& s, const QString& text) {
        s.edtPesoLimite->setFocus(Qt::OtherFocusReason);
        // Ctrl+A selects the old text so that the typed text replaces it. No Enter or focus change
        // follows, so leaving the field is up to the step.
        QTest::keyClick(s.edtPesoLimite, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(s.edtPesoLimite, text);
    }
    // The stored sample columns of a pre-label.
    struct Marca {
        QString amostra;
        Variant automatica;
        Variant data;
        QString usuario;
    };
    // Reads through host rather than faults, and takes row 0 directly, so the id must exist. The
    // flag and date stay Variants, which lets a test tell null from a value.
    Marca stored(int preEtiqueta) {
        const hosttest::HostResult r = host->select(
            QStringLiteral(
                "select amostra, amostra_automatica, data_separacao_amostra, user_separacao_amostra "
                "from tarvo_pcp.pre_etiqueta where id_pre_etiqueta = :id"),
            {{"id", preEtiqueta}});
        return {r.at(0, "AMOSTRA").toText(), r.at(0, "AMOSTRA_AUTOMATICA"), r.at(0, "DATA_SEPARACAO_AMOSTRA"),
                r.at(0, "USER_SEPARACAO_AMOSTRA").toText()};
    }
    hosttest::HostResult lote(int id) {
        return host->select(
            QStringLiteral("select peso_limite_lote, usuario_alteracao_peso, data_alteracao_peso "
                           "from tarvo_pcp.lote_separacao where id_lote_separacao = :id"),
            {{"id", id}});
    }

    testsupport::BrazilianSettings brazilian;
    std::unique_ptr<hosttest::HostTestDatabase> host;
    // Declared after host because it wraps host's connection, and before handle, which takes it;
    // members are destroyed in reverse, so the queries and handle go before the database.
    std::shared_ptr<dbaccess::FaultyConnection> faults =
        std::make_shared<dbaccess::FaultyConnection>(host->connection);
    dbaccess::DatabaseHandle handle{dbaccess::Session::defaultSession(), faults};
    Query Q_Empresa{QStringLiteral("Data_Base")};
    dbaccess::DataSource DS_Empresa;
    dbaccess::UpdateSql UPD_MainTable;
    Query MainTable{QStringLiteral("Data_Base")};
    dbaccess::DataSource DS_MainTable;
    Screen* screen = nullptr;
    // Good for one showing of the screen: open() sets it and the modal script empties it.
    std::function<void(Screen&)> user;
    std::function<int(QWidget&)> otherWindow; // any other modal window that comes up
    QStringList errors;
};

} // namespace lotstest
