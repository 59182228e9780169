/* The stand-in whose only use is its name: libduckdb.so, the engine this scope needs. */
