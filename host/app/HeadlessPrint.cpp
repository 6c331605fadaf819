#include "HeadlessPrint.h"

#include "HostSession.h"
#include "lots/PendingSamplesReport.h"
#include "lots/SeparacaoLotes.h"
#include "module/Module.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/grid/GridExport.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "reports/Listagem.h"

#include <QApplication>
#include <functional>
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

// Runs step with the lot screen as it shows when it opens (current company, today's lots,
// open and inconsistent).
void withOpenedLotList(HostSession& session, const std::function<void(TF_SeparacaoLotes&)>& step) {
    // Nobody can answer the error dialog here: an error of the screen's handlers ends the
    // run with its text instead.
    std::optional<std::string> failure;
    const LinkedModule module(session);
    platform::Application::instance().setExceptionHandler([&failure](const std::exception& error) {
        if (!failure) failure = error.what();
    });
    struct Screen {
        TF_SeparacaoLotes* form = createSeparacaoLotes();
        ~Screen() { delete form; }
    } screen;
    // Showing it runs its show step: the opening filters and the search.
    screen.form->show();
    QApplication::processEvents();
    if (failure) throw std::runtime_error(*failure);
    throwPendingError();
    step(*screen.form);
}

} // namespace

void printLotList(HostSession& session, const QString& pdfFile) {
    withOpenedLotList(session, [&pdfFile](TF_SeparacaoLotes& form) {
        TF_Listagem5 listing;
        listing.CriaRelatorio(*form.grdLoteSeparacaoDBTableView1);
        listing.QRLabel1->text = form.siLang_F_EntryGrid5.text(TF_EntryGrid5::IDS_0()) + form.windowTitle();
        listing.saveAsPdf(pdfFile);
    });
}

void exportLotList(HostSession& session, const QString& file) {
    withOpenedLotList(session,
                      [&file](TF_SeparacaoLotes& form) { platform::exportGrid(*form.grdLoteSeparacaoDBTableView1, file); });
}
