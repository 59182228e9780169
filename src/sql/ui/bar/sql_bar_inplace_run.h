// The SQL bar's in-place road: the query parsed at once (an error shows before anything runs);
// a tab of fewer than 12,000 data rows filtered at once; a larger one filtered on a worker over
// a read snapshot of its text (or, for a JSON, NDJSON or Parquet grid, a reader of its rows
// of its own), as the tab's background operation ("Running query…"), while the window goes on. The result is installed only for the request that started it: an edit of
// the tab meanwhile, Esc or a newer query give "Query canceled.". GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

inline constexpr int64_t kInPlaceSqlWorkerRows = 12000;

// Filters the session by the query; the outcome goes to the bar's status text. 0 when the filter
// cannot answer it (SQL it does not read, or a table other than the tab): the engine's then.
int StartInPlaceSqlRun(EditorSession* session, const std::u16string& query);
// 1 while a worker filter of the bar runs.
int InPlaceSqlRunActive();
// Asks the running worker filter to stop (nothing when none runs).
void CancelInPlaceSqlRun();
