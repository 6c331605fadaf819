// Keeps the library valid while the folder has no sources of its own.
