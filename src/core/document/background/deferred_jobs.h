// The deferred-job queue: work on a document that is too slow to do at once but must not block
// typing (the log tools' indexes, and document snapshots for the snapshot check), pumped from
// the main loop's 16 ms timer for at most 3 ms per pump.
//
// A job is bound to its session by the session's two serials: a job whose session was closed
// or reset in between is retired unrun, with its state freed. The queue is a singly linked list
// sorted by priority (lower first; equal priorities keep their queueing order); a job of a kind
// already queued for the same session and document is not queued again, only moved forward when
// the new priority is lower. Per pump every pending job gets one slice in priority order until
// the budget is spent; the slice that crosses the budget finishes, and no new slice starts
// after it.
//
// Threads: the queue belongs to the GUI thread. The clock and the budget are parameters so tests
// can force the budget without sleeping.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

struct EditorSession;
struct FindInFilesTask;
struct WorkerResult;

enum DeferredJobKind : int64_t {
  kJobDocumentSnapshot = 3,
  kJobLogChunkScan = 4,
  kJobLogTimeIndex = 5,
  kJobLogLevelIndex = 6,
};

struct DeferredJob {
  int64_t kind = 0;             // DeferredJobKind
  int64_t priority = 0;         // lower runs first
  EditorSession* session = nullptr;
  int64_t serialA = 0;          // the session's serials when the job was queued
  int64_t serialB = 0;
  int64_t contentSerial = 0;    // the document it was queued for (a load queues its own jobs)
  int64_t work = 0;             // the handler's own counter
  void* state = nullptr;        // the handler's working state, owned by the job
  int64_t done = 0;
  DeferredJob* next = nullptr;
};

inline DeferredJob* G_DeferredJobs = nullptr;  // head of the queue

// The handlers of the log tools. Each runs one short slice of its job and sets job.done when
// finished. An empty slot retires its jobs unrun.
struct DeferredJobHandlers {
  std::function<void(DeferredJob&)> logChunkScanSlice;  // kind 4
  std::function<void(DeferredJob&)> logTimeIndexSlice;  // kind 5
  std::function<void(DeferredJob&)> logLevelIndexSlice; // kind 6
  std::function<void(void* state)> freeLevelScanState;  // kinds 5 and 6
  std::function<void(void* state)> freeLogChunkScanState;  // kind 4, the handler's own state
};
inline DeferredJobHandlers G_DeferredJobHandlers;

// The pump's clock in microseconds and its budget.
int64_t SteadyMicroseconds();
inline int64_t (*G_DeferredJobClockUs)() = SteadyMicroseconds;
inline int64_t G_DeferredJobBudgetUs = 3000;

// The main loop's wake: a job whose worker has something for its GUI step (a result, a
// question) asks for the next pump now instead of at the timer's next 16 ms tick. Any thread;
// start-up installs the runtime's hurry of the frame timer (nullptr: the jobs wait for the tick).
void SetDeferredJobPumpWake(void (*wake)());
void WakeDeferredJobPump();

int EnqueueDeferredJob(EditorSession* session, int64_t kind, int64_t priority);
int PumpDeferredJobs();
int IsDeferredJobCurrent(const DeferredJob* job);
// Jobs queued now (tests, the shutdown).
int64_t DeferredJobCount();
// Retires every job with its state (shutdown).
void ClearDeferredJobs();

// The working state of a kind-4 job, filled by the chunked scan when it starts.
struct LogChunkEntry {
  int64_t offset = 0;
  int64_t length = 0;
  std::vector<int64_t> lineStarts;  // the chunk's own buffer
};
struct LogChunkScanState {
  int64_t sessionSerial = 0;
  int64_t blockSize = 0;            // see LogScanBlockSize
  std::vector<LogChunkEntry> chunks;
  int64_t chunkCapacity = 65536;
  int64_t chunkCount = 0;
  int64_t lineCount = 0;
  std::vector<int64_t> buffers[3];
};
// Frees a kind-4 job's state: through its handler's own free when that slot is filled.
void FreeLogChunkScanState(LogChunkScanState* state);
// 8 MiB up to 100 MiB of text, 32 MiB from 1 GiB on, linear in between.
int64_t LogScanBlockSize(int64_t textBytes);

// The column-filter worker's staleness test. The head is the first part of the filter task.
struct CsvFilterTaskHead {
  int64_t generation = 0;                        // the session's request generation it runs for
  const std::atomic<int>* cancelFlag = nullptr;
  std::function<int(EditorSession*, int64_t generation)> isStale;  // the task's own test
};
int IsCsvFilterTaskStale(const CsvFilterTaskHead* task, EditorSession* session);

// Frees the partial result and the task, then posts the Find in Files cancel event.
int PostFindInFilesCanceled(int64_t token, FindInFilesTask* task, WorkerResult* result);

// Asks a running script to stop (shutdown). Filled by the scripting module.
inline std::function<void()> G_AbortRunningScriptSlot;
int AbortRunningScript();

// Atomically replaces *address by newValue when it equals expected; answers what was there.
int32_t AtomicCompareExchange32(int32_t* address, int32_t newValue, int32_t expected);
