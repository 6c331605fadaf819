/*
 * Feeds errors into the module's own exception handling and keeps a record of what each resulting
 * window showed. SetUp starts the module, gives it a handle whose connection runs through the
 * fault injector, and installs the modal script; raise then throws inside the application's guard,
 * and each modal window lands in shown before onShow may act on it. Tests compare those records
 * with the application's message list and with row counts read through host. TearDown drops both
 * scripts before the module is shut down.
 */
#pragma once
// The error dialog as the module's exception handler, on a host database with demo data:
// every modal window it brings up is recorded instead of shown. The module's connection
// passes through a FaultyConnection, so a test can make any step fail.
#include "framework/Erro.h"
#include "data/DataModuleLibrary.h"
#include "module/Module.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Variant.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContextMenu.h"
#include "platform/ui/SpeedButton.h"
#include "reports/ProcessarContabilizacaoInconsistencia.h"
#include "support/HostTestDatabase.h"
#include "support/ModuleGuiEnvironment.h"
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <gtest/gtest.h>
#include "platform/db/FaultyConnection.h"

namespace errotest {


inline const QString duplicateKey = QStringLiteral("Registro duplicado: já existe um registro com esta chave.");
inline const QString changedMeanwhile = QStringLiteral(
    "O registro foi alterado ou excluído por outro usuário.\nAtualize a consulta e tente novamente.");

// What one showing of a modal window looked like.
struct Shown {
    QString form;
    QString memo;
    // Stays -1 unless the window is the inconsistency list, so an empty list (0) can be told from
    // another form.
    int gridRows = -1;
    QString footer;
};

class ErroFixture : public ::testing::Test {
public:
    void SetUp() override {
        lotes::startUp();
        lotes::dbSync(&handle);
        app().scriptMessageAnswers({});
        app().setModalScript([this](QWidget& window) {
            Shown s{window.objectName(), {}, -1, {}};
            if (auto* dialog = qobject_cast<TF_Erro*>(&window)) s.memo = dialog->Memo1->toPlainText();
            if (auto* screen = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(&window)) {
                s.gridRows = screen->cxGrid1DBTableView1->rowCount();
                s.footer = screen->cxGrid1DBTableView1->footerText(0);
            }
            // Recorded before onShow runs, so a hook that throws or closes the window still leaves
            // its entry, with the text as first displayed.
            shown.push_back(s);
            if (onShow) onShow(window);
            return 1;
        });
    }
    void TearDown() override {
        app().setModalScript(nullptr);
        app().stopScriptingMessages();
        lotes::libExit();
    }

    static platform::Application& app() { return platform::Application::instance(); }

    // An error escaping an event handler.
    template <class E> void raise(const E& error) {
        // The template keeps the concrete type: throwing through a base reference would slice the
        // error and could change which handler catches it.
        app().guard([&] { throw error; });
    }

    void logAccountingErrors(const QString& user, int count) {
        for (int i = 1; i <= count; ++i)
            host.exec(
                QStringLiteral("insert into tarvo_fis.erro_contabilizacao (usuario, codigo_empresa, data, "
                               "chave, especie, documento, descricao_erro) "
                               "values (:u, 1, to_date('13/12/2024', 'dd/mm/yyyy'), :c, 'NF', :d, :t)"),
                {{"u", user},
                 {"c", i},
                 {"d", QStringLiteral("DOC%1").arg(i)},
                 {"t", QStringLiteral("Conta contábil não informada %1").arg(i)}});
    }
    qint64 count(const QString& table) {
        return host.scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }

    // Declaration order matters here: faults wraps host.connection and handle takes faults, so
    // each needs the one above it built first and destroyed last.
    hosttest::HostTestDatabase host{{.demo = hosttest::hostTestDemo(2)}};
    std::shared_ptr<dbaccess::FaultyConnection> faults = std::make_shared<dbaccess::FaultyConnection>(host.connection);
    dbaccess::DatabaseHandle handle{dbaccess::Session::defaultSession(), faults};
    std::vector<Shown> shown;
    std::function<void(QWidget&)> onShow;
};

} // namespace errotest
