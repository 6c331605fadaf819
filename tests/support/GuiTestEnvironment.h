#pragma once
// One QApplication for a whole test program, made before any test runs, as a Qt host
// has one: the module then never creates (or deletes) its own. Including this header
// registers it.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace guitest {

class GuiTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QCoreApplication::instance() == nullptr) app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "lotes_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

inline const auto* const guiEnvironment = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

} // namespace guitest
