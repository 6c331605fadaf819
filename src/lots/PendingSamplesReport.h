#pragma once
// The pending-samples printout of one lot: the statement Q_Relatorio, its data source and
// the banded report ppRelatorio (A4 portrait, report units inches) with the samples
// grouped into ordinary samples and samples drawn at the closing of the production
// order, with piece and weight totals per group and overall.
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Variant.h"
#include "platform/report/Report.h"

#include <QString>

class QWidget;

namespace lots {

class PendingSamplesReport {
public:
    // Q_Relatorio runs on the database of that name ("Data_Base": the shared connection).
    explicit PendingSamplesReport(const QString& databaseName = QStringLiteral("Data_Base"),
                                  dbaccess::Session* session = nullptr);
    PendingSamplesReport(const PendingSamplesReport&) = delete;
    PendingSamplesReport& operator=(const PendingSamplesReport&) = delete;

    dbaccess::Query Q_Relatorio;
    dbaccess::DataSource DS_Relatorio;
    report::Report ppRelatorio;
    report::Band* ppGroupHeaderBand1 = nullptr;

    // Closes Q_Relatorio, binds the lot, the product code ("0": any product) and the
    // production order (0: any order) and opens it again.
    void open(const dbaccess::Variant& idLoteSeparacao, const QString& codigoProduto,
              const dbaccess::Variant& idTabelaPcp);

    // The group header shows only over the group that has a description: its height is 0
    // for the other group.
    void ppGroupHeaderBand1BeforePrint();

    // The caption naming the software's supplier in the page footer.
    static QString supplierCaption();
    // The group header's height when it shows, in inches.
    static constexpr double groupHeaderHeightInches = 0.217;

private:
    void buildReport();
};

// Shows the report in the preview window (owned by owner) and returns when the window
// closes; the window is released also when showing it fails.
void previewPendingSamples(report::Report& ppRelatorio, QWidget* owner);

// Lays the report out and writes it to a PDF file; raises std::runtime_error naming the
// file when it cannot be written.
void writePendingSamplesPdf(report::Report& ppRelatorio, const QString& fileName);

} // namespace lots
