#pragma once
// File locks that no other code of the process can drop.
//
// SQLite's unix VFS coordinates processes with POSIX record locks, which the kernel drops
// for the whole process as soon as any descriptor of the process on the same file is
// closed: a file dialog that opens and closes the database file (or its -wal or -shm) to
// show it is enough, and another process then checkpoints and deletes the WAL under our
// writes. installLockingThatSurvivesForeignCloses() replaces the VFS's open, close and
// fcntl system calls so that every lock goes through a Linux open-file-description lock
// (F_OFD_SETLK) on one descriptor per file that only this code opens and closes. See
// SqliteLocking.cpp for the conditions under which that holds.

namespace dbaccess::sqlite {

// Idempotent and thread-safe. Runs when the access layer is loaded and again before
// every connection is opened or adopted. Returns false when the VFS does not allow it
// (the stock locks stay in force then).
bool installLockingThatSurvivesForeignCloses();

// True once the replacement is in force.
bool lockingSurvivesForeignCloses();

} // namespace dbaccess::sqlite
