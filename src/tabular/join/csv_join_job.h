// The join job of the Join Files wizard: both sides' descriptions, the keys and join type, their
// data lines, the worker that joins them as background operation 9 and the result.
//
// Road: peek both sides (CsvPeekFile), set keys and type, CsvJoin_ApplySuffixes, then either
// CsvJoin_PrepareJobLines and CsvStartHashJoinThread (lines read on the calling thread), or
// CsvStartJoinWorkerLoadingFiles (files read by the worker, so a large side never holds up the
// window). The worker posts its events to the job's eventWindow with the job's address; the
// receiver touches the lines and the result only after the done or failed event. GUI thread
// except the worker.
//
//   Event_CsvJoinProgress  0 when the worker starts, 100 right before Event_CsvJoinDone
//   Event_CsvJoinDone      the join ended (result.ok, or an error code)
//   Event_CsvJoinFailed    canceled, or another operation took the tab's token
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/document/background/worker_events.h"
#include "tabular/fields/csv_table_info.h"
#include "tabular/join/csv_hash_join.h"
#include "tabular/join/csv_join_lines.h"

// Ids of their own (the paste worker has 0x1000f..0x10011).
enum CsvJoinEventId : int {
  Event_CsvJoinProgress = 0x10048,
  Event_CsvJoinDone = 0x10049,
  Event_CsvJoinFailed = 0x1004a,
};

struct CsvJoinJob {
  CsvTableInfo left, right;
  int64_t leftKey = 0, rightKey = 0;
  int64_t joinType = 0;  // CsvJoinType; 0 joins like inner
  int64_t token = 0;
  std::mutex mutex;      // held by the worker while it loads and joins
  CsvJoinLines leftLines, rightLines;
  int64_t linesPrepared = 0;
  CsvJoinResult result;
  int eventWindow = WorkerEventWindow;
  // Sides the worker still has to read from their files (the wizard's road).
  bool leftOnWorker = false, rightOnWorker = false;
  // The wizard's road reads the lines again at every start: the worker lets them go once joined,
  // so they never stand beside the result tab's text.
  bool dropLinesAfterJoin = false;
  std::atomic<int> workerRunning{0};

  CsvJoinJob() = default;
  CsvJoinJob(const CsvJoinJob&) = delete;
  CsvJoinJob& operator=(const CsvJoinJob&) = delete;
  // Waits for a worker that still runs (it stops at its next row once its token is canceled).
  ~CsvJoinJob();
};

// Tests only: called by the worker before it takes the job's mutex (to hold it at its start).
inline std::function<void()> G_CsvJoinWorkerHold;

// Loads both sides' data lines (an open tab's text where one holds the path). 1 when both loaded.
int CsvJoin_PrepareJobLines(CsvJoinJob* job);
// Starts the worker over prepared lines under a new kind-9 token. 0 without prepared lines (no
// token taken) or when no thread starts (the caller then ends the operation with job->token).
int CsvStartHashJoinThread(CsvJoinJob* job);
// The wizard's start: sides open in a tab are copied now, the others are read by the worker
// before it joins (a file it cannot read ends the join with error 2, memory running out with 1).
int CsvStartJoinWorkerLoadingFiles(CsvJoinJob* job);
// The worker's body.
void CsvJoinWorker(CsvJoinJob* job);

// Left names that also name a right column, in left order (key columns included).
int64_t CsvJoin_FindColumnCollisions(const CsvJoinJob* job, std::vector<std::u16string>& names);
// Every left name that names a right column gets leftSuffix, every right name that names a left
// column rightSuffix (both compared as they were before).
void CsvJoin_ApplySuffixes(CsvJoinJob* job, std::u16string_view leftSuffix, std::u16string_view rightSuffix);
