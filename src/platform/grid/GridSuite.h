#pragma once
// The grid layer's library start-up and shut-down: parts of the layer register work to
// run before any form exists (initialisations, in registration order) and work to run
// when the module is released (finalisations, last registered first).
#include <functional>

namespace platform::GridSuite {

void registerInitialization(std::function<void()> step);
void registerFinalization(std::function<void()> step);

// Runs the registered initialisations in order and marks the suite initialised.
void initialize();
// When initialised: runs the finalisations last registered first, then marks the suite
// not initialised and empties its list of finalisations. Otherwise does nothing.
void finalize();
bool initialized();

} // namespace platform::GridSuite
