// Loads and unloads the module N times in one process, with DBSync and LibExit each
// time, for a leak check under valgrind.
#include "host/db/HostDatabase.h"
#include "module/LotesSeparacao.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <QApplication>
#include <cstdio>
#include <dlfcn.h>

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 50;
    QApplication app(argc, argv);
    auto connection = dbaccess::sqlite::SqliteConnection::open(QStringLiteral(":memory:"));
    hostdb::installSchema(*connection);
    dbaccess::DatabaseHandle handle(dbaccess::Session::defaultSession(), connection);
    for (int i = 0; i < cycles; ++i) {
        void* library = dlopen(LOTES_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "%s\n", dlerror());
            return 1;
        }
        reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync"))(nullptr, &handle, nullptr);
        reinterpret_cast<LibExitFunction>(dlsym(library, "LibExit"))();
        dlclose(library);
        if (auto error = dbaccess::Session::defaultSession().takePendingError()) {
            std::fprintf(stderr, "cycle %d: %s\n", i, error->toLocal8Bit().constData());
            return 1;
        }
    }
    std::printf("%d cycles\n", cycles);
    return 0;
}
