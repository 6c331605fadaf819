#include "HeadlessPrint.h"

#include "HostSession.h"
#include "lots/ColdRoomWorklist.h"
#include "lots/PendingSamplesReport.h"
#include "lots/SeparacaoLotes.h"
#include "module/Module.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/grid/GridExport.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "framework/Listagem.h"

#include <QApplication>
#include <QDateEdit>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// Raises the error the module reported without a user (see Application::interactive), if any.
void throwPendingError() {
    if (auto error = dbaccess::Session::defaultSession().takePendingError())
        throw std::runtime_error(error->toStdString());
}

// The module started and synchronised with the host's connection for as long as it lives.
class LinkedModule {
public:
    explicit LinkedModule(HostSession& session) {
        session.writeSessionRows();
        dbaccess::Session::defaultSession().takePendingError();
        lotes::startUp();
        try {
            throwPendingError();
            lotes::dbSync(session.handle());
            throwPendingError();
        } catch (...) {
            lotes::libExit();
            throw;
        }
    }
    ~LinkedModule() { lotes::libExit(); }
    LinkedModule(const LinkedModule&) = delete;
    LinkedModule& operator=(const LinkedModule&) = delete;
};

bool lotExists(qint64 lotId) {
    dbaccess::Query q(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("select id_lote_separacao from tarvo_pcp.lote_separacao "
                                "where id_lote_separacao = :id_lote_separacao"));
    q.paramByName(QStringLiteral("id_lote_separacao")).setValue(double(lotId));
    q.open();
    return !q.isEmpty();
}

} // namespace

void printPendingSamples(HostSession& session, qint64 lotId, const QString& pdfFile) {
    const LinkedModule module(session);
    if (!lotExists(lotId)) throw std::runtime_error("lot " + std::to_string(lotId) + " does not exist");
    lots::PendingSamplesReport report;
    report.open(double(lotId), QStringLiteral("0"), 0.0);
    throwPendingError();
    lots::writePendingSamplesPdf(report.ppRelatorio, pdfFile);
}

namespace {

// The lot screen created and shown as when it opens (its show step sets the opening filters
// and runs the search), released when done. Nobody can answer the error dialog here: an
// error of the screen's handlers ends the printout with its text instead.
class OpenedScreen {
public:
    OpenedScreen() : previousHandler_(platform::Application::instance().exceptionHandler()) {
        platform::Application::instance().setExceptionHandler([this](const std::exception& error) {
            if (!failure_) failure_ = error.what();
        });
        try {
            form = createSeparacaoLotes();
            form->show();
            QApplication::processEvents();
            throwFailure();
        } catch (...) {
            release();
            throw;
        }
    }
    ~OpenedScreen() { release(); }
    OpenedScreen(const OpenedScreen&) = delete;
    OpenedScreen& operator=(const OpenedScreen&) = delete;

    // Raises the first error a handler of the screen met, or the one left pending.
    void throwFailure() const {
        if (failure_) throw std::runtime_error(*failure_);
        throwPendingError();
    }

    TF_SeparacaoLotes* form = nullptr;

private:
    void release() {
        delete form;
        form = nullptr;
        platform::Application::instance().setExceptionHandler(previousHandler_);
    }

    platform::Application::ExceptionHandler previousHandler_;
    std::optional<std::string> failure_;
};

} // namespace

void printLotList(HostSession& session, const QString& pdfFile) {
    const LinkedModule module(session);
    const OpenedScreen screen;
    TF_Listagem5 listing;
    listing.CriaRelatorio(*screen.form->grdLoteSeparacaoDBTableView1);
    listing.QRLabel1->text =
        screen.form->siLang_F_EntryGrid5.text(TF_EntryGrid5::IDS_0()) + screen.form->windowTitle();
    listing.saveAsPdf(pdfFile);
}

void exportLotList(HostSession& session, const QString& file) {
    const LinkedModule module(session);
    const OpenedScreen screen;
    platform::exportGrid(*screen.form->grdLoteSeparacaoDBTableView1, file);
}

void printWorklist(HostSession& session, const QDate& from, const QDate& to, const QString& pdfFile) {
    const LinkedModule module(session);
    const OpenedScreen screen;
    if (from.isValid()) screen.form->edtPeriodoIni->setDate(from);
    if (to.isValid()) screen.form->edtPeriodoFin->setDate(to);
    screen.form->abreRoteiro();
    screen.throwFailure();
    lots::writePendingSamplesPdf(screen.form->Roteiro->ppRoteiro, pdfFile);
}
