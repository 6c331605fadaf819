/*
 * Builds a printable report from a grid's columns and previews it, lays it out or writes it as
 * PDF. The base constructor sets up page, header and footer and keeps pointers to their elements,
 * through which the derived constructor rearranges them. CriaRelatorio binds the data set and row
 * order first, then calls addColumn, which looks fields up in that data set and may turn the page
 * landscape. It has to run before layout(), saveAsPdf() or Preview() for the listing to have
 * columns. Nothing empties the bands, so a second call on one object adds to the columns of the
 * first.
 */
#include "framework/Listagem.h"

#include "data/DatabaseHelpers.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/DbGrid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridTableView.h"
#include "platform/lang/TranslationTable.h"
#include "platform/report/PageFile.h"
#include "platform/report/PagePreviewDialog.h"
#include "platform/report/ReportPainter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressDialog.h"
#include "platform/ui/SaveFileDialog.h"
#include "platform/ui/WindowSize.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

using report::Band;
using report::BandKind;
using report::Element;
using report::SystemVariable;

namespace {

// How far the footer's right-hand items move when the page turns landscape: the gain in
// band width from A4 portrait to A4 landscape.
constexpr double kLandscapeShift = 328;

Element labelAt(const QString& name, const QString& text, const QRectF& geometry, int points) {
    Element e = Element::label(name, text, geometry);
    e.font = report::arialFont(points);
    e.autoSize = true;
    return e;
}

} // namespace

// ---- base report ----

TF_Relatorio_Default5::TF_Relatorio_Default5()
    : QRBand2(QuickRep.band(BandKind::PageHeader)), QRBand4(QuickRep.band(BandKind::PageFooter)) {
    // The band references above are bound to bands of QuickRep, which works because the class
    // declares QuickRep ahead of them and so constructs it first.
    QuickRep.title = QStringLiteral("Visualização");
    QuickRep.units = report::Units::Pixels;
    QuickRep.page.paperMm = QSizeF(210.0, 297.0);
    QuickRep.page.orientation = report::Orientation::Portrait;
    QuickRep.page.marginsMm = QMarginsF(10.0, 10.0, 10.0, 10.0);
    QuickRep.font = report::arialFont(10);
    QuickRep.printWhenEmpty = true;
    QuickRep.pageHeaderOnFirstPage = true;
    QuickRep.pageFooterOnLastPage = true;
    QuickRep.beforePrint = [this](report::Report& sender) { QuickRepBeforePrint(sender); };

    QRBand2.name = QStringLiteral("QRBand2");
    QRBand2.height = 56;
    QRBand2.beforePrint = [this](Band& sender) { QRBand2BeforePrint(sender); };
    // The left edge is 718 - 157 = 561, so the title ends exactly at the band's right edge in
    // portrait.
    Element title = labelAt(QStringLiteral("QRLabel1"), QStringLiteral("Título do Relatório"),
                            {718 - 157, 26, 157, 23}, 14);
    title.alignment = Qt::AlignRight;
    title.alignToBandRight = true;
    QRLabel1 = &QRBand2.add(title);
    QRImage1 = &QRBand2.add(Element::image(QStringLiteral("QRImage1"), defaultLogo(), {4, 2, 145, 47}));
    Element rule = Element::line(QStringLiteral("QRShape2"), {0, 49, 718, 0});
    rule.fullWidth = true;
    QRShape2 = &QRBand2.add(rule);

    QRBand4.name = QStringLiteral("QRBand4");
    QRBand4.height = 33;
    QRLabel4 = &QRBand4.add(labelAt(QStringLiteral("QRLabel4"),
                                    QStringLiteral(" TARVO - Sistemas Corporativos"), {0, 8, 189, 17}, 10));
    QRLabel5 =
        &QRBand4.add(labelAt(QStringLiteral("QRLabel5"), QStringLiteral("Emissão:"), {388, 8, 55, 17}, 10));
    Element issued = Element::systemVariable(QStringLiteral("QRSysData1"), SystemVariable::PrintDateTime,
                                             {446, 8, 120, 17});
    issued.font = report::arialFont(10);
    issued.autoSize = true;
    QRSysData1 = &QRBand4.add(issued);
    QRLabel6 =
        &QRBand4.add(labelAt(QStringLiteral("QRLabel6"), QStringLiteral("Página:"), {624, 8, 46, 17}, 10));
    Element page =
        Element::systemVariable(QStringLiteral("QRSysData2"), SystemVariable::PageNumber, {672, 8, 46, 17});
    page.font = report::arialFont(10);
    page.alignment = Qt::AlignRight;
    page.alignToBandRight = true;
    QRSysData2 = &QRBand4.add(page);
    Element footerRule = Element::line(QStringLiteral("ShapeRodape"), {0, 4, 718, 0});
    footerRule.fullWidth = true;
    ShapeRodape = &QRBand4.add(footerRule);
}

TF_Relatorio_Default5::~TF_Relatorio_Default5() = default;

QImage TF_Relatorio_Default5::defaultLogo() {
    QImage image(153, 74, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    // A one-pixel outline covers one pixel more than the size given, so 152 by 73 reaches the last
    // column and row of the 153 by 74 image.
    painter.drawRect(0, 0, 152, 73);
    return image;
}

void TF_Relatorio_Default5::QuickRepBeforePrint(report::Report&) {
    loadLogo();
}

void TF_Relatorio_Default5::QRBand2BeforePrint(Band&) {
    loadLogo();
}

void TF_Relatorio_Default5::loadLogo() {
    // Both before-print handlers come here, and the tag makes the second call do nothing. A
    // disabled logo leaves the tag at 0, so enabling it later still loads it.
    if (!QRImage1->enabled || QRImage1->tag != 0) return;
    QRImage1->tag = 1; // set first: a failing load is not retried
    try {
        const std::unique_ptr<QImage> logo = LogotipoEmpresa();
        // A null result replaces the default picture with an empty image, whereas an exception
        // leaves the default in place.
        QRImage1->picture = logo ? *logo : QImage();
    } catch (...) {
        // The logo area keeps whatever it had; the report still prints.
    }
}

report::Document TF_Relatorio_Default5::layout() {
    // The blocker accepts the null pointer that gridSource_ holds before CriaRelatorio, and it
    // restores the signals on the way out even if the layout throws.
    const QSignalBlocker gridStays(gridSource_.data());
    return report::layoutReport(QuickRep);
}

void TF_Relatorio_Default5::saveAsPdf(const QString& fileName) {
    const QSignalBlocker gridStays(gridSource_.data());
    report::writePdf(QuickRep, fileName);
}

void TF_Relatorio_Default5::addSaveAsPdf(report::PagePreviewDialog& dialog) {
    platform::TranslationTable texts(nullptr, &platform::Application::instance().languages());
    texts.addString(QStringLiteral("Save"), QStringLiteral("Salvar como PDF"),
                    QStringLiteral("Guardar como PDF"), QStringLiteral("Save as PDF"));
    const QString saveText = texts.text(QStringLiteral("Save"));
    auto* save = new QAction(dialog.style()->standardIcon(QStyle::SP_DialogSaveButton), saveText, &dialog);
    save->setObjectName(QStringLiteral("SalvarPdf"));
    dialog.toolBar().addAction(save);
    dialog.addAction(save);
    // The action keeps its own share of the laid-out pages and writes those, so the PDF matches
    // the preview and the data set is not read again, unlike saveAsPdf().
    const std::shared_ptr<const report::PageFile> pages = dialog.pages();
    platform::connectGuarded(save, &QAction::triggered, &dialog, [&dialog, pages, saveText] {
        QString name = platform::askSaveFileName(&dialog, saveText, QStringLiteral("Relatorio.pdf"),
                                                 QStringLiteral("PDF (*.pdf)"));
        if (name.isEmpty()) return;
        // "Lista" becomes "Lista.pdf", while "LISTA.PDF" is left as it is.
        if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) name += QStringLiteral(".pdf");
        platform::runWithProgress(&dialog, [&] { report::writePdf(*pages, name); });
    });
}

void TF_Relatorio_Default5::Preview() {
    platform::Application& app = platform::Application::instance();
    // Has to come first: the progress and preview windows cannot be created without a
    // QApplication.
    app.ensureQApplication();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QuickRep.title);
    printer.setCopyCount(1);
    printer.setPrintRange(QPrinter::AllPages);
    printer.setPaperSource(QPrinter::Auto);
    printer.setDuplex(QPrinter::DuplexNone);
    // The report has its own 10 mm margins in QuickRep.page, so the printer's are zero. The
    // orientation is read here, after the columns have settled it.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      QuickRep.orientation() == report::Orientation::Landscape
                                          ? QPageLayout::Landscape
                                          : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    // The pages are laid out before the preview opens, into a page file so that memory
    // does not grow with their count; a cancel opens none.
    std::shared_ptr<const report::PageFile> pages;
    if (!platform::runWithProgress(QApplication::activeWindow(), [&] {
            // Scoped to the layout alone, so the grid's link is live again while the preview is
            // open.
            const QSignalBlocker gridStays(gridSource_.data());
            pages = report::PageFile::layout(QuickRep);
        }))
        return;
    // The dialog takes over the page file; addSaveAsPdf gets it back through dialog.pages().
    report::PagePreviewDialog dialog(std::move(pages), printer);
    dialog.setObjectName(QStringLiteral("QRPreview"));
    dialog.setWindowTitle(QuickRep.title);
    dialog.setAccessibleName(QuickRep.title);
    addSaveAsPdf(dialog);
    platform::fillScreen(dialog);
    app.showModal(dialog);
}

// ---- listing ----

TF_Listagem5::TF_Listagem5()
    : ColumnHeaderBand1(QuickRep.band(BandKind::ColumnHeader)), DetailBand1(QuickRep.band(BandKind::Detail)) {
    // The base constructor has already built these bands. The header grows from 56 to 66 pixels to
    // hold the taller logo, which now ends at 2 + 61 = 63, as does the title at 40 + 23.
    QRBand2.height = 66;
    QRLabel1->geometry.moveTop(40);
    QRImage1->geometry.setHeight(61);
    QRShape2->geometry.moveTop(61);
    QRShape2->enabled = false;

    Element topRule = Element::line(QStringLiteral("QRBand4Frame"), {0, 0, 718, 0});
    topRule.fullWidth = true;
    QRBand4.add(topRule);
    // The footer texts rise from 8 to 4 because the rule now lies at the band's top edge and
    // ShapeRodape is switched off below.
    for (Element* e : {QRLabel4, QRLabel5, QRSysData1, QRLabel6, QRSysData2})
        e->geometry.moveTop(4);
    QRLabel5->geometry.moveLeft(393);
    QRSysData1->geometry.moveLeft(451);
    ShapeRodape->enabled = false;

    ColumnHeaderBand1.name = QStringLiteral("ColumnHeaderBand1");
    ColumnHeaderBand1.height = 20;
    ColumnHeaderBand1.background = QColor(0xC0, 0xC0, 0xC0);
    DetailBand1.name = QStringLiteral("DetailBand1");
    DetailBand1.height = 17;
    DetailBand1.background = Qt::white;
}

// Adds a heading and a value for one column, then checks the fit: a column that overruns a
// portrait page turns it landscape, and one that still overruns is taken out again.
void TF_Listagem5::addColumn(const ColumnSource& column,
                             std::initializer_list<dbaccess::FieldKind> rightJustified) {
    // Without a field the column is still added, left-aligned and with no display format.
    const dbaccess::Field* field = QuickRep.dataSet ? QuickRep.dataSet->findField(column.fieldName) : nullptr;
    const bool right = field && std::find(rightJustified.begin(), rightJustified.end(), field->kind()) !=
                                    rightJustified.end();
    const Qt::Alignment alignment = right ? Qt::AlignRight : Qt::AlignLeft;
    // Numbers start at 1, so the first column gets QRLabel101 and QRDBText1. A column that was
    // taken out frees its number for the next.
    const int index = int(DetailBand1.elements().size()) + 1;

    Element title = Element::label(QStringLiteral("QRLabel%1").arg(100 + index), column.caption,
                                   {0, 0, double(column.width), 17});
    // The width comes from the grid, so neither heading nor value may size itself to its text;
    // otherwise the columns would not line up.
    title.autoSize = false;
    title.font = report::arialFont(10, true);
    title.alignment = alignment;
    title.background = QColor(); // transparent: the band's silver shows through
    Element& label = ColumnHeaderBand1.addElement(title);

    Element value = Element::dataText(QStringLiteral("QRDBText%1").arg(index), column.fieldName,
                                      {0, 0, double(column.width), 17});
    value.autoSize = false;
    value.alignment = alignment;
    // Only numeric fields pass their display format on; a date's or a text's is not carried over.
    if (field && field->fieldClass() == dbaccess::Field::Class::Numeric)
        value.displayFormat = field->displayFormat;
    Element& text = DetailBand1.addElement(value);
    // The value copies the position its heading has once inside the band, which keeps the two
    // aligned.
    text.geometry.setLeft(label.geometry.left());
    text.geometry.setWidth(label.geometry.width());

    // A column from 650 to 750 overruns the portrait width of 718, so the page turns and the width
    // becomes about 718 + 328 = 1046. The orientation test lets this happen once, so the footer
    // items shift a single time; QRLabel4 stays at the left.
    if (text.geometry.right() > DetailBand1.width() &&
        QuickRep.orientation() == report::Orientation::Portrait) {
        QuickRep.setOrientation(report::Orientation::Landscape);
        for (Element* e : {QRLabel5, QRSysData1, QRLabel6, QRSysData2})
            e->geometry.translate(kLandscapeShift, 0);
    }
    // The width is read again because the page may just have turned. Both elements go, so no
    // heading is left without values, and the references must not be used afterwards. The page
    // stays landscape and the caller goes on with the next column.
    if (text.geometry.right() > DetailBand1.width()) {
        DetailBand1.remove(&text);
        ColumnHeaderBand1.remove(&label);
    }
}

namespace {

// The records in the order the grid lists them, when it lists them in an order of its own.
std::vector<int> rowOrderOf(const platform::QueryModel& model) {
    std::vector<int> order;
    // An empty order stands for the data set's own.
    if (!model.isSorted()) return order;
    // Model rows count from 0 and the report's row order from 1, so rows 2, 0, 1 become 3, 1, 2.
    for (int row : model.dataRows())
        order.push_back(row + 1);
    return order;
}

} // namespace

void TF_Listagem5::CriaRelatorio(const platform::DbGrid& Grid) {
    using dbaccess::FieldKind;
    // Set before the loop because addColumn finds each column's field through it. Without a data
    // set the report keeps its header and footer but gets no columns.
    QuickRep.dataSet = Grid.queryModel()->dataSet();
    gridSource_ = Grid.dataSource();
    if (!QuickRep.dataSet) return;
    const platform::QueryModel& model = *Grid.queryModel();
    QuickRep.rowOrder = rowOrderOf(model);
    const QHeaderView& header = *Grid.horizontalHeader();
    for (int i = 0; i < model.columnCount(); ++i) {
        const dbaccess::Field* field = model.fieldOfColumn(i);
        ColumnSource column;
        column.caption = model.headerData(i, Qt::Horizontal).toString();
        column.width = header.isSectionHidden(i) ? header.defaultSectionSize() : header.sectionSize(i);
        // A column with no field behind it falls back on the field name from its own definition.
        column.fieldName = field ? field->name() : model.columns().at(std::size_t(i)).fieldName;
        addColumn(column, {FieldKind::Integer, FieldKind::Float});
    }
}

// Shared by both view overloads, which differ only in whether hidden columns are skipped.
void TF_Listagem5::fromView(const platform::GridTableView& view, bool visibleOnly) {
    using dbaccess::FieldKind;
    QuickRep.dataSet = view.dataSet();
    gridSource_ = view.dataSource();
    if (!QuickRep.dataSet) return;
    // It prints what the grid shows, in the grid's order.
    QuickRep.rowOrder = rowOrderOf(*view.queryModel());
    for (int i = 0; i < view.columnCount(); ++i) {
        const platform::GridColumn& c = view.column(i);
        if (visibleOnly && !c.visible) continue;
        // Text and date columns are right-aligned here too, while the DbGrid listing does so for
        // numbers only.
        addColumn({c.caption, c.width, c.fieldName},
                  {FieldKind::Integer, FieldKind::Float, FieldKind::Text, FieldKind::DateTime});
    }
}

void TF_Listagem5::CriaRelatorio(const platform::GridTableView& cxGridTV) {
    fromView(cxGridTV, false);
}

void TF_Listagem5::CriaRelatorio(const platform::GridBandedTableView& cxGridBDTV) {
    // Only caption, width and field name are read from each column, so the view's bands leave no
    // trace in the listing.
    fromView(cxGridBDTV, true);
}
