/*
 * Builds a window that lists rows of accounting inconsistencies from one query and prints the same
 * rows on paper. The constructor adds the print button, sets the SQL, ties the data source to the
 * query, then prepares grid, report and translations before it opens the query. The grid reads
 * through DS_Inconsistencia and the report reads Q_Inconsistencia directly, so both share one
 * dataset. FormCreate computes the company and period texts once, and RelatorioBeforePrint copies
 * them into two labels of the report. B_ImprimeClick lays the report out first, because the print
 * dialog needs the page count, and prints last.
 */
#include "reports/ProcessarContabilizacaoInconsistencia.h"

#include "data/DatabaseHelpers.h"
#include "platform/db/FormatSettings.h"
#include "platform/grid/GridTableView.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressDialog.h"
#include "platform/ui/SpeedButton.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

// The static pointer is returned by reference, so a caller can store the screen in it. As a
// QPointer it turns null by itself when the screen is destroyed; test it before use.
QPointer<TF_ProcessarContabilizacaoInconsistencia>& F_ProcessarContabilizacaoInconsistencia() {
    static QPointer<TF_ProcessarContabilizacaoInconsistencia> screen;
    return screen;
}

namespace {

using report::BandKind;
using report::Element;

// The product named in the printout's footer.
QString productCaption() {
    return QStringLiteral("Tarvo Gestão Industrial");
}

// Takes the element by value and returns the changed copy, so a factory call can be wrapped in
// place while a band is being filled.
Element withFont(Element element, const QFont& font, Qt::Alignment alignment = Qt::AlignLeft) {
    element.font = font;
    element.alignment = alignment;
    return element;
}

// Only the top position matters: left, width and height go in as zero, and the fullWidth flag
// takes the place of a measured width.
Element fullWidthLine(const QString& name, double top) {
    Element line = Element::line(name, {0, top, 0, 0});
    line.fullWidth = true;
    return line;
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent),
      siLang_F_ProcessarContabilizacaoInconsistencia(this, &platform::Application::instance().languages()),
      Q_Inconsistencia(QStringLiteral("Data_Base")) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    // With CustomizeWindowHint Qt drops its default title bar set and shows the listed hints
    // alone, so a button left out of this list is missing from the window.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    resize(885, 560);

    ToolButton1 = new QFrame(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFrameShape(QFrame::VLine);
    ToolButton1->setFrameShadow(QFrame::Sunken);
    ToolButton1->setFixedSize(8, 26);
    addToolBarWidget(ToolButton1);
    B_Imprime = new platform::SpeedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                          QStringLiteral("Imprimir o relatório"));
    addToolBarWidget(B_Imprime);
    B_Imprime->setClickHandler([this] { B_ImprimeClick(); });

    Q_Inconsistencia.setSql(inconsistenciaSql());
    DS_Inconsistencia.setObjectName(QStringLiteral("DS_Inconsistencia"));
    DS_Inconsistencia.setDataSet(&Q_Inconsistencia);

    buildGrid();
    buildReport();
    buildTranslations();
    platform::assignAccessibleNames(*this);

    // Opened last, when the columns, the report and the captions already exist to receive the
    // rows.
    Q_Inconsistencia.open();
}

// Entries are keyed by object name, with the texts in the order Portuguese, Spanish, English. It
// has to run after B_Imprime is created, and apply() comes after the entries it is to put on
// screen.
void TF_ProcessarContabilizacaoInconsistencia::buildTranslations() {
    siLang_F_ProcessarContabilizacaoInconsistencia
        .addComponent(platform::TranslationTable::CaptionKey(), QStringLiteral("Inconsistências Contábeis"),
                      QStringLiteral("Inconsistencias Contables"),
                      QStringLiteral("Accounting Inconsistencies"))
        .addComponent(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Imprime"),
                      QStringLiteral("&Print"))
        .addProperty(QStringLiteral("B_Imprime"), "hint", QStringLiteral("Imprimir o relatório"),
                     QStringLiteral("Imprimir el informe"), QStringLiteral("Print the report"));
    siLang_F_ProcessarContabilizacaoInconsistencia.apply();
}

// Members are destroyed right after this body, but child widgets only later, by the base class.
// Without the explicit delete the grid would outlive DS_Inconsistencia and Q_Inconsistencia, which
// it reads.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    // The grid lets go of the data source before the query and its source go.
    delete cxGrid1;
    // The view was a child of cxGrid1 and went with it, so both pointers are cleared together.
    cxGrid1 = nullptr;
    cxGrid1DBTableView1 = nullptr;
}

// There is no where clause: the whole table is listed, by date and then by especie. The alias
// descricao holds the first 250 characters for the grid, while i.* still brings the full
// descricao_erro for the printout. A 600-character error thus gives the grid 250 characters and
// the report 600.
QStringList TF_ProcessarContabilizacaoInconsistencia::inconsistenciaSql() {
    return {QStringLiteral("select i.*,"),
            QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
            QStringLiteral("  from tarvo_fis.inconsistencia_contabilizacao i"),
            QStringLiteral("order by i.data,"), QStringLiteral("         i.especie")};
}

void TF_ProcessarContabilizacaoInconsistencia::buildGrid() {
    cxGrid1 = new QWidget(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto* gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // The cast gives null when the client area has no layout yet; the QVBoxLayout constructor then
    // installs the new one on that widget.
    auto* clientLayout = qobject_cast<QBoxLayout*>(clientArea()->layout());
    if (clientLayout == nullptr) {
        clientLayout = new QVBoxLayout(clientArea());
        clientLayout->setContentsMargins(0, 0, 0, 0);
    }
    clientLayout->addWidget(cxGrid1);

    auto* view = new platform::GridTableView(cxGrid1);
    cxGrid1DBTableView1 = view;
    view->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    gridLayout->addWidget(view);

    // The light blue header and footer of the suite's Office 11 look.
    platform::GridStyle style = view->gridStyle();
    // These lines change a copy of the current style, so settings not named here keep their
    // values, and the view sees nothing until setGridStyle.
    style.header = QColor(0xC4, 0xDA, 0xFA);
    style.footer = QColor(0xC4, 0xDA, 0xFA);
    style.headerText = Qt::black;
    view->setGridStyle(style);

    struct ColumnSpec {
        const char* field;
        const char* caption;
        int width;
    };
    // The order matters: the footer count below is tied to index 0, and the last column is the one
    // that stretches. The field names must match the query's result, including its alias
    // DESCRICAO.
    const ColumnSpec columns[] = {
        {"CODIGO_EMPRESA", "Empresa", 76},
        {"DATA", "Data", 74},
        {"CHAVE", "Chave", 69},
        {"ESPECIE", "Espécie", 126},
        {"DOCUMENTO", "Documento", 146},
        {"DESCRICAO", "Descrição", 100}, // stretched over the rest below
    };
    for (const ColumnSpec& c : columns) {
        platform::GridColumn column;
        column.fieldName = QString::fromLatin1(c.field);
        column.name = QStringLiteral("cxGrid1DBTableView1") + column.fieldName;
        // Captions carry accents and are read as UTF-8; the field names are plain ASCII, for which
        // Latin-1 is enough.
        column.caption = QString::fromUtf8(c.caption);
        // DATA may still grow below: if the sample date measures 66 pixels, 66 + 14 = 80 replaces
        // 74, while a sample of 55 gives 69 and the 74 stays.
        column.width = c.width;
        // A date is never cut: the column is at least as wide as one in the grid's font
        // (the machine's fonts may run wider than the ones the widths were made for).
        if (column.fieldName == QLatin1String("DATA"))
            column.width = std::max(
                c.width,
                QFontMetrics(view->table()->font()).horizontalAdvance(QStringLiteral("00/00/0000")) + 14);
        column.readOnly = true;
        view->addColumn(column);
    }
    // The description takes the rest of the width.
    view->table()->horizontalHeader()->setStretchLastSection(true);
    view->setHeaderAlignment(Qt::AlignCenter);
    view->setEditable(false);
    view->setFooterVisible(true);
    view->addFooterSummary(0, platform::SummaryKind::Count, QStringLiteral("Total:,0"));
    // The query is still closed at this point; the rows come with open() at the end of the
    // constructor.
    view->setDataSource(&DS_Inconsistencia);
}

// Places the elements in millimetres, each rectangle being left, top, width and height within its
// band. Detail values have to stay lined up with the header captions by hand, since nothing ties
// the two together.
void TF_ProcessarContabilizacaoInconsistencia::buildReport() {
    report::Report& r = Relatorio;
    r.title = QStringLiteral("Relação Inconsistências Contabilização");
    r.units = report::Units::Millimetres;
    r.page.paperMm = QSizeF(210.0, 297.0);
    r.page.orientation = report::Orientation::Portrait;
    // The side margins leave 210.0 - 6.35 - 6.35 = 197.3 mm. The title ends at 99.75 + 97.10 =
    // 196.85 and so just fits; a new element has to end before 197.3 too.
    r.page.marginsMm = QMarginsF(6.35, 6.35, 6.35, 19.05);
    r.font = report::arialFont(8);
    r.dataSet = &Q_Inconsistencia;
    r.beforePrint = [this](report::Report&) { RelatorioBeforePrint(); };

    const QFont title = report::arialFont(14, true);
    const QFont caption = report::arialFont(9, false, true);
    const QFont small = report::arialFont(8);
    const QFont footerFont = report::arialFont(9);

    report::Band& header = r.band(BandKind::PageHeader);
    header.name = QStringLiteral("ppHeaderBand1");
    header.height = 38.10;
    header.add(withFont(Element::label(QStringLiteral("ppLabel1"), r.title, {99.75, 11.38, 97.10, 6.0}),
                        title, Qt::AlignRight));
    header.add(fullWidthLine(QStringLiteral("ppLine1"), 18.26));
    header.add(withFont(
        Element::label(QStringLiteral("ppLabel2"), QStringLiteral("Empresa:"), {0.79, 20.64, 14.5, 4.0}),
        caption));
    // The dash is a placeholder until RelatorioBeforePrint fills in the text. The pointer is kept
    // while more elements are added, so it relies on the band not moving the elements it already
    // holds.
    pplbEmpresa = &header.add(withFont(
        Element::label(QStringLiteral("pplbEmpresa"), QStringLiteral("-"), {15.61, 20.64, 113.24, 4.0}),
        caption));
    header.add(withFont(
        Element::label(QStringLiteral("ppLabel3"), QStringLiteral("Período:"), {2.12, 25.40, 13.2, 4.0}),
        caption));
    pplbPeriodo = &header.add(withFont(
        Element::label(QStringLiteral("pplbPeriodo"), QStringLiteral("-"), {15.61, 25.40, 67.73, 4.0}),
        caption));
    header.add(fullWidthLine(QStringLiteral("ppLine2"), 32.81));
    struct Caption {
        const char* name;
        const char* text;
        double left;
        double width;
    };
    // Chave starts at 40.22 although its value box starts at 30.96: the value is right-aligned and
    // ends at 48.42, so the caption stands over its last digits.
    const Caption captions[] = {
        {"ppLabel4", "Empresa", 0.79, 12.0},    {"ppLabel5", "Data", 13.23, 16.0},
        {"ppLabel6", "Chave", 40.22, 9.0},      {"ppLabel7", "Espécie", 49.48, 36.0},
        {"ppLabel8", "Documento", 86.52, 20.6}, {"ppLabel9", "Descrição", 107.95, 85.0},
    };
    for (const Caption& c : captions)
        header.add(withFont(Element::label(QString::fromLatin1(c.name), QString::fromUtf8(c.text),
                                           {c.left, 33.34, c.width, 3.70}),
                            small));
    header.add(fullWidthLine(QStringLiteral("ppLine3"), 37.57));

    report::Band& detail = r.band(BandKind::Detail);
    detail.name = QStringLiteral("ppDetailBand1");
    detail.height = 3.70;
    detail.add(withFont(Element::dataText(QStringLiteral("ppDBText1"), QStringLiteral("CODIGO_EMPRESA"),
                                          {0.53, 0, 11.11, 3.70}),
                        small, Qt::AlignRight));
    detail.add(withFont(
        Element::dataText(QStringLiteral("ppDBText2"), QStringLiteral("DATA"), {13.23, 0, 16.93, 3.70}),
        small));
    detail.add(withFont(
        Element::dataText(QStringLiteral("ppDBText3"), QStringLiteral("CHAVE"), {30.96, 0, 17.46, 3.70}),
        small, Qt::AlignRight));
    detail.add(withFont(
        Element::dataText(QStringLiteral("ppDBText4"), QStringLiteral("ESPECIE"), {49.21, 0, 35.98, 3.70}),
        small));
    detail.add(withFont(
        Element::dataText(QStringLiteral("ppDBText5"), QStringLiteral("DOCUMENTO"), {86.52, 0, 20.64, 3.70}),
        small));
    // Prints the full DESCRICAO_ERRO, not the shortened DESCRICAO of the grid, hence a memo
    // instead of a plain data text. Its line height equals the band's height, so a one-line
    // description fills the row exactly.
    Element description = withFont(Element::memo(QStringLiteral("ppDBMemo1"),
                                                 QStringLiteral("DESCRICAO_ERRO"), {107.95, 0, 85.46, 3.70}),
                                   small);
    description.lineHeight = 3.70;
    detail.add(description);

    report::Band& footer = r.band(BandKind::PageFooter);
    footer.name = QStringLiteral("ppFooterBand1");
    footer.height = 5.03;
    footer.add(fullWidthLine(QStringLiteral("ppLine4"), 0.26));
    footer.add(withFont(Element::label(QStringLiteral("ppLabel10"), productCaption(), {0, 0.79, 80.0, 4.0}),
                        footerFont));
    footer.add(withFont(
        Element::label(QStringLiteral("ppLabel11"), QStringLiteral("Emissão:"), {138.38, 0.79, 15.0, 4.0}),
        footerFont));
    footer.add(withFont(Element::systemVariable(QStringLiteral("ppSystemVariable1"),
                                                report::SystemVariable::PrintDate, {153.72, 0.79, 22.0, 4.0}),
                        footerFont));
    footer.add(withFont(
        Element::label(QStringLiteral("ppLabel12"), QStringLiteral("Pag.:"), {178.86, 0.79, 9.0, 4.0}),
        footerFont));
    // This box begins at 186.85, inside the label before it, which ends at 187.86. Right alignment
    // keeps a short page number clear of that label.
    footer.add(
        withFont(Element::systemVariable(QStringLiteral("ppSystemVariable2"),
                                         report::SystemVariable::PageNumber, {186.85, 0.79, 10.0, 4.0}),
                 footerFont, Qt::AlignRight));
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    TF_Single_Form5::FormCreate();
    // With no company set the code is 0, for which NomeEmpresa gives "<Todas>".
    sEmpresaContabil = NomeEmpresa(double(EmpresaAtual().toInt()));
    const QString& dateFormat = dbaccess::formatSettings().shortDateFormat;
    // Both ends come from the server's clock, not the workstation's, so the period is normally a
    // single day, such as "13/12/2024 a 13/12/2024" with a dd/MM/yyyy format.
    const QString from = DataServidor().toQDateTime().toString(dateFormat);
    const QString to = DataServidor().toQDateTime().toString(dateFormat);
    sPeriodoContabil = from + QStringLiteral(" a ") + to;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() {
    TF_Single_Form5::FormShow();
}

// Relies on FormCreate having run: before that both strings are empty and would replace the dashes
// with nothing.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    pplbEmpresa->text = sEmpresaContabil;
    pplbPeriodo->text = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    report::Document document;
    // The lambda fills document by reference, so the layout must be finished when runWithProgress
    // returns. A false result ends the click before a printer is set up.
    if (!platform::runWithProgress(this, [&] { document = report::layoutReport(Relatorio); })) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Relatorio.title);
    // Qt's dialog takes its own texts when it is built: in the module's language.
    const platform::ScopedQtTexts qtTexts(platform::Application::instance().languages());
    QPrintDialog dialog(&printer, this);
    // A document without pages would give the range 1 to 0; the inner max turns it into 1 to 1.
    // Twelve pages give 1 to 12.
    dialog.setMinMax(1, std::max(1, int(document.pages.size())));
    if (platform::Application::instance().showModal(dialog) != QDialog::Accepted) return;
    // Without a chosen range both page arguments are 0; for pages 2 to 4 they are 2 and 4.
    const bool range = printer.printRange() == QPrinter::PageRange;
    platform::runWithProgress(this, [&] {
        report::printDocument(document, printer, range ? printer.fromPage() : 0,
                              range ? printer.toPage() : 0);
    });
}
