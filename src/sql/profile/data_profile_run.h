// The profile run itself, on the thread that calls it; DataProfile_Run runs it on a thread of its
// own and watches the caller's cancel flag (data_profile_run.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "sql/profile/data_profile.h"

struct DuckDbConnectionPlace;

// Told the columns' names and types once they are known, before the progress report of 50.
using DataProfileListedFn = void (*)(const std::vector<ColumnProfile>& columns, void* data);

// Fastest: the passes over all columns where they take the file (column_passes.h), else a
// statement per column; PerColumn: always a statement per column (the passes' checks compare).
enum class DataProfileRoad { Fastest, PerColumn };

// The run as DataProfile_Run describes it, except that everything happens on this thread: the
// cancel flag is read before every statement, and a caller that wants a running statement
// stopped sets the flag and then interrupts it through connectionPlace.
int DataProfileRunHere(const DataProfileOptions& options, DataProfileResult& result, DataProfileProgressFn progress,
                       const std::atomic<int64_t>* cancel, void* data, DuckDbConnectionPlace* connectionPlace,
                       DataProfileListedFn listed, DataProfileRoad road = DataProfileRoad::Fastest);
