#pragma once
// The cold-room worklist: the pending samples of every inconsistent lot of a company within
// a period, in the order a clerk walks the rooms to collect them. The statement Q_Roteiro,
// its data source and the banded report ppRoteiro (A4 portrait, report units inches, the
// pending-samples printout's page, fonts and rules) with one group per cold room, the
// room's piece and weight totals under it and the grand totals at the end. A period without
// pending samples prints one page that says so.
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QString>
#include <cstdint>

namespace lots {

// What the worklist covers: the lot screen's company, period, production order (0: any)
// and product ("0": any).
struct WorklistFilter {
    std::int64_t codigoEmpresa = 0;
    QDate dataInicial;
    QDate dataFinal;
    std::int64_t idTabelaPcp = 0;
    QString codigoProduto = QStringLiteral("0");
};

class ColdRoomWorklist {
public:
    // The statements run on the database of that name ("Data_Base": the shared connection).
    explicit ColdRoomWorklist(const QString& databaseName = QStringLiteral("Data_Base"),
                              dbaccess::Session* session = nullptr);
    ColdRoomWorklist(const ColdRoomWorklist&) = delete;
    ColdRoomWorklist& operator=(const ColdRoomWorklist&) = delete;

    dbaccess::Query Q_Roteiro;
    dbaccess::Query Q_RoteiroCabecalho;
    dbaccess::DataSource DS_Roteiro;
    report::Report ppRoteiro;

    // Binds the filter, opens Q_Roteiro again and writes the company, the period, the
    // filters and the user into the page header and footer.
    void open(const WorklistFilter& filter);

    // The line printed instead of the samples when there are none.
    static QString nadaPendente() {
        return QStringLiteral("Nenhuma amostra pendente de coleta para esta empresa e período.");
    }

private:
    void buildReport();
    // Shows either the grand totals or the line saying nothing is pending.
    void showSummaryFor(bool empty);
};

} // namespace lots
