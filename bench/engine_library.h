// Benchmarks run from build/bench, where the analytical engine's loader does not look: they use
// the build's copy beside the program (QUORVEX_BIN_DIR), unless the environment names another.
// Header-only; the including target defines QUORVEX_BIN_DIR.
#pragma once

#include <cstdlib>

namespace BenchMain {

inline const bool kBuiltEngineChosen = [] {
  if (!std::getenv("QUORVEX_DUCKDB_LIB")) setenv("QUORVEX_DUCKDB_LIB", QUORVEX_BIN_DIR "/libduckdb.so", 1);
  return true;
}();

}  // namespace BenchMain
