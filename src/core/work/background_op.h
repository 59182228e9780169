// The background-operation token of the active tab.
//
// At most one long operation runs for the active tab at a time: a time-sliced step on the GUI
// thread (open, find, Find All, line filter) or a worker (find/replace in files, CSV sort and
// join, diff, batch conversion, a very large paste). Each start draws a new token; steps, workers and arriving
// results compare their token with the current one and stop, or are dropped, when it moved on or
// a cancel was requested.
//
//   Idle (kind 0) --BeginBackgroundOp--> Running(kind, token) --Esc--> Cancel requested
//        ^                                   |                              |
//        +------ EndBackgroundOp(token or 0) +------------------------------+
//
// A second BeginBackgroundOp while one runs makes the old token stale. The record is written on
// the GUI thread; workers only read the counter, the kind and the cancel flag, which are atomics
// so that a worker's poll is never a data race.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct EditorSession;

enum BackgroundOpKind : int {
  kOpNone = 0,
  kOpAsyncOpen = 1,
  kOpFind = 2,
  kOpFindAll = 3,
  kOpFindInFiles = 4,
  kOpReplaceInFiles = 5,
  kOpLineFilter = 6,
  kOpCsvSort = 7,
  kOpDiff = 8,
  kOpCsvJoin = 9,
  kOpBatchConvert = 10,
  kOpPaste = 11,
  kOpLevelFilter = 12,  // the log level filter's (or level navigation's) scan of a large text
  kOpSqlQuery = 13,     // the SQL bar's query on the analytical engine (a worker)
  kOpCsvBulk = 14,      // a bulk row operation of the CSV grid rewriting a big document (a worker)
  kOpCsvCopy = 15,      // the CSV grid's copy of a block of millions of cells (a worker)
};

struct TabContext {
  EditorSession* activeSession = nullptr;
  std::atomic<int64_t> tokenCounter{0};
  std::atomic<int> runningKind{kOpNone};
  std::atomic<int> cancelRequested{0};
  int64_t cancelTimeMs = 0;  // elapsed-time clock; 0 = none
  int redrawRequested = 0;
};

// The active-tab record; null while no tab exists (headless runs use the mirror only).
inline TabContext* G_ActiveTab = nullptr;
// The running kind for code paths without a tab record.
inline std::atomic<int> G_RunningBackgroundKind{kOpNone};

// The program's elapsed-time clock in milliseconds; tests replace it.
using ElapsedMsClock = int64_t (*)();
int64_t SystemElapsedMs();
inline ElapsedMsClock G_ElapsedMsClock = SystemElapsedMs;

int64_t BeginBackgroundOp(int kind);
int IsBackgroundOpStale(int64_t token);
// With a negative second argument the first is the token, the kind is 4 (Find in Files), and a
// requested cancel answers 0.
int IsBackgroundOpKind(int64_t kind, int64_t token);
int EndBackgroundOp(int64_t token);
// Whether the operation of `kind` with `token` still runs and was not cancelled (the test the
// folder walks of workers poll).
int IsBackgroundOpStillCurrent(int kind, int64_t token);
int IsBackgroundOpRunning();
int ClearBackgroundOpState();

// Cancel-latency history: the time from a cancel request to the end of that operation.
inline constexpr size_t kMaxCancelLatencies = 256;
// Starts timing a cancel for (kind, token) unless that one is already timed.
void StartCancelLatencyMeasurement(int kind, int64_t token);
int RecordCancelLatency(int kind, int64_t token);
const std::vector<int64_t>& CancelLatencies();

// Esc on the active tab: sets the cancel flag and its time, and starts the latency measurement
// for the running kind and `token` (the running task's token).
void RequestBackgroundCancel(int64_t token);

// The timer-2 step (every 16 ms, right after the deferred-job pump) with the active session:
// flushes queued edits, runs one step of the running GUI-thread operation, advances the
// session's highlighting, writes its preview, warms the Markdown renderer once per run and
// checks the document for changes on disk. The steps are late-bound: the modules that own them
// fill these slots, and an empty slot is skipped.
struct BackgroundStepSlots {
  std::function<void()> flushEditQueue;
  std::function<void()> updateStallStatistics;
  std::function<void()> stepAsyncOpen;       // kind 1
  std::function<void()> stepBackgroundFind;  // kind 2
  std::function<void()> stepFindAll;         // kind 3
  std::function<void()> stepLineFilter;      // kind 6
  std::function<void()> stepLevelFilter;     // kind 12
  std::function<void()> stepCsvBulk;         // kind 14: its progress and, once done, its result
  std::function<void()> stepCsvCopy;         // kind 15: its progress and, once done, the clipboard
  std::function<void(EditorSession*)> advanceHighlighting;
  std::function<void(EditorSession*)> writePreview;  // the tab's preview writes what is due
  std::function<void()> warmMarkdownRenderer;
};
inline BackgroundStepSlots G_BackgroundStepSlots;
int RunBackgroundOpStep(EditorSession* session);
// 1 when the path's extension is "md" or "markdown", letters compared without case.
int IsMarkdownFile(const std::string& path);

// Progress probes read by the self-checks.
struct AsyncProgressProbe {
  int64_t calls = 0;
  int64_t kind = 0, done = 0, total = -2;  // total -2: never called
};
inline AsyncProgressProbe G_AsyncProgressProbe;
int ResetAsyncProgressState();
int UpdateAsyncProgress(int64_t kind, int64_t done, int64_t total);
