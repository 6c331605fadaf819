// The real shared module, loaded with dlopen and driven through its three exports as a
// host drives it. Failures come back through the default database session.
#include "module/LotesSeparacao.h"
#include "platform/db/Session.h"
#include "support/HostTestDatabase.h"

#include "support/GuiTestEnvironment.h"
#include <QApplication>
#include <dlfcn.h>

#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The loaded module; unloaded (after LibExit) when the object goes.
class LoadedModule {
public:
    LoadedModule() {
        library_ = dlopen(LOTES_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!library_) throw std::runtime_error(dlerror());
        dbSync = reinterpret_cast<DBSyncFunction>(dlsym(library_, "DBSync"));
        openScreen = reinterpret_cast<ExFSeparacaoLotesFunction>(dlsym(library_, "Ex_F_SeparacaoLotes"));
        libExit = reinterpret_cast<LibExitFunction>(dlsym(library_, "LibExit"));
    }
    ~LoadedModule() {
        libExit();
        dlclose(library_);
    }
    void* symbol(const char* name) const { return dlsym(library_, name); }

    DBSyncFunction dbSync = nullptr;
    ExFSeparacaoLotesFunction openScreen = nullptr;
    LibExitFunction libExit = nullptr;

private:
    void* library_ = nullptr;
};

std::optional<QString> takeError() {
    return dbaccess::Session::defaultSession().takePendingError();
}

class ModuleExports : public ::testing::Test {
protected:
    void SetUp() override { takeError(); }
    QStringList sessionRows() {
        QStringList names;
        for (const auto& row :
             host.select(QStringLiteral("select name from tarvo.tarvo_session order by n_value")).rows)
            names << row[0].toText();
        return names;
    }

    hosttest::HostTestDatabase host{{.demo = hosttest::hostTestDemo(4)}};
    dbaccess::DatabaseHandle handle{dbaccess::Session::defaultSession(), host.connection};
};

TEST_F(ModuleExports, OnlyTheThreeEntryPointsAreExported) {
    LoadedModule module;
    EXPECT_NE(module.dbSync, nullptr);
    EXPECT_NE(module.openScreen, nullptr);
    EXPECT_NE(module.libExit, nullptr);
    for (const char* hidden : {"_ZN5lotes7startUpEv", "_ZN5lotes6dbSyncEPv", "DataModule_Library"})
        EXPECT_EQ(module.symbol(hidden), nullptr) << hidden;
}

// What the dynamic linker can bind to: the three entry points and nothing else (no
// template instance or type information a host could bind to instead of its own).
TEST(ModuleSymbols, TheDynamicSymbolTableHoldsExactlyTheThreeEntryPoints) {
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("--dynamic"), QStringLiteral("--defined-only"),
                                    QStringLiteral("--format=just-symbols"), QStringLiteral(LOTES_MODULE_PATH)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList symbols = QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    symbols.sort();
    EXPECT_EQ(symbols, QStringList({QStringLiteral("DBSync"), QStringLiteral("Ex_F_SeparacaoLotes"),
                                    QStringLiteral("LibExit")}));
}

TEST_F(ModuleExports, DBSyncConsumesTheHostsRows) {
    host.exec(QStringLiteral(
        "insert into tarvo.tarvo_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)"));
    host.exec(
        QStringLiteral("insert into tarvo.tarvo_session (name, c_value, n_value) values ('HOST', 'x', 2)"));
    LoadedModule module;
    module.dbSync(nullptr, &handle, nullptr);
    EXPECT_EQ(takeError(), std::nullopt);
    EXPECT_EQ(sessionRows(), QStringList{"HOST"});
}

TEST_F(ModuleExports, FailuresReachTheHostWithoutAnException) {
    LoadedModule module;
    dbaccess::Session other(QStringLiteral("other"));
    dbaccess::DatabaseHandle foreign(other, host.connection);
    module.dbSync(nullptr, &foreign, nullptr);
    EXPECT_EQ(takeError(), QString("Database handle owned by a different session"));
    module.dbSync(nullptr, nullptr, nullptr);
    EXPECT_EQ(takeError(), QString("DBSync needs the host's database handle"));

    module.dbSync(nullptr, &handle, nullptr);
    EXPECT_EQ(takeError(), std::nullopt);
    // A failure inside the screen call (here the server clock cannot be read) reaches
    // the host the same way; should a window come up anyway, it is closed.
    host.native(QStringLiteral("DROP TABLE temp.DUAL; DROP TABLE main.DUAL"));
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    watchdog.start(2000);
    module.openScreen(nullptr, 1);
    watchdog.stop();
    EXPECT_TRUE(takeError().has_value());
}

TEST_F(ModuleExports, ASecondLibExitDoesNothing) {
    LoadedModule module;
    module.dbSync(nullptr, &handle, nullptr);
    module.libExit();
    EXPECT_EQ(takeError(), std::nullopt);
    module.libExit();
    EXPECT_EQ(takeError(), std::nullopt);
    // After release the module refuses work instead of crashing.
    module.dbSync(nullptr, &handle, nullptr);
    EXPECT_TRUE(takeError().has_value());
}

} // namespace
