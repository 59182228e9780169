// The background line diff's worker thread: maps two files read-only, walks them with the line
// diff (search/diff/line_diff.h), groups the blocks into hunks (search/diff/diff_hunk_builder.h) and
// reports through worker events (core/document/background/worker_events.h):
//   Event_DiffProgress  percent of the bytes of both files behind the walk, at most once per 256
//                       lines and at most every 50 ms;
//   Event_DiffDone      the DiffResult (the receiver owns it), also when a file cannot be opened
//                       (the result's error then says which);
//   Event_DiffCanceled  the token, when the run stopped being current (a new operation, Esc,
//                       shutdown) before it finished.
// The worker owns its task, both mappings and the result until it posts; it reads the
// background-operation token (kind 8) at every line and never touches a session or GUI state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/document/background/worker_results.h"

struct WorkerHandle;

struct DiffTask {
  int64_t token = 0;             // >= 1
  SessionRequestStamp stamp;     // the session that receives the results, with its generation
  std::string pathA, pathB;
  int64_t contextLines = 2;
  int64_t cap = 4000;            // hunks the result keeps
};

inline constexpr int64_t kDiffHunkCap = 4000;
inline constexpr int64_t kDiffContextLines = 2;
inline constexpr int64_t kDiffProgressLines = 256;
inline constexpr int64_t kDiffProgressMs = 50;

// Tests: runs on the worker thread before its first look at the token (empty: nothing).
inline std::function<void()> G_DiffWorkerHold;

// 1 when the thread was started, else 0 (an empty path, a token below 1, no thread).
int StartDiffWorker(const std::string& pathA, const std::string& pathB, int64_t contextLines, int64_t cap,
                    const SessionRequestStamp& stamp, int64_t token);

// The thread body (tests run it on their own thread). `handle` may be null.
void DiffWorkerThread(std::unique_ptr<DiffTask> task, WorkerHandle* handle);

// Ends a run that did not complete: frees the result and the task, posts Event_DiffCanceled.
void DiffWorker_PostDone(int64_t token, std::unique_ptr<DiffTask> task, std::unique_ptr<DiffResult> result);
