/*
 * Loads the pending samples for a filter and lays them out as a printed list grouped by room. The
 * constructor sets both statements and builds the layout once; each open then runs the two queries
 * and writes the filter's texts into labels that buildReport left empty. Those labels are looked
 * up by name, so the names used in both methods must agree. One table of columns drives both the
 * captions and the sample lines, and the totals repeat its right edges.
 */
#include "ColdRoomWorklist.h"

#include "lots/LotReportStyle.h"
#include "lots/LotStatements.h"
#include "lots/PendingSamplesReport.h"

namespace lots {

namespace {

using report::BandKind;
using report::Element;
using namespace reportstyle;

dbaccess::Variant dateOnly(const QDate& date) {
    return dbaccess::Variant(dbaccess::DateTime::fromQDate(date));
}

QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// The columns of a sample line and the captions above them (mm from the band's left).
struct Column {
    const char* dataName;
    const char* field;
    const char* captionName;
    // Holds accented UTF-8 text, so buildReport reads it with fromUtf8; the element and field
    // names are plain ASCII and go through fromLatin1.
    const char* caption;
    double left, width;
    Qt::Alignment alignment;
    // True sends the sample's value through weight(), the same treatment addSums gives the weight
    // total.
    bool isWeight;
};
constexpr Column columns[] = {
    {"ppDBText1", "NUMERO_LOTE", "ppLabel10", "Lote", 1.325, 52.0, Qt::AlignLeft, false},
    {"ppDBText2", "ETIQUETA", "ppLabel11", "Pré Etiqueta", 54.500, 27.0, Qt::AlignLeft, false},
    {"ppDBText3", "PECAS", "ppLabel12", "Peças", 82.000, 8.0, Qt::AlignRight, false},
    {"ppDBText4", "PESO_LIQUIDO", "ppLabel13", "Peso", 91.000, 16.0, Qt::AlignRight, true},
    {"ppDBText5", "NUMERO_CAIXA", "ppLabel14", "Caixa", 109.500, 16.0, Qt::AlignLeft, false},
    {"ppDBText6", "DESCRICAO_COLETA", "ppLabel15", "Sorteio", 126.000, 12.0, Qt::AlignLeft, false},
    {"ppDBText7", "BUSCA", "ppLabel16", "Endereço", 139.000, 15.0, Qt::AlignLeft, false},
    {"ppDBText8", "DESCRICAO_ENDERECO", "ppLabel17", "Descrição", 155.000, 29.6, Qt::AlignLeft, false},
};
// The totals stand under the pieces and the weight, on the same right edges.
constexpr double piecesRight = 82.000 + 8.0;
constexpr double weightRight = 91.000 + 16.0;
// Wider than either column above it (8 and 16 mm), so a sum keeps the column's right edge and
// extends to the left: the pieces total runs from 90 - 17.198 = 72.802 to 90.
constexpr double sumWidth = 17.198;

// The piece and weight sums of a totals band (a room's or the whole list's).
void addSums(report::Band& band, const QString& piecesName, const QString& weightName, double top,
             const QFont& font) {
    band.add(styled(Element::sum(piecesName, QStringLiteral("PECAS"), mm(piecesRight - sumWidth, top, sumWidth, text7)),
                    font, Qt::AlignRight));
    band.add(weight(styled(
        Element::sum(weightName, QStringLiteral("PESO_LIQUIDO"), mm(weightRight - sumWidth, top, sumWidth, text7)),
        font, Qt::AlignRight)));
}

} // namespace

ColdRoomWorklist::ColdRoomWorklist(const QString& databaseName, dbaccess::Session* session)
    : Q_Roteiro(databaseName, session), Q_RoteiroCabecalho(databaseName, session) {
    Q_Roteiro.setSql(Q_RoteiroSql());
    Q_RoteiroCabecalho.setSql(Q_RoteiroCabecalhoSql());
    // The data source and the report are both given the address of this object's own Q_Roteiro. A
    // copied object would still point at the first one's query, hence the deleted copy operations.
    DS_Roteiro.setDataSet(&Q_Roteiro);
    buildReport();
}

void ColdRoomWorklist::open(const WorklistFilter& filter) {
    // Both queries are closed before their parameters change, so that each call runs the
    // statements with the new filter.
    Q_RoteiroCabecalho.close();
    Q_RoteiroCabecalho.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(filter.codigoEmpresa);
    Q_RoteiroCabecalho.open();
    Q_Roteiro.close();
    Q_Roteiro.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(filter.codigoEmpresa);
    Q_Roteiro.paramByName(QStringLiteral("DATA_INICIAL")).setValue(dateOnly(filter.dataInicial));
    Q_Roteiro.paramByName(QStringLiteral("DATA_FINAL")).setValue(dateOnly(filter.dataFinal));
    // The "any" values, "0" here and 0 for the order below, are bound like ordinary values, so it
    // is the statement that has to read them as no restriction.
    Q_Roteiro.paramByName(QStringLiteral("CODIGO_PRODUTO")).setValue(filter.codigoProduto);
    Q_Roteiro.paramByName(QStringLiteral("ID_TABELA_PCP")).setValue(filter.idTabelaPcp);
    Q_Roteiro.open();

    const QString todos = QStringLiteral("<Todos>");
    const QString empresa = Q_RoteiroCabecalho.fieldByName(QStringLiteral("P_EMPRESA")).value().toText();
    report::Band& header = ppRoteiro.band(BandKind::PageHeader);
    // The result of find is used directly, so this label and the others filled below must exist in
    // the band under exactly these names. Without a company name its code is printed instead:
    // company 12 reads "12".
    header.find(QStringLiteral("ppEmpresa"))->text =
        empresa.isEmpty() ? QString::number(filter.codigoEmpresa) : empresa;
    header.find(QStringLiteral("ppPeriodo"))->text =
        QStringLiteral("%1 a %2").arg(dateText(filter.dataInicial), dateText(filter.dataFinal));
    header.find(QStringLiteral("ppOrdem"))->text =
        filter.idTabelaPcp == 0 ? todos : QString::number(filter.idTabelaPcp);
    header.find(QStringLiteral("ppProduto"))->text =
        filter.codigoProduto == QLatin1String("0") ? todos : filter.codigoProduto;
    ppRoteiro.band(BandKind::PageFooter).find(QStringLiteral("ppUsuario"))->text =
        Q_RoteiroCabecalho.fieldByName(QStringLiteral("USUARIO")).value().toText();
    // Decided after Q_Roteiro is open, because the choice depends on the rows just fetched.
    showSummaryFor(Q_Roteiro.isEmpty());
}

void ColdRoomWorklist::showSummaryFor(bool empty) {
    report::Band& summary = ppRoteiro.band(BandKind::Summary);
    // An element is enabled when both sides agree. With empty true that is ppNadaPendente alone
    // (true == true); with empty false it is each of the others (false == false), the rule line
    // and the totals included. A new summary element therefore appears with the totals unless this
    // test is changed.
    for (const auto& e : summary.elements())
        e->enabled = (e->name == QLatin1String("ppNadaPendente")) == empty;
}

// Runs once, from the constructor: it adds elements to the bands without clearing them first. The
// labels that depend on the filter start empty and get their text in open.
void ColdRoomWorklist::buildReport() {
    report::Report& r = ppRoteiro;
    r.title = QStringLiteral("Lotes de Produção - Roteiro de Amostras Pendentes");
    setUpPage(r);
    r.dataSet = &Q_Roteiro;
    r.groupField = QStringLiteral("CAMARA");
    r.groupKeepTogether = true;
    // Without samples the page still prints, with its header, the line saying so and its footer.
    r.printWhenEmpty = true;

    const Fonts fonts;

    report::Band& header = r.band(BandKind::PageHeader);
    header.name = QStringLiteral("ppHeaderBand1");
    // Heights are written in millimetres and divided by inch, because the report's unit is inches:
    // 41.804 mm is about 1.646 in. The band ends just below ppLine3, at 41.539 mm.
    header.height = 41.804 / inch;
    header.add(styled(Element::label(QStringLiteral("ppLabel1"), r.title, mm(41.492, 8.731, 141.865, text14)),
                      fonts.title, Qt::AlignRight));
    header.add(fullWidthLine(QStringLiteral("ppLine1"), 14.817));
    struct HeaderField {
        const char* labelName;
        const char* label;
        const char* valueName;
        double top;
    };
    const HeaderField headerFields[] = {
        {"ppLabel2", "Empresa:", "ppEmpresa", 18.521},
        {"ppLabel3", "Período:", "ppPeriodo", 22.754},
        {"ppLabel4", "O.P.:", "ppOrdem", 26.988},
        {"ppLabel5", "Produto:", "ppProduto", 31.221},
    };
    for (const HeaderField& f : headerFields) {
        header.add(styled(Element::label(QString::fromLatin1(f.labelName), QString::fromUtf8(f.label),
                                         mm(1.325, f.top, 17.972, text8)),
                          fonts.header, Qt::AlignRight));
        header.add(styled(Element::label(QString::fromLatin1(f.valueName), QString(),
                                         mm(20.091, f.top, 109.538, text8)),
                          fonts.header));
    }
    // This rule and ppLine3 enclose the captions, whose top at 37.571 mm lies between 36.510 and
    // 41.539.
    header.add(fullWidthLine(QStringLiteral("ppLine2"), 36.510));
    for (const Column& c : columns)
        header.add(styled(Element::label(QString::fromLatin1(c.captionName), QString::fromUtf8(c.caption),
                                         mm(c.left, 37.571, c.width, text7)),
                          fonts.caption, c.alignment));
    header.add(fullWidthLine(QStringLiteral("ppLine3"), 41.539));

    report::Band& groupHeader = r.band(BandKind::GroupHeader);
    groupHeader.name = QStringLiteral("ppGroupHeaderBand1");
    groupHeader.height = 5.556 / inch;
    groupHeader.add(styled(Element::dataText(QStringLiteral("ppDBText9"), QStringLiteral("CAMARA"),
                                             mm(1.325, 0.791, 160.0, text8)),
                           fonts.group));

    report::Band& detail = r.band(BandKind::Detail);
    detail.name = QStringLiteral("ppDetailBand1");
    detail.height = 3.704 / inch;
    // Each field starts at the top of the band and is 3.704 mm high, the band's own height, so a
    // taller text line needs both figures changed.
    for (const Column& c : columns) {
        Element e = styled(Element::dataText(QString::fromLatin1(c.dataName), QString::fromLatin1(c.field),
                                             mm(c.left, 0, c.width, 3.704)),
                           fonts.detail, c.alignment);
        detail.add(c.isWeight ? weight(std::move(e)) : std::move(e));
    }

    report::Band& groupFooter = r.band(BandKind::GroupFooter);
    groupFooter.name = QStringLiteral("ppGroupFooterBand1");
    groupFooter.height = 5.556 / inch;
    groupFooter.add(fullWidthLine(QStringLiteral("ppLine4"), 0));
    groupFooter.add(styled(Element::label(QStringLiteral("ppLabel7"), QStringLiteral("Total da câmara"),
                                          mm(1.325, 1.058, 40.0, text7)),
                           fonts.caption));
    addSums(groupFooter, QStringLiteral("ppDBCalc1"), QStringLiteral("ppDBCalc2"), 1.058, fonts.caption);

    report::Band& summary = r.band(BandKind::Summary);
    summary.name = QStringLiteral("ppSummaryBand1");
    summary.height = 5.821 / inch;
    summary.add(fullWidthLine(QStringLiteral("ppLine5"), 0));
    summary.add(styled(
        Element::label(QStringLiteral("ppLabel8"), QStringLiteral("TOTAL"), mm(1.323, 1.060, 12.0, text7)),
        fonts.caption));
    addSums(summary, QStringLiteral("ppDBCalc3"), QStringLiteral("ppDBCalc4"), 1.060, fonts.caption);
    // Stands on the same spot as the "TOTAL" label (1.323, 1.060), so the two must not be enabled
    // together; showSummaryFor keeps them apart.
    summary.add(styled(Element::label(QStringLiteral("ppNadaPendente"), nadaPendente(),
                                      mm(1.323, 1.060, 150.0, text8)),
                       fonts.group));
    // Until the first open there are no rows, so the layout starts with the totals switched off.
    showSummaryFor(true);

    // ppUsuario is handed over with an empty text; open finds it in the page footer and writes the
    // user's name.
    addPageFooter(r, fonts, PendingSamplesReport::supplierCaption(),
                  Element::label(QStringLiteral("ppUsuario"), QString(), footerUserFrame()), QStringLiteral("ppLine6"));
}

} // namespace lots
