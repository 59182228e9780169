// The find benchmark mode (--bench-find): times searching one file for a text as the editor
// searches a large document (plain, ignoring case, each search on from the last hit): the whole
// search, the first hit and each further hit, judged for documents of 900 MiB or more:
//
//   document length       first hit at most    each further hit at most
//   10 GiB or more        35,000 ms            1.0 ms
//   4 GiB or more         30,000 ms            1.0 ms
//   900 MiB or more       10,000 ms            1.0 ms
//
// Beside ours the report times `grep -c -i -F` and `rg -c -i -F` (search), `grep -m1 -i -F`
// (first hit) and, for a compressed file, its own tool (`gzip -dc`, ...) against our decompression.
#pragma once

#include <cstdint>
#include <string>

struct ModeRunArgs;

// 1 when the run passed; `report` (may be null) receives the report.
int RunBenchFind(const std::string& file, const std::string& pattern, int64_t repeats, std::string* report);

// The first-hit target in ms for a document of that many characters; -1 when none applies.
int64_t FindFirstHitTargetMs(int64_t documentLength);

int64_t RunBenchFindMode(const ModeRunArgs& args, std::string* detail);
