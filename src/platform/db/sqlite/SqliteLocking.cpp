#include "SqliteLocking.h"

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

// Why the guarantee holds:
//  - An open-file-description lock belongs to the open file description, not to the
//    process: closing another descriptor of the same file (a dialog's, a plug-in's) leaves
//    it in place. It is released only when the last descriptor of its description closes.
//  - OFD locks and classic record locks conflict with each other, so processes that still
//    use classic locks (the sqlite3 command line, another program) see ours and we see
//    theirs.
//  - SQLite counts locks per file and per process (its inode table) and may take a lock
//    through one connection's descriptor and release it through another's. Classic locks
//    do not mind; OFD locks would, since two descriptions of one file conflict even in one
//    process. So every lock of a file goes through one description per file, opened here
//    and closed here alone, when SQLite has closed its last descriptor of that file.
//    SQLite never holds a lock on a file it has no descriptor of, so no lock is lost then.
//  - The -shm file is opened once per process and file by SQLite and locked through that
//    one descriptor; it takes the same path, as does everything SQLite opens.
//  - F_OFD_* requires l_pid to be 0; F_OFD_GETLK reports -1 as the owner. SQLite reads
//    only the lock type of a F_GETLK answer, never the pid.
//  - A file deleted and created again may get the inode of the old one: the entry of a
//    file is removed when its last SQLite descriptor closes, so a new file never meets
//    the description of an old one.

namespace dbaccess::sqlite {

namespace {

using OpenCall = int (*)(const char*, int, int);
using CloseCall = int (*)(int);
using FcntlCall = int (*)(int, int, ...);

OpenCall realOpen = nullptr;
CloseCall realClose = nullptr;
FcntlCall realFcntl = nullptr;
bool installed = false;

struct FileKey {
    dev_t dev;
    ino_t ino;
    bool operator<(const FileKey& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

// One file SQLite has open: how many of its descriptors refer to it, and the description
// every lock of the file goes through (opened on first lock).
struct LockedFile {
    int descriptors = 0;
    int lockFd = -1;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<int, FileKey> keyOfFd;
    std::map<FileKey, LockedFile> files;
};

// Never destroyed: SQLite may close files while the process exits.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

// Records a regular file's descriptor. Caller holds the mutex.
LockedFile* track(Registry& r, int fd) {
    if (auto it = r.keyOfFd.find(fd); it != r.keyOfFd.end()) return &r.files[it->second];
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const FileKey key{st.st_dev, st.st_ino};
    r.keyOfFd.emplace(fd, key);
    LockedFile& file = r.files[key];
    ++file.descriptors;
    return &file;
}

// A description of its own for the file behind fd: reopened through /proc so it may take
// write locks whatever fd's access mode, else a duplicate of fd (same description, which
// then stays alive as long as we hold the duplicate).
int openLockDescription(int fd) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    int lockFd = realOpen(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY, 0);
    if (lockFd < 0) lockFd = realOpen(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0);
    if (lockFd < 0) lockFd = realFcntl(fd, F_DUPFD_CLOEXEC, 0);
    return lockFd;
}

int lockingOpen(const char* path, int flags, int mode) {
    const int fd = realOpen(path, flags, mode);
    if (fd >= 0) {
        Registry& r = registry();
        const std::lock_guard guard(r.mutex);
        track(r, fd);
    }
    return fd;
}

int lockingClose(int fd) {
    int lockFdToClose = -1;
    {
        Registry& r = registry();
        const std::lock_guard guard(r.mutex);
        if (auto it = r.keyOfFd.find(fd); it != r.keyOfFd.end()) {
            const auto file = r.files.find(it->second);
            r.keyOfFd.erase(it);
            if (file != r.files.end() && --file->second.descriptors <= 0) {
                lockFdToClose = file->second.lockFd;
                r.files.erase(file);
            }
        }
    }
    if (lockFdToClose >= 0) realClose(lockFdToClose);
    return realClose(fd);
}

int lockingFcntl(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);
    va_end(args);
    int ofdCmd = 0;
    switch (cmd) {
    case F_SETLK:
        ofdCmd = F_OFD_SETLK;
        break;
    case F_SETLKW:
        ofdCmd = F_OFD_SETLKW;
        break;
    case F_GETLK:
        ofdCmd = F_OFD_GETLK;
        break;
    default:
        // SQLite passes an int or a pointer; both travel in one register on Linux.
        return realFcntl(fd, cmd, arg);
    }
    int lockFd = -1;
    {
        Registry& r = registry();
        const std::lock_guard guard(r.mutex);
        LockedFile* file = track(r, fd);
        if (!file) {
            errno = EBADF;
            return -1;
        }
        if (file->lockFd < 0) file->lockFd = openLockDescription(fd);
        lockFd = file->lockFd;
    }
    // The description stays open while the caller's descriptor does, so the call runs
    // outside the mutex (a waiting lock must not hold up other files).
    if (lockFd < 0) return -1;
    auto* lock = static_cast<struct flock*>(arg);
    struct flock ofd = *lock;
    ofd.l_pid = 0;
    const int rc = realFcntl(lockFd, ofdCmd, &ofd);
    if (rc == 0 && cmd == F_GETLK) *lock = ofd;
    return rc;
}

bool install() {
    sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
    if (!vfs || vfs->iVersion < 3 || !vfs->xSetSystemCall || !vfs->xGetSystemCall) return false;
    // Linux refuses an OFD request with EINVAL where it has none; check before relying on it.
    realOpen = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
    realClose = reinterpret_cast<CloseCall>(vfs->xGetSystemCall(vfs, "close"));
    realFcntl = reinterpret_cast<FcntlCall>(vfs->xGetSystemCall(vfs, "fcntl"));
    if (!realOpen || !realClose || !realFcntl) return false;
    const int probe = realOpen("/proc/self/exe", O_RDONLY | O_CLOEXEC, 0);
    if (probe < 0) return false;
    struct flock query{};
    query.l_type = F_RDLCK;
    query.l_whence = SEEK_SET;
    const bool ofdWorks = realFcntl(probe, F_OFD_GETLK, &query) == 0;
    realClose(probe);
    if (!ofdWorks) return false;
    // The three calls change together: the registry must see every open and close of
    // the descriptors whose locks it serves.
    const auto set = [vfs](const char* name, auto fn) {
        return vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(fn)) == SQLITE_OK;
    };
    if (!set("open", &lockingOpen) || !set("close", &lockingClose) || !set("fcntl", &lockingFcntl)) {
        vfs->xSetSystemCall(vfs, nullptr, nullptr); // every call back to its default
        return false;
    }
    return true;
}

// Installs as soon as the access layer is loaded, before a host opens its first file.
[[gnu::constructor]] void installAtLoad() {
    installLockingThatSurvivesForeignCloses();
}

} // namespace

bool installLockingThatSurvivesForeignCloses() {
    static std::once_flag once;
    std::call_once(once, [] { installed = install(); });
    return installed;
}

bool lockingSurvivesForeignCloses() {
    return installed;
}

} // namespace dbaccess::sqlite
