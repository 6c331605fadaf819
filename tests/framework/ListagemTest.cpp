// The automatic listing built from the three kinds of grid over a real host database:
// columns, titles, widths and justification as laid out and as read back from the PDF,
// hidden columns, the landscape switch, dropped columns, the company logo and the preview.
#include "framework/Listagem.h"

#include "data/ModuleDatabase.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/DbGrid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridTableView.h"
#include "platform/report/PagePreviewDialog.h"
#include "platform/report/ReportTestSupport.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressDialog.h"
#include "support/FileSizeLimit.h"
#include "support/ModuleGuiEnvironment.h"
#include "support/ProgressDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <tuple>

using platform::GridColumn;
using report::BandKind;
using report::Element;

namespace {

constexpr double kPxToMm = 25.4 / 96.0;

// Left and right page position in millimetres of an element placed at `left` pixels.
double mm(double px) {
    // Pixel 0 of a band lies 10 mm into the page, and 96 pixels make an inch: a right edge at 190
    // pixels comes out at 10 + 50.27 = 60.27 mm.
    return 10.0 + px * kPxToMm;
}

// Runs over a real query: SetUp makes a small table, opens query on it and hooks it to source,
// from which the grids of the tests take their rows. A test fills a grid, passes it to
// CriaRelatorio, and looks at the bands through columns() or at the finished pages through pdf()
// or layout().
class ListagemTest : public datatest::ModuleDatabaseTest {
protected:
    void SetUp() override {
        module.SetEmpresa(1); // a company with a logo
        run(QStringLiteral("create table LISTA_TESTE (CODIGO number, NOME varchar2(30), PESO number, "
                           "DATA date, NOTA varchar2(20))"));
        run(QStringLiteral("insert into LISTA_TESTE values (1, 'Alfa', 1500.25, sysdate, 'primeira')"));
        run(QStringLiteral("insert into LISTA_TESTE values (2, 'Beta', 20.5, sysdate, 'segunda')"));
        query.setSqlText(
            QStringLiteral("select CODIGO, NOME, PESO, DATA, NOTA from LISTA_TESTE order by CODIGO"));
        query.open();
        // The format is put on a field of the opened query. Together with the Brazilian locale it
        // turns 1500.25 into 1.500,25, the text that the PDF checks search for.
        query.fieldByName(QStringLiteral("PESO")).displayFormat = QStringLiteral("#,0.00");
        source.setDataSet(&query);
    }

    static void run(const QString& sql) {
        dbaccess::Query q(QStringLiteral("Data_Base"));
        q.setSqlText(sql);
        q.execSQL();
    }

    static GridColumn column(const QString& field, const QString& caption, int width, bool visible = true) {
        GridColumn c;
        c.name = QStringLiteral("col") + field;
        c.fieldName = field;
        c.caption = caption;
        c.width = width;
        c.visible = visible;
        return c;
    }

    // Fixes what varies between runs, then lays the report out.
    static report::Document layout(TF_Listagem5& r) {
        r.QuickRep.locale = datatest::brazilian();
        r.QuickRep.printDateTime = QDateTime(QDate(2024, 12, 13), QTime(10, 30));
        return r.layout();
    }

    static reporttest::PdfContent pdf(TF_Listagem5& r) {
        r.QuickRep.locale = datatest::brazilian();
        r.QuickRep.printDateTime = QDateTime(QDate(2024, 12, 13), QTime(10, 30));
        // The directory and the file in it vanish when this function returns; readPdf has read
        // what it needs by then, as its result is built before the locals are destroyed.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("listagem.pdf"));
        r.saveAsPdf(file);
        return reporttest::readPdf(file);
    }

    // Caption, left, width and alignment of each column as placed in the bands.
    struct Placed {
        QString caption;
        QString field;
        double left;
        double width;
        Qt::Alignment alignment;
    };
    // Title and value of a column are matched by their place in the two bands, so both must hold
    // the columns in the same order, with equal position, width and alignment. Each mismatch is
    // reported, yet the columns are still returned for the caller's own checks.
    static std::vector<Placed> columns(const TF_Listagem5& r) {
        std::vector<Placed> out;
        const auto& titles = r.ColumnHeaderBand1.elements();
        const auto& values = r.DetailBand1.elements();
        EXPECT_EQ(titles.size(), values.size());
        for (std::size_t i = 0; i < std::min(titles.size(), values.size()); ++i) {
            EXPECT_EQ(titles[i]->geometry.left(), values[i]->geometry.left());
            EXPECT_EQ(titles[i]->geometry.width(), values[i]->geometry.width());
            EXPECT_EQ(titles[i]->alignment, values[i]->alignment);
            EXPECT_TRUE(titles[i]->font && titles[i]->font->bold());
            out.push_back({titles[i]->text, values[i]->field, titles[i]->geometry.left(),
                           titles[i]->geometry.width(), titles[i]->alignment});
        }
        return out;
    }

    dbaccess::Query query{QStringLiteral("Data_Base")};
    dbaccess::DataSource source;
};

// ---- columns from each kind of grid ----

TEST_F(ListagemTest, TableViewListsEveryColumnHiddenOnesIncludedAndRightJustifiesTextAndDates) {
    platform::GridTableView view;
    view.setDataSource(&source);
    view.addColumn(column(QStringLiteral("CODIGO"), QStringLiteral("Código"), 60));
    view.addColumn(column(QStringLiteral("NOME"), QStringLiteral("Nome"), 120));
    view.addColumn(column(QStringLiteral("NOTA"), QString(), 90, false)); // hidden, no caption
    view.addColumn(column(QStringLiteral("DATA"), QStringLiteral("Data"), 100));
    view.addColumn(column(QStringLiteral("PESO"), QStringLiteral("Peso"), 100));

    TF_Listagem5 r;
    r.CriaRelatorio(view);
    EXPECT_EQ(r.QuickRep.dataSet, &query);
    const auto placed = columns(r);
    ASSERT_EQ(placed.size(), 5u);
    // Columns are set 10 pixels apart: 0 + 60 + 10 gives 70, 70 + 120 + 10 gives 200, then 300 and
    // 410. The hidden NOTA takes its 90 pixels like the others.
    const struct {
        QString caption, field;
        double left, width;
    } expected[] = {{QStringLiteral("Código"), QStringLiteral("CODIGO"), 0, 60},
                    {QStringLiteral("Nome"), QStringLiteral("NOME"), 70, 120},
                    {QString(), QStringLiteral("NOTA"), 200, 90},
                    {QStringLiteral("Data"), QStringLiteral("DATA"), 300, 100},
                    {QStringLiteral("Peso"), QStringLiteral("PESO"), 410, 100}};
    for (std::size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(expected[i].field.toStdString());
        EXPECT_EQ(placed[i].caption, expected[i].caption);
        EXPECT_EQ(placed[i].field, expected[i].field);
        EXPECT_EQ(placed[i].left, expected[i].left);
        EXPECT_EQ(placed[i].width, expected[i].width);
        EXPECT_EQ(placed[i].alignment, Qt::AlignRight); // numbers, text and dates alike
    }
    EXPECT_EQ(r.QuickRep.orientation(), report::Orientation::Portrait);

    const auto content = pdf(r);
    ASSERT_EQ(content.pages.size(), 1u);
    EXPECT_LT(content.pages[0].sizeMm.width(), content.pages[0].sizeMm.height());
    // Right-justified: each value ends at its column's right edge.
    const auto alfa = content.find(QStringLiteral("Alfa"));
    ASSERT_EQ(alfa.size(), 1u);
    // NOME runs from 70 to 190 pixels; left-justified text would begin at the 70 instead of ending
    // at the 190.
    EXPECT_NEAR(alfa[0].rect.right(), mm(190), 1.5);
    const auto weight = content.find(QStringLiteral("1.500,25"));
    ASSERT_EQ(weight.size(), 1u);
    EXPECT_NEAR(weight[0].rect.right(), mm(510), 1.5);
    EXPECT_EQ(content.find(QStringLiteral("primeira")).size(), 1u); // the hidden column prints
    EXPECT_EQ(content.find(QStringLiteral("Nome")).size(), 1u);
}

TEST_F(ListagemTest, BandedViewListsOnlyItsVisibleColumns) {
    platform::GridBandedTableView view;
    view.addBand({QStringLiteral("Lote"), true});
    view.setDataSource(&source);
    view.addColumn(column(QStringLiteral("CODIGO"), QStringLiteral("Código"), 60));
    view.addColumn(column(QStringLiteral("NOTA"), QStringLiteral("Nota"), 90, false));
    view.addColumn(column(QStringLiteral("NOME"), QStringLiteral("Nome"), 120));

    TF_Listagem5 r;
    r.CriaRelatorio(view);
    const auto placed = columns(r);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].caption, QStringLiteral("Código"));
    EXPECT_EQ(placed[1].caption, QStringLiteral("Nome"));
    // A hidden column takes no room here: Nome follows Código at 60 + 10 = 70. Had NOTA kept its
    // 90 pixels, it would stand at 170.
    EXPECT_EQ(placed[1].left, 70);
    EXPECT_EQ(placed[1].alignment, Qt::AlignRight);

    const auto content = pdf(r);
    EXPECT_TRUE(content.find(QStringLiteral("Nota")).empty());
    EXPECT_TRUE(content.find(QStringLiteral("primeira")).empty());
    EXPECT_EQ(content.find(QStringLiteral("Beta")).size(), 1u);
}

TEST_F(ListagemTest, DbGridListsEveryColumnWithTitlesAndLeftJustifiesTextAndDates) {
    platform::DbGrid grid;
    grid.setDataSource(&source);
    // The grid makes its own columns from the data set, one for each field, so the widths below go
    // by the field order of the select.
    ASSERT_EQ(grid.model()->columnCount(), 5);
    const int widths[] = {50, 110, 90, 100, 80};
    for (int i = 0; i < 5; ++i)
        grid.setColumnWidth(i, widths[i]);
    // Hiding is not a reason to leave a column out of this kind of grid's listing, but it costs
    // the width set above: Qt gives a hidden section the size 0, and the listing then uses the
    // header's default size instead of 80.
    grid.setColumnHidden(4, true); // NOTA

    TF_Listagem5 r;
    r.CriaRelatorio(grid);
    const auto placed = columns(r);
    ASSERT_EQ(placed.size(), 5u);
    const struct {
        QString field;
        double width;
        Qt::Alignment alignment;
    } expected[] = {
        {QStringLiteral("CODIGO"), 50, Qt::AlignRight},
        {QStringLiteral("NOME"), 110, Qt::AlignLeft},
        {QStringLiteral("PESO"), 90, Qt::AlignRight},
        {QStringLiteral("DATA"), 100, Qt::AlignLeft},
        {QStringLiteral("NOTA"), double(grid.horizontalHeader()->defaultSectionSize()), Qt::AlignLeft}};
    // Counts up the expected left edges: 0, then 50 + 10 = 60, then 60 + 110 + 10 = 180, and so
    // on.
    double left = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(expected[i].field.toStdString());
        EXPECT_EQ(placed[i].field, expected[i].field);
        EXPECT_EQ(placed[i].caption, grid.model()->headerData(int(i), Qt::Horizontal).toString());
        EXPECT_EQ(placed[i].left, left);
        EXPECT_EQ(placed[i].width, expected[i].width);
        EXPECT_EQ(placed[i].alignment, expected[i].alignment);
        left += expected[i].width + 10;
    }

    const auto content = pdf(r);
    const auto alfa = content.find(QStringLiteral("Alfa"));
    ASSERT_EQ(alfa.size(), 1u);
    // Text is left-justified for this grid, so Alfa begins at 60 pixels, the left edge of NOME.
    // The table view, in contrast, has it end at the right edge.
    EXPECT_NEAR(alfa[0].rect.left(), mm(60), 1.5); // left-justified
    EXPECT_EQ(content.find(QStringLiteral("segunda")).size(), 1u);
}

TEST_F(ListagemTest, GridWithoutDataSetGivesAPageWithoutColumns) {
    platform::GridTableView view;
    view.addColumn(column(QStringLiteral("NOME"), QStringLiteral("Nome"), 120));
    TF_Listagem5 r;
    // Without a data set there are no fields to list, so both bands stay empty; laying out must
    // still give one page and not fail.
    r.CriaRelatorio(view);
    EXPECT_TRUE(r.ColumnHeaderBand1.elements().empty());
    EXPECT_TRUE(r.DetailBand1.elements().empty());
    EXPECT_EQ(layout(r).pages.size(), 1u);
}

TEST_F(ListagemTest, EmptyDataSetPrintsHeaderColumnTitlesAndFooter) {
    run(QStringLiteral("delete from LISTA_TESTE"));
    // The rows were deleted behind the open query; closing and opening it again makes it see the
    // empty table.
    query.close();
    query.open();
    platform::DbGrid grid;
    grid.setDataSource(&source);
    TF_Listagem5 r;
    r.CriaRelatorio(grid);
    ASSERT_EQ(r.DetailBand1.elements().size(), 5u);
    const auto content = pdf(r);
    ASSERT_EQ(content.pages.size(), 1u);
    for (const QString& word :
         {grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Relatório"),
          QStringLiteral("Emissão:"), QStringLiteral("Página:")})
        EXPECT_EQ(content.find(word).size(), 1u) << word.toStdString();
}

// ---- page width ----

TEST_F(ListagemTest, WideColumnsTurnThePageLandscapeOnceAndColumnsThatStillDoNotFitAreDropped) {
    // The 10-pixel gaps count too. PESO ends at 920, past 718, and turns the page. The landscape
    // band is 328 pixels wider, 718 + 328 = 1046: NOTA would end at 1130 and is dropped, DATA ends
    // at 1030 and fits.
    platform::GridTableView view;
    view.setDataSource(&source);
    view.addColumn(column(QStringLiteral("CODIGO"), QStringLiteral("Código"), 300));
    view.addColumn(column(QStringLiteral("NOME"), QStringLiteral("Nome"), 300));
    view.addColumn(column(QStringLiteral("PESO"), QStringLiteral("Peso"), 300)); // 620..920: landscape
    view.addColumn(column(QStringLiteral("NOTA"), QStringLiteral("Nota"), 200)); // 930..1130: dropped
    view.addColumn(column(QStringLiteral("DATA"), QStringLiteral("Data"), 100)); // 930..1030: fits

    TF_Listagem5 r;
    // Read before CriaRelatorio, which shifts the footer when it turns the page.
    const double footerLefts[] = {r.QRLabel5->geometry.left(), r.QRSysData1->geometry.left(),
                                  r.QRLabel6->geometry.left(), r.QRSysData2->geometry.left()};
    r.CriaRelatorio(view);
    EXPECT_EQ(r.QuickRep.orientation(), report::Orientation::Landscape);
    const auto placed = columns(r);
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[2].field, QStringLiteral("PESO"));
    EXPECT_EQ(placed[3].field, QStringLiteral("DATA"));
    // A dropped column leaves no gap: DATA takes the 930 that NOTA would have had.
    EXPECT_EQ(placed[3].left, 930);
    const report::Element* moved[] = {r.QRLabel5, r.QRSysData1, r.QRLabel6, r.QRSysData2};
    // A shift of exactly 328 also shows that the page was turned once; DATA, which passes 718 as
    // well, must not move the footer a second time.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(moved[i]->geometry.left(), footerLefts[i] + 328) << i;

    const auto content = pdf(r);
    ASSERT_EQ(content.pages.size(), 1u);
    EXPECT_GT(content.pages[0].sizeMm.width(), content.pages[0].sizeMm.height());
    EXPECT_TRUE(content.find(QStringLiteral("Nota")).empty());
    EXPECT_TRUE(content.find(QStringLiteral("primeira")).empty());
    const auto weight = content.find(QStringLiteral("1.500,25"));
    ASSERT_EQ(weight.size(), 1u);
    EXPECT_NEAR(weight[0].rect.right(), mm(920), 1.5);
    const auto page = content.find(QStringLiteral("Página:"));
    ASSERT_EQ(page.size(), 1u);
    EXPECT_NEAR(page[0].rect.left(), mm(624 + 328), 1.5);
}

TEST_F(ListagemTest, ColumnsWithinThePortraitWidthKeepTheFooterInItsPlace) {
    platform::GridTableView view;
    view.setDataSource(&source);
    // Two columns of 354 and the gap of 10 make 718. An edge that falls exactly on the limit still
    // fits, so the page stays upright.
    view.addColumn(column(QStringLiteral("CODIGO"), QStringLiteral("Código"), 354));
    view.addColumn(column(QStringLiteral("NOME"), QStringLiteral("Nome"), 354)); // ends at 718 exactly
    TF_Listagem5 r;
    r.CriaRelatorio(view);
    EXPECT_EQ(r.QuickRep.orientation(), report::Orientation::Portrait);
    EXPECT_EQ(r.DetailBand1.elements().size(), 2u);
    EXPECT_EQ(r.QRLabel5->geometry.left(), 393);
    EXPECT_EQ(r.QRLabel6->geometry.left(), 624);
}

// ---- page header and footer ----

// The listing prints what the grid shows, in the grid's order; the data set keeps its own
// order and its current record.
TEST_F(ListagemTest, ASortedTableViewPrintsItsRowsInTheGridsOrder) {
    // The third row puts the weights in the order Beta, Gama, Alfa, which differs from both the
    // names and the codes; with two rows an ascending sort by weight could not be told from a
    // descending sort by name.
    run(QStringLiteral("insert into LISTA_TESTE values (3, 'Gama', 100, sysdate, 'terceira')"));
    query.close();
    query.open();
    platform::GridTableView view;
    view.setDataSource(&source);
    view.addColumn(column(QStringLiteral("NOME"), QStringLiteral("Nome"), 120));
    view.addColumn(column(QStringLiteral("PESO"), QStringLiteral("Peso"), 100));
    query.moveTo(2); // Beta
    // Gives the height of each name in the fixed order Alfa, Beta, Gama. A missing name gets -1,
    // so the caller can index all three places in any case.
    const auto tops = [](const reporttest::PdfContent& content) {
        std::vector<double> out;
        for (const char* name : {"Alfa", "Beta", "Gama"}) {
            const auto found = content.find(QString::fromLatin1(name));
            EXPECT_EQ(found.size(), 1u) << name;
            out.push_back(found.empty() ? -1 : found[0].rect.top());
        }
        return out;
    };
    const struct {
        int column;
        bool descending;
        const char* order; // Alfa, Beta, Gama: the place each prints at, from the top
    } cases[] = {
        {-1, false, "012"}, // unsorted: the statement's order
        {1, false, "201"},  // PESO up: Beta 20.5, Gama 100, Alfa 1500.25
        {0, true, "210"},   // NOME down: Gama, Beta, Alfa
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        // The view is used again for each case, so a sort has to take the place of the one before;
        // the unsorted case must come first.
        if (c.column >= 0) view.sortByColumn(c.column, c.descending);
        TF_Listagem5 r;
        r.CriaRelatorio(view);
        const auto placed = tops(pdf(r));
        std::vector<int> rank{0, 1, 2};
        // rank lists the names from the top of the page down, and order turns that round: for PESO
        // rank is 1, 2, 0, so Beta gets place 0, Gama 1 and Alfa 2, which reads 201.
        std::sort(rank.begin(), rank.end(), [&](int a, int b) { return placed[a] < placed[b]; });
        QString order(3, QLatin1Char(' '));
        for (int place = 0; place < 3; ++place)
            order[rank[std::size_t(place)]] = QLatin1Char(char('0' + place));
        EXPECT_EQ(order, QString::fromLatin1(c.order));
        // The report runs over all rows, yet the query must be back on Beta afterwards.
        EXPECT_EQ(query.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Beta"));
        QStringList walked;
        for (query.first(); !query.eof(); query.next())
            walked << query.fieldByName(QStringLiteral("NOME")).asString();
        EXPECT_EQ(walked, (QStringList{"Alfa", "Beta", "Gama"}));
        // The walk above ended past the last row, so the record is set again for the next case.
        query.moveTo(2);
    }
}

TEST_F(ListagemTest, TitleAndFooterPrintOnEveryPage) {
    // The table starts with codes 1 and 2, so this makes 120 rows, enough for a second page.
    for (int i = 3; i <= 120; ++i)
        run(QStringLiteral("insert into LISTA_TESTE values (%1, 'Nome %1', 1, sysdate, 'n')").arg(i));
    query.close();
    query.open();
    platform::GridTableView view;
    view.setDataSource(&source);
    view.addColumn(column(QStringLiteral("NOME"), QStringLiteral("Nomes"), 120));
    TF_Listagem5 r;
    r.CriaRelatorio(view);
    r.QRLabel1->text = QStringLiteral("Listagem Lotes");
    const auto content = pdf(r);
    ASSERT_GE(content.pages.size(), 2u);
    // The number of hits must equal the number of pages, so a band that prints on the first page
    // only shows up here.
    for (const QString& word : {QStringLiteral("Lotes"), QStringLiteral("Emissão:"),
                                QStringLiteral("Página:"), QStringLiteral("TARVO"), QStringLiteral("Nomes")})
        EXPECT_EQ(content.find(word).size(), content.pages.size()) << word.toStdString();
    const auto title = content.find(QStringLiteral("Lotes"));
    EXPECT_NEAR(title[0].rect.right(), mm(718), 1.5); // right-justified at the band's right edge
    const auto date = content.find(QStringLiteral("13/12/2024"));
    EXPECT_EQ(date.size(), content.pages.size());
    // The page number follows "Página:" on the same line, at the band's right edge.
    const auto pageLabels = content.find(QStringLiteral("Página:"));
    for (const auto& label : pageLabels) {
        // Takes the word to the right of the label on the same page whose top lies within 1 mm of
        // it; without one, number stays empty and the comparison fails.
        QString number;
        for (const auto& w : content.words)
            if (w.page == label.page && w.rect.left() > label.rect.right() &&
                std::abs(w.rect.top() - label.rect.top()) < 1.0)
                number = w.text;
        EXPECT_EQ(number, QString::number(label.page));
    }
}

TEST_F(ListagemTest, LogoIsTheCompanysLoadedOnceOrNothingWhenItHasNone) {
    struct Case {
        int company;
        bool logo;
    };
    // Company 1 has a logo and company 3 has none, which also shows that the default picture of
    // the design is cleared rather than printed.
    for (const Case c : {Case{1, true}, Case{3, false}}) {
        SCOPED_TRACE(c.company);
        module.SetEmpresa(c.company);
        TF_Listagem5 r;
        EXPECT_EQ(r.QRImage1->tag, 0);
        EXPECT_FALSE(r.QRImage1->picture.isNull()); // the design's default picture
        const report::Document doc = layout(r);
        // The tag is the report's note that the logo has been looked up. It is set even when the
        // company has none, so the second layout does not look again.
        EXPECT_EQ(r.QRImage1->tag, 1);
        int images = 0;
        for (const auto& item : doc.pages.at(0).items)
            if (item.kind == report::DrawItem::Kind::Image) {
                ++images;
                EXPECT_EQ(item.image.size(), QSize(96, 48));
            }
        EXPECT_EQ(images, c.logo ? 1 : 0);

        // Loaded once per report: a later change of company does not reach it.
        module.SetEmpresa(c.logo ? 3 : 1);
        layout(r);
        EXPECT_EQ(r.QRImage1->picture.isNull(), !c.logo);
    }
}

TEST_F(ListagemTest, DisabledLogoIsNeitherLoadedNorPrinted) {
    TF_Listagem5 r;
    // With the element disabled the loading step is passed over as well, so the tag stays 0 after
    // the layout.
    r.QRImage1->enabled = false;
    const report::Document doc = layout(r);
    EXPECT_EQ(r.QRImage1->tag, 0);
    for (const auto& item : doc.pages.at(0).items)
        EXPECT_NE(item.kind, report::DrawItem::Kind::Image);
}

// ---- preview ----

TEST_F(ListagemTest, PreviewIsThePrintPreviewWithSaveAsPdf) {
    platform::GridTableView view;
    view.setDataSource(&source);
    view.addColumn(column(QStringLiteral("NOME"), QStringLiteral("Nome"), 120));
    TF_Listagem5 r;
    r.CriaRelatorio(view);
    // The checks in the script run only if a window opens; shown proves that they did.
    bool shown = false;
    platform::Application::instance().setModalScript([&](QWidget& window) {
        shown = true;
        auto* dialog = qobject_cast<report::PagePreviewDialog*>(&window);
        EXPECT_NE(dialog, nullptr);
        // Zoomed to fit the page as it opens.
        if (dialog) {
            EXPECT_EQ(dialog->viewer().zoomMode(), report::ReportViewer::ZoomMode::WholePage);
        }
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Visualização"));
        EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
        EXPECT_NE(window.findChild<QAction*>(QStringLiteral("SalvarPdf")), nullptr);
        return 0;
    });
    r.Preview();
    EXPECT_TRUE(shown);
    // The save action speaks the active language.
    platform::Application::instance().languages().setActiveLanguage(3);
    QString saveText;
    platform::Application::instance().setModalScript([&](QWidget& window) {
        // The text is copied inside the script, while the window with its action is still there.
        if (auto* save = window.findChild<QAction*>(QStringLiteral("SalvarPdf"))) saveText = save->text();
        return 0;
    });
    r.Preview();
    // The language belongs to the application and would stay set for the tests that follow.
    platform::Application::instance().languages().setActiveLanguage(1);
    platform::Application::instance().setModalScript(nullptr);
    EXPECT_EQ(saveText, QStringLiteral("Save as PDF"));
}

// "Salvar como PDF" in the preview reports a file it could not write whole instead of
// leaving part of one behind as if it had worked.
TEST_F(ListagemTest, SaveAsPdfFromThePreviewReportsAFailedWrite) {
    platform::GridTableView view;
    view.setDataSource(&source);
    view.addColumn(column(QStringLiteral("NOME"), QStringLiteral("Nome"), 120));
    TF_Listagem5 r;
    r.CriaRelatorio(view);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("lista.pdf"));
    auto& app = platform::Application::instance();
    app.scriptMessageAnswers({});
    app.clearShownMessages();
    // One script serves both windows. Triggering the save action opens the file dialog from
    // within, so the script is called again before its first call has ended; the type of the
    // window tells the two calls apart.
    app.setModalScript([&](QWidget& window) {
        // The file dialog comes up inside the action: name the file and accept it.
        if (auto* files = qobject_cast<QFileDialog*>(&window)) {
            files->selectFile(target);
            return int(QDialog::Accepted);
        }
        // The limit lasts until this call returns, so it covers the whole save, while the layout
        // before the preview ran without it.
        const support::FileSizeLimit nearlyFull(2048);
        window.findChild<QAction*>(QStringLiteral("SalvarPdf"))->trigger();
        return 0;
    });
    r.Preview();
    app.setModalScript(nullptr);
    app.stopScriptingMessages();
    ASSERT_EQ(app.shownMessages().size(), 1u);
    EXPECT_EQ(app.shownMessages().front().kind, platform::MessageKind::Error);
    EXPECT_TRUE(app.shownMessages().front().text.contains(QStringLiteral("Cannot write the PDF file")))
        << app.shownMessages().front().text.toStdString();
    // Hidden files are listed too, so a temporary file left beside the target would also fail the
    // test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace

namespace {

// The listing never prints a value shorter than it is: a lot number in a column that is a
// little too narrow prints whole (smaller), and so do the titles; what can only be cut says so.
TEST_F(ListagemTest, NoPrintedValueIsShorterThanItsData) {
    // Both lot numbers start with 20261215-10: cut there without a mark, two different lots would
    // print alike.
    run(QStringLiteral("update LISTA_TESTE set NOME = '20261215-1091-0012' where CODIGO = 1"));
    run(QStringLiteral("update LISTA_TESTE set NOME = '20261215-1014-9951' where CODIGO = 2"));
    query.close();
    query.open();
    const QStringList values{"20261215-1091-0012", "20261215-1014-9951", "Número Lote", "Peso Produzido"};
    // Widths a little short for the values, then far too short.
    for (const auto& [lotWidth, weightWidth, whole] :
         {std::tuple{100, 75, true}, std::tuple{60, 40, false}}) {
        SCOPED_TRACE(lotWidth);
        platform::GridTableView view;
        view.setDataSource(&source);
        view.addColumn(column(QStringLiteral("CODIGO"), QStringLiteral("Código"), 40));
        view.addColumn(column(QStringLiteral("NOME"), QStringLiteral("Número Lote"), lotWidth));
        view.addColumn(column(QStringLiteral("PESO"), QStringLiteral("Peso Produzido"), weightWidth));
        TF_Listagem5 r;
        r.CriaRelatorio(view);
        const report::Document doc = layout(r);
        QStringList printed;
        for (const report::DrawItem& item : doc.pages.at(0).items)
            if (item.kind == report::DrawItem::Kind::Text) printed << item.text;
        for (const QString& value : values) {
            // At the first widths the full text must be there as one item. A smaller font passes,
            // because only the text is compared and not its size.
            if (whole) {
                EXPECT_TRUE(printed.contains(value))
                    << value.toStdString() << " in " << printed.join(" | ").toStdString();
                continue;
            }
            // Too narrow to keep it whole: the cut shows, never a shorter value.
            const bool shown = std::any_of(printed.begin(), printed.end(), [&value](const QString& t) {
                // Drops the ellipsis and wants the rest to be the beginning of the value:
                // 20261215-10 followed by the ellipsis passes for the first lot number.
                return t == value || (t.endsWith(QChar(0x2026)) && value.startsWith(t.chopped(1)));
            });
            EXPECT_TRUE(shown) << value.toStdString() << " in " << printed.join(" | ").toStdString();
            for (const QString& t : printed) // (a short text such as a code may begin a value)
                EXPECT_FALSE(t != value && t.size() > 3 && value.startsWith(t) && !t.endsWith(QChar(0x2026)))
                    << t.toStdString();
        }
    }
}

} // namespace

namespace {

using testsupport::CancelWhenShown;

// A listing of the code and name of 1,024 rows: many pages.
class ThousandRowListingTest : public ListagemTest {
protected:
    void SetUp() override {
        ListagemTest::SetUp();
        // Each pass copies all rows with the highest code added, so the table doubles and the
        // codes stay unique: codes 1 and 2 give 3 and 4, then 5 to 8. Nine passes turn 2 rows into
        // 2 x 512 = 1,024, with 1024 as the last code.
        for (int i = 0; i < 9; ++i)
            run(QStringLiteral(
                "insert into LISTA_TESTE select CODIGO + (select max(CODIGO) from LISTA_TESTE), "
                "NOME, PESO, DATA, NOTA from LISTA_TESTE"));
        // The query was opened by the base SetUp on two rows; it must be opened again before the
        // listing is built over it.
        query.close();
        query.open();
        view.setDataSource(&source);
        view.addColumn(column(QStringLiteral("CODIGO"), QStringLiteral("Código"), 80));
        view.addColumn(column(QStringLiteral("NOME"), QStringLiteral("Nome"), 120));
        listing.CriaRelatorio(view);
    }
    // Kept as members because the tests lay the report out, and one of them watches the grid,
    // after SetUp has ended. listing is declared last and so is destroyed first.
    platform::GridTableView view;
    TF_Listagem5 listing;
};

// The same whose detail band takes a millisecond each, as over a slow network.
class SlowListingTest : public ThousandRowListingTest {
protected:
    void SetUp() override {
        ThousandRowListingTest::SetUp();
        // The hook sleeps before each printed row, so 1,024 rows need more than a second. That
        // leaves time for the cancel to arrive while the layout is still under way.
        listing.DetailBand1.beforePrint = [](report::Band&) { QThread::usleep(1000); };
    }
};

// A cancelled layout opens no preview, tells the user, and leaves the grid on its row.
TEST_F(SlowListingTest, CancelledPreviewOpensNothingAndLeavesTheGridOnItsRow) {
    ASSERT_EQ(query.recordCount(), 1024);
    // The row is chosen before the counter is connected; otherwise this move itself could be
    // counted.
    query.moveTo(7);
    // The grid neither follows the rows the report runs over nor moves.
    int gridMoves = 0;
    QObject::connect(view.queryModel(), &platform::QueryModel::currentRowChanged, [&] { ++gridMoves; });
    auto& app = platform::Application::instance();
    app.scriptMessageAnswers({});
    app.clearShownMessages();
    bool previewShown = false;
    app.setModalScript([&](QWidget&) {
        previewShown = true;
        return 0;
    });
    // Must be in place before Preview, which does not return until the layout has ended or been
    // cancelled.
    const CancelWhenShown cancel(200);
    listing.Preview();
    app.setModalScript(nullptr);
    app.stopScriptingMessages();
    EXPECT_TRUE(cancel.pressed);
    EXPECT_TRUE(cancel.labels.last().startsWith(QStringLiteral("Páginas montadas: ")))
        << cancel.labels.last().toStdString();
    EXPECT_FALSE(previewShown);
    // The report walked part of the rows before the cancel, so the query has to be brought back on
    // this path too, not only after a full run.
    EXPECT_EQ(query.recNo(), 7);
    EXPECT_EQ(gridMoves, 0);
    ASSERT_EQ(app.shownMessages().size(), 1u);
    EXPECT_EQ(app.shownMessages().front().text, QStringLiteral("Cancelado: nada foi gravado."));
}

// Saving as PDF, cancelled half way: a new file is not made, a file it was to replace stays.
TEST_F(SlowListingTest, CancelledSaveLeavesNoFileAndTheOldOneAsItWas) {
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing" : "new file");
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("lista.pdf"));
        if (replacing) {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the listing of yesterday");
        }
        // saveAsPdf is called directly here, so the test supplies the progress dialog through a
        // scope. The cancel then reaches the caller as ProgressCancelled, whereas Preview turns it
        // into a message.
        platform::ProgressDialog monitor(nullptr, 0);
        const platform::ProgressScope scope(monitor);
        const CancelWhenShown cancel(300);
        EXPECT_THROW(listing.saveAsPdf(target), platform::ProgressCancelled);
        EXPECT_TRUE(cancel.pressed);
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        if (replacing) {
            EXPECT_EQ(left, QStringList{QStringLiteral("lista.pdf")});
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            // The name alone is not enough: the old content has to be unchanged as well, which
            // rules out writing into the target while the pages are still being made.
            EXPECT_EQ(old.readAll(), QByteArray("the listing of yesterday"));
        } else {
            EXPECT_EQ(left, QStringList());
        }
    }
}

} // namespace

namespace {

// The same, in Brazilian numbers, printed at a fixed time.
class LongListingTest : public ThousandRowListingTest {
protected:
    void SetUp() override {
        ThousandRowListingTest::SetUp();
        listing.QuickRep.locale = datatest::brazilian();
        listing.QuickRep.printDateTime = QDateTime(QDate(2024, 12, 13), QTime(10, 30));
    }
};

// The preview shows every page of the listing, one at a time: it counts them, pages to the
// last and back, zooms, prints them all and saves them all as PDF.
TEST_F(LongListingTest, PreviewPagesZoomsPrintsAndSavesEveryPage) {
    // A layout of its own gives the page count that the viewer and both files must match.
    const int pages = int(listing.layout().pages.size());
    ASSERT_GT(pages, 10);
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("salvo.pdf"));
    const QString printed = dir.filePath(QStringLiteral("impresso.pdf"));
    auto& app = platform::Application::instance();
    app.scriptMessageAnswers({});
    app.clearShownMessages();
    int shown = 0;
    app.setModalScript([&](QWidget& window) {
        if (auto* files = qobject_cast<QFileDialog*>(&window)) {
            files->selectFile(saved);
            return int(QDialog::Accepted);
        }
        auto* preview = qobject_cast<report::PagePreviewDialog*>(&window);
        if (!preview) return 0;
        ++shown;
        report::ReportViewer& viewer = preview->viewer();
        auto* box = preview->findChild<QSpinBox*>(QStringLiteral("PageNumber"));
        auto* total = preview->findChild<QLabel*>(QStringLiteral("PageTotal"));
        EXPECT_EQ(viewer.pageCount(), pages);
        EXPECT_EQ(viewer.currentPage(), 1);
        if (total) {
            EXPECT_TRUE(total->text().contains(QString::number(pages))) << total->text().toStdString();
        }
        preview->findChild<QAction*>(QStringLiteral("LastPage"))->trigger();
        EXPECT_EQ(viewer.currentPage(), pages);
        if (box) {
            EXPECT_EQ(box->value(), pages);
        }
        preview->findChild<QAction*>(QStringLiteral("PriorPage"))->trigger();
        EXPECT_EQ(viewer.currentPage(), pages - 1);
        if (box) box->setValue(3);
        EXPECT_EQ(viewer.currentPage(), 3);
        // Starts from page 3, so ending on page 2 proves that both actions worked: NextPage alone
        // would give 4 and FirstPage alone 1.
        preview->findChild<QAction*>(QStringLiteral("FirstPage"))->trigger();
        preview->findChild<QAction*>(QStringLiteral("NextPage"))->trigger();
        EXPECT_EQ(viewer.currentPage(), 2);
        preview->findChild<QAction*>(QStringLiteral("PageWidth"))->trigger();
        EXPECT_EQ(viewer.zoomMode(), report::ReportViewer::ZoomMode::PageWidth);
        if (auto* zoom = preview->findChild<QComboBox*>(QStringLiteral("ZoomPercentage"))) {
            const int index = zoom->findData(200);
            EXPECT_GE(index, 0);
            zoom->setCurrentIndex(index);
            // QComboBox sends activated only when a user picks an item, so after setCurrentIndex
            // the test sends it itself.
            emit zoom->activated(index);
        }
        EXPECT_EQ(viewer.zoomMode(), report::ReportViewer::ZoomMode::Percentage);
        EXPECT_EQ(viewer.zoomPercentage(), 200);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        EXPECT_TRUE(viewer.print(printer));
        preview->findChild<QAction*>(QStringLiteral("SalvarPdf"))->trigger();
        return 0;
    });
    listing.Preview();
    app.setModalScript(nullptr);
    app.stopScriptingMessages();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(app.shownMessages().empty());
    // The same checks for the file saved as PDF and for the one made by the printer, since each
    // must hold all pages and not just the one in view.
    for (const QString& file : {saved, printed}) {
        SCOPED_TRACE(file.toStdString());
        const reporttest::PdfContent pdf = reporttest::readPdf(file);
        EXPECT_EQ(int(pdf.pages.size()), pages);
        // The last row on the last page, under that page's number.
        const auto last = pdf.find(QStringLiteral("1024"));
        ASSERT_FALSE(last.empty());
        // 1024 is the highest code and the query is ordered by code, so its place on the last page
        // shows that no rows are missing at the end.
        EXPECT_EQ(last.back().page, pages);
        EXPECT_FALSE(pdf.find(QStringLiteral("%1").arg(pages)).empty());
    }
}

// Where the temporary pages cannot be written (a nearly full disk) the preview says why and
// opens nothing, and no page file is left behind.
TEST_F(LongListingTest, PreviewOnAFullDiskSaysWhyAndLeavesNoPageFile) {
    const QStringList pageFiles{QStringLiteral("pages-*")};
    // Files of other runs may already lie in the system's temporary folder, so the lists before
    // and after are compared instead of expecting none.
    const QStringList before = QDir::temp().entryList(pageFiles, QDir::Files | QDir::Hidden);
    auto& app = platform::Application::instance();
    bool shown = false;
    app.setModalScript([&](QWidget&) {
        shown = true;
        return 0;
    });
    std::string error;
    try {
        // The limit lives inside the try block, so it has ended before the checks below run,
        // whether or not Preview throws.
        const support::FileSizeLimit nearlyFull(4096);
        listing.Preview();
    } catch (const std::exception& e) {
        // Unlike the cancel, which Preview handles itself, this failure comes out of Preview as an
        // exception, and its text is what the test looks at.
        error = e.what();
    }
    app.setModalScript(nullptr);
    EXPECT_FALSE(shown);
    EXPECT_NE(error.find("Cannot keep the report's page in its temporary file"), std::string::npos) << error;
    EXPECT_EQ(QDir::temp().entryList(pageFiles, QDir::Files | QDir::Hidden), before);
}

} // namespace
