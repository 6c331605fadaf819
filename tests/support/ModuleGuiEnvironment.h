#pragma once
// For tests that run module code in process: the QApplication of GuiTestEnvironment,
// and the module's application object freed before it (environments tear down in the
// reverse order of registration).
#include "support/GuiTestEnvironment.h"

#include "platform/ui/Application.h"

namespace guitest {

class ModuleApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { platform::Application::shutdown(); }
};

inline const auto* const moduleEnvironment =
    ::testing::AddGlobalTestEnvironment(new ModuleApplicationEnvironment);

} // namespace guitest
