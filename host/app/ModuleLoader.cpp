/*
 * Keeps the module's library loaded and turns its exports into calls that return an error text.
 * Failures travel through the pending error of the default database session, so each call empties
 * it first and reads it afterwards; an older error is never blamed on the new call.
 */
#include "ModuleLoader.h"

#include "platform/db/Session.h"

#include <QCoreApplication>
#include <dlfcn.h>
#include <stdexcept>

namespace {

template <typename F> F resolve(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    if (!symbol) throw std::runtime_error(std::string("The module does not export ") + name);
    return reinterpret_cast<F>(symbol);
}

std::optional<QString> takeError() {
    return dbaccess::Session::defaultSession().takePendingError();
}

} // namespace

QString defaultModulePath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/liblotes_separacao.so");
}

ModuleLoader::ModuleLoader(const QString& path) {
    takeError();
    library_ = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) throw std::runtime_error(std::string("Cannot load the module: ") + dlerror());
    try {
        dbSync_ = resolve<DBSyncFunction>(library_, "DBSync");
        openScreen_ = resolve<ExFSeparacaoLotesFunction>(library_, "Ex_F_SeparacaoLotes");
        libExit_ = resolve<LibExitFunction>(library_, "LibExit");
    } catch (...) {
        // The destructor does not run when the constructor throws, so the library is closed here.
        dlclose(library_);
        throw;
    }
    startUpError_ = takeError();
}

ModuleLoader::~ModuleLoader() {
    // Must run before dlclose, which may unmap the module's code; it does nothing if the host
    // already called it.
    libExit();
    takeError();
    dlclose(library_);
}

std::optional<QString> ModuleLoader::dbSync(void* databaseHandle) {
    takeError();
    dbSync_(nullptr, databaseHandle, nullptr);
    return takeError();
}

std::optional<QString> ModuleLoader::openScreen(bool modal) {
    takeError();
    openScreen_(nullptr, modal ? 1 : 0);
    return takeError();
}

std::optional<QString> ModuleLoader::takePendingError() {
    return takeError();
}

std::optional<QString> ModuleLoader::libExit() {
    if (exited_) return std::nullopt;
    // Set before the call, so LibExit runs at most once.
    exited_ = true;
    takeError();
    libExit_();
    return takeError();
}
