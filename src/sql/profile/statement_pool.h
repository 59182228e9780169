// Independent statements of one run, spread over several connections of one database.
//
// The engine runs every statement with its whole thread pool, but a statement over a table in
// memory rarely keeps every core busy: its final merge is narrow and small scans end early.
// Statements that need nothing of each other therefore go faster side by side on a few
// connections of the same database (a connection runs one statement at a time).
//
// RunStatementPool runs task(connection, place, i) for i = 0..count-1, each exactly once, on up
// to `width` connections: the first is the caller's, the others are opened on the database for
// the call and closed again. Tasks start in index order. The calling thread runs none of them: it
// reports each start to onStart in index order (on the calling thread, so progress callbacks
// keep their thread) and watches the cancel flag; once it is set, no further task starts and
// every running statement is interrupted through its place.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "sql/engine/duckdb_memory.h"

using StatementTask = std::function<void(duckdb_connection connection, DuckDbConnectionPlace& place, int64_t index)>;
using StatementStartFn = std::function<void(int64_t index)>;

// false when the cancel flag stopped the pool (tasks not started are skipped); true otherwise.
bool RunStatementPool(const DuckDbInstance& instance, int64_t count, int width, const StatementTask& task,
                      const StatementStartFn& onStart, const std::atomic<int64_t>* cancel);
