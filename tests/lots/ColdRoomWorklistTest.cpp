// The cold-room worklist written to PDF and read back with pdftotext: the pending samples of
// every inconsistent lot of a company and period, once each, in the order a clerk walks the
// rooms, with room and grand totals equal to those an independent query sums; a period
// without pending samples prints a page that says so.
#include "LotFixture.h"

#include "lots/ColdRoomWorklist.h"
#include "lots/LotStatements.h"
#include "lots/PendingSamplesReport.h"
#include "platform/report/ReportTestSupport.h"
#include "support/BrazilianSettings.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <cmath>
#include <tuple>

// Texts in failure messages as text.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using reporttest::PdfContent;
using reporttest::PdfWord;

const QDate dayD(2024, 12, 13);

// The printed lines, page by page and top to bottom, each as its words left to right (words
// whose tops lie within a millimetre of the line's first word belong to its line).
QStringList printedLines(const PdfContent& pdf) {
    std::vector<PdfWord> words = pdf.words;
    std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
        return a.page != b.page ? a.page < b.page : a.rect.top() < b.rect.top();
    });
    QStringList lines;
    for (std::size_t first = 0; first < words.size();) {
        std::size_t end = first;
        while (end < words.size() && words[end].page == words[first].page &&
               words[end].rect.top() - words[first].rect.top() < 1.0)
            ++end;
        std::vector<PdfWord> line(words.begin() + std::ptrdiff_t(first), words.begin() + std::ptrdiff_t(end));
        std::sort(line.begin(), line.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.rect.left() < b.rect.left(); });
        QStringList texts;
        for (const PdfWord& w : line)
            texts << w.text;
        lines << texts.join(QLatin1Char(' '));
        first = end;
    }
    return lines;
}

QString number(double value, int decimals) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', decimals);
}

// The body of the printout as a script: "room NAME" for a room's header, the pre-label's id
// for a sample line, "total PIECES WEIGHT" for a room's footer and "TOTAL PIECES WEIGHT" at
// the end. Any other line between the page header and footer fails the test.
QStringList script(const PdfContent& pdf, const QStringList& rooms) {
    static const QRegularExpression sample(QStringLiteral("(?:^| )(\\d{9})(\\d{10})(?: |$)"));
    QStringList out;
    for (const QString& line : printedLines(pdf)) {
        if (rooms.contains(line)) {
            out << QStringLiteral("room ") + line;
        } else if (const auto m = sample.match(line); m.hasMatch()) {
            out << QString::number(m.captured(2).toLongLong());
        } else if (line.startsWith(QStringLiteral("Total da câmara "))) {
            out << QStringLiteral("total ") + line.mid(16);
        } else if (line.startsWith(QStringLiteral("TOTAL "))) {
            out << line;
        }
    }
    return out;
}

// Samples, totals per room and the grand total, summed by a query of its own: the samples
// marked "S" of the inconsistent lots of the company and period whose product is weighed
// with pre-labels and whose item's destination samples lots.
struct Sums {
    std::map<QString, std::pair<qint64, double>> byRoom; // "CODE - description" / "Sem câmara"
    qint64 pieces = 0;
    double weight = 0;
    std::vector<qint64> samples;
};

const char* const pendingSamplesSql = R"(
select p.id_pre_etiqueta, p.pecas, p.peso_liquido,
       decode(c.id_camara, null, 'Sem câmara', c.codigo_camara || ' - ' || c.descricao) camara,
       c.codigo_camara, c.id_camara, e.busca, l.data_lote, l.sequencia_lote, l.id_lote_separacao,
       le.numero_caixa
  from tarvo_pcp.pre_etiqueta p
  join tarvo_pcp.lote_separacao l on l.id_lote_separacao = p.id_lote_separacao
  left join tarvo_pcp.producao_automatica pa on pa.id_pre_etiqueta = p.id_pre_etiqueta
  left join tarvo_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada
  left join tarvo_mat.endereco_almoxarifado e on e.id_endereco_almoxarifado = le.id_endereco_almoxarifado
  left join tarvo_mat.camara c on c.id_camara = e.id_camara
 where l.situacao = 'I'
   and l.codigo_empresa = :empresa
   and trunc(l.data_lote) between :inicio and :fim
   and p.amostra = 'S'
   and exists (select 1 from tarvo_ven.produto pr
                where pr.sequencial_produto = p.sequencial_produto and pr.utiliza_pre_pesagem = 1)
   and exists (select 1
                 from tarvo_pcp.item_tabela_pcp it, tarvo_ven.ordem_venda ov, tarvo_pec.destino_abate d
                where it.id_tabela_pcp = p.id_tabela_pcp and it.sequencial_produto = p.sequencial_produto
                  and ov.id_ordem_venda = it.id_ordem_venda and d.id_destino_abate = ov.id_destino_abate
                  and d.utiliza_coleta_lote = 1))";

PdfContent print(hosttest::HostTestDatabase& host, const QTemporaryDir& dir, const lots::WorklistFilter& filter) {
    lots::ColdRoomWorklist worklist(QStringLiteral("Data_Base"), &host.session);
    worklist.ppRoteiro.printDateTime = QDateTime(QDate(2024, 12, 16), QTime(9, 30));
    worklist.open(filter);
    const QString file = dir.filePath(QStringLiteral("roteiro.pdf"));
    lots::writePendingSamplesPdf(worklist.ppRoteiro, file);
    return reporttest::readPdf(file);
}

lots::WorklistFilter filter(std::int64_t company, const QDate& from, const QDate& to, std::int64_t order = 0,
                            const QString& product = QStringLiteral("0")) {
    return {company, from, to, order, product};
}

// The names the room headers print: "CODE - description" of every room, and "Sem câmara".
QStringList rooms(hosttest::HostTestDatabase& host) {
    QStringList names{lots::semCamara()};
    const auto result =
        host.select(QStringLiteral("select codigo_camara || ' - ' || descricao nome from tarvo_mat.camara"));
    for (std::size_t r = 0; r < result.rows.size(); ++r)
        names << result.at(r, QStringLiteral("NOME")).toText();
    return names;
}

// The samples in walking order (sorted here, not by the database) and their sums, from
// pendingSamplesSql.
Sums independentSums(hosttest::HostTestDatabase& host, std::int64_t company, const QDate& from, const QDate& to) {
    const hosttest::Params params{{QStringLiteral("empresa"), company},
                                  {QStringLiteral("inicio"), dbaccess::DateTime::fromQDate(from)},
                                  {QStringLiteral("fim"), dbaccess::DateTime::fromQDate(to)}};
    const auto result = host.select(QString::fromUtf8(pendingSamplesSql), params);
    std::vector<std::size_t> order(result.rows.size());
    for (std::size_t r = 0; r < order.size(); ++r)
        order[r] = r;
    const auto key = [&result](std::size_t r) {
        const auto at = [&](const char* column) { return result.at(r, QString::fromLatin1(column)); };
        return std::make_tuple(at("ID_CAMARA").isNull(), at("CODIGO_CAMARA").toText(), at("ID_CAMARA").toInt(),
                               at("BUSCA").isNull(), at("BUSCA").toText(), at("DATA_LOTE").toReal(),
                               at("SEQUENCIA_LOTE").toInt(), at("ID_LOTE_SEPARACAO").toInt(),
                               at("NUMERO_CAIXA").isNull(), at("NUMERO_CAIXA").toInt(),
                               at("ID_PRE_ETIQUETA").toInt());
    };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    Sums sums;
    for (std::size_t r : order)
        sums.samples.push_back(result.at(r, QStringLiteral("ID_PRE_ETIQUETA")).toInt());
    const auto totals =
        host.select(QStringLiteral("select camara, sum(pecas) pecas, sum(peso_liquido) peso from (") +
                        QString::fromUtf8(pendingSamplesSql) + QStringLiteral(") group by camara"),
                    params);
    for (std::size_t r = 0; r < totals.rows.size(); ++r) {
        const qint64 pieces = totals.at(r, QStringLiteral("PECAS")).toInt();
        const double weight = totals.at(r, QStringLiteral("PESO")).toReal();
        sums.byRoom[totals.at(r, QStringLiteral("CAMARA")).toText()] = {pieces, weight};
        sums.pieces += pieces;
        sums.weight += weight;
    }
    return sums;
}

// The script the printout must read for these sums: the rooms in the order the printout
// shows them, each with its samples and total, then the grand total.
QStringList expectedScript(const Sums& sums, const QStringList& printed) {
    std::vector<QString> roomOfSample;
    QString room;
    for (const QString& line : printed) {
        if (line.startsWith(QStringLiteral("room "))) room = line.mid(5);
        else if (!line.contains(QLatin1Char(' '))) roomOfSample.push_back(room);
    }
    EXPECT_EQ(roomOfSample.size(), sums.samples.size());
    if (roomOfSample.size() != sums.samples.size()) return {};
    QStringList out;
    for (std::size_t i = 0; i < sums.samples.size(); ++i) {
        const QString& name = roomOfSample[i];
        if (i == 0 || roomOfSample[i - 1] != name) out << QStringLiteral("room ") + name;
        out << QString::number(sums.samples[i]);
        if (i + 1 == sums.samples.size() || roomOfSample[i + 1] != name) {
            const auto found = sums.byRoom.find(name);
            EXPECT_NE(found, sums.byRoom.end()) << name.toStdString();
            if (found == sums.byRoom.end()) return {};
            out << QStringLiteral("total %1 %2").arg(found->second.first).arg(number(found->second.second, 3));
        }
    }
    if (!sums.samples.empty())
        out << QStringLiteral("TOTAL %1 %2").arg(sums.pieces).arg(number(sums.weight, 3));
    return out;
}

class ColdRoomWorklistPdf : public ::testing::Test {
protected:
    PdfContent print(const lots::WorklistFilter& f) { return ::print(*host, dir, f); }

    testsupport::BrazilianSettings brazilian;
    std::unique_ptr<hosttest::HostTestDatabase> host = lotstest::lotDatabase();
    QTemporaryDir dir;
};

// Beside the lot cases: lot 20 (D, I) with samples spread over three rooms, a storage place
// without room and a pre-label that is no sample; lot 21 (D-2, I) in room C01; lot 22 (D, I)
// of company 2 and lot 23 (D, F), each with a sample in room C01.
class ColdRoomWorklistRoute : public ColdRoomWorklistPdf {
protected:
    void SetUp() override {
        host->native(QStringLiteral(
            "INSERT INTO TARVO_PCP__ITEM_TABELA_PCP VALUES (2001, 1, 50002);"
            "INSERT INTO TARVO_MAT__ENDERECO_ALMOXARIFADO (ID_ENDERECO_ALMOXARIFADO, BUSCA, DESCRICAO, "
            "ID_CAMARA) VALUES (100, 'DOCA-1', 'Doca de carga 1', NULL);"
            "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (20, 1, 1, 45639, 20, 300, 80, 5, 'I', NULL, NULL);"
            "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (21, 1, 1, 45637, 2, 300, 80, 1, 'I', NULL, NULL);"
            "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (22, 2, 1, 45639, 4, 300, 80, 1, 'I', NULL, NULL);"
            "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (23, 1, 1, 45639, 21, 300, 80, 1, 'F', NULL, NULL);"
            "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (201, 20, 1001, 1, 1, 0, 45639.3, 'OPERADOR', 10.5, 2, "
            "'S', 1, NULL, NULL, 0, NULL);"
            "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (202, 20, 1001, 1, 2, 0, 45639.3, 'OPERADOR', 11.25, 1, "
            "'S', 1, NULL, NULL, 0, NULL);"
            "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (203, 20, 1001, 1, 3, 0, 45639.3, 'OPERADOR', 12, 3, "
            "'S', 1, NULL, NULL, 0, NULL);"
            "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (204, 20, 1001, 1, 4, 0, 45639.3, 'OPERADOR', 13, 1, "
            "'N', 0, NULL, NULL, 0, NULL);"
            "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (205, 20, 1001, 1, 5, 0, 45639.3, 'OPERADOR', 14.125, 2, "
            "'S', 1, NULL, NULL, 0, NULL);"
            "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (206, 20, 1001, 1, 6, 1, 45639.3, 'OPERADOR', 15, 1, "
            "'S', 1, NULL, NULL, 0, NULL);"
            "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (211, 21, 1002, 1, 1, 1, 45637.3, 'OPERADOR', 16, 1, "
            "'S', 1, NULL, NULL, 0, NULL);"
            "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (221, 22, 2001, 1, 1, 1, 45639.3, 'OPERADOR', 17, 1, "
            "'S', 1, NULL, NULL, 0, NULL);"
            "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (231, 23, 1001, 1, 1, 1, 45639.3, 'OPERADOR', 18, 1, "
            "'S', 1, NULL, NULL, 0, NULL);"
            // Boxes: positions 1 and 2 are R01-P01-N1 and R01-P01-N2 of C01, 13 is R02-P01-N1 of
            // C02, 25 is R03-P01-N1 of EST.
            "INSERT INTO TARVO_PCP__LOTE_ENTRADA VALUES (601, 90201, 2);"
            "INSERT INTO TARVO_PCP__LOTE_ENTRADA VALUES (602, 90202, 1);"
            "INSERT INTO TARVO_PCP__LOTE_ENTRADA VALUES (603, 90203, 13);"
            "INSERT INTO TARVO_PCP__LOTE_ENTRADA VALUES (604, 90204, 1);"
            "INSERT INTO TARVO_PCP__LOTE_ENTRADA VALUES (605, 90205, 25);"
            "INSERT INTO TARVO_PCP__LOTE_ENTRADA VALUES (606, 90206, 100);"
            "INSERT INTO TARVO_PCP__LOTE_ENTRADA VALUES (611, 90211, 1);"
            "INSERT INTO TARVO_PCP__LOTE_ENTRADA VALUES (621, 90221, 1);"
            "INSERT INTO TARVO_PCP__LOTE_ENTRADA VALUES (631, 90231, 1);"
            "INSERT INTO TARVO_PCP__PRODUCAO_AUTOMATICA VALUES (201, 201, 601);"
            "INSERT INTO TARVO_PCP__PRODUCAO_AUTOMATICA VALUES (202, 202, 602);"
            "INSERT INTO TARVO_PCP__PRODUCAO_AUTOMATICA VALUES (203, 203, 603);"
            "INSERT INTO TARVO_PCP__PRODUCAO_AUTOMATICA VALUES (204, 204, 604);"
            "INSERT INTO TARVO_PCP__PRODUCAO_AUTOMATICA VALUES (205, 205, 605);"
            "INSERT INTO TARVO_PCP__PRODUCAO_AUTOMATICA VALUES (206, 206, 606);"
            "INSERT INTO TARVO_PCP__PRODUCAO_AUTOMATICA VALUES (211, 211, 611);"
            "INSERT INTO TARVO_PCP__PRODUCAO_AUTOMATICA VALUES (221, 221, 621);"
            "INSERT INTO TARVO_PCP__PRODUCAO_AUTOMATICA VALUES (231, 231, 631);"));
    }
};

TEST_F(ColdRoomWorklistRoute, EverySampleOnceInWalkingOrderWithTheRoomAndGrandTotals) {
    const QString c01 = QStringLiteral("room C01 - Câmara de resfriamento 1");
    const QString c02 = QStringLiteral("room C02 - Câmara de resfriamento 2");
    const QString est = QStringLiteral("room EST - Estocagem de congelados");
    const QString none = QStringLiteral("room Sem câmara");
    const struct {
        const char* name;
        std::int64_t company;
        QDate from, to;
        std::int64_t order;
        const char* product;
        QStringList script;
    } cases[] = {
        // Room, then storage place (R01-P01-N1 before N2), then lot (2 before 20), then box;
        // the place without room and the samples without box last.
        {"one day",
         1,
         dayD,
         dayD,
         0,
         "0",
         {c01, "21", "202", "201", "total 7 1.256,250", c02, "203", "total 3 12,000", est, "205",
          "total 2 14,125", none, "206", "22", "24", "81", "total 7 92,625", "TOTAL 19 1.375,000"}},
        {"three days: lot 21 of D-2 first in its place",
         1,
         dayD.addDays(-2),
         dayD,
         0,
         "0",
         {c01, "211", "21", "202", "201", "total 8 1.272,250", c02, "203", "total 3 12,000", est, "205",
          "total 2 14,125", none, "206", "22", "24", "81", "total 7 92,625", "TOTAL 20 1.391,000"}},
        {"one order", 1, dayD, dayD, 1002, "0", {none, "22", "24", "total 5 57,625", "TOTAL 5 57,625"}},
        {"another company", 2, dayD, dayD, 0, "0", {c01, "221", "total 1 17,000", "TOTAL 1 17,000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfContent pdf = print(filter(c.company, c.from, c.to, c.order, QString::fromLatin1(c.product)));
        ASSERT_EQ(pdf.pages.size(), 1u);
        const QStringList printed = script(pdf, rooms(*host));
        EXPECT_EQ(printed, c.script);
        // Any order: the independent query's samples and sums.
        if (c.order == 0) {
            EXPECT_EQ(printed, expectedScript(independentSums(*host, c.company, c.from, c.to), printed));
        }
    }
}

TEST_F(ColdRoomWorklistRoute, HeaderSampleLinesAndFooterReadAsPrinted) {
    const QStringList lines = printedLines(print(filter(1, dayD.addDays(-2), dayD, 1002, QStringLiteral("1007"))));
    const QStringList expected{
        QStringLiteral("Lotes de Produção - Roteiro de Amostras Pendentes"),
        QStringLiteral("Empresa: 1 - Frigorífico Tarvo Ltda."),
        QStringLiteral("Período: 11/12/2024 a 13/12/2024"),
        QStringLiteral("O.P.: 1002"),
        QStringLiteral("Produto: 1007"),
        QStringLiteral("Lote Pré Etiqueta Peças Peso Caixa Sorteio Endereço Descrição"),
        QStringLiteral("C01 - Câmara de resfriamento 1"),
        QStringLiteral("LOTE DE PRODUCAO 1007 SEQUENCIA 000002 D 0000010070000000211 1 16,000 90211 Primeiro "
                       "R01-P01-N1 Rua 1, prédio 1, nível 1"),
        QStringLiteral("Total da câmara 1 16,000"),
        QStringLiteral("Sem câmara"),
        QStringLiteral("LOTE DE PRODUCAO 1007 SEQUENCIA 000008 D 0000010070000000022 2 30,125 90002 Aleatório"),
        QStringLiteral("LOTE DE PRODUCAO 1007 SEQUENCIA 000008 D 0000010070000000024 3 27,500 Último"),
        QStringLiteral("Total da câmara 5 57,625"),
        QStringLiteral("TOTAL 6 73,625"),
    };
    ASSERT_GE(lines.size(), expected.size() + 1);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;
    EXPECT_EQ(QString(lines.last()).remove(QLatin1Char(' ')),
              QString(lots::PendingSamplesReport::supplierCaption() +
                      QStringLiteral("Usuário:TARVOEmissão:16/12/2024Pag.:1"))
                  .remove(QLatin1Char(' ')));
}

TEST_F(ColdRoomWorklistPdf, APeriodWithoutPendingSamplesPrintsOnePageSayingSo) {
    const struct {
        const char* name;
        lots::WorklistFilter filter;
    } cases[] = {
        {"no lot at all", filter(1, QDate(2020, 1, 1), QDate(2020, 1, 31))},
        {"only an open lot", filter(1, dayD.addDays(-1), dayD.addDays(-1))},
        {"a product without inconsistent lots", filter(1, dayD, dayD, 0, QStringLiteral("1014"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfContent pdf = print(c.filter);
        ASSERT_EQ(pdf.pages.size(), 1u);
        const QStringList lines = printedLines(pdf);
        ASSERT_EQ(lines.size(), 8) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Lotes de Produção - Roteiro de Amostras Pendentes"));
        EXPECT_EQ(lines[1], QStringLiteral("Empresa: 1 - Frigorífico Tarvo Ltda."));
        EXPECT_EQ(lines[2], QStringLiteral("Período: %1 a %2")
                                .arg(c.filter.dataInicial.toString(QStringLiteral("dd/MM/yyyy")),
                                     c.filter.dataFinal.toString(QStringLiteral("dd/MM/yyyy"))));
        EXPECT_EQ(lines[6], lots::ColdRoomWorklist::nadaPendente());
        EXPECT_TRUE(lines[7].contains(QStringLiteral("Pag.:"))) << lines[7].toStdString();
    }
}

// On generated demo data over a year, on several pages: the samples the independent query
// finds, each once, in its walking order, and its sums per room and in all.
TEST(ColdRoomWorklistDemo, MatchesTheIndependentQueryOnDemoData) {
    testsupport::BrazilianSettings brazilian;
    hosttest::HostTestOptions options;
    options.demo = hosttest::hostTestDemo(600);
    hosttest::HostTestDatabase host(options);
    const QTemporaryDir dir;
    const QDate from(2024, 1, 1);
    const Sums sums = independentSums(host, 1, from, dayD);
    ASSERT_GE(sums.byRoom.size(), 3u) << "the demo spreads samples over the rooms";
    const PdfContent pdf = print(host, dir, filter(1, from, dayD));
    EXPECT_GE(pdf.pages.size(), 2u) << "a room runs on over the next page";
    const QStringList printed = script(pdf, rooms(host));
    EXPECT_EQ(printed, expectedScript(sums, printed));
}

} // namespace
