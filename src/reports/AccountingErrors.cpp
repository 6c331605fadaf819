/*
 * Handles an error that carries the accounting marker: one database call records the
 * inconsistencies, a modal screen lists them if the query finds rows, and a second block clears
 * them. A failure around the screen is held back until the form is released and the rows are
 * cleared, then thrown on.
 */
#include "reports/AccountingErrors.h"

#include "framework/MarkedErrors.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "reports/ProcessarContabilizacaoInconsistencia.h"

#include <QStringList>

#include <exception>

namespace {

// Runs one statement line on a temporary query on the shared connection.
void execute(const QString& statement) {
    dbaccess::Query query(QStringLiteral("Data_Base"));
    query.setSqlText(statement);
    query.execSQL();
}

void handleAccountingError(const std::exception& /*error*/) {
    auto& app = platform::Application::instance();
    // The pieces are joined with nothing between them; the leading spaces keep BEGIN apart from
    // the call.
    execute(QStringList{QStringLiteral("BEGIN"),
                        QStringLiteral("  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"),
                        QStringLiteral("END;")}
                .join(QString()));

    // The list is released and the recorded rows cleared whatever happens while it is up.
    std::exception_ptr failure;
    try {
        F_ProcessarContabilizacaoInconsistencia() = createForm5<TF_ProcessarContabilizacaoInconsistencia>();
        dbaccess::Query& rows = F_ProcessarContabilizacaoInconsistencia()->Q_Inconsistencia;
        rows.close();
        rows.open();
        if (!rows.isEmpty()) app.showModal(*F_ProcessarContabilizacaoInconsistencia());
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer may still be null here if creating the form threw.
    if (F_ProcessarContabilizacaoInconsistencia()) {
        TF_ProcessarContabilizacaoInconsistencia* screen = F_ProcessarContabilizacaoInconsistencia();
        // Cleared before the release, so that nobody reaches a form on its way out through it.
        F_ProcessarContabilizacaoInconsistencia() = nullptr;
        screen->Q_Inconsistencia.close();
        app.releaseForm(screen);
    }
    execute(QStringList{QStringLiteral("BEGIN"),
                        QStringLiteral("  TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"),
                        QStringLiteral("  DELETE TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO;"),
                        QStringLiteral("END;")}
                .join(QString()));
    // Rethrown last, so the caller still learns of the failure after the clean-up.
    if (failure) std::rethrow_exception(failure);
}

} // namespace

QString accountingErrorMarker() {
    return QStringLiteral("CTB_ONLINE");
}

void registerAccountingErrorHandler() {
    framework::setMarkedErrorHandler(accountingErrorMarker(), &handleAccountingError);
}
