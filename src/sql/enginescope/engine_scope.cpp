// The analytical engine's lookup scope: a library with no code of its own but the program's
// operator new (the same file the executable is built with), whose list of needed libraries is
// the process allocator, the C++ and C runtimes and then the engine (libduckdb.so, found beside
// this file). The engine's loader opens this library with RTLD_DEEPBIND (sql/engine/duckdb_api.cpp),
// so that the engine's own calls to itself, some 29,000 of them bound as they are first made,
// are found after these few libraries instead of after every library the program links. What
// the engine calls outside itself binds to the very same libraries as before: the allocator's
// malloc and free, the program's operator new and delete, the one C and C++ runtime.
//
// The marker below lets the loader tell this library from any other of the same name.
extern "C" __attribute__((visibility("default"))) int QuorvexEngineScope() { return 1; }
