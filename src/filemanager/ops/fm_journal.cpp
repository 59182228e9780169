// The operation bridge and its journal; see fm_journal.h.
#include "filemanager/ops/fm_journal.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "core/document/background/worker_events.h"
#include "filemanager/ops/fm_driver.h"
#include "filemanager/ops/fm_journal_file.h"
#include "filemanager/ops/fm_validate.h"
#include "filemanager/panels/fm_entry.h"

namespace {

// The one question slot shared by the asking worker and the answering window, guarded by
// ConflictLock. Pending stays true until the worker wakes, so Answered is what turns away a second
// answer in between.
struct FmConflictQuestion {
  std::string SrcPath, DstPath;
  int64_t SrcSize = -1, SrcTime = 0, DstSize = -1, DstTime = 0;
  bool Pending = false;
  bool Answered = false;
  int64_t Number = 0;  // of the question asked last
  int64_t Answer = 0;
  std::string NewName;  // what an answer of kFmRenameTo carried
};

// One per process; never destroyed, so a worker still running at exit finds it intact.
struct FmJournalState {
  std::mutex OpLock;        // serialises BeginFmJournal
  std::mutex StateLock;     // Busy, Progress, ProgressPosted, Result, WorkerEnded, OpId
  std::mutex JournalLock;   // Journal and every write of the running journal
  std::mutex ConflictLock;  // Conflict, NextQuestion
  std::condition_variable ConflictAnswered, WorkerFinished;
  bool Busy = false;
  bool WorkerEnded = true;
  std::thread Worker;
  std::string OpId;
  std::unique_ptr<FmJournalWriter> Journal;
  std::atomic<bool> CancelRequested{false};
  std::function<int(FmProgress*)> OuterProgress;
  FmProgress Progress;
  // True from the posting of a progress event until FmJournalGetProgress fetches the snapshot; no
  // second event is posted meanwhile.
  bool ProgressPosted = false;
  FmResult Result;
  FmOperation RunningOp;
  FmConflictQuestion Conflict;
  // Counts on over the whole process, not per run, so that a late answer to an earlier run's
  // question matches no later number.
  int64_t NextQuestion = 0;
};

FmJournalState& S() {
  static FmJournalState* state = new FmJournalState;
  return *state;
}

void PostDone() { PostWorkerEvent(Event_FmDone, 0, WorkerEventWindow); }

void SetOutcome(int64_t status, const std::string& message) {
  std::lock_guard<std::mutex> lock(S().StateLock);
  S().Result = FmResult{};
  S().Result.Status = status;
  S().Result.Message = message;
}

// Settles what remains of the journal: nothing after done or refused, a copy in the recovered
// folder after a cancel, the journal itself after the other statuses. The caller holds
// JournalLock.
void FinishJournal(FmJournalWriter& journal, const std::string& opId, int64_t status) {
  // Buffered end lines have to be in the file before FmReadJournal reads it back below.
  journal.Flush();
  if (status == kFmCancelled) {
    FmJson doc;
    if (FmReadJournal(journal.JsonPath(), doc)) {
      for (FmJson& item : doc["items"]) {
        if (!item.is_object()) continue;
        const std::string st = item.value("status", "");
        if (st == "in-progress" || st == "failed") item["status"] = "interrupted";
      }
      FmJournalEnsureFolders();
      FmWriteJsonFile(FmRecoveredFolder() + opId + ".json", doc);
    }
  }
  if (status == kFmDone || status == kFmRefused || status == kFmCancelled) {
    unlink(journal.JsonPath().c_str());
    unlink(journal.ItemsPath().c_str());
  } else {
    journal.Sync();  // the journal stays for recovery: its end lines must survive a power cut
  }
  // Last, because closing drops the lock: a kept journal may be taken for recovery only once its
  // end lines are synced.
  journal.Close();
}

// The journal is written here, on the worker, as its first step: before the operation touches any
// file, and without making the window wait on the disk.
void OpenJournal(FmJournalState& s, const std::string& opId, int64_t startedAt) {
  FmJournalEnsureFolders();
  std::lock_guard<std::mutex> lock(s.JournalLock);
  s.Journal = std::make_unique<FmJournalWriter>();
  // Without a journal the operation still runs; it is only not recoverable.
  if (!s.Journal->Open(s.RunningOp, opId, startedAt)) s.Journal.reset();
}

// Runs on the worker with its own copies of the id and start time. The order matters: journal
// settled, then result and flags, then the wake-up and the event, so whoever hears of the end
// finds everything in place.
void WorkerThread(std::string opId, int64_t startedAt) {
  FmJournalState& s = S();
  OpenJournal(s, opId, startedAt);
  FmResult result;
  FM_RunOperation(&s.RunningOp, &result);
  {
    std::lock_guard<std::mutex> lock(s.JournalLock);
    if (s.Journal) FinishJournal(*s.Journal, opId, result.Status);
    s.Journal.reset();
  }
  {
    std::lock_guard<std::mutex> lock(s.StateLock);
    s.Result = std::move(result);
    s.Busy = false;
    s.WorkerEnded = true;
  }
  s.WorkerFinished.notify_all();
  PostDone();
}

// A worker that has ended is joined before the next one starts.
void ForgetEndedWorker(FmJournalState& s) {
  std::unique_lock<std::mutex> lock(s.StateLock);
  if (s.Worker.joinable() && s.WorkerEnded) {
    // Moving the handle out under the lock gives one caller the join; the join itself runs
    // unlocked, as the thread may still be posting its last event.
    std::thread ended = std::move(s.Worker);
    lock.unlock();
    ended.join();
  }
}

int64_t MillisecondCounter() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::string FmMakeOpId() {
  static std::mt19937 random(std::random_device{}());
  static std::mutex lock;
  uint32_t r = 0;
  {
    std::lock_guard<std::mutex> guard(lock);
    r = random() & 0x7FFFFFFF;
  }
  char hex[16];
  snprintf(hex, sizeof hex, "%X", r);
  return "op_" + std::to_string(LocalCalendarFromUnix(int64_t(time(nullptr)))) + "_" +
         std::to_string(MillisecondCounter()) + "_" + hex;
}

std::string BeginFmJournal(const FmOperation* op) {
  if (!op) return {};
  FmJournalState& s = S();
  // Held to the end, so of two simultaneous calls the second waits until the first has started its
  // worker or given up.
  std::lock_guard<std::mutex> opLock(s.OpLock);
  {
    std::lock_guard<std::mutex> lock(s.StateLock);
    if (s.Busy) return {};
  }
  // Needed before s.Worker is assigned below: assigning over a joinable std::thread terminates the
  // process.
  ForgetEndedWorker(s);

  // The checks that need no walk of the sources; the worker's own check counts them.
  FmResult refused;
  FmValidation quick;
  quick.walk = false;
  if (!FmValidate(op, &refused, quick)) {
    SetOutcome(refused.Status, refused.Message);
    PostDone();
    return {};
  }
  const std::string opId = FmMakeOpId();
  // A cancel sent while idle or at the end of the last run must not stop this one.
  s.CancelRequested = false;
  {
    std::lock_guard<std::mutex> lock(s.ConflictLock);
    s.Conflict = FmConflictQuestion{};
  }
  s.OuterProgress = op->ProgressCallback;
  {
    std::lock_guard<std::mutex> lock(s.StateLock);
    s.Progress = FmProgress{};
    // An event of the last run that was never fetched would otherwise hold back the first one of
    // this run.
    s.ProgressPosted = false;
  }
  // No worker exists here, so RunningOp is written without a lock; starting the thread makes it
  // visible to the worker. The FTP sessions are copied as pointers and have to stay alive for the
  // whole run.
  s.RunningOp = FmOperation{};
  s.RunningOp.Kind = op->Kind;
  s.RunningOp.SrcPaths = op->SrcPaths;
  s.RunningOp.SyncItems = op->SyncItems;
  s.RunningOp.DstDir = op->DstDir;
  s.RunningOp.Policy = op->Policy;
  s.RunningOp.UseRecycleBin = op->UseRecycleBin;
  s.RunningOp.SrcFs = op->SrcFs;
  s.RunningOp.DstFs = op->DstFs;
  s.RunningOp.SrcProfileId = op->SrcProfileId;
  s.RunningOp.DstProfileId = op->DstProfileId;
  s.RunningOp.FileWrittenHook = op->FileWrittenHook;
  s.RunningOp.FreeSpaceHook = op->FreeSpaceHook;
  s.RunningOp.ProgressCallback = FmJournalProgressCallback;
  s.RunningOp.ConflictCallback = FmJournalConflictCallback;
  // NewName is read whatever Pending says: the worker clears Pending on waking, but leaves the
  // name until the next question.
  s.RunningOp.ConflictNameCallback = [] {
    std::lock_guard<std::mutex> lock(S().ConflictLock);
    return S().Conflict.NewName;
  };
  s.RunningOp.ItemStartCallback = FmJournalWriteItemStart;
  s.RunningOp.ItemEndCallback = FmJournalWriteItemEnd;
  const int64_t startedAt = LocalCalendarFromUnix(int64_t(time(nullptr)));
  {
    std::lock_guard<std::mutex> lock(s.StateLock);
    // Set before the thread starts: a very short run could otherwise clear Busy first and leave it
    // set for good.
    s.Busy = true;
    s.WorkerEnded = false;
    s.OpId = opId;
  }
  try {
    if (!G_FmWorkerCanStartForTest) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    s.Worker = std::thread(WorkerThread, opId, startedAt);
  } catch (...) {
    {
      std::lock_guard<std::mutex> lock(s.StateLock);
      s.Busy = false;
      s.WorkerEnded = true;
      s.Result = FmResult{};
      s.Result.Status = kFmRefused;
      s.Result.Message = "The operation could not be started.";
    }
    PostDone();
    return {};
  }
  return opId;
}

int FmOperationBusy() {
  std::lock_guard<std::mutex> lock(S().StateLock);
  return S().Busy ? 1 : 0;
}

// Fetching is also the acknowledgement: it re-arms the next Event_FmProgress, even when out is
// null.
void FmJournalGetProgress(FmProgress* out) {
  std::lock_guard<std::mutex> lock(S().StateLock);
  S().ProgressPosted = false;
  if (out) *out = S().Progress;
}

int FmJournalGetFailures(FmResult* out) {
  if (!out) return 0;
  std::lock_guard<std::mutex> lock(S().StateLock);
  const FmResult& r = S().Result;
  out->Status = r.Status;
  out->Message = r.Message;
  out->SkippedLinks = r.SkippedLinks;
  out->Items.clear();
  for (const FmItemResult& item : r.Items)
    if (!item.Ok) out->Items.push_back(item);
  return 1;
}

int FmJournalGetResult(FmResult* out) {
  if (!out) return 0;
  std::lock_guard<std::mutex> lock(S().StateLock);
  *out = S().Result;
  return 1;
}

std::string FmRunningOpId() {
  std::lock_guard<std::mutex> lock(S().StateLock);
  return S().Busy ? S().OpId : std::string();
}

// Each getter locks by itself, so two calls may fall on different questions. Passing
// FmConflictNumber back with the answer keeps it from reaching another one.
#define FM_CONFLICT_FIELD(type, name, field, none)        \
  type name() {                                           \
    std::lock_guard<std::mutex> lock(S().ConflictLock);   \
    return S().Conflict.Pending ? S().Conflict.field : none; \
  }
FM_CONFLICT_FIELD(std::string, FmConflictSrcPath, SrcPath, std::string())
FM_CONFLICT_FIELD(std::string, FmConflictDstPath, DstPath, std::string())
FM_CONFLICT_FIELD(int64_t, FmConflictSrcSize, SrcSize, -1)
FM_CONFLICT_FIELD(int64_t, FmConflictSrcTime, SrcTime, 0)
FM_CONFLICT_FIELD(int64_t, FmConflictDstSize, DstSize, -1)
FM_CONFLICT_FIELD(int64_t, FmConflictDstTime, DstTime, 0)
FM_CONFLICT_FIELD(int64_t, FmConflictNumber, Number, 0)
#undef FM_CONFLICT_FIELD

namespace {

// Question 0 matches whatever is pending. With question 7 pending, an answer for 6 is dropped, and
// so is a second answer for 7. The return value is 0 in any case and does not tell whether the
// answer counted.
int AnswerPending(int64_t answer, int64_t question, const std::string& name) {
  FmJournalState& s = S();
  {
    std::lock_guard<std::mutex> lock(s.ConflictLock);
    FmConflictQuestion& q = s.Conflict;
    if (!q.Pending || q.Answered || (question != 0 && question != q.Number)) return 0;
    q.Answer = answer;
    q.NewName = name;
    q.Answered = true;
  }
  s.ConflictAnswered.notify_all();
  return 0;
}

}  // namespace

int FmAnswerConflict(int64_t answer, int64_t question) { return AnswerPending(answer, question, ""); }

int FmAnswerConflictRenamed(const std::string& name, int64_t question) {
  return AnswerPending(kFmRenameTo, question, name);
}

int FmCancelOperation() {
  FmJournalState& s = S();
  {
    std::lock_guard<std::mutex> lock(s.ConflictLock);
    // Set under ConflictLock, where FmJournalConflictCallback tests it: either the callback sees
    // the flag and does not ask, or the question is already pending and is answered here. Without
    // the lock the worker could wait on a question that the cancel missed.
    s.CancelRequested = true;
    if (s.Conflict.Pending && !s.Conflict.Answered) {
      s.Conflict.Answer = kFmCancel;
      s.Conflict.Answered = true;
    }
  }
  s.ConflictAnswered.notify_all();
  return 0;
}

// A negative time counts as 0, which only looks. On a timeout the worker keeps running and stays
// joinable for a later call.
int FmWaitOperationThread(int64_t milliseconds) {
  FmJournalState& s = S();
  std::unique_lock<std::mutex> lock(s.StateLock);
  if (!s.Worker.joinable()) return 1;
  if (!s.WorkerFinished.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(0, milliseconds)),
                                 [&] { return s.WorkerEnded; }))
    return 0;
  std::thread ended = std::move(s.Worker);
  lock.unlock();
  ended.join();
  return 1;
}

FtpSession* FmRunningSrcFs() { return S().RunningOp.SrcFs; }
FtpSession* FmRunningDstFs() { return S().RunningOp.DstFs; }

// Answers 0 to stop the run. The cancel flag comes first, so the caller's own callback, which runs
// on the worker too, is not called once a cancel is in.
int FmJournalProgressCallback(FmProgress* progress) {
  FmJournalState& s = S();
  if (s.CancelRequested) return 0;
  if (s.OuterProgress && progress && s.OuterProgress(progress) == 0) return 0;
  if (progress) {
    bool post = false;
    {
      std::lock_guard<std::mutex> lock(s.StateLock);
      s.Progress = *progress;
      // The snapshot is replaced on each report, the event posted only for the first unfetched
      // one: after 1000 reports without a fetch there is one event, and the fetch gets the 1000th.
      post = !s.ProgressPosted;
      s.ProgressPosted = true;
    }
    if (post) PostWorkerEvent(Event_FmProgress, 0, WorkerEventWindow);
  }
  return 1;
}

int64_t FmJournalConflictCallback(const std::string& src, const std::string& dst, int64_t srcSize, int64_t srcTime,
                                  int64_t dstSize, int64_t dstTime) {
  FmJournalState& s = S();
  std::unique_lock<std::mutex> lock(s.ConflictLock);
  if (s.CancelRequested) return kFmCancel;
  FmConflictQuestion& q = s.Conflict;
  q.SrcPath = src;
  q.DstPath = dst;
  q.SrcSize = srcSize;
  q.SrcTime = srcTime;
  q.DstSize = dstSize;
  q.DstTime = dstTime;
  q.Answer = kFmKeep;
  q.NewName.clear();
  q.Answered = false;
  q.Pending = true;
  const int64_t mine = q.Number = ++s.NextQuestion;
  // Unlocked while posting, so the window can read the question at once. An answer that arrives
  // before the lock is retaken is not lost: the wait tests Answered first.
  lock.unlock();
  PostWorkerEvent(Event_FmConflict, 0, WorkerEventWindow);
  lock.lock();
  s.ConflictAnswered.wait(lock, [&] { return q.Number == mine && q.Answered; });
  q.Pending = false;
  return q.Answer;
}

void FmJournalWriteItemStart(FmJournalItem* item) {
  if (!item) return;
  std::lock_guard<std::mutex> lock(S().JournalLock);
  if (S().Journal) S().Journal->ItemStarted(*item);
}

void FmJournalWriteItemEnd(FmJournalItem* item, int ok) {
  if (!item) return;
  std::lock_guard<std::mutex> lock(S().JournalLock);
  if (S().Journal) S().Journal->ItemEnded(*item, ok != 0);
}
