/*
 * SetUp builds a CLIENTE table with three rows, opens MainTable on it and creates the screen over
 * DS_MainTable. A test calls alter with an id and a step; alter moves MainTable to that row, keeps
 * the step in user and opens the screen. The modal script installed by SetUp then runs the step
 * once the window is active, and puts the text of each TF_Erro window into errors. Afterwards a
 * test can compare fieldText, the value in MainTable, with storedName, the value in the database.
 */
#pragma once
// A client record screen (a small descendant of the record screen over a client table of
// the host database) and the fixture that drives it as a user would; error dialogs are
// collected instead of shown. The module's connection passes through a FaultyConnection,
// so a test can make any step of a write fail.
#include "framework/DetailGrid5.h"
#include "framework/Erro.h"
#include "framework/SingleForm5.h"
#include "module/Module.h"
#include "platform/db/DataSource.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Session.h"
#include "platform/db/UpdateSql.h"
#include "platform/grid/DbGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/SpeedButton.h"
#include "support/HostTestDatabase.h"
#include "support/ModuleGuiEnvironment.h"
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include "platform/db/FaultyConnection.h"

namespace clienttest {

using dbaccess::Query;
using dbaccess::Variant;
using platform::Application;
using platform::MessageButton;


// Descendants of the classes the read-only mode changes: it must leave them alone.
class BotaoDerivado : public platform::SpeedButton {
public:
    using platform::SpeedButton::SpeedButton;
};
// Adds nothing but its own type, so a difference in treatment between it and a plain DbGrid can
// only come from the class.
class GradeDerivada : public platform::DbGrid {
public:
    using platform::DbGrid::DbGrid;
};

// A client record screen: name and limit edits over the caller's data source, a note
// memo, a DB grid, one more tool bar button, and a descendant button and grid.
class TF_Cliente : public TF_DetailGrid5 {
public:
    // The two edits and grdClientes share the caller's source. The memo and grdDerivada get none,
    // so they stand for controls without data. The layout makes clientArea() the parent of the
    // five widgets, which then deletes them; the pointers kept here do not own them.
    explicit TF_Cliente(dbaccess::DataSource* source) {
        auto* layout = new QVBoxLayout(clientArea());
        edtNome = new platform::DbEdit(clientArea());
        edtNome->setObjectName(QStringLiteral("edtNome"));
        edtNome->setDataSource(source);
        edtNome->setDataField(QStringLiteral("NOME"));
        edtLimite = new platform::DbEdit(clientArea());
        edtLimite->setObjectName(QStringLiteral("edtLimite"));
        edtLimite->setDataSource(source);
        edtLimite->setDataField(QStringLiteral("LIMITE"));
        memoObs = new QPlainTextEdit(clientArea());
        memoObs->setObjectName(QStringLiteral("memoObs"));
        grdClientes = new platform::DbGrid(clientArea());
        grdClientes->setObjectName(QStringLiteral("grdClientes"));
        grdClientes->setDataSource(source);
        grdDerivada = new GradeDerivada(clientArea());
        grdDerivada->setObjectName(QStringLiteral("grdDerivada"));
        for (QWidget* w :
             std::initializer_list<QWidget*>{edtNome, edtLimite, memoObs, grdClientes, grdDerivada})
            layout->addWidget(w);
        B_Extra = new platform::SpeedButton(ToolBar1, QStringLiteral("B_Extra"), QStringLiteral("&Extra"));
        B_Derivado = new BotaoDerivado(ToolBar1, QStringLiteral("B_Derivado"), QStringLiteral("&Derivado"));
        ActiveControl = edtNome;
    }
    // Counts after the inherited FormShow, so a show that raises there is not counted.
    void FormShow() override {
        TF_DetailGrid5::FormShow();
        ++shows;
    }

    platform::DbEdit* edtNome = nullptr;
    platform::DbEdit* edtLimite = nullptr;
    QPlainTextEdit* memoObs = nullptr;
    platform::DbGrid* grdClientes = nullptr;
    GradeDerivada* grdDerivada = nullptr;
    platform::SpeedButton* B_Extra = nullptr;
    BotaoDerivado* B_Derivado = nullptr;
    int shows = 0;
};

// Shared by the beforePost handler and the tests, so that an expected message cannot drift from
// the one shown.
inline const QString limiteNegativo = QStringLiteral("Atenção! O limite não pode ser negativo!");

class ClientScreenFixture : public ::testing::Test {
public:
    // The order matters: the library is started and given the handle first, the tables exist
    // before MainTable opens, and the screen is created last, over a data source that already has
    // its open dataset.
    void SetUp() override {
        lotes::startUp();
        lotes::dbSync(&handle);
        // Both branches build the same tables, rows and refusals, one for PostgreSQL and one in
        // SQLite's trigger syntax. The database itself refuses an update that sets NOME to
        // Recusado and any delete of client 3, so tests get genuine engine errors. In the
        // PostgreSQL functions the RETURN NEW and RETURN OLD are needed: a BEFORE trigger that
        // returns null silently skips the row.
        if (dbtest::onPostgres())
            host.native(QStringLiteral(
                "CREATE TABLE CLIENTE (ID NUMERIC NOT NULL PRIMARY KEY, NOME VARCHAR(40) NOT NULL, LIMITE NUMERIC);"
                "CREATE TABLE CLIENTE_LOG (ID NUMERIC);"
                "INSERT INTO CLIENTE VALUES (1, 'Ana', 100), (2, 'Bruno', 200), (3, 'Carla', 300);"
                "CREATE FUNCTION CLIENTE_RECUSA() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "IF NEW.NOME = 'Recusado' THEN RAISE EXCEPTION 'Cliente recusado pelo banco'; END IF; "
                "RETURN NEW; END $$;"
                "CREATE TRIGGER CLIENTE_RECUSA BEFORE UPDATE ON CLIENTE FOR EACH ROW EXECUTE FUNCTION CLIENTE_RECUSA();"
                "CREATE FUNCTION CLIENTE_PROTEGIDO() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "IF OLD.ID = 3 THEN RAISE EXCEPTION 'Cliente protegido'; END IF; RETURN OLD; END $$;"
                "CREATE TRIGGER CLIENTE_PROTEGIDO BEFORE DELETE ON CLIENTE FOR EACH ROW "
                "EXECUTE FUNCTION CLIENTE_PROTEGIDO();"));
        else
        host.native(QStringLiteral(
            "CREATE TABLE CLIENTE (ID NUMBER NOT NULL PRIMARY KEY, NOME VARCHAR2(40) NOT NULL, LIMITE "
            "NUMBER);"
            "CREATE TABLE CLIENTE_LOG (ID NUMBER);"
            "INSERT INTO CLIENTE VALUES (1, 'Ana', 100), (2, 'Bruno', 200), (3, 'Carla', 300);"
            "CREATE TRIGGER CLIENTE_RECUSA BEFORE UPDATE ON CLIENTE WHEN NEW.NOME = 'Recusado' "
            "BEGIN SELECT RAISE(ABORT, 'Cliente recusado pelo banco'); END;"
            "CREATE TRIGGER CLIENTE_PROTEGIDO BEFORE DELETE ON CLIENTE WHEN OLD.ID = 3 "
            "BEGIN SELECT RAISE(ABORT, 'Cliente protegido'); END;"));
        // The key is only used to find the row and is never written, so an update cannot change a
        // client's ID.
        updates.modifySql = {QStringLiteral("UPDATE CLIENTE SET NOME = :NOME, LIMITE = :LIMITE"),
                             QStringLiteral("WHERE ID = :OLD_ID")};
        updates.insertSql = {
            QStringLiteral("INSERT INTO CLIENTE (ID, NOME, LIMITE) VALUES (:ID, :NOME, :LIMITE)")};
        updates.deleteSql = {QStringLiteral("DELETE FROM CLIENTE WHERE ID = :OLD_ID")};
        // The marker line is an SQL comment, which the database ignores. Sorting by ID gives the
        // rows as Ana, Bruno, Carla.
        MainTable.setSql({QStringLiteral("SELECT ID, NOME, LIMITE FROM CLIENTE"),
                          QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY ID")});
        MainTable.setCachedUpdates(true);
        // MainTable gets a pointer to updates, which is declared before it and therefore destroyed
        // after it.
        MainTable.setUpdateObject(&updates);
        // A limit of -1 brings up limiteNegativo and stops the post, while 0 passes. The message
        // has to come before the abort, which ends the handler.
        MainTable.beforePost = [](Query& q) {
            if (q.fieldByName(QStringLiteral("LIMITE")).asFloat() < 0) {
                Application::instance().messageBox(limiteNegativo, platform::MessageKind::Information,
                                                   MessageButton::Ok);
                platform::abortSilently();
            }
        };
        // The increment comes first, so new clients get 11, 12 and so on, clear of the ids 1 to 3
        // inserted above.
        MainTable.onNewRecord = [this](Query& q) {
            q.fieldByName(QStringLiteral("ID")).setValue(Variant(std::int64_t(++lastId)));
        };
        DS_MainTable.setDataSet(&MainTable);
        MainTable.open();
        form = createForm5<TF_Cliente>(&DS_MainTable);
        app().scriptMessageAnswers({});
        // Called for the windows shown modally, including an error window that opens while a step
        // is still running on the form. Windows that are neither an error nor the awaited form
        // just get 0.
        app().setModalScript([this](QWidget& window) {
            if (auto* erro = qobject_cast<TF_Erro*>(&window)) {
                errors << erro->Memo1->toPlainText();
                return 0;
            }
            if (&window == form && user) {
                // Focus and key presses need an active window, so the step waits for activation.
                window.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
                // The step is taken out and user cleared before it runs, so a step that makes the
                // form show again does not start itself a second time. The explicit nullptr is
                // needed because a moved-from std::function may still hold something.
                const auto step = std::move(user);
                user = nullptr;
                step(*form);
            }
            return 0;
        });
    }
    // The script captures this, so it must be removed before the fixture is destroyed, or the
    // application would keep a dangling pointer.
    void TearDown() override {
        app().setModalScript(nullptr);
        app().stopScriptingMessages();
        lotes::libExit();
    }
    static Application& app() { return Application::instance(); }

    // Replaces all rights with one row for the current database user, so repeated calls do not
    // pile up rows. The flags are stored as given: setRights(0, 1, 0) sets only no_update to 1.
    void setRights(int noInsert, int noUpdate, int noDelete) {
        host.exec(QStringLiteral("delete from tarvo.direito_usuario"));
        host.exec(
            QStringLiteral("insert into tarvo.direito_usuario (usuario, no_insert, no_update, no_delete) "
                           "values (USER, :i, :u, :d)"),
            {{"i", noInsert}, {"u", noUpdate}, {"d", noDelete}});
    }
    // Opens the screen on the client with that id; step runs while the screen is shown.
    void alter(int id, std::function<void(TF_Cliente&)> step) {
        // With an unknown id the ASSERT leaves alter before the step is stored, so no screen
        // opens. It ends only this function, and the calling test goes on.
        ASSERT_TRUE(MainTable.locate(QStringLiteral("ID"), {Variant(std::int64_t(id))}));
        // Must be set before AlteraRegistro, because the script looks for it while the screen is
        // being shown.
        user = std::move(step);
        app().guard([&] { form->AlteraRegistro(MainTable); });
    }
    // Asks the database, not MainTable, so an edit that was not written still shows the old name
    // here.
    QString storedName(int id) {
        return host.scalar(QStringLiteral("select nome from cliente where id = :id"), {{"id", id}}).toText();
    }
    // Reads MainTable's current row, which alter moves; a value can appear here before it is in
    // the database.
    QString fieldText(const char* name) {
        return MainTable.fieldByName(QString::fromLatin1(name)).asString();
    }
    // Ctrl+A selects the old content so that the typed keys replace it. An empty text sends no
    // further keys, so the old content stays, merely selected.
    static void type(QWidget* widget, const QString& text) {
        widget->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(widget, text);
    }
    // Leaves the focus alone, unlike type, so a step can send the shortcut from the control it is
    // working in.
    static void ctrlS(QWidget* widget) { QTest::keyClick(widget, Qt::Key_S, Qt::ControlModifier); }

    // The order of these members matters: faults wraps host.connection and handle wraps faults, so
    // each needs the one before it. Destruction runs backwards, so the query goes before the
    // connection it uses.
    hosttest::HostTestDatabase host{};
    std::shared_ptr<dbaccess::FaultyConnection> faults = std::make_shared<dbaccess::FaultyConnection>(host.connection);
    dbaccess::DatabaseHandle handle{dbaccess::Session::defaultSession(), faults};
    dbaccess::UpdateSql updates;
    Query MainTable{QStringLiteral("Data_Base")};
    dbaccess::DataSource DS_MainTable;
    TF_Cliente* form = nullptr;
    // Holds a step only from the call of alter until the screen shows.
    std::function<void(TF_Cliente&)> user;
    // Collects over the whole test; alter does not clear it, so texts from earlier steps remain.
    QStringList errors;
    int lastId = 10;
};

} // namespace clienttest
