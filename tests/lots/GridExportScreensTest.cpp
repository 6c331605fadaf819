// The screens' grids exported as their users see them: the lot list after a sort and
// after a state box narrowed it, and the pre-label grid with its sample marks and footer,
// read back from XLSX; a right click on either grid offers the screen's own items
// and the export.
#include "lots/SeparacaoLotes.h"

#include "DetailScreenFixture.h"
#include "ModuleOnLotDatabase.h"
#include "lookup/PesquisaGlobal5.h"
#include "platform/grid/GridContextMenu.h"
#include "platform/grid/GridExport.h"
#include "support/SpreadsheetFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTemporaryDir>

namespace {

using lotstest::DetailScreenFixture;
using lotstest::Screen;
using platform::GridTableView;
using testsupport::XlsxSheet;

// The texts of the menu a right click on the grid's rows pops up ("-" for a line).
QStringList rightClickMenu(GridTableView& view) {
    QWidget* rows = view.table()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), rows->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(rows, &event);
    QMenu* menu = view.contextMenu()->menu();
    QStringList texts;
    for (QAction* action : menu->actions())
        if (action->isVisible()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    return texts;
}

XlsxSheet exported(const GridTableView& view, const QString& file) {
    platform::exportGrid(view, file);
    return testsupport::readXlsx(file);
}

// The sheet holds the grid's visible columns and its rows in the view's order: numbers
// as numbers, other values as the texts the grid shows.
void expectGridRows(const XlsxSheet& sheet, const GridTableView& view) {
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    std::vector<int> shown;
    for (int c = 0; c < view.columnCount(); ++c)
        if (view.column(c).visible) shown.push_back(c);
    ASSERT_GE(sheet.rows.size(), std::size_t(view.rowCount()) + 1);
    ASSERT_EQ(sheet.rows[0].size(), shown.size());
    for (std::size_t k = 0; k < shown.size(); ++k)
        EXPECT_EQ(sheet.rows[0][k].value.toString(), view.column(shown[k]).caption);
    for (int r = 0; r < view.rowCount(); ++r) {
        for (std::size_t k = 0; k < shown.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << shown[k]);
            const testsupport::XlsxCell& cell = sheet.rows[std::size_t(r) + 1][k];
            const dbaccess::Variant value = view.queryModel()->value(r, shown[k]);
            if (value.isNull()) {
                EXPECT_EQ(cell.kind, QStringLiteral("empty"));
            } else if (cell.kind == QStringLiteral("number")) {
                EXPECT_DOUBLE_EQ(cell.value.toDouble(), value.toReal());
            } else {
                EXPECT_EQ(cell.kind, QStringLiteral("text"));
                EXPECT_EQ(cell.value.toString(), view.displayText(r, shown[k]));
            }
        }
    }
}

class LotListExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        module.emplace(*host, handle);
        screen = createSeparacaoLotes();
        screen->show();
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    }
    void TearDown() override {
        delete screen;
        module.reset();
    }
    // The lots in the order the list shows them (a title click orders the grid only).
    std::vector<int> lotIds() const {
        std::vector<int> ids;
        dbaccess::Query& q = screen->MainTable;
        const int id = q.fieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).index();
        for (int row : screen->grdLoteSeparacaoDBTableView1->queryModel()->dataRows())
            ids.push_back(int(q.viewValue(row, id).toInt()));
        return ids;
    }

    QTemporaryDir dir;
    std::unique_ptr<hosttest::HostTestDatabase> host = lotstest::lotDatabase();
    dbaccess::DatabaseHandle handle{dbaccess::Session::defaultSession(), host->connection};
    TF_SeparacaoLotes* screen = nullptr;
    std::optional<lotstest::ModuleOnLotDatabase> module;
};

TEST_F(LotListExportTest, TheListGoesOutInTheOrderAndSelectionItShows) {
    GridTableView& view = *screen->grdLoteSeparacaoDBTableView1;
    const int pesoProduzido = view.columnByField(QStringLiteral("PESO_PRODUZIDO"));
    view.sortByColumn(pesoProduzido, true);
    ASSERT_EQ(lotIds(), (std::vector<int>{4, 2, 1, 9, 8, 6}));
    XlsxSheet sheet = exported(view, dir.filePath(QStringLiteral("lotes.xlsx")));
    expectGridRows(sheet, view);
    ASSERT_EQ(sheet.rows.size(), 7u);    // titles and six lots, no footer
    ASSERT_EQ(sheet.rows[0].size(), 7u); // the two hidden columns are left out
    EXPECT_EQ(sheet.rows[1][4].kind, QStringLiteral("number"));
    EXPECT_DOUBLE_EQ(sheet.rows[1][4].value.toDouble(), 310.0);
    EXPECT_EQ(sheet.rows[1][4].format, QStringLiteral("#,##0.000"));
    EXPECT_EQ(sheet.rows[1][3].format, QStringLiteral("#,##0.000"));

    // Open lots left out by their box: the inconsistent ones, still by weight.
    screen->chkAbertos->click();
    ASSERT_EQ(lotIds(), (std::vector<int>{2, 9, 8}));
    sheet = exported(view, dir.filePath(QStringLiteral("inconsistentes.xlsx")));
    expectGridRows(sheet, view);
    EXPECT_EQ(sheet.rows.size(), 4u);
}

TEST_F(LotListExportTest, RightClickOnTheListOffersTheScreensItemsAndTheExport) {
    const QStringList texts = rightClickMenu(*screen->grdLoteSeparacaoDBTableView1);
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts.last(), QStringLiteral("Expor&tar…"));
    EXPECT_EQ(texts.at(texts.size() - 2), QStringLiteral("-"));
    EXPECT_TRUE(texts.contains(QStringLiteral("&Altera"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("&Sair"))) << texts.join(QLatin1Char('|')).toStdString();
}

using PreLabelExportTest = DetailScreenFixture;

TEST_F(PreLabelExportTest, WeightsAreNumbersMarksTrueOrFalseAndTheFooterTheLastRow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    open(2, [&dir](Screen& s) {
        GridTableView& view = *s.grdPreEtiquetaDBTableView1;
        EXPECT_EQ(rightClickMenu(view).last(), QStringLiteral("Expor&tar…"));
        const XlsxSheet sheet = exported(view, dir.filePath(QStringLiteral("etiquetas.xlsx")));
        ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
        ASSERT_EQ(sheet.rows.size(), std::size_t(view.rowCount()) + 2);
        ASSERT_EQ(view.rowCount(), 4);
        const int hora = view.columnByField(QStringLiteral("HORA_PESAGEM"));
        for (int r = 0; r < view.rowCount(); ++r) {
            SCOPED_TRACE(r);
            const auto& cells = sheet.rows[std::size_t(r) + 1];
            ASSERT_EQ(cells.size(), 7u);
            // The weighing time, a text of the statement ("07:12:00"), is a time of day.
            EXPECT_EQ(cells[std::size_t(hora)].kind, QStringLiteral("time"));
            EXPECT_EQ(cells[std::size_t(hora)].value.toString(), view.displayText(r, hora));
            EXPECT_EQ(cells[std::size_t(hora)].format, QStringLiteral("hh:mm:ss"));
            EXPECT_EQ(cells[Screen::colPeso].kind, QStringLiteral("number"));
            EXPECT_DOUBLE_EQ(cells[Screen::colPeso].value.toDouble(),
                             view.queryModel()->value(r, Screen::colPeso).toReal());
            EXPECT_EQ(cells[Screen::colPeso].format, QStringLiteral("#,##0.000"));
            EXPECT_EQ(cells[Screen::colAmostra].kind, QStringLiteral("bool"));
        }
        // Pre-labels 21, 22 and 24 are samples; 23 is not.
        EXPECT_TRUE(sheet.rows[1][Screen::colAmostra].value.toBool());
        EXPECT_FALSE(sheet.rows[3][Screen::colAmostra].value.toBool());
        const auto& totals = sheet.rows.back();
        EXPECT_DOUBLE_EQ(totals[Screen::colPeso].value.toDouble(), 1234.5 + 30.125 + 28 + 27.5);
        EXPECT_EQ(totals[Screen::colPeso].format, QStringLiteral("#,##0.000"));
        EXPECT_DOUBLE_EQ(totals[Screen::colAmostra].value.toDouble(), view.footerValue(Screen::colAmostra));
        EXPECT_EQ(totals[0].kind, QStringLiteral("empty"));
    });
}

} // namespace
