/*
 * Keeps the start-up and shut-down steps in one shared registry, which initialize() and finalize()
 * run through.
 */
#include "GridSuite.h"

#include <vector>

namespace platform::GridSuite {

namespace {

struct Registry {
    std::vector<std::function<void()>> initializations;
    std::vector<std::function<void()>> finalizations;
    bool initialized = false;
};

Registry& registry() {
    // Built at first use, so steps may be registered while other static objects are still being
    // constructed.
    static Registry r;
    return r;
}

} // namespace

void registerInitialization(std::function<void()> step) {
    registry().initializations.push_back(std::move(step));
}

void registerFinalization(std::function<void()> step) {
    registry().finalizations.push_back(std::move(step));
}

void initialize() {
    for (const auto& step : registry().initializations)
        step();
    registry().initialized = true;
}

void finalize() {
    Registry& r = registry();
    if (!r.initialized) return;
    for (auto it = r.finalizations.rbegin(); it != r.finalizations.rend(); ++it)
        (*it)();
    r.initialized = false;
    // The initialisations stay listed, so a later initialize() runs them again.
    r.finalizations.clear();
}

bool initialized() {
    return registry().initialized;
}

} // namespace platform::GridSuite
