/*
 * Builds the printable list of one lot's pending samples and sends it to a preview window or a PDF
 * file. The constructor gives the query its statement and lays out the bands once; open() then
 * binds a lot and filters and loads the rows, and can be repeated for another lot with the same
 * layout. The bands name their fields as text, so those names must match the statement's columns.
 * The two free functions take the finished report and don't open its query, so open() comes first.
 */
#include "PendingSamplesReport.h"

#include "lots/LotReportStyle.h"
#include "lots/LotStatements.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"
#include "platform/ui/Application.h"
#include "reports/Preview.h"

#include <memory>

namespace lots {

namespace {

using report::BandKind;
using report::Element;
using namespace reportstyle;

} // namespace

QString PendingSamplesReport::supplierCaption() {
    return QStringLiteral("Tarvo Sistemas");
}

// Leaves the query closed: the bands are built from field names alone, so no parameter value is
// needed until open(). The statement is set here once because open() only binds values to its
// named parameters.
PendingSamplesReport::PendingSamplesReport(const QString& databaseName, dbaccess::Session* session)
    : Q_Relatorio(databaseName, session) {
    Q_Relatorio.setSql(Q_RelatorioSql());
    DS_Relatorio.setDataSet(&Q_Relatorio);
    buildReport();
}

// Closing first drops the rows of the previous lot, so the new values take effect when the query
// opens again. An exception from the query reaches the caller, since nothing here catches it.
void PendingSamplesReport::open(const dbaccess::Variant& idLoteSeparacao, const QString& codigoProduto,
                                const dbaccess::Variant& idTabelaPcp) {
    Q_Relatorio.close();
    Q_Relatorio.paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(idTabelaPcp);
    Q_Relatorio.paramByName(QStringLiteral("CODIGO_PRODUTO")).setValue(codigoProduto);
    Q_Relatorio.paramByName(QStringLiteral("ID_LOTE_SEPARACAO")).setValue(idLoteSeparacao);
    Q_Relatorio.open();
}

// Runs through the band's beforePrint callback and reads the description from the query's current
// row. Both outcomes assign the height, because the same band serves each group: an empty
// description gives 0.0, and a following group with a description must get 0.217 back or its
// heading would stay hidden.
void PendingSamplesReport::ppGroupHeaderBand1BeforePrint() {
    const bool empty = Q_Relatorio.fieldByName(QStringLiteral("DESCRICAO_GRUPO")).value().toText().isEmpty();
    ppGroupHeaderBand1->height = empty ? 0.0 : groupHeaderHeightInches;
}

void PendingSamplesReport::buildReport() {
    report::Report& r = ppRelatorio;
    // Set before the header band is built, because ppLabel1 takes its text from r.title.
    r.title = QStringLiteral("Lotes de Produção - Amostras Pendentes");
    setUpPage(r);
    // The report reads the query directly, not through DS_Relatorio. It holds a pointer to a
    // member of this object, one reason the class can't be copied.
    r.dataSet = &Q_Relatorio;
    // The statement sorts by this field within the lot, so the rows of a group arrive together;
    // changing that sort order would split the groups.
    r.groupField = QStringLiteral("AMOSTRA_SETADA_ENC_OP");
    r.groupKeepTogether = true;

    const Fonts fonts;

    report::Band& header = r.band(BandKind::PageHeader);
    header.name = QStringLiteral("ppHeaderBand1");
    // Heights and positions are written in millimetres and divided by inch, as the report works in
    // inches. The lowest element, ppLine4 at 46.566, lies just inside this height, so anything
    // added lower needs a taller band.
    header.height = 46.831 / inch;
    header.add(styled(Element::label(QStringLiteral("ppLabel1"), r.title, mm(81.492, 8.731, 101.865, text14)),
                      fonts.title, Qt::AlignRight));
    header.add(fullWidthLine(QStringLiteral("ppLine1"), 14.817));
    struct HeaderField {
        const char* labelName;
        const char* label;
        double labelLeft, labelWidth;
        const char* fieldName;
        const char* field;
        double top;
    };
    // Left and width of each label add up to 19.297 (7.126 + 12.171, 12.947 + 6.350), so the
    // right-aligned labels end together just before the values at 20.091. Keep that sum when
    // changing a label's width.
    const HeaderField headerFields[] = {
        {"ppLabel2", "Empresa:", 7.126, 12.171, "ppDBText1", "P_EMPRESA", 18.521},
        {"ppLabel3", "Lote:", 12.947, 6.350, "ppDBText2", "NUMERO_LOTE", 22.754},
        {"ppLabel4", "O.P.:", 12.683, 6.614, "ppDBText3", "P_TABELA_PCP", 26.988},
        {"ppLabel5", "Produto:", 8.449, 10.848, "ppDBText4", "P_DESCRICAO_PRODUTO", 31.221},
    };
    for (const HeaderField& f : headerFields) {
        // The visible text goes through fromUtf8 because captions in these tables hold accented
        // letters; element and field names are plain ASCII, so fromLatin1 is enough.
        header.add(styled(Element::label(QString::fromLatin1(f.labelName), QString::fromUtf8(f.label),
                                         mm(f.labelLeft, f.top, f.labelWidth, text8)),
                          fonts.header, Qt::AlignRight));
        header.add(styled(Element::dataText(QString::fromLatin1(f.fieldName), QString::fromLatin1(f.field),
                                            mm(20.091, f.top, 109.538, text8)),
                          fonts.header));
    }
    header.add(fullWidthLine(QStringLiteral("ppLine2"), 36.510));
    header.add(styled(Element::label(QStringLiteral("ppLabel6"), QStringLiteral("Amostra"),
                                     mm(76.342, 37.571, 20.638, text7)),
                      fonts.caption, Qt::AlignHCenter));
    // Brackets the two sample columns, Sorteio and Data Coleta, under the shared caption. Line and
    // caption have the same centre, 86.661 (71.699 + 14.962 and 76.342 + 10.319).
    header.add(Element::line(QStringLiteral("ppLine3"), mm(71.699, 41.809, 29.924, 0)));
    struct Caption {
        const char* name;
        const char* text;
        double left, width;
        Qt::Alignment alignment;
    };
    const Caption captions[] = {
        {"ppLabel7", "Pré Etiquetas", 1.325, 20.108, Qt::AlignLeft},
        {"ppLabel8", "Peças", 26.202, 8.731, Qt::AlignRight},
        {"ppLabel9", "Peso", 38.367, 9.262, Qt::AlignRight},
        {"ppLabel10", "Etiqueta Testeira", 49.194, 20.630, Qt::AlignLeft},
        {"ppLabel11", "Sorteio", 71.398, 11.113, Qt::AlignLeft},
        {"ppLabel12", "Data Coleta", 83.344, 19.850, Qt::AlignLeft},
        {"ppLabel13", "Câmara", 102.644, 10.050, Qt::AlignRight},
        {"ppLabel14", "Descrição", 114.547, 24.342, Qt::AlignLeft},
        {"ppLabel15", "Endereço", 139.949, 12.435, Qt::AlignRight},
        {"ppLabel16", "Descrição", 153.709, 24.342, Qt::AlignLeft},
    };
    for (const Caption& c : captions)
        header.add(styled(Element::label(QString::fromLatin1(c.name), QString::fromUtf8(c.text),
                                         mm(c.left, 42.604, c.width, text7)),
                          fonts.caption, c.alignment));
    header.add(fullWidthLine(QStringLiteral("ppLine4"), 46.566));

    report::Band& detail = r.band(BandKind::Detail);
    detail.name = QStringLiteral("ppDetailBand1");
    // Equal to the height of the fields placed at top 0, so consecutive rows follow without a gap.
    detail.height = 3.704 / inch;
    struct Column {
        const char* name;
        const char* field;
        double left, width;
        Qt::Alignment alignment;
        bool isWeight;
    };
    // Right edges of the number columns are shared with their captions and totals: pieces end at
    // 34.933 (27.525 + 7.408) and weights at 47.629 (35.033 + 12.596). Move a column together with
    // its caption and both sums.
    const Column columns[] = {
        {"ppDBText5", "ETIQUETA", 1.325, 26.990, Qt::AlignLeft, false},
        {"ppDBText6", "PECAS", 27.525, 7.408, Qt::AlignRight, false},
        // Starts where the pieces end (same right edge), so weights up to 99.999,999 print whole.
        {"ppDBText7", "PESO_LIQUIDO", 35.033, 12.596, Qt::AlignRight, true},
        {"ppDBText8", "NUMERO_CAIXA", 49.194, 20.108, Qt::AlignLeft, false},
        {"ppDBText9", "DESCRICAO_COLETA", 71.702, 10.848, Qt::AlignLeft, false},
        // Starts 0.8 mm after the sampling text ends (the two overlapped by 1 mm and ran
        // together), same right edge.
        {"ppDBText10", "DATA_COLETA_AMOSTRA", 83.344, 19.849, Qt::AlignLeft, false},
        {"ppDBText11", "CODIGO_CAMARA", 104.511, 8.202, Qt::AlignRight, false},
        {"ppDBText12", "DESCRICAO_CAMARA", 114.565, 24.342, Qt::AlignLeft, false},
        {"ppDBText13", "BUSCA", 141.552, 10.848, Qt::AlignRight, false},
        {"ppDBText14", "DESCRICAO_ENDERECO", 153.723, 29.633, Qt::AlignLeft, false},
    };
    for (const Column& c : columns) {
        Element e = styled(Element::dataText(QString::fromLatin1(c.name), QString::fromLatin1(c.field),
                                             mm(c.left, 0, c.width, 3.704)),
                           fonts.detail, c.alignment);
        // Only one branch runs, so the element is moved once. The weight column passes through the
        // same weight() step as its totals.
        detail.add(c.isWeight ? weight(std::move(e)) : std::move(e));
    }

    report::Band& groupHeader = r.band(BandKind::GroupHeader);
    ppGroupHeaderBand1 = &groupHeader;
    groupHeader.name = QStringLiteral("ppGroupHeaderBand1");
    // A starting value only: the beforePrint callback replaces it with 0 or
    // groupHeaderHeightInches.
    groupHeader.height = 5.556 / inch;
    groupHeader.add(styled(Element::dataText(QStringLiteral("ppDBText15"), QStringLiteral("DESCRICAO_GRUPO"),
                                             mm(1.325, 0.791, 123.561, text8)),
                           fonts.group));
    // The callback captures this and works on the stored band pointer rather than on its argument,
    // so the report must not be used after this object is gone.
    groupHeader.beforePrint = [this](report::Band&) { ppGroupHeaderBand1BeforePrint(); };

    report::Band& groupFooter = r.band(BandKind::GroupFooter);
    groupFooter.name = QStringLiteral("ppGroupFooterBand1");
    groupFooter.height = 4.498 / inch;
    groupFooter.add(fullWidthLine(QStringLiteral("ppLine5"), 0));
    // The same two fields are summed again in the summary band; the band that holds the sum
    // decides whether it covers a group or the whole report.
    groupFooter.add(styled(
        Element::sum(QStringLiteral("ppDBCalc1"), QStringLiteral("PECAS"), mm(17.735, 1.058, 17.198, text7)),
        fonts.caption, Qt::AlignRight));
    groupFooter.add(weight(styled(Element::sum(QStringLiteral("ppDBCalc2"), QStringLiteral("PESO_LIQUIDO"),
                                               mm(30.431, 1.058, 17.198, text7)),
                                  fonts.caption, Qt::AlignRight)));

    report::Band& summary = r.band(BandKind::Summary);
    summary.name = QStringLiteral("ppSummaryBand1");
    summary.height = 5.821 / inch;
    summary.add(fullWidthLine(QStringLiteral("ppLine6"), 0));
    summary.add(styled(
        Element::label(QStringLiteral("ppLabel17"), QStringLiteral("TOTAL"), mm(1.323, 1.060, 12.0, text7)),
        fonts.caption));
    summary.add(styled(
        Element::sum(QStringLiteral("ppDBCalc3"), QStringLiteral("PECAS"), mm(17.735, 0.530, 17.198, text7)),
        fonts.caption, Qt::AlignRight));
    summary.add(weight(styled(Element::sum(QStringLiteral("ppDBCalc4"), QStringLiteral("PESO_LIQUIDO"),
                                           mm(30.431, 0.530, 17.198, text7)),
                              fonts.caption, Qt::AlignRight)));

    // The user name is a column of the query, like the header values, so it comes from the opened
    // rows and not from the application.
    addPageFooter(r, fonts, supplierCaption(),
                  Element::dataText(QStringLiteral("ppDBText16"), QStringLiteral("USUARIO"), footerUserFrame()),
                  QStringLiteral("ppLine7"));
}

void previewPendingSamples(report::Report& ppRelatorio, QWidget* owner) {
    platform::Application& app = platform::Application::instance();
    // Guard whose destructor releases the form on a normal return and when Execute throws. It asks
    // for the application instance again because a local struct can't use the function's variable
    // app.
    struct Release {
        TF_Preview* form;
        ~Release() { platform::Application::instance().releaseForm(form); }
    };
    // If createForm throws, the guard is never constructed and no release is attempted.
    const Release preview{app.createForm<TF_Preview>(owner)};
    preview.form->Execute(ppRelatorio);
}

void writePendingSamplesPdf(report::Report& ppRelatorio, const QString& fileName) {
    report::writePdf(report::layoutReport(ppRelatorio), fileName);
}

} // namespace lots
