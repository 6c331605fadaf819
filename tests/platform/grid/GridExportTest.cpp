// Export of a grid table view to XLSX and CSV, read back as a spreadsheet program reads
// them: the visible columns in display order under their captions, the rows in the view's
// order, numbers, dates and check-box marks as such, the footer totals as the last row,
// the separators of each language, files that cannot be written, and the grid's menu.
#include "platform/grid/GridExport.h"

#include "platform/db/FormatSettings.h"
#include "platform/grid/GridContextMenu.h"
#include "platform/grid/GridTableView.h"
#include "platform/lang/LanguageDispatcher.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContextMenu.h"
#include "platform/ui/ProgressDialog.h"
#include "platform/ui/SpeedButton.h"
#include "support/BrazilianSettings.h"
#include "support/MemoryDatabase.h"
#include "support/ModuleGuiEnvironment.h"
#include "support/SpreadsheetFiles.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <stdexcept>

using platform::Application;
using platform::GridColumn;
using platform::GridTableView;
using platform::SummaryKind;

namespace {

// Holds a semicolon, double quotes and a line break, each of which would break a CSV field written
// without quoting.
const QString awkwardText = QStringLiteral("Corte; \"especial\",\nduplo");

// Four pre-labels: a code, a text, a weight, a weighing time, a sample mark and a hidden
// id; the footer counts the rows and sums the weights.
class GridExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        m.exec(QStringLiteral("create table PRE (ID number primary key, CODIGO number, NOME varchar2(60), "
                              "PESO number, PESADO date, AMOSTRA varchar2(1))"));
        m.exec(QStringLiteral("insert into PRE values (1, 11, 'Alcatra', 1500.25, "
                              "to_date('13/12/2024 06:30:00', 'dd/mm/yyyy hh24:mi:ss'), 'S')"));
        // The name goes in as a parameter, so its quotes and line break need no care in the SQL
        // text. The date has no time of day, unlike that of the first row.
        const auto awkward = m.query(QStringLiteral(
            "insert into PRE values (2, 12, :nome, 20.5, to_date('12/12/2024', 'dd/mm/yyyy'), 'N')"));
        awkward->paramByName(QStringLiteral("nome")).setValue(dbaccess::Variant(awkwardText));
        awkward->execSQL();
        // Null in both the date and the mark: the date is expected to export as an empty cell, the
        // mark as false.
        m.exec(QStringLiteral("insert into PRE values (3, 13, 'Maminha', 3.125, null, null)"));
        // In the 1900 date system of workbooks 1 March 1900 is day 61, the first after a 29
        // February 1900 that the system counts and the calendar lacks, so an offset wrong by a day
        // shows here. The row also has the null name and the negative weight.
        m.exec(QStringLiteral(
            "insert into PRE values (4, 14, null, -700, to_date('01/03/1900', 'dd/mm/yyyy'), 'S')"));
        q = m.query(QStringLiteral("select ID, CODIGO, NOME, PESO, PESADO, AMOSTRA from PRE order by ID"));
        source.setDataSet(q.get());
        q->open();
        // Set on the field once the query is open. After typeName has closed and opened the query,
        // a test that checks the written weight sets it again.
        q->fieldByName(QStringLiteral("PESO")).displayFormat = QStringLiteral("#,0.000");
        configure(view);
    }
    // The name of the row with id 3 as a user typed it, and the grid read again.
    void typeName(const QString& nome) {
        const auto update = m.query(QStringLiteral("update PRE set NOME = :nome where ID = 3"));
        update->paramByName(QStringLiteral("nome")).setValue(dbaccess::Variant(nome));
        update->execSQL();
        // The update ran through a query of its own, so q has to read again before the view can
        // show the new name.
        q->close();
        q->open();
    }
    void configure(GridTableView& v) {
        v.resize(600, 200);
        v.setDataSource(&source);
        // The hidden ID takes view index 0 but no place in an export. So CODIGO is column 1 in the
        // view and cell 0 in an exported row, and PESO is column 3 and cell 2.
        v.addColumn(column(QStringLiteral("ID"), QStringLiteral("Id"), false));
        v.addColumn(column(QStringLiteral("CODIGO"), QStringLiteral("Código")));
        v.addColumn(column(QStringLiteral("NOME"), QStringLiteral("Nome; \"curto\"")));
        v.addColumn(column(QStringLiteral("PESO"), QStringLiteral("Peso")));
        v.addColumn(column(QStringLiteral("PESADO"), QStringLiteral("Pesado em")));
        GridColumn amostra = column(QStringLiteral("AMOSTRA"), QStringLiteral("Amostra"));
        amostra.checkBox = true;
        v.addColumn(amostra);
        // The summary formats mix caption and number: in the workbook "Total:,0" is expected as a
        // quoted caption followed by a grouped number.
        v.addFooterSummary(colCodigo, SummaryKind::Count, QStringLiteral("Total:,0"));
        v.addFooterSummary(colPeso, SummaryKind::Sum, QStringLiteral("##,###,##0.000"));
        v.setFooterVisible(true);
    }
    void TearDown() override {
        // The language belongs to the shared Application, and several tests switch it; without
        // this the next test would export with the wrong separator and captions.
        Application::instance().languages().setActiveLanguage(platform::Language::Portuguese);
    }

    static GridColumn column(const QString& field, const QString& caption, bool visible = true) {
        GridColumn c;
        c.name = QStringLiteral("col") + field;
        c.fieldName = field;
        c.caption = caption;
        c.visible = visible;
        return c;
    }

    // Indexes in the view, counting the hidden ID column; do not use them on the rows read back
    // from a file.
    static constexpr int colCodigo = 1;
    static constexpr int colPeso = 3;

    testsupport::BrazilianSettings brazilian;
    QTemporaryDir dir;
    dbtest::MemoryDatabase m;
    std::unique_ptr<dbaccess::Query> q;
    dbaccess::DataSource source;
    GridTableView view;
};

TEST_F(GridExportTest, XlsxHoldsTheShownColumnsAndRowsWithTheirKindsAndFormats) {
    view.sortByColumn(colPeso, true); // heaviest first
    const QString file = dir.filePath(QStringLiteral("pre.xlsx"));
    platform::exportGrid(view, file);
    const testsupport::XlsxSheet sheet = testsupport::readXlsx(file);
    // Fatal, because the checks below index into the rows, and a file that could not be read has
    // none to offer.
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    ASSERT_EQ(sheet.rows.size(), 6u); // titles, four rows, totals
    // A2 is the first cell of the scrolling part, so the title row above it stays in sight.
    EXPECT_EQ(sheet.frozen, QStringLiteral("A2"));
    const QStringList titles{"Código", "Nome; \"curto\"", "Peso", "Pesado em", "Amostra"};
    ASSERT_EQ(sheet.rows[0].size(), std::size_t(titles.size()));
    for (int c = 0; c < titles.size(); ++c) {
        EXPECT_EQ(sheet.rows[0][std::size_t(c)].kind, QStringLiteral("text"));
        EXPECT_EQ(sheet.rows[0][std::size_t(c)].value.toString(), titles[c]);
    }
    struct Row {
        double codigo;
        const char* nome;
        double peso;
        const char* pesado; // ISO, empty for none
        bool amostra;
    };
    const Row rows[] = {
        {11, "Alcatra", 1500.25, "2024-12-13T06:30:00", true},
        {12, "Corte; \"especial\",\nduplo", 20.5, "2024-12-12T00:00:00", false},
        {13, "Maminha", 3.125, "", false},
        {14, "", -700, "1900-03-01T00:00:00", true},
    };
    for (std::size_t r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const Row& expected = rows[r];
        // Row 0 holds the titles, so data row r is found at r + 1.
        const auto& got = sheet.rows[r + 1];
        ASSERT_EQ(got.size(), 5u);
        EXPECT_EQ(got[0].kind, QStringLiteral("number"));
        EXPECT_EQ(got[0].value.toDouble(), expected.codigo);
        // A null name must leave an empty cell, which is not the same as a text cell holding an
        // empty string.
        if (*expected.nome == '\0') {
            EXPECT_EQ(got[1].kind, QStringLiteral("empty"));
        } else {
            EXPECT_EQ(got[1].kind, QStringLiteral("text"));
            EXPECT_EQ(got[1].value.toString(), QString::fromUtf8(expected.nome));
        }
        EXPECT_EQ(got[2].kind, QStringLiteral("number"));
        EXPECT_DOUBLE_EQ(got[2].value.toDouble(), expected.peso);
        // The field's "#,0.000" must arrive in the spreadsheet's own notation, with the grouping
        // spelled out as #,##0.
        EXPECT_EQ(got[2].format, QStringLiteral("#,##0.000"));
        if (*expected.pesado == '\0') {
            EXPECT_EQ(got[3].kind, QStringLiteral("empty"));
        } else {
            EXPECT_EQ(got[3].kind, QStringLiteral("date"));
            EXPECT_EQ(got[3].value.toString(), QString::fromLatin1(expected.pesado));
            // The grid shows the time of day only where there is one.
            EXPECT_EQ(got[3].format, QString::fromLatin1(expected.pesado).endsWith(QStringLiteral("00:00:00"))
                                         ? QStringLiteral("dd/mm/yyyy")
                                         : QStringLiteral("dd/mm/yyyy hh:mm:ss"));
        }
        // The check box has two states, so the null mark of code 13 is expected as false, just
        // like the 'N' of code 12.
        EXPECT_EQ(got[4].kind, QStringLiteral("bool"));
        EXPECT_EQ(got[4].value.toBool(), expected.amostra);
    }
    // The footer: a count under the code with its caption, the sum of the weights.
    const auto& totals = sheet.rows[5];
    EXPECT_EQ(totals[0].kind, QStringLiteral("number"));
    EXPECT_EQ(totals[0].value.toDouble(), 4.0);
    // The caption sits in the number format and not in the value, so the cell stays the number 4
    // that formulas can use.
    EXPECT_EQ(totals[0].format, QStringLiteral("\"Total:\"#,##0"));
    // 1500.25 + 20.5 + 3.125 - 700 = 823.875.
    EXPECT_DOUBLE_EQ(totals[2].value.toDouble(), 823.875);
    EXPECT_EQ(totals[2].format, QStringLiteral("#,##0.000"));
    EXPECT_EQ(totals[1].kind, QStringLiteral("empty"));
    EXPECT_EQ(totals[4].kind, QStringLiteral("empty"));
}

TEST_F(GridExportTest, CsvFollowsTheLanguageAndQuotesWhatNeedsIt) {
    // Descending codes turn the query's order round, so an export that ignored the view's sorting
    // would fail: 14 is row 1, 12 is row 3 and 11 is row 4.
    view.sortByColumn(colCodigo, true);
    view.setFooterVisible(false); // no totals row then
    struct Case {
        int language;
        QChar separator;
        QStringList first;  // code 14
        QStringList second; // code 12
    };
    // The separator goes with the decimal sign: where the comma marks decimals the fields are
    // split by semicolons, and English, with its decimal point, uses commas. The words for true
    // and false change too, while dates stay day first in all three, as 01/03/1900 shows.
    const Case cases[] = {
        {platform::Language::Portuguese,
         QLatin1Char(';'),
         {"14", "", "-700,000", "01/03/1900", "VERDADEIRO"},
         {"12", awkwardText, "20,500", "12/12/2024", "FALSO"}},
        {platform::Language::Spanish,
         QLatin1Char(';'),
         {"14", "", "-700,000", "01/03/1900", "VERDADERO"},
         {"12", awkwardText, "20,500", "12/12/2024", "FALSO"}},
        {platform::Language::English,
         QLatin1Char(','),
         {"14", "", "-700.000", "01/03/1900", "TRUE"},
         {"12", awkwardText, "20.500", "12/12/2024", "FALSE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Application::instance().languages().setActiveLanguage(c.language);
        // The language number in the name gives each case a new file, so a failed export cannot be
        // hidden by the file of the case before.
        const QString file = dir.filePath(QStringLiteral("pre%1.csv").arg(c.language));
        platform::exportGrid(view, file);
        const testsupport::CsvFile csv = testsupport::readCsv(file, c.separator);
        ASSERT_TRUE(csv.error.isEmpty()) << csv.error.toStdString();
        EXPECT_TRUE(csv.byteOrderMark);
        EXPECT_TRUE(csv.crlfOnly);
        // Titles and four rows; the hidden footer adds none.
        ASSERT_EQ(csv.rows.size(), 5u);
        EXPECT_EQ(csv.rows[0], (QStringList{"Código", "Nome; \"curto\"", "Peso", "Pesado em", "Amostra"}));
        EXPECT_EQ(csv.rows[1], c.first);
        EXPECT_EQ(csv.rows[3], c.second);
        // Codes 14, 13, 12, 11: the view's order; the time of day as the grid shows it.
        EXPECT_EQ(csv.rows[4][0], QStringLiteral("11"));
        EXPECT_EQ(csv.rows[4][3], QStringLiteral("13/12/2024 06:30:00"));
        // The thousands are not grouped, although the display format asks for it: 1500,250 and not
        // 1.500,250.
        EXPECT_EQ(csv.rows[4][2], c.separator == QLatin1Char(',') ? "1500.250" : "1500,250");
    }
}

// A text a spreadsheet would run as a formula stays a text: in the workbook as a text cell
// exactly as typed, in the CSV file behind the apostrophe that marks a text.
TEST_F(GridExportTest, TextsThatLookLikeFormulasStayTexts) {
    // One text for each leading character that matters here: equals, plus, minus, at sign and tab.
    for (const char* typed : {"=HYPERLINK(\"http://x\";\"y\")", "+1", "-2", "@SUM(A1)", "\tTab"}) {
        SCOPED_TRACE(typed);
        // Changes the row with id 3. The view is not sorted in this test, so that row follows the
        // titles and two others, at index 3 in both files.
        typeName(QString::fromUtf8(typed));
        q->fieldByName(QStringLiteral("PESO")).displayFormat = QStringLiteral("#,0.000");
        const QString xlsx = dir.filePath(QStringLiteral("formula.xlsx"));
        platform::exportGrid(view, xlsx);
        const testsupport::XlsxSheet sheet = testsupport::readXlsx(xlsx);
        ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
        EXPECT_EQ(sheet.rows[3][1].kind, QStringLiteral("text"));
        EXPECT_EQ(sheet.rows[3][1].value.toString(), QString::fromUtf8(typed));
        const QString csvFile = dir.filePath(QStringLiteral("formula.csv"));
        platform::exportGrid(view, csvFile);
        const testsupport::CsvFile csv = testsupport::readCsv(csvFile, QLatin1Char(';'));
        ASSERT_TRUE(csv.error.isEmpty()) << csv.error.toStdString();
        EXPECT_EQ(csv.rows[3][1], QLatin1Char('\'') + QString::fromUtf8(typed));
        // What counts is the kind of the cell and not its first character: the text -2 gets the
        // apostrophe, the weight -700 does not.
        EXPECT_EQ(csv.rows[4][2], QStringLiteral("-700,000")) << "a negative number stays a number";
    }
}

// Read with the other language's separator, a field never splits into a cell that a
// spreadsheet would run: a formula that would start such a cell gets the apostrophe too.
TEST_F(GridExportTest, AFormulaAfterTheOtherLanguagesSeparatorStaysInsideItsField) {
    // The first three have a formula right after a comma, a semicolon or a line break, and the
    // apostrophe goes in at that point, not at the start of the field. In the last a space follows
    // the comma, and the text is written as typed.
    struct Case {
        const char* typed;
        const char* written;
    } const cases[] = {{"Patinho,=1+1,x", "Patinho,'=1+1,x"},
                       {"Patinho;=1+1;x", "Patinho;'=1+1;x"},
                       {"Patinho\n@SUM(A1)", "Patinho\n'@SUM(A1)"},
                       {"Patinho, -2 kg", "Patinho, -2 kg"}};
    for (const Case& c : cases) {
        const char* typed = c.typed;
        SCOPED_TRACE(typed);
        typeName(QString::fromUtf8(typed));
        const QString csvFile = dir.filePath(QStringLiteral("separators.csv"));
        platform::exportGrid(view, csvFile);
        // Each file is written once, with the semicolon of the active language, and read twice.
        // Under the comma the fields fall apart, decimals included, so that pass checks no more
        // than how the cells start.
        for (const QChar separator : {QLatin1Char(';'), QLatin1Char(',')}) {
            const testsupport::CsvFile csv = testsupport::readCsv(csvFile, separator);
            ASSERT_TRUE(csv.error.isEmpty()) << csv.error.toStdString();
            for (const QStringList& row : csv.rows) {
                for (const QString& cell : row)
                    EXPECT_FALSE(cell.startsWith(QLatin1Char('='))) << cell.toStdString();
            }
            if (separator == QLatin1Char(';')) {
                // Compared just for the separator the file was written with, since the other one
                // need not leave the name in a cell of its own.
                EXPECT_EQ(csv.rows[3][1], QString::fromUtf8(c.written));
            }
        }
    }
}

TEST_F(GridExportTest, CsvEndsWithTheTotalsWhenTheFooterIsShown) {
    const QString file = dir.filePath(QStringLiteral("pre.csv"));
    platform::exportGrid(view, file);
    const testsupport::CsvFile csv = testsupport::readCsv(file, QLatin1Char(';'));
    ASSERT_EQ(csv.rows.size(), 6u);
    // The count stands as a bare 4: the caption "Total:" lives in the workbook's number format and
    // has no place in a CSV field. Columns without a summary stay empty, so the totals line up
    // with their columns.
    EXPECT_EQ(csv.rows[5], (QStringList{"4", "", "823,875", "", ""}));
}

TEST_F(GridExportTest, AReplacedFileKeepsItsPermissions) {
    for (const char* name : {"own.xlsx", "own.csv"}) {
        SCOPED_TRACE(name);
        const QString file = dir.filePath(QString::fromLatin1(name));
        QFile previous(file);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("the previous export");
        previous.close();
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // Narrower than a new file normally gets, so an export that puts a new file in place of
        // the old one has to carry the permissions over.
        ASSERT_TRUE(QFile::setPermissions(file, ownerOnly));
        platform::exportGrid(view, file);
        // The old text is 19 bytes long, so a larger file shows that the export did replace it.
        EXPECT_GT(QFileInfo(file).size(), 19);
        // Qt reports the rights of the current user beside those of the owner; these are masked
        // out, and group or other rights would still fail the comparison.
        EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly);
    }
}

TEST_F(GridExportTest, AFileThatCannotBeWrittenIsNamedInTheErrorAndNotLeftBehind) {
    // An earlier export that none of the failing calls names; it must come through them untouched.
    QFile kept(dir.filePath(QStringLiteral("kept.xlsx")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("the previous export");
    kept.close();
    // A folder that does not exist, a full device, a folder where the file should be.
    const QString missingFolder = dir.filePath(QStringLiteral("missing/pre"));
    const QString full = dir.filePath(QStringLiteral("full.csv"));
    // /dev/full can be opened, but each write to it fails for lack of space, so here the error
    // comes while writing and not on opening.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), full));
    const QString folder = dir.filePath(QStringLiteral("pasta.xlsx"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pasta.xlsx")));
    for (const QString& file :
         {missingFolder + QStringLiteral(".xlsx"), missingFolder + QStringLiteral(".csv"), full, folder}) {
        SCOPED_TRACE(file.toStdString());
        try {
            platform::exportGrid(view, file);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            // The message must hold the whole path, so that the user can tell which file was
            // meant.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Cannot write the ")) &&
                        QString::fromUtf8(e.what()).contains(file))
                << e.what();
        }
    }
    // A name of another kind is refused before anything is written.
    EXPECT_THROW(platform::exportGrid(view, dir.filePath(QStringLiteral("pre.pdf"))), std::invalid_argument);
    // Hidden files are listed as well, so a temporary file with a leading dot would be found. The
    // folder pasta.xlsx is not in the list because the filter asks for files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("full.csv"), QStringLiteral("kept.xlsx")}));
    QFile previous(kept.fileName());
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), QByteArray("the previous export"));
}

// A right click on the rows offers the screen's own items and then the export, which asks
// for the file and writes the kind its extension names.
TEST_F(GridExportTest, RightClickOffersTheScreensItemsAndTheExport) {
    QWidget screen;
    auto* layout = new QVBoxLayout(&screen);
    // A grid of its own instead of the fixture's view, because it has to sit inside the screen
    // whose menu it offers. The screen is its parent and deletes it.
    auto* grid = new GridTableView(&screen);
    configure(*grid);
    layout->addWidget(grid);
    platform::ContextMenu menu(&screen, QStringLiteral("PopupMenu1"));
    int inserted = 0;
    menu.addItem(QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert))
        ->setClickHandler([&inserted] { ++inserted; });
    menu.attachTo(&screen);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));

    // Opens the menu and returns the texts of its items, with "-" for a separator. sendEvent comes
    // back when the event has been handled, so the menu must open without waiting for a choice. It
    // is hidden again so that the next call starts from a closed menu.
    const auto rightClick = [grid] {
        QWidget* rows = grid->table()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), rows->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(rows, &event);
        QMenu* shown = grid->contextMenu()->menu();
        QStringList texts;
        for (QAction* action : shown->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_TRUE(shown->isVisible());
        shown->hide();
        return texts;
    };
    EXPECT_EQ(rightClick(), (QStringList{"&Novo", "-", "Expor&tar…"}));
    Application::instance().languages().setActiveLanguage(platform::Language::English);
    // The export's caption is looked up again when the menu opens, so it follows the language; the
    // screen's own item keeps its text. English stays active for the rest of the test.
    EXPECT_EQ(rightClick(), (QStringList{"&Novo", "-", "Expor&t…"}));
    // From the keyboard: the menu key and Shift+F10 on the rows.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        grid->table()->setFocus();
        if (key == Qt::Key_Menu) {
            // What the platform sends for the menu key.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                    grid->table()->mapToGlobal(QPoint(0, 0)));
            // Goes to the table itself, which has the focus, and not to its viewport as the mouse
            // event does.
            QApplication::sendEvent(grid->table(), &event);
        } else {
            QTest::keyClick(grid->table(), key, modifiers);
        }
        EXPECT_TRUE(grid->contextMenu()->menu()->isVisible()) << key;
        // Closed after each round; otherwise the second key would find the menu still open from
        // the first and pass without doing anything.
        grid->contextMenu()->menu()->hide();
    }
    // The screen's shortcut keeps working on the grid.
    grid->table()->setFocus();
    // Sent to the table, not to the screen the menu is attached to, so the shortcut has to work
    // from a child that has the focus.
    QTest::keyClick(grid->table(), Qt::Key_Insert);
    EXPECT_EQ(inserted, 1);
    // Without a screen menu the export is offered alone.
    menu.attachTo(nullptr);
    // The separator goes along with the screen's items, so the export does not start with a line
    // above it.
    EXPECT_EQ(rightClick(), (QStringList{"Expor&t…"}));

    QString chosen = dir.filePath(QStringLiteral("escolhido.csv"));
    Application& app = Application::instance();
    // Stands in for the user in modal windows. It takes chosen by reference, so the second export
    // below gets the new path without another script, and it answers 0 for a window that is not a
    // file dialog.
    app.setModalScript([&chosen](QWidget& window) {
        auto* files = qobject_cast<QFileDialog*>(&window);
        if (files == nullptr) return 0;
        files->selectFile(chosen);
        return int(QDialog::Accepted);
    });
    grid->contextMenu()->exportAction()->trigger();
    // Split by commas because English is still active from above.
    const testsupport::CsvFile csv = testsupport::readCsv(chosen, QLatin1Char(','));
    ASSERT_TRUE(csv.error.isEmpty()) << csv.error.toStdString();
    // Titles, four rows and the totals, as configure turns the footer on.
    EXPECT_EQ(csv.rows.size(), 6u);

    // A file that cannot be written: the error box names it.
    chosen = dir.filePath(QStringLiteral("missing/escolhido.xlsx"));
    // Messages are scripted with no answers, so the error box is recorded and the test does not
    // wait for a click. The list is emptied first, which makes the count of 1 below belong to this
    // export.
    app.scriptMessageAnswers({});
    app.clearShownMessages();
    grid->contextMenu()->exportAction()->trigger();
    // Undone before the checks, because a fatal one leaves the test at once. The script refers to
    // the local variable chosen and must not stay in the shared Application after it is gone.
    app.setModalScript(nullptr);
    app.stopScriptingMessages();
    ASSERT_EQ(app.shownMessages().size(), 1u);
    EXPECT_EQ(app.shownMessages().front().kind, platform::MessageKind::Error);
    EXPECT_TRUE(app.shownMessages().front().text.contains(chosen))
        << app.shownMessages().front().text.toStdString();
}

// An export cancelled half way through 65,536 rows leaves no file, or the file it was to
// replace as it was, and the grid on its row.
TEST_F(GridExportTest, ACancelledExportLeavesNoFileAndTheOldOneAsItWas) {
    // Each pass doubles the table, so 4 rows become 4 * 2^14 = 65,536. Adding the largest ID so
    // far keeps the primary key unique: 1 to 4 are copied as 5 to 8, then 1 to 8 as 9 to 16.
    for (int i = 0; i < 14; ++i)
        m.exec(QStringLiteral("insert into PRE select ID + (select max(ID) from PRE), CODIGO, NOME, PESO, "
                              "PESADO, AMOSTRA from PRE"));
    q->close();
    q->open();
    ASSERT_EQ(view.rowCount(), 65536);
    // A row other than the first, so that an export which walked the dataset and left it at either
    // end would be noticed.
    q->moveTo(5);
    for (const char* name : {"lista.xlsx", "lista.csv"})
        for (const bool replacing : {false, true}) {
            SCOPED_TRACE(std::string(name) + (replacing ? ", replacing" : ", new"));
            // A new folder for each case, so that the listing below shows what this export alone
            // has left.
            QTemporaryDir folder;
            const QString target = folder.filePath(QString::fromLatin1(name));
            if (replacing) {
                QFile old(target);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("the list of yesterday");
            }
            platform::ProgressDialog monitor(nullptr, 0);
            // exportGrid is not handed the monitor; while the scope lives, the export reports to
            // it.
            const platform::ProgressScope scope(monitor);
            bool pressed = false;
            QString label;
            QTimer cancel;
            QObject::connect(&cancel, &QTimer::timeout, [&] {
                // The timer fires during the export only when the export lets events through. It
                // waits for a dialog that shows progress above 0, so rows have already been
                // written when the cancel comes, and pressed keeps it to one cancel.
                if (pressed || !monitor.dialog() || monitor.dialog()->value() <= 0) return;
                label = monitor.dialog()->labelText();
                pressed = true;
                monitor.dialog()->cancel();
            });
            cancel.start(5);
            EXPECT_THROW(platform::exportGrid(view, target), platform::ProgressCancelled);
            // Without this an exception thrown for another reason, before the timer cancelled,
            // would pass for the cancel under test.
            EXPECT_TRUE(pressed);
            EXPECT_TRUE(label.startsWith(QStringLiteral("Linhas gravadas: "))) << label.toStdString();
            // The total is written by the active locale, so the expected text is built with the
            // same one and not with fixed digits.
            EXPECT_TRUE(
                label.endsWith(QStringLiteral(" de ") + dbaccess::formatSettings().locale.toString(65536)))
                << label.toStdString();
            // Listed with hidden files, so that a half-written temporary file beside the target
            // would show up.
            const QStringList left =
                QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
            if (replacing) {
                EXPECT_EQ(left, QStringList{QString::fromLatin1(name)});
                QFile old(target);
                ASSERT_TRUE(old.open(QIODevice::ReadOnly));
                // The name alone proves little, as a broken replacement would have it too; the old
                // content must still be there.
                EXPECT_EQ(old.readAll(), QByteArray("the list of yesterday"));
            } else {
                EXPECT_EQ(left, QStringList());
            }
            // The export may walk through the rows, but after a cancel the user must find the grid
            // where it was.
            EXPECT_EQ(q->recNo(), 5);
        }
}

} // namespace
