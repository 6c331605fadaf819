#pragma once
// Runs a write once per step it takes, failing that step: once with the engine's own error
// (a lock wait that ran out) and once with the connection dropping there. Each run gets a
// fresh world (database, module, screen) from makeWorld; act performs the write, calling
// arm() where the counted steps begin, and check looks at what it left, given the failed
// step (0 when the write ran through).
// Every run's step log goes into the failure messages. Returns the number of runs that
// failed a step, so suites can report how many they tried.
#include "platform/db/FaultyConnection.h"
#include "support/HostTestDatabase.h"

#include <gtest/gtest.h>
#include <functional>
#include <iostream>
#include <memory>

namespace faulttest {

using Fault = dbaccess::FaultyConnection::Fault;

// A test fixture as one fresh world: set up when made, torn down when dropped.
template <class Fixture>
struct Fresh : Fixture {
    Fresh() { this->SetUp(); }
    ~Fresh() override { this->TearDown(); }
    void TestBody() override {}
};

// What the checks read the database through: on the server a connection of its own (a
// dropped connection takes its session along), on SQLite the fixture's own (a drop there
// is simulated above the engine).
class Reader {
public:
    explicit Reader(hosttest::HostTestDatabase& host) : host_(host) {}
    hosttest::HostTestDatabase& get() {
        if (!dbtest::onPostgres()) return host_;
        if (!observer_) {
            hosttest::HostTestOptions options;
            options.sameDatabaseAs = &host_;
            observer_ = std::make_unique<hosttest::HostTestDatabase>(options);
        }
        return *observer_;
    }

private:
    hosttest::HostTestDatabase& host_;
    std::unique_ptr<hosttest::HostTestDatabase> observer_;
};

inline const char* faultName(Fault fault) {
    return fault == Fault::EngineError ? "engine error" : "connection lost";
}

// A step count no write of the module comes near; reaching it means the write never ended.
inline constexpr int maxSteps = 200;

template <class World>
int failEachStep(const std::function<std::unique_ptr<World>()>& makeWorld,
                 const std::function<void(World&, const std::function<void()>& arm)>& act,
                 const std::function<void(World&, int failed, Fault)>& check) {
    int failedRuns = 0;
    for (Fault fault : {Fault::EngineError, Fault::ConnectionLost}) {
        for (int step = 1; step <= maxSteps; ++step) {
            std::unique_ptr<World> world = makeWorld();
            dbaccess::FaultyConnection& faults = *world->faults;
            act(*world, [&] { faults.arm(step, fault); });
            const bool fired = faults.fired();
            const std::string log = faults.log().join(QLatin1Char('\n')).toStdString();
            SCOPED_TRACE(::testing::Message() << faultName(fault) << " at step " << step << " of:\n" << log);
            if (!fired && fault == Fault::EngineError) std::cout << "[faults] the steps:\n" << log << '\n';
            faults.arm(0);
            check(*world, fired ? step : 0, fault);
            if (!fired) break;
            ++failedRuns;
            EXPECT_LT(step, maxSteps) << "the write never ended";
        }
    }
    return failedRuns;
}

} // namespace faulttest
