// The CSV sort benchmark mode: the grid's sort over the mapped file against a piece-table
// baseline, each in three phases over `repeats` runs, as a key=value report. Files above 3 MiB
// are measured on a sample of their first lines (in "QuorvexBench/" of the private temp folder).
// It always passes when the fast path runs.
#pragma once

#include <cstdint>
#include <string>

int64_t RunBenchCsvSort(const std::string& path, int64_t column, int64_t repeats, std::string* report);
