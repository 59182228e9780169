// The open-time benchmark mode (--bench-open-time): how long one file takes to open the way the
// program shows it — a Parquet or JSON Lines file as its grid, a compressed file decompressed
// into a temp backing file that is then mapped (each phase timed, the backing file deleted), any
// other file mapped as a document with its line index. Passes whenever the file opened; the
// report (and, when asked, a JSON file) gives the times with two decimals, and beside them the
// outside tool for the same work: `wc -l`, or the decompressor into a file with `cp` of its
// output as the write floor.
#pragma once

#include <string>

struct ModeRunArgs;

// 1 when the file opened; `report` (may be null) receives the report on every path.
int RunBenchOpenTime(const std::string& file, const std::string& jsonPath, std::string* report);
int64_t RunBenchOpenTimeMode(const ModeRunArgs& args, std::string* detail);
