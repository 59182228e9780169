// The benchmark suite mode (--bench-suite): six headline figures over a corpus of large files in
// one run — opening the main CSV file, reading every line of it, the peak resident set, a plain
// search of the log, sorting the CSV by its second column, and an inner join of the first 10,000
// rows of the two CSV files — as key=value lines and a JSON file, each beside the outside tool a
// user would pick (wc -l, grep -c -F, sort, the analytical engine).
//
// The corpus is bench/corpus/ under $QUORVEX_DEVROOT (else the current folder): csv_100mb.csv,
// csv_100mb_join.csv and log_100mb.log, or under "--profile full" csv_1gb.csv, csv_1gb_join.csv and
// log_2gb.log (bench/make-bench-corpus.sh writes them). A missing file is replaced by a small
// generated one in the private temp folder ("fallback=1"), except under "full", where it is an
// error. A figure that could not be measured is -1.00 with "<figure>_error=" and fails the run.
//
// The search looks for --pattern as plain text; without one, for what its log holds: "NEEDLE" in
// the generated log (the log benchmarks' dataset, "token=NEEDLE" on every 40th line), "ERROR" in
// any other. A search that finds nothing fails the run ("regex_filter_error=no_matches").
#pragma once

#include <cstdint>
#include <string>

struct ModeRunArgs;

struct BenchSuiteInputs {
  std::string mainFile, secondFile, logFile, pattern, jsonPath, profile;
};

// The generated fallback files (written when missing, reused when there): the main CSV of 50,000
// rows, the join side of 50,000 rows and the 8 MiB log dataset of selfcheck/logs/log_bench_dataset.h
// (103,468 lines; a file there that is not that dataset is written anew). 1 when the file is there.
int WriteSuiteFallbackCsv(const std::string& path);
int WriteSuiteFallbackJoinCsv(const std::string& path);
int WriteSuiteFallbackLog(const std::string& path);

// 1 when the run passed; `report` (may be null) receives the report on every path.
int RunBenchSuite(const BenchSuiteInputs& inputs, std::string* report);
int64_t RunBenchSuiteMode(const ModeRunArgs& args, std::string* detail);
