// "Lotes de Produção" through the real shared module: loaded with dlopen, synchronised
// with the host's connection, opened by Ex_F_SeparacaoLotes and reached as a host's user
// reaches it, through its window and controls.
#include "module/LotesSeparacao.h"
#include "platform/db/Session.h"
#include "support/GuiTestEnvironment.h"
#include "support/HostTestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Ties the shared library's lifetime to a scope. Each test declares it as a local, so it is
// unloaded before the fixture's `handle` and `host` are destroyed and LibExit still finds the
// connection it was synchronised with.
class LoadedModule {
public:
    LoadedModule() {
        // RTLD_NOW resolves the library's functions here rather than at their first call, and
        // RTLD_LOCAL keeps its symbols out of the global scope, so the tests reach the entry
        // points through dlsym.
        library_ = dlopen(LOTES_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        // Throwing leaves the object unconstructed, so the destructor does not run and LibExit is
        // not called through a null pointer.
        if (!library_) throw std::runtime_error(dlerror());
        dbSync = reinterpret_cast<DBSyncFunction>(dlsym(library_, "DBSync"));
        openScreen = reinterpret_cast<ExFSeparacaoLotesFunction>(dlsym(library_, "Ex_F_SeparacaoLotes"));
        libExit = reinterpret_cast<LibExitFunction>(dlsym(library_, "LibExit"));
    }
    ~LoadedModule() {
        // LibExit must come before dlclose, which may unmap the code it runs.
        libExit();
        dlclose(library_);
    }
    // A copy would run LibExit and close the same library handle a second time.
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    DBSyncFunction dbSync = nullptr;
    ExFSeparacaoLotesFunction openScreen = nullptr;
    LibExitFunction libExit = nullptr;

private:
    void* library_ = nullptr;
};

// Finds the screen among the process's top-level widgets, as openScreen's result is not used. A
// closed screen still awaiting deletion is hidden and so does not count.
QWidget* lotScreen() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("F_SeparacaoLotes") && w->isVisible()) return w;
    }
    return nullptr;
}

class LotScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops an error left by an earlier test, so that takeError reports this test's own.
        dbaccess::Session::defaultSession().takePendingError();
        host.exec(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(1); END;"));
    }
    std::optional<QString> takeError() { return dbaccess::Session::defaultSession().takePendingError(); }

    hosttest::HostTestDatabase host{{.demo = hosttest::hostTestDemo(40)}};
    dbaccess::DatabaseHandle handle{dbaccess::Session::defaultSession(), host.connection};
};

TEST_F(LotScreen, OpensOnTodaysOpenAndInconsistentLotsOfTheCurrentCompany) {
    constexpr double day = 45639.0; // 13/12/2024, the demo data's newest day
    // 0.4 of a day is 09:36, so the clock stands inside the range counted below, from 45639.0 up
    // to but not including 45640.0.
    host.setServerClock(day + 0.4);
    const qint64 expected =
        host.scalar(QStringLiteral("select count(*) from tarvo_pcp.lote_separacao where codigo_empresa = 1 "
                                   "and situacao in ('A', 'I') and data_lote >= :d and data_lote < :d + 1"),
                    {{"d", day}})
            .toInt();
    // With no matching lots, an empty list would pass the row count check without showing
    // anything.
    ASSERT_GT(expected, 0);

    LoadedModule module;
    module.dbSync(nullptr, &handle, nullptr);
    module.openScreen(nullptr, 0);
    const std::optional<QString> error = takeError();
    EXPECT_EQ(error, std::nullopt);
    // QPointer becomes null when the widget is destroyed, which is how the end of the test sees
    // that closing freed it.
    QPointer<QWidget> screen = lotScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->windowTitle(), "Lotes de Produção");
    auto* abertos = screen->findChild<QCheckBox*>(QStringLiteral("chkAbertos"));
    auto* fechados = screen->findChild<QCheckBox*>(QStringLiteral("chkFechados"));
    ASSERT_NE(abertos, nullptr);
    ASSERT_NE(fechados, nullptr);
    EXPECT_TRUE(abertos->isChecked());
    EXPECT_FALSE(fechados->isChecked());
    auto* view = screen->findChild<QWidget*>(QStringLiteral("grdLoteSeparacaoDBTableView1"));
    ASSERT_NE(view, nullptr);
    auto* table = view->findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->model()->rowCount(), expected);

    // Ticking "Fechados" reruns the search with the closed lots too.
    const qint64 withClosed =
        host.scalar(QStringLiteral("select count(*) from tarvo_pcp.lote_separacao where codigo_empresa = 1 "
                                   "and data_lote >= :d and data_lote < :d + 1"),
                    {{"d", day}})
            .toInt();
    // click() runs its handlers before returning, so the new row count can be read at once. The
    // count above has no condition on situacao, so the two agree only while the ticked boxes cover
    // every status among that day's lots.
    fechados->click();
    EXPECT_EQ(table->model()->rowCount(), withClosed);

    // Closing the screen frees it; the host goes on.
    screen->close();
    // No event loop is running here to carry out a deleteLater, so the pending deletions are
    // delivered by hand, while the library is still loaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(screen.isNull());
    EXPECT_EQ(takeError(), std::nullopt);
}

// A second DBSync while the screen is open without being modal closes the screen's data
// sets on the shared connection; the screen stays, its list empty, and nothing fails.
TEST_F(LotScreen, DBSyncClosesTheDataSetsOfAScreenLeftOpen) {
    host.setServerClock(45639.4);
    LoadedModule module;
    module.dbSync(nullptr, &handle, nullptr);
    module.openScreen(nullptr, 0);
    QPointer<QWidget> screen = lotScreen();
    ASSERT_NE(screen, nullptr);
    auto* view = screen->findChild<QWidget*>(QStringLiteral("grdLoteSeparacaoDBTableView1"));
    ASSERT_NE(view, nullptr);
    auto* table = view->findChild<QTableView*>();
    // Rows must be there first, or the zero after the second DBSync would prove nothing.
    ASSERT_GT(table->model()->rowCount(), 0);

    module.dbSync(nullptr, &handle, nullptr);
    EXPECT_EQ(takeError(), std::nullopt);
    EXPECT_FALSE(screen.isNull());
    EXPECT_EQ(table->model()->rowCount(), 0);
    screen->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(LotScreen, AModalOpeningReturnsWhenTheUserClosesTheScreen) {
    LoadedModule module;
    module.dbSync(nullptr, &handle, nullptr);
    QString seen;
    // Queued before openScreen blocks, this runs once inside the modal event loop. If the screen
    // is not up by then, `seen` stays empty and the title check fails.
    QTimer::singleShot(0, [&seen] {
        if (QWidget* screen = lotScreen()) {
            seen = screen->windowTitle();
            screen->close();
        }
    });
    // Should anything else come up instead, it is closed so the call returns.
    QTimer watchdog;
    // Repeats every two seconds, closing first whatever is modal, such as a message box in front,
    // then the lot screen, so one tick can clear both.
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        if (QWidget* screen = lotScreen()) screen->close();
    });
    watchdog.start(2000);
    // The 1 asks for a modal opening: the call blocks until the screen closes, whereas the other
    // tests pass 0 and go on with it open.
    module.openScreen(nullptr, 1);
    watchdog.stop();
    const std::optional<QString> error = takeError();
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(seen, "Lotes de Produção");
    EXPECT_EQ(lotScreen(), nullptr);
}

} // namespace
