// The deferred-job queue; see deferred_jobs.h.
#include "core/document/background/deferred_jobs.h"

#include <atomic>
#include <chrono>
#include <new>

#include "core/document/io/document_snapshot.h"
#include "core/document/session/editor_session.h"
#include "core/files/search/find_files_task.h"
#include "core/document/background/worker_events.h"
#include "core/document/background/worker_results.h"

namespace {

// The state is an untyped pointer, so the job's kind decides who frees it. A kind-4 state goes to
// the handler's own free when that slot is filled, and is otherwise taken to be a
// LogChunkScanState. The job must already be out of the list.
void FreeJob(DeferredJob* job) {
  if (job->state) {
    if (job->kind == kJobLogChunkScan && G_DeferredJobHandlers.freeLogChunkScanState) {
      G_DeferredJobHandlers.freeLogChunkScanState(job->state);
    } else if (job->kind == kJobLogChunkScan) {
      FreeLogChunkScanState(static_cast<LogChunkScanState*>(job->state));
    } else if ((job->kind == kJobLogTimeIndex || job->kind == kJobLogLevelIndex) &&
               G_DeferredJobHandlers.freeLevelScanState) {
      G_DeferredJobHandlers.freeLevelScanState(job->state);
    }
    job->state = nullptr;
  }
  delete job;
}

// Links the job after the last job whose priority does not exceed its own.
void InsertByPriority(DeferredJob* job) {
  // Walking the links rather than the nodes lets the head be replaced like any other position.
  // Inserting priority 2 into 1, 2, 5 puts the job after the existing 2, which keeps queueing
  // order among equals.
  DeferredJob** link = &G_DeferredJobs;
  while (*link && (*link)->priority <= job->priority) link = &(*link)->next;
  job->next = *link;
  *link = job;
}

// Clears job->next, so a caller walking the list must read the next job first. A job that is not
// in the list is left alone.
void Unlink(DeferredJob* job) {
  for (DeferredJob** link = &G_DeferredJobs; *link; link = &(*link)->next) {
    if (*link == job) {
      *link = job->next;
      job->next = nullptr;
      return;
    }
  }
}

void RunSlice(DeferredJob& job, const std::function<void(DeferredJob&)>& handler) {
  if (handler)
    handler(job);
  else
    job.done = 1;
}

// Done in a single slice: the job is retired whether or not a snapshot could be taken. Stress mode
// runs the snapshot job right here instead of on a thread.
void RunSnapshotKind(DeferredJob& job) {
  DocumentSnapshot* snap = SnapshotSessionText(job.session);
  if (snap) {
    if (G_SnapshotStressMode)
      RunSnapshotJob(snap);
    else
      StartSnapshotJobThread(snap);
  }
  job.done = 1;
}

}  // namespace

int64_t SteadyMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The serials are read through the session that the lookup returned, not through job->session,
// which may point to a session that has since closed. contentSerial is not compared here; it only
// tells duplicates apart when queueing.
int IsDeferredJobCurrent(const DeferredJob* job) {
  if (!job) return 0;
  const EditorSession* s = FindOpenSession(job->session);
  return (s && s->serials.serialA == job->serialA && s->serials.serialB == job->serialB) ? 1 : 0;
}

// The answer is 0 in every case, so it does not tell whether a job was queued, moved or dropped
// for lack of memory.
int EnqueueDeferredJob(EditorSession* session, int64_t kind, int64_t priority) {
  if (!session) return 0;
  for (DeferredJob* j = G_DeferredJobs; j; j = j->next) {
    if (j->kind == kind && j->session == session && j->serialA == session->serials.serialA &&
        j->serialB == session->serials.serialB && j->contentSerial == session->text.contentSerial) {
      // A job waiting at 5 and asked for again at 2 moves forward, behind any others at 2; asked
      // for at 7 it stays where it is. Its work and state are kept.
      if (priority < j->priority) {  // only the priority can improve
        Unlink(j);
        j->priority = priority;
        InsertByPriority(j);
      }
      return 0;
    }
  }
  DeferredJob* job = new (std::nothrow) DeferredJob;
  if (!job) return 0;
  job->kind = kind;
  job->priority = priority;
  job->session = session;
  job->serialA = session->serials.serialA;
  job->serialB = session->serials.serialB;
  job->contentSerial = session->text.contentSerial;
  InsertByPriority(job);
  return 0;
}

namespace {
// Atomic because any thread may wake the pump while start-up or shutdown sets the pointer.
std::atomic<void (*)()> g_pumpWake{nullptr};
}

void SetDeferredJobPumpWake(void (*wake)()) { g_pumpWake.store(wake); }

void WakeDeferredJobPump() {
  // Loaded once into a local, so the pointer tested is the pointer called even if another thread
  // clears it in between.
  if (void (*wake)() = g_pumpWake.load()) wake();
}

// Each pump starts again at the head and gives a job at most one slice. An unfinished job keeps
// its place and continues in a later pump.
int PumpDeferredJobs() {
  if (!G_DeferredJobs) return 0;
  BeforeSessionChange();
  const int64_t start = G_DeferredJobClockUs();
  DeferredJob* job = G_DeferredJobs;
  while (job && G_DeferredJobClockUs() - start < G_DeferredJobBudgetUs) {
    // Tested before each slice, since an earlier slice or an event between pumps may have closed
    // or reset the session. A stale job is retired without its handler running.
    if (!IsDeferredJobCurrent(job)) {
      job->done = 1;
    } else {
      switch (job->kind) {
        case kJobDocumentSnapshot:
          RunSnapshotKind(*job);
          break;
        case kJobLogChunkScan:
          RunSlice(*job, G_DeferredJobHandlers.logChunkScanSlice);
          break;
        case kJobLogTimeIndex:
          RunSlice(*job, G_DeferredJobHandlers.logTimeIndexSlice);
          break;
        case kJobLogLevelIndex:
          RunSlice(*job, G_DeferredJobHandlers.logLevelIndexSlice);
          break;
        default:
          job->done = 1;
          break;
      }
    }
    // Read after the slice, so a job the slice queued directly behind this one is seen, and before
    // Unlink, which clears the link.
    DeferredJob* next = job->next;
    if (job->done) {
      Unlink(job);
      FreeJob(job);
    }
    job = next;
  }
  return 0;
}

int64_t DeferredJobCount() {
  int64_t n = 0;
  for (const DeferredJob* j = G_DeferredJobs; j; j = j->next) ++n;
  return n;
}

void ClearDeferredJobs() {
  while (DeferredJob* j = G_DeferredJobs) {
    // The head moves on before the job is freed, so the list never points at a deleted job.
    G_DeferredJobs = j->next;
    FreeJob(j);
  }
}

void FreeLogChunkScanState(LogChunkScanState* state) { delete state; }

int64_t LogScanBlockSize(int64_t textBytes) {
  constexpr int64_t MiB = 1024 * 1024;
  if (textBytes <= 100 * MiB) return 8 * MiB;
  if (textBytes >= 1024 * MiB) return 32 * MiB;
  // Multiplying before dividing keeps the fraction, and the product stays below 2^55, well within
  // int64_t. For 562 MiB the step is 462 * 24 / 924 = 12 MiB, giving blocks of 20 MiB.
  return 8 * MiB + (textBytes - 100 * MiB) * (24 * MiB) / (924 * MiB);
}

// A missing task or session counts as stale. The task's own test runs last, only when the
// generation still matches and no cancel flag is set.
int IsCsvFilterTaskStale(const CsvFilterTaskHead* task, EditorSession* session) {
  if (!task || !session) return 1;
  if (session->language.requestGeneration != task->generation) return 1;
  if (task->cancelFlag && task->cancelFlag->load()) return 1;
  if (task->isStale && task->isStale(session, task->generation)) return 1;
  return 0;
}

// Takes ownership of both pointers; the caller must not use them afterwards.
int PostFindInFilesCanceled(int64_t token, FindInFilesTask* task, WorkerResult* result) {
  FreeWorkerResult(result);
  delete task;
  PostWorkerToken(Event_FindInFilesCanceled, token);
  return 0;
}

int AbortRunningScript() {
  if (G_AbortRunningScriptSlot) G_AbortRunningScriptSlot();
  return 0;
}

// The swap happened exactly when the answer equals expected. With 5 stored and 5 expected, 9 is
// written and 5 returned; with 7 stored, nothing changes and 7 is returned. The address must be
// aligned for an atomic int32_t.
int32_t AtomicCompareExchange32(int32_t* address, int32_t newValue, int32_t expected) {
  std::atomic_ref<int32_t> value(*address);
  value.compare_exchange_strong(expected, newValue);
  return expected;  // on failure compare_exchange_strong stores what it found
}
