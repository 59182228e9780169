// Benchmarks run from build/bench, where the analytical engine's loader does not look: they use
// the build's copy beside the program (QUORVEX_BIN_DIR), unless the environment names another.
// Header-only; the including target defines QUORVEX_BIN_DIR.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace BenchMain {

inline const bool kBuiltEngineChosen = [] {
  if (!std::getenv("QUORVEX_DUCKDB_LIB")) setenv("QUORVEX_DUCKDB_LIB", QUORVEX_BIN_DIR "/libduckdb.so", 1);
  return true;
}();

// Where the engine's side of a comparison writes its result ("COPY (...) TO '<this>'"): a file of
// this process alone, made at the first call in $TMPDIR (else /tmp) and removed at exit. Never a
// shared path such as /dev/null: the engine locks the file it writes, so two benchmarks writing
// one path at once fail.
inline const std::string& EngineSinkPath() {
  static char path[4096];
  static const std::string made = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::snprintf(path, sizeof path, "%s/quorvex-engine-sink-XXXXXX.csv", tmp && *tmp ? tmp : "/tmp");
    const int fd = mkstemps(path, 4);
    if (fd < 0) {
      std::fprintf(stderr, "cannot make a private file for the engine's output in %s\n", tmp && *tmp ? tmp : "/tmp");
      std::exit(1);
    }
    ::close(fd);
    std::atexit([] { std::remove(path); });
    return std::string(path);
  }();
  return made;
}

}  // namespace BenchMain
