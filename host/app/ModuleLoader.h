#pragma once
// Loads the module with dlopen and calls its three exports; unloads it when destroyed
// (calling LibExit first when the host has not).
#include "module/LotesSeparacao.h"

#include <QString>
#include <optional>

class ModuleLoader {
public:
    // Raises std::runtime_error with dlerror's text when the library or an export is missing.
    explicit ModuleLoader(const QString& path);
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // The failure the module's start-up (run while loading it) left, if any.
    const std::optional<QString>& startUpError() const { return startUpError_; }

    // Each returns the module's failure, if any (taken from the default database session).
    std::optional<QString> dbSync(void* databaseHandle);
    std::optional<QString> openScreen(bool modal);
    std::optional<QString> libExit();
    // A failure the module left since the last call (an error of one of its screens'
    // handlers, reported without a user), if any.
    std::optional<QString> takePendingError();

private:
    void* library_ = nullptr;
    DBSyncFunction dbSync_ = nullptr;
    ExFSeparacaoLotesFunction openScreen_ = nullptr;
    LibExitFunction libExit_ = nullptr;
    bool exited_ = false;
    std::optional<QString> startUpError_;
};

// The module beside the running program.
QString defaultModulePath();
