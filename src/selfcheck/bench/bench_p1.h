// The P1 benchmark mode (--bench-p1, --bench-p1-smoke): the data road on generated datasets of
// 256 MiB (smoke 64 MiB) written anew in the benchmark folder: filtering a log, parsing the start
// of a CSV file, sorting it (only up to 16 MiB: skipped at these sizes) and comparing two logs
// line by line, reported as CSV rows and JSON objects, beside `grep`, `rg`, `diff` and `cat`.
#pragma once

#include <cstdint>
#include <string>

struct ModeRunArgs;

// The two logs of the comparison: line n of A is an INFO event, of B the same except every 53rd
// line, an ERROR with another payload; both until A's bytes reach sizeMb MiB. 0 (and the first
// file that failed in *failed: 1 for A, 2 for B) when a file could not be written.
int WriteP1DiffPair(const std::string& pathA, const std::string& pathB, int64_t sizeMb, int* failed);

// 1 when the run passed; `report` (may be null) receives the report.
// The datasets it generates are removed at the end unless `keepData`.
int RunBenchP1(const std::string& outputPath, bool smoke, std::string* report, bool keepData = false);
int64_t RunBenchP1Mode(const ModeRunArgs& args, std::string* detail);
