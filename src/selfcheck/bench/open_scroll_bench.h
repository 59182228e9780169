// The open and scroll benchmark modes (--bench-open, --bench-scroll): time how fast a file opens
// and how smoothly it scrolls, report key=value lines (each ended by CR LF) and judge them:
//
//   open    900 MiB or more ............ p95 open time at most 3000 ms
//           90 MiB to 150 MiB (both in)  p95 open time at most 500 ms
//           any other size ............. no target
//   scroll  at least 1,000,000 lines asked for and scanned, not Parquet:
//           no fetch of the first pass over 16 ms
#pragma once

#include <cstdint>
#include <string>

struct ModeRunArgs;

// 1 when the run passed. `report` (may be null) receives the report.
int RunBenchOpen(const std::string& path, int64_t repeats, std::string* report);
int RunBenchScroll(const std::string& path, int64_t lines, int64_t repeats, std::string* report);

// The open-time target for a file of `size` bytes in ms; -1 when none applies.
int64_t OpenTargetMs(int64_t size);

// The mode runs for the mode table.
int64_t RunBenchOpenMode(const ModeRunArgs& args, std::string* detail);
int64_t RunBenchScrollMode(const ModeRunArgs& args, std::string* detail);
