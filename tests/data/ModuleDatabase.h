#pragma once
// The module's data module working on a host database with demo data, the way the
// module frame sets it up: the host's connection adopted by Database1 in the default
// session (so the after-connect steps do not run), through a FaultyConnection.
#include "data/DataModuleLibrary.h"
#include "support/HostEnvironment.h"
#include "support/HostTestDatabase.h"

#include "platform/db/FaultyConnection.h"
#include "platform/db/FormatSettings.h"

#include <gtest/gtest.h>

namespace datatest {

inline hosttest::HostTestOptions demoHost() {
    hosttest::HostTestOptions options;
    options.demo = hosttest::hostTestDemo(4);
    return options;
}

class ModuleDatabaseTest : public ::testing::Test {
public:
    ModuleDatabaseTest() {
        module.Database1.adoptHandle(dbaccess::DatabaseHandle(dbaccess::Session::defaultSession(), faults));
    }

    hosttest::HostTestDatabase host{demoHost()};
    // The module's connection, which a test can make fail at any step.
    std::shared_ptr<dbaccess::FaultyConnection> faults =
        std::make_shared<dbaccess::FaultyConnection>(host.connection);
    TDataModule_Library module;
};

// Sets the module's number format for the lifetime of the object.
class NumberFormat {
public:
    explicit NumberFormat(const QLocale& locale) : previous_(dbaccess::formatSettings().locale) {
        dbaccess::formatSettings().locale = locale;
    }
    ~NumberFormat() { dbaccess::formatSettings().locale = previous_; }
    NumberFormat(const NumberFormat&) = delete;
    NumberFormat& operator=(const NumberFormat&) = delete;

private:
    QLocale previous_;
};

inline QLocale brazilian() {
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

} // namespace datatest
