// Loads and unloads the module N times in one process as a host does all day: DBSync,
// the screen opened without waiting and closed, opened modally and closed, LibExit,
// dlclose. After a warm-up it checks that open descriptors do not grow and, unless told
// otherwise, that resident memory stays within a small bound; run under valgrind or
// LeakSanitizer it also shows what leaked.
//
//     module_load_cycle CYCLES [--memory-bound-mb N]   (N = 0: no memory check)
#include "host/db/HostDatabase.h"
#include "module/LotesSeparacao.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

QWidget* lotScreen() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("F_SeparacaoLotes") && w->isVisible()) return w;
    }
    return nullptr;
}

long openDescriptors() {
    return long(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool failed(int cycle, const char* step) {
    if (auto error = dbaccess::Session::defaultSession().takePendingError()) {
        std::fprintf(stderr, "cycle %d, %s: %s\n", cycle, step, error->toLocal8Bit().constData());
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 100;
    long memoryBoundMiB = 24;
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--memory-bound-mb") == 0) memoryBoundMiB = std::atol(argv[i + 1]);
    }
    QApplication app(argc, argv);
    auto connection = dbaccess::sqlite::SqliteConnection::open(QStringLiteral(":memory:"));
    hostdb::installSchema(*connection);
    hostdb::DemoOptions demo;
    demo.lots = 20;
    hostdb::loadDemoData(*connection, demo);
    dbaccess::DatabaseHandle handle(dbaccess::Session::defaultSession(), connection);

    const int warmUp = std::min(10, cycles / 2);
    long descriptorsAfterWarmUp = 0, residentAfterWarmUp = 0;
    for (int i = 0; i < cycles; ++i) {
        void* library = dlopen(LOTES_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "%s\n", dlerror());
            return 1;
        }
        reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync"))(nullptr, &handle, nullptr);
        if (failed(i, "DBSync")) return 1;
        const auto open = reinterpret_cast<ExFSeparacaoLotesFunction>(dlsym(library, "Ex_F_SeparacaoLotes"));

        open(nullptr, 0); // shown, the call returns at once
        if (failed(i, "modeless screen")) return 1;
        QWidget* screen = lotScreen();
        if (!screen) {
            std::fprintf(stderr, "cycle %d: the screen did not come up\n", i);
            return 1;
        }
        QApplication::processEvents();
        screen->close();
        QApplication::processEvents();

        bool shownModally = false;
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = lotScreen()) {
                shownModally = true;
                modal->close();
            }
        });
        open(nullptr, 1); // returns when the timer has closed it
        if (failed(i, "modal screen")) return 1;
        if (!shownModally) {
            std::fprintf(stderr, "cycle %d: the modal screen did not come up\n", i);
            return 1;
        }

        reinterpret_cast<LibExitFunction>(dlsym(library, "LibExit"))();
        if (failed(i, "LibExit")) return 1;
        dlclose(library);
        QApplication::processEvents();
        if (i + 1 == warmUp) {
            descriptorsAfterWarmUp = openDescriptors();
            residentAfterWarmUp = residentKiB();
        }
    }
    const long descriptors = openDescriptors();
    const long grownKiB = residentKiB() - residentAfterWarmUp;
    std::printf("%d cycles; after the first %d: descriptors %ld -> %ld, resident memory %+ld KiB\n", cycles,
                warmUp, descriptorsAfterWarmUp, descriptors, grownKiB);
    if (descriptors > descriptorsAfterWarmUp) {
        std::fprintf(stderr, "open descriptors grew from %ld to %ld\n", descriptorsAfterWarmUp, descriptors);
        return 2;
    }
    if (memoryBoundMiB > 0 && grownKiB > memoryBoundMiB * 1024) {
        std::fprintf(stderr, "resident memory grew by %ld KiB (bound %ld MiB)\n", grownKiB, memoryBoundMiB);
        return 2;
    }
    return 0;
}
