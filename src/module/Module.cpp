#include "Module.h"

#include "data/DataModuleLibrary.h"
#include "data/DatabaseHelpers.h"
#include "framework/Erro.h"
#include "framework/MarkedErrors.h"
#include "lookup/PesquisaGlobal.h"
#include "lookup/PesquisaGlobal2.h"
#include "lookup/PesquisaGlobal5.h"
#include "lookup/PesquisaGlobal5Report.h"
#include "lots/SeparacaoLotes.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/grid/GridSuite.h"
#include "platform/ui/Application.h"
#include "reports/AccountingErrors.h"

#include <stdexcept>

namespace lotes {

QPointer<QWidget>& F_SeparacaoLotes() {
    static QPointer<QWidget> screen;
    return screen;
}

namespace {

ScreenFactory& screenFactory() {
    static ScreenFactory factory;
    return factory;
}

// Frees a shared object: takes the reference, clears it, then frees what it held.
template <class T> void freeShared(T*& reference) {
    T* object = reference;
    reference = nullptr;
    delete object;
}

// Errors that escape a screen's handler go to the error dialog; once it is gone, or when
// no user can answer a dialog, they go to a plain error box (which then reports them to
// standard error and to the host).
void errorDialogHandler(const std::exception& error) {
    if (F_Erro != nullptr && platform::Application::instance().interactive())
        F_Erro->Translate(nullptr, error);
    else
        platform::Application::instance().showException(error);
}

int languageFrom(const dbaccess::Database& db) {
    bool ok = false;
    const int language = db.param(QStringLiteral("LANGUAGE")).value_or(QString()).trimmed().toInt(&ok);
    return ok ? language : 1;
}

} // namespace

void setLotScreenFactory(ScreenFactory factory) {
    screenFactory() = std::move(factory);
}

void startUp() {
    platform::GridSuite::initialize();
    auto& app = platform::Application::instance();
    F_PesquisaGlobal = app.createForm<TF_PesquisaGlobal>();
    F_PesquisaGlobal2 = app.createForm<TF_PesquisaGlobal2>();
    F_PesquisaGlobal5 = app.createForm<TF_PesquisaGlobal5>();
    F_PesquisaGlobal5Report = app.createForm<TF_PesquisaGlobal5Report>();
    F_Erro = app.createForm<TF_Erro>();
    registerAccountingErrorHandler();
    DataModule_Library = new TDataModule_Library([&app](const QString& message) {
        app.ensureQApplication();
        app.messageBox(message, platform::MessageKind::Error, platform::MessageButton::Ok);
    });
    app.setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    setLotScreenFactory([] { return createSeparacaoLotes(); });
}

void dbSync(void* databaseHandle) {
    auto& app = platform::Application::instance();
    app.ensureMainWindow();
    app.setExceptionHandler(&errorDialogHandler);
    if (!DataModule_Library)
        throw std::runtime_error("The module has been released (LibExit); it cannot be used again");
    dbaccess::Database& db = DataModule_Library->Database1;
    db.closeDataSets();
    db.close();
    if (!databaseHandle)
        throw dbaccess::DatabaseError(QStringLiteral("DBSync needs the host's database handle"));
    const auto& handle = *static_cast<const dbaccess::DatabaseHandle*>(databaseHandle);
    db.adoptHandle(handle);
    const QString params = DataModule_Library->ParametrosSessao();
    db.close();
    db.setParams(params.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    db.adoptHandle(handle);
    const int language = languageFrom(db);
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(language);
}

void openLotScreen(bool modal) {
    if (!screenFactory())
        throw std::runtime_error("A tela \"Lotes de Produção\" não está disponível nesta versão do módulo.");
    auto& app = platform::Application::instance();
    app.ensureQApplication();
    QWidget* screen = screenFactory()();
    F_SeparacaoLotes() = screen;
    if (!modal) {
        // Closing it frees it and nothing more: the host's event loop goes on.
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->show();
        return;
    }
    struct FreeScreen {
        QWidget* screen;
        ~FreeScreen() { delete screen; }
    } freeScreen{screen};
    // The clock's check is the modal screen's; a screen shown beside the host's own windows
    // opens without it (one statement fewer before its first paint).
    const double server = DataServidor().days;
    const double local = app.now().days;
    if (server - serverClockTolerance > local || server + serverClockTolerance < local) {
        app.messageBox(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                       platform::MessageKind::Warning, platform::MessageButton::Ok);
        return;
    }
    app.showModal(*screen);
}

void libExit() {
    const bool released = DataModule_Library == nullptr;
    freeShared(F_PesquisaGlobal);
    freeShared(F_PesquisaGlobal2);
    freeShared(F_PesquisaGlobal5);
    freeShared(F_PesquisaGlobal5Report);
    freeShared(F_Erro);
    framework::clearMarkedErrorHandlers();
    freeShared(DataModule_Library);
    if (released) return;
    platform::GridSuite::finalize();
    platform::Application::shutdown();
}

} // namespace lotes
