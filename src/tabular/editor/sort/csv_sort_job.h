// Sorting a CSV tab by one column: the command, the cached orders, the worker and the
// completion. The document's text never moves; a sort installs a projection (csv_projections.h).
//
//   BeginAsyncCsvSort (GUI)   checks, answers at once from the installed or cached order when
//                             it can, else snapshots the rows and starts the worker
//   worker                    RunCsvSort over the snapshot (tabular/sort/csv_sort_run.h), then
//                             posts progress (Event_CsvSortProgress: the phase and the rows
//                             done), its result (Event_CsvSortDone) or cancel, all handled here
//   FinishAsyncCsvSort (GUI)  stages the result in the session's pending block and writes the
//                             status line; the next change pass publishes it
//                             (PublishStagedSessionResults)
//
// Turning an installed order of kCsvWorkerReverseRows rows or more around is a job of its own:
// its arrays leave the session and a worker reverses them, they come back as a sort's result.
//
// The job record is G_CsvSortProgress (csv_sort_record.h): at most one sort runs in the program. Only the GUI thread touches it and the sessions; the worker owns its snapshot.
#pragma once

#include <cstdint>

#include "core/document/session/editor_session.h"
#include "tabular/editor/sort/csv_sort_record.h"
#include "tabular/state/table_state.h"


// 1 when a sort started or an order was installed at once. mode: 0 automatic, 1 text, 2 numbers.
int BeginAsyncCsvSort(EditorSession* session, int64_t column, int ascending, int mode);
// The installed projection answers the request (reversed when needed): 1, else 0.
int ApplyCsvSortOrder(EditorSession* session, int64_t column, int ascending, int mode);
// The session's cached order reinstalled: 1, else 0.
int TryApplyCachedCsvSort(EditorSession* session, int64_t column, int ascending, int mode);
// The installed order becomes the session's cache (shared with the projection, not copied).
void StoreCsvSortCache(EditorSession* session);
int EnsureCsvSortCacheCapacity(EditorSession* session, int64_t viewEntries, int64_t docEntries);
// Frees and resets the job record; keepJob keeps its settings.
void ResetAsyncCsvSort(int keepJob);

// Stages the finished job's order in its session (or drops it) and reports; 0 when no job ran.
int FinishAsyncCsvSort(EditorSession* session);
// The change pass's publication of a staged sort and column filter; 1 when one was installed.
int PublishStagedSessionResults(EditorSession* session);

// Takes the sort's worker events from the core's dispatch and gives the status line the job's
// text (start-up; a job starting makes sure of them, for runs without the start-up wiring).
// Progress: the job's phase and rows done follow from the percent its worker posts. Done: the
// worker's order moves into the job record and FinishAsyncCsvSort stages it. Cancel: the job ends.
void RegisterCsvSortEvents();
// RegisterCsvSortEvents unless every kind has a handler already (a job starting: a handler that
// wraps the sort's, as a benchmark's does, stays).
void EnsureCsvSortEvents();
// Starts the worker for the job in G_CsvSortProgress; 0 when no thread could be started.
int StartCsvSortThread(EditorSession* session);
// Starts a worker that reverses an installed order taken out of its session (n view rows, m
// document rows) for the job in G_CsvSortProgress; on failure the arrays are handed back and 0
// is answered.
int StartCsvReverseThread(CsvRowArray& order, CsvRowArray& inverse, int64_t n, int64_t m, int64_t numeric);
// Reverses an order in place (a leading document row 0 stays first) and rebuilds its inverse;
// a big table in four parts at once.
void ReverseCsvSortOrder(CsvRowArray& order, CsvRowArray& inverse, int64_t n, int64_t m);
// Orders of at least this many rows are reversed on the sort worker, not the GUI thread.
inline constexpr int64_t kCsvWorkerReverseRows = 1000000;
// 1 while the job in G_CsvSortProgress reverses an installed order (cleared by ResetAsyncCsvSort).
inline int G_CsvSortJobReverses = 0;
// True when the operation with this token is no longer the current CSV sort.
int CsvSortCancelCheck(int64_t token);

// The status texts of the command.
inline constexpr char16_t kCsvSortClearFilterFirst[] = u"CSV sort: clear column filter first.";
inline constexpr char16_t kCsvSortWaitForIndexing[] = u"CSV sort: wait for filter indexing to finish.";
inline constexpr char16_t kCsvSortWaitForSort[] = u"CSV sort: wait for the current sort to finish.";
