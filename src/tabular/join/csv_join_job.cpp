/*
 * Runs a CSV join on a worker thread and reports its course through posted events. The sides come
 * in one of two ways: CsvJoin_PrepareJobLines loads both on the caller's thread before
 * CsvStartHashJoinThread, or CsvStartJoinWorkerLoadingFiles copies open tabs and leaves files to
 * the worker. Either way a background-operation token is taken first, and the worker fills the
 * job's result under its mutex. The job must outlive the worker, which holds a bare pointer to it.
 */
#include "tabular/join/csv_join_job.h"

#include <chrono>
#include <new>
#include <thread>
#include <unordered_set>

#include "core/work/background_op.h"
#include "core/work/worker_registry.h"

// Polls until the worker lets go of the job. This does not cancel the join, so destroying a job in
// mid-run blocks until the join ends or its token goes stale.
CsvJoinJob::~CsvJoinJob() {
  while (workerRunning.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int CsvJoin_PrepareJobLines(CsvJoinJob* job) {
  if (!job) return 0;
  job->linesPrepared = 0;
  job->leftOnWorker = job->rightOnWorker = false;
  try {
    if (CsvJoin_LoadRows(job->left.path, job->leftLines, -1) < 0) return 0;
    if (CsvJoin_LoadRows(job->right.path, job->rightLines, -1) < 0) return 0;
  } catch (const std::bad_alloc&) {
    job->leftLines.clear();
    job->rightLines.clear();
    return 0;
  }
  job->linesPrepared = 1;
  return 1;
}

namespace {

// Token and running flag are set before the thread exists, so the worker finds its token and the
// destructor knows to wait. A failed start clears the flag, or the destructor would wait forever.
int StartWorker(CsvJoinJob* job) {
  job->token = BeginBackgroundOp(kOpCsvJoin);
  job->workerRunning.store(1);
  if (StartRegisteredWorker([job](WorkerHandle&) { CsvJoinWorker(job); })) return 1;
  job->workerRunning.store(0);
  return 0;
}

enum class SidesLoaded { Yes, Failed, Canceled };

// Reads the sides left to the worker; Failed sets the error code. A load stops once the token
// is canceled or taken by another operation.
SidesLoaded LoadWorkerSides(CsvJoinJob* job) {
  const int64_t token = job->token;
  const CsvLoadCancel cancel = [token](int64_t) {
    return token > 0 && (!IsBackgroundOpKind(kOpCsvJoin, token) || IsBackgroundOpStale(token));
  };
  try {
    // A side already copied from a tab keeps its 0 here and so passes the failure checks below.
    int64_t leftRead = 0, rightRead = 0;
    if (job->leftOnWorker && job->rightOnWorker) {
      CsvJoin_LoadFilePair(job->left.path, job->leftLines, &leftRead, job->right.path, job->rightLines, &rightRead,
                           cancel);
    } else {
      if (job->leftOnWorker) leftRead = CsvJoin_LoadFileRows(job->left.path, job->leftLines, -1, cancel);
      if (job->rightOnWorker) rightRead = CsvJoin_LoadFileRows(job->right.path, job->rightLines, -1, cancel);
    }
    // Tested ahead of the general failure: a cancel must leave errorCode at 0.
    if (leftRead == kCsvLoadCanceled || rightRead == kCsvLoadCanceled) {
      job->leftLines.clear();
      job->rightLines.clear();
      return SidesLoaded::Canceled;
    }
    if (leftRead < 0 || rightRead < 0) {
      job->result.errorCode = CsvJoinError_MissingInput;
      return SidesLoaded::Failed;
    }
  } catch (const std::bad_alloc&) {
    job->leftLines.clear();
    job->rightLines.clear();
    job->result.errorCode = CsvJoinError_ResultTooLarge;
    return SidesLoaded::Failed;
  }
  job->leftOnWorker = job->rightOnWorker = false;
  job->linesPrepared = 1;
  return SidesLoaded::Yes;
}

}  // namespace

int CsvStartHashJoinThread(CsvJoinJob* job) {
  if (!job || !job->linesPrepared) return 0;
  return StartWorker(job);
}

int CsvStartJoinWorkerLoadingFiles(CsvJoinJob* job) {
  if (!job) return 0;
  job->linesPrepared = 0;
  job->dropLinesAfterJoin = true;
  job->leftLines.clear();
  job->rightLines.clear();
  try {
    // A tab's text belongs to the GUI thread: it is copied here; files are the worker's.
    job->leftOnWorker = job->left.fromOpenTab == 0;
    job->rightOnWorker = job->right.fromOpenTab == 0;
    // A tab that can't be read falls back to the worker, which loads the path as a file.
    if (!job->leftOnWorker && CsvJoin_LoadRows(job->left.path, job->leftLines, -1) < 0) job->leftOnWorker = true;
    if (!job->rightOnWorker && CsvJoin_LoadRows(job->right.path, job->rightLines, -1) < 0) job->rightOnWorker = true;
  } catch (const std::bad_alloc&) {
    job->leftLines.clear();
    job->rightLines.clear();
    job->leftOnWorker = job->rightOnWorker = true;
  }
  return StartWorker(job);
}

void CsvJoinWorker(CsvJoinJob* job) {
  if (!job) return;
  const int window = job->eventWindow;
  const intptr_t data = reinterpret_cast<intptr_t>(job);
  PostWorkerEvent(Event_CsvJoinProgress, 0, window);
  if (G_CsvJoinWorkerHold) G_CsvJoinWorkerHold();
  bool finished;
  {
    // Held through loading and joining, so another thread locking this mutex waits for the whole
    // run.
    std::lock_guard<std::mutex> lock(job->mutex);
    job->result = CsvJoinResult{};
    const SidesLoaded loaded =
        job->leftOnWorker || job->rightOnWorker ? LoadWorkerSides(job) : SidesLoaded::Yes;
    if (loaded != SidesLoaded::Yes) {
      // A failed load still counts as finished: a missing file arrives as Event_CsvJoinDone with
      // errorCode 2, so the receiver must check the result. A cancel arrives as
      // Event_CsvJoinFailed.
      finished = loaded == SidesLoaded::Failed;
    } else {
      const int ok = CsvBuildHashJoinFromLines(&job->left, job->leftKey, job->leftLines, &job->right, job->rightKey,
                                               job->rightLines, job->joinType, &job->result, job->token, nullptr,
                                               kCsvJoinMaxRows);
      finished = ok == 1 || job->result.errorCode != 0;
    }
    if (job->dropLinesAfterJoin) {
      job->leftLines.clear();
      job->rightLines.clear();
      job->linesPrepared = 0;
    }
  }
  // Read while the job is still held, since the token lives in it. A complete join whose operation
  // was replaced is reported as failed.
  const bool current = IsBackgroundOpKind(kOpCsvJoin, job->token) != 0;
  // The job may be freed as soon as the last event is read: nothing touches it after posting.
  job->workerRunning.store(0);
  if (finished && current) {
    PostWorkerEvent(Event_CsvJoinProgress, 100, window);
    PostWorkerEvent(Event_CsvJoinDone, data, window);
  } else {
    PostWorkerEvent(Event_CsvJoinFailed, data, window);
  }
}

// Lists names in left order, key columns included and repeats kept: left id,name,name against
// right id,name gives 3.
int64_t CsvJoin_FindColumnCollisions(const CsvJoinJob* job, std::vector<std::u16string>& names) {
  names.clear();
  if (!job) return 0;
  const std::unordered_set<std::u16string> right(job->right.columns.begin(), job->right.columns.end());
  for (const std::u16string& name : job->left.columns)
    if (right.count(name)) names.push_back(name);
  return int64_t(names.size());
}

// Both name sets are copied before any renaming; otherwise the first loop would hide collisions
// from the second. Call it before the worker starts, as the join reads these columns for its
// header and no lock is taken here.
void CsvJoin_ApplySuffixes(CsvJoinJob* job, std::u16string_view leftSuffix, std::u16string_view rightSuffix) {
  if (!job) return;
  const std::unordered_set<std::u16string> left(job->left.columns.begin(), job->left.columns.end());
  const std::unordered_set<std::u16string> right(job->right.columns.begin(), job->right.columns.end());
  for (std::u16string& name : job->left.columns)
    if (right.count(name)) name.append(leftSuffix);
  for (std::u16string& name : job->right.columns)
    if (left.count(name)) name.append(rightSuffix);
}
