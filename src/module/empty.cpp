// Keeps the library valid while a folder has no sources of its own.
