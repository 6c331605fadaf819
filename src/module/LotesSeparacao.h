#pragma once
// The module's public interface: the three functions a host calls, with C linkage.
//
// Call them from the host's user-interface thread, in this order: DBSync with the
// handle of the host's open connection, Ex_F_SeparacaoLotes as often as the user opens
// the screen, LibExit once before unloading the library.
//
// Errors: the functions return nothing and never let an exception escape, so a host
// in any language survives a failure. A failure is left in the process's default
// database session; a C++ host reads it right after the call:
//
//     if (auto error = dbaccess::Session::defaultSession().takePendingError()) ...
//
// The database handle is a dbaccess::DatabaseHandle* (see platform/db/Database.h):
// the host's connection together with the session that owns it.
//
// Hosts without a user: a host that nobody can answer (no display, a script, a printout)
// sets the Qt property named LOTES_NON_INTERACTIVE_PROPERTY to true on its
// QCoreApplication before loading the module. The module then never waits for a click:
// its message boxes go to standard error, an error is also left as the pending error
// above (start-up errors too, to be read right after loading the library), and a window
// that would wait for an answer fails the call instead.
#define LOTES_NON_INTERACTIVE_PROPERTY "lotesNonInteractive"

#ifdef __cplusplus
extern "C" {
#endif

// application: ignored. databaseHandle: a dbaccess::DatabaseHandle*. reserved: ignored.
void DBSync(void* application, void* databaseHandle, void* reserved);

// application: ignored. modal: non-zero shows the screen modally (the call returns when
// it closes); zero shows it and returns at once.
void Ex_F_SeparacaoLotes(void* application, unsigned char modal);

void LibExit(void);

// The types of the three functions, for a host that resolves them with dlsym.
typedef void (*DBSyncFunction)(void*, void*, void*);
typedef void (*ExFSeparacaoLotesFunction)(void*, unsigned char);
typedef void (*LibExitFunction)(void);

#ifdef __cplusplus
}
#endif
