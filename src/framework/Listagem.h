#pragma once
// The automatic listing: a banded report built at run time from a browse grid, one
// column per grid column, under a page header with the company logo and a title and over
// a page footer with the issue date and the page number.
//
// TF_Relatorio_Default5 is the base report (page format, header, footer, logo);
// TF_Listagem5 adds the column-header and detail bands and fills them with CriaRelatorio.
#include "platform/db/DataSource.h"
#include "platform/db/FieldKind.h"
#include "platform/report/Report.h"
#include "platform/report/ReportLayout.h"

#include <QPointer>
#include <QString>
#include <initializer_list>
#include <memory>

namespace report {
class PagePreviewDialog;
}

namespace platform {
class DbGrid;
class GridTableView;
class GridBandedTableView;
} // namespace platform

class TF_Relatorio_Default5 {
public:
    TF_Relatorio_Default5();
    virtual ~TF_Relatorio_Default5();
    TF_Relatorio_Default5(const TF_Relatorio_Default5&) = delete;
    TF_Relatorio_Default5& operator=(const TF_Relatorio_Default5&) = delete;

    // The report itself, in screen pixels on A4 with 10 mm margins (band width 718).
    report::Report QuickRep;

    report::Band& QRBand2;     // page header
    report::Element* QRLabel1; // the title
    report::Element* QRImage1; // the company logo; tag 1 once loaded
    report::Element* QRShape2;
    report::Band& QRBand4; // page footer
    report::Element* QRLabel4;
    report::Element* QRLabel5;
    report::Element* QRSysData1;
    report::Element* QRLabel6;
    report::Element* QRSysData2;
    report::Element* ShapeRodape;

    // Before-print handlers of the report and of its page header: both load the logo.
    void QuickRepBeforePrint(report::Report& sender);
    void QRBand2BeforePrint(report::Band& sender);

    // Pages of the report as they would print now.
    report::Document layout();
    // Writes the report to a PDF file, laying out and writing one page at a time.
    void saveAsPdf(const QString& fileName);
    // Shows the print preview (paging, zoom, print, save as PDF) through the application
    // object; returns when the user closes it. The laid-out pages wait in a temporary file,
    // read one at a time, so the preview of a long listing takes no more memory than a short one.
    void Preview();

    // The default picture stored with the design.
    static QImage defaultLogo();

protected:
    // The listed grid's link to its data set: while the report runs over the rows it is
    // silent, so the grid neither follows every row (the windows stay painted meanwhile)
    // nor moves, and the data set ends on the row it was on.
    QPointer<dbaccess::DataSource> gridSource_;

private:
    void loadLogo();
    void addSaveAsPdf(report::PagePreviewDialog& dialog);
};

class TF_Listagem5 : public TF_Relatorio_Default5 {
public:
    TF_Listagem5();

    report::Band& ColumnHeaderBand1;
    report::Band& DetailBand1;

    // One column per grid column, in order, hidden ones included (their width is the
    // header's default section size, since a hidden section has none of its own).
    void CriaRelatorio(const platform::DbGrid& Grid);
    // One column per view column, in index order, hidden ones included.
    void CriaRelatorio(const platform::GridTableView& cxGridTV);
    // One column per visible view column, in index order.
    void CriaRelatorio(const platform::GridBandedTableView& cxGridBDTV);

private:
    struct ColumnSource {
        QString caption;
        int width = 0;
        QString fieldName;
    };
    void addColumn(const ColumnSource& column, std::initializer_list<dbaccess::FieldKind> rightJustified);
    void fromView(const platform::GridTableView& view, bool visibleOnly);
};
