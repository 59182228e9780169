// The core benchmark mode (--bench-core, --bench-core-smoke): opening, searching and filtering a
// generated log at two sizes (256 and 1024 MiB; smoke 32 and 128 MiB), reported as a CSV row and
// two JSON objects per size in the benchmark folder, each size beside `wc -l`, `grep` and `rg`.
// A smoke run judges every size (limits grow with the size); any probe that could not measure
// fails a run. Datasets are kept in the folder and reused while they are the generator's files.
#pragma once

#include <cstdint>
#include <string>

struct ModeRunArgs;

// 1 when the run passed; `report` (may be null) receives the report.
// The datasets it generates are removed at the end unless `keepData` (a kept one is reused).
int RunBenchCore(const std::string& outputPath, bool smoke, std::string* report, bool keepData = false);
int64_t RunBenchCoreMode(const ModeRunArgs& args, std::string* detail);
