// The lot screen and the pre-label screen follow what another workstation commits, with
// the event loop running as it does for a user: within a second the changed rows show the
// stored values, while the current row, the order of the rows, the focus and an edit in
// progress stay as the user left them.
#include "lots/LotChangeWatch.h"
#include "lots/SeparacaoLotes.h"
#include "lots/SeparacaoLotesDetalhe.h"
#include "module/Module.h"
#include "platform/db/FaultyConnection.h"
#include "platform/db/Session.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/SpeedButton.h"
#include "support/BrazilianSettings.h"
#include "support/ModuleGuiEnvironment.h"

#include "LotFixture.h"

#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using dbaccess::Variant;
using platform::Application;

namespace {

constexpr double agora = lotstest::dayD + 9.5 / 24; // 13/12/2024 09:30 on the server
// The longest a commit may take to show, in milliseconds. The waits that use it keep the event
// loop running and end as soon as the value appears.
constexpr int withinMs = 1000;

// Two connections to one database play the two workstations: the screens work through handle,
// while other commits without their knowledge. A test changes rows through other, then lets the
// event loop run until the screen shows them.
class LiveRefreshTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The module gets its start and its database handle before the screen is created, and the
        // company is set before the list is shown.
        lotes::startUp();
        lotes::dbSync(&handle);
        host->setServerClock(agora);
        host->exec(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(1); END;"));
        other = std::make_unique<hosttest::HostTestDatabase>(hosttest::anotherWorkstation(*host));
        app().scriptMessageAnswers({});
        // The script looks modal up when a window opens, so a test can set it after this point;
        // while modal is empty, windows are answered with 0.
        app().setModalScript([this](QWidget& window) { return modal ? modal(window) : 0; });
        screen = createSeparacaoLotes();
        screen->show();
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    }
    void TearDown() override {
        // The script holds a pointer to this fixture, so it must not outlive it.
        app().setModalScript(nullptr);
        app().stopScriptingMessages();
        lotes::libExit();
    }
    static Application& app() { return Application::instance(); }
    // A path on disk, not lotDatabase's default ":memory:", lets a second connection open the same
    // database. The counter gives each fixture its own file (live-1.db, live-2.db), so no test
    // sees another's changes.
    static QString file() {
        static QTemporaryDir dir;
        static int count = 0;
        return dir.filePath(QStringLiteral("live-%1.db").arg(++count));
    }
    // The list's row of a lot, and what a column shows there.
    int rowOf(int lot) const {
        dbaccess::Query& q = screen->MainTable;
        const int id = q.fieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).index();
        for (int r = 0; r < q.viewRowCount(); ++r)
            if (q.viewValue(r, id).toInt() == lot) return r;
        return -1;
    }
    // The lot must be in the list, as rowOf's result goes to displayText unchecked. An unknown
    // field gives a text that names it, so a failed comparison tells what was missing.
    QString shown(int lot, const char* field) const {
        platform::GridTableView& view = *screen->grdLoteSeparacaoDBTableView1;
        for (int c = 0; c < view.columnCount(); ++c)
            if (view.column(c).fieldName == QLatin1String(field)) return view.displayText(rowOf(lot), c);
        return QStringLiteral("no column %1").arg(QLatin1String(field));
    }
    int currentLot() const {
        return int(screen->MainTable.fieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).asInteger());
    }
    // Takes the id from column 0, so the list's statement must keep it as its first field; rowOf
    // finds it by name.
    std::vector<int> lots() const {
        std::vector<int> ids;
        for (int r = 0; r < screen->MainTable.viewRowCount(); ++r)
            ids.push_back(int(screen->MainTable.viewValue(r, 0).toInt()));
        return ids;
    }

    testsupport::BrazilianSettings brazilian;
    // These three depend on their order: faults wraps the connection of host, and handle is built
    // on faults. Members are initialised as declared, so moving host down would use it before it
    // exists.
    std::unique_ptr<hosttest::HostTestDatabase> host = lotstest::lotDatabase(file());
    std::shared_ptr<dbaccess::FaultyConnection> faults =
        std::make_shared<dbaccess::FaultyConnection>(host->connection);
    dbaccess::DatabaseHandle handle{dbaccess::Session::defaultSession(), faults};
    std::unique_ptr<hosttest::HostTestDatabase> other;
    TF_SeparacaoLotes* screen = nullptr;
    std::function<int(QWidget&)> modal;
};

TEST_F(LiveRefreshTest, AnotherWorkstationsLimitShowsInTheListWithoutMovingAnything) {
    ASSERT_TRUE(screen->Alteracoes->isWatching());
    const std::vector<int> order = lots();
    // Lots by descending sequence, 12 down to 6. Lots 3 (state F), 5 (the day before) and 7
    // (company 2) aren't listed.
    ASSERT_EQ(order, (std::vector<int>{9, 8, 4, 2, 1, 6}));
    // The current lot is neither of the two changed below, so a refresh that moved to a changed
    // row would show in currentLot().
    screen->MainTable.locate(QStringLiteral("ID_LOTE_SEPARACAO"), {Variant(2)});
    QTableView* table = screen->grdLoteSeparacaoDBTableView1->table();
    table->setFocus();
    table->verticalScrollBar()->setValue(0);
    const QModelIndex current = table->currentIndex();
    ASSERT_EQ(shown(4, "PESO_LIMITE_LOTE"), "300,000");

    ASSERT_EQ(other->exec(QStringLiteral("update tarvo_pcp.lote_separacao set peso_limite_lote = 777 "
                                         "where id_lote_separacao = 4")),
              1);
    // Pre-label 81 is the one sample of lot 8, so a change to the pre-label table must bring that
    // lot's count from 1 to 0 in the list.
    other->exec(QStringLiteral("update tarvo_pcp.pre_etiqueta set amostra = 'N' where id_pre_etiqueta = 81"));
    QTRY_COMPARE_WITH_TIMEOUT(shown(4, "PESO_LIMITE_LOTE"), QStringLiteral("777,000"), withinMs);
    QTRY_COMPARE_WITH_TIMEOUT(shown(8, "TOTAL_AMOSTRAS_GERADAS"), QStringLiteral("0"), withinMs);
    EXPECT_EQ(lots(), order);
    EXPECT_EQ(currentLot(), 2);
    EXPECT_EQ(table->currentIndex(), current);
    EXPECT_TRUE(table->hasFocus());
    EXPECT_TRUE(app().shownMessages().empty());
}

TEST_F(LiveRefreshTest, TheOpenLotsMarksFollowAndAnEditInProgressIsMarkedNotOverwritten) {
    screen->MainTable.locate(QStringLiteral("ID_LOTE_SEPARACAO"), {Variant(2)});
    bool shownInTime = false;
    // Set before the click on B_Altera, which opens the detail screen. If that screen never opens,
    // shownInTime stays false and the check after the click fails.
    modal = [&](QWidget& window) {
        auto* detail = dynamic_cast<TF_SeparacaoLotesDetalhe*>(&window);
        if (!detail) return 0;
        platform::GridTableView& grid = *detail->grdPreEtiquetaDBTableView1;
        detail->edtPesoLimite->setFocus(Qt::OtherFocusReason);
        // Selects the whole text so that 555 replaces it, and leaves it unsaved: this is the edit
        // in progress.
        QTest::keyClick(detail->edtPesoLimite, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(detail->edtPesoLimite, QStringLiteral("555"));
        EXPECT_EQ(grid.displayText(2, TF_SeparacaoLotesDetalhe::colAmostra), "N");

        other->exec(QStringLiteral("update tarvo_pcp.pre_etiqueta set amostra = 'S', amostra_automatica = 0, "
                                   "user_separacao_amostra = user, data_separacao_amostra = sysdate "
                                   "where id_pre_etiqueta = 23"));
        other->exec(QStringLiteral("update tarvo_pcp.lote_separacao set peso_limite_lote = 800, "
                                   "usuario_alteracao_peso = user, data_alteracao_peso = sysdate "
                                   "where id_lote_separacao = 2"));
        // Waits until both changes show, the mark on pre-label 23 (row 2) and the notice about the
        // limit; the event loop runs meanwhile, with the detail screen still open.
        shownInTime = QTest::qWaitFor(
            [&] {
                return grid.displayText(2, TF_SeparacaoLotesDetalhe::colAmostra) == QLatin1String("S") &&
                       detail->lblPesoAlterado->isVisible();
            },
            withinMs);
        // Samples 21, 22 and 24 plus the newly marked 23: the footer must follow the rows.
        EXPECT_EQ(grid.footerText(TF_SeparacaoLotesDetalhe::colAmostra), "4");
        EXPECT_TRUE(detail->lblPesoAlterado->text().contains(QStringLiteral("800,000")))
            << detail->lblPesoAlterado->text().toStdString();
        EXPECT_TRUE(detail->lblPesoAlterado->text().contains(QStringLiteral("SUPERVISOR")));
        EXPECT_EQ(detail->edtPesoLimite->text(), "555") << "the edit in progress is the user's";
        EXPECT_TRUE(detail->edtPesoLimite->hasFocus());
        // Leaving with an unsaved limit asks a question, so the answer has to be ready before the
        // click.
        app().scriptMessageAnswers({platform::MessageButton::No}); // leave without saving
        detail->B_Sair->click();
        return 0;
    };
    screen->B_Altera->click();
    EXPECT_TRUE(shownInTime);
    // Read through the other connection: the 800 it committed is still stored, so the abandoned
    // 555 was never written.
    EXPECT_EQ(other
                  ->scalar(QStringLiteral("select peso_limite_lote from tarvo_pcp.lote_separacao "
                                          "where id_lote_separacao = 2"))
                  .toReal(),
              800.0);
}

TEST_F(LiveRefreshTest, NothingIsReadWhileNothingChanges) {
    dbaccess::FaultyConnection& connection = *faults;
    QTest::qWait(3 * lots::LotChangeWatch::intervalMs); // the opening's own reads settle
    // Forgets the statements run while the screen opened, so that the list checked below covers
    // just the four quiet intervals. The watch keeps running in them, and must find out that
    // nothing changed without a statement on this connection.
    connection.clearExecuted();
    QTest::qWait(4 * lots::LotChangeWatch::intervalMs);
    EXPECT_TRUE(connection.executed().isEmpty()) << connection.executed().join('\n').toStdString();
}

} // namespace
