// The level and time index jobs; see log_index_jobs.h.
#include "logs/index/log_index_jobs.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <string>

#include "core/document/background/deferred_jobs.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "logs/index/log_index_publish.h"
#include "logs/index/log_index_workers.h"
#include "logs/index/log_scan_state.h"
#include "logs/log_document_kind.h"
#include "logs/log_levels.h"
#include "logs/index/log_level_index.h"
#include "logs/index/index_memory_budget.h"
#include "logs/levels/session_log_levels.h"

namespace {

constexpr int64_t kTimeReserveFixed = 400000;
constexpr int64_t kTimeReservePerLine = 10;

bool IsIndexedKind(int64_t kind) { return kind == 2 || kind == 3 || kind == 5 || kind == 6; }

int64_t Now() { return G_DeferredJobClockUs(); }

void QueueJobs(EditorSession* s) {
  EnqueueDeferredJob(s, kJobLogLevelIndex, 1);
  EnqueueDeferredJob(s, kJobLogChunkScan, 3);
  EnqueueDeferredJob(s, kJobLogTimeIndex, 3);
}

// Lines of the session as the jobs see them (a mapped large file may still be counting).
int64_t SessionLines(EditorSession* s) { return std::max<int64_t>(1, GetSessionLineCountOrZero(s)); }

bool EditedUnder(EditorSession* s, const LogScanState& st) {
  return !IsMappedLargeFile(s) && SessionLines(s) != st.LinesAtStart;
}

// The line's bytes, or an empty line when it cannot be read.
void LineBytes(EditorSession* s, int64_t line, const unsigned char** bytes, int64_t* length) {
  if (!GetSessionLineBytes(s, line, bytes, length)) {
    *bytes = nullptr;
    *length = 0;
  }
}

// Asks for the bytes; when refused, empties RecordExpandMap and asks once more.
bool ReserveTimeJobMemory(EditorSession* s, int64_t bytes) {
  if (ReserveIndexMemory(s, bytes)) return true;
  SessionLogLevelsOf(s).recordExpandMap.clear();
  return ReserveIndexMemory(s, bytes) != 0;
}

int64_t TimeJobBytes(int64_t lines) { return lines * kTimeReservePerLine + kTimeReserveFixed; }

int64_t RunningFlag(const DeferredJob& job) { return job.kind == kJobLogTimeIndex ? kTimeJobRunning : kLevelJobRunning; }

// The end of a job, published or not: the reservation goes back (but what `kept` holds), the
// flag is cleared and the queue frees the state.
void Finish(DeferredJob& job, LogScanState& st, int64_t kept) {
  ReleaseIndexMemory(st.Session, st.ReservedBytes - kept);
  st.ReservedBytes = 0;
  st.Workers.reset();
  {
    auto lock = LockLogIndex(st.Session);
    SessionLogLevelsOf(st.Session).logIndexJobFlags &= ~RunningFlag(job);
    st.Finished = 1;
  }
  job.done = 1;
}

// An edit moved the line numbers: the job drops its work and waits to start again.
void Restart(DeferredJob& job, LogScanState& st) {
  ReleaseIndexMemory(st.Session, st.ReservedBytes);
  st.ReservedBytes = 0;
  ClearLogIndexJobFlag(st.Session, RunningFlag(job));
  FreeLevelScanState(job.state);
  job.state = nullptr;
  job.work = 0;
}

// The first step's common part: the flag and the state. Null when the job ends.
LogScanState* Start(DeferredJob& job) {
  EditorSession* s = job.session;
  if (!SessionLogLevelsOf(s).indexMutex || !SetLogIndexJobFlag(s, RunningFlag(job))) return nullptr;
  auto* st = new (std::nothrow) LogScanState;
  if (!st) {
    ClearLogIndexJobFlag(s, RunningFlag(job));
    return nullptr;
  }
  st->Kind = job.kind;
  st->Session = s;
  st->Generation = SessionContentGeneration(s);
  st->LinesAtStart = SessionLines(s);
  st->LineCount = st->LinesAtStart;
  st->Plan.today = G_TimestampToday();
  st->Started = 1;
  job.state = st;
  job.work = 0;
  return st;
}

// Whether the step may go on: the document is still the one the job started on (else it
// ends), and no edit moved its lines (else it starts over).
bool StillCurrent(DeferredJob& job, LogScanState& st) {
  if (st.Generation != SessionContentGeneration(job.session)) {
    Finish(job, st, 0);
    return false;
  }
  if (st.CancelFlag.load()) {
    Finish(job, st, 0);
    return false;
  }
  if (EditedUnder(job.session, st)) {
    Restart(job, st);
    return false;
  }
  return true;
}

bool Waiting(EditorSession* s) { return SessionLogLevelsOf(s).reindexDueUs > Now(); }

bool LevelJobRunning(EditorSession* s) {
  auto lock = LockLogIndex(s);
  return (SessionLogLevelsOf(s).logIndexJobFlags & kLevelJobRunning) != 0;
}

// The record published for this generation when it holds levels, else null.
std::shared_ptr<const LogLevelIndex> PublishedLevels(EditorSession* s, int64_t generation) {
  auto lock = LockLogIndex(s);
  const auto& index = SessionLogLevelsOf(s).levelIndex;
  return index && index->Generation == generation && index->LevelMap ? index : nullptr;
}

// --- The level job ----------------------------------------------------------------------

void PublishLevels(DeferredJob& job, LogScanState& st, std::shared_ptr<LogLevelIndex> index) {
  if (!index || !MergeLevelIndex(st.Session, index)) EnqueueDeferredJob(st.Session, kJobLogTimeIndex, 1);
  Finish(job, st, 0);
}

bool StartSlicedLevels(LogScanState& st) {
  try {
    st.LevelMap.assign(size_t(st.LineCount), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void SliceLevels(DeferredJob& job, LogScanState& st) {
  const int64_t started = Now();
  while (job.work < st.LineCount && Now() - started <= kSliceMicroseconds) {
    if (st.CancelFlag.load()) return Finish(job, st, 0);
    const unsigned char* bytes = nullptr;
    int64_t length = 0;
    LineBytes(st.Session, job.work, &bytes, &length);
    const int64_t level = LineLevel(bytes, length);
    st.LevelMap[size_t(job.work)] = uint8_t(level);
    const int64_t bit = LevelBitIndex(level);
    if (bit >= 0) ++st.Tally.levelCounts[bit];
    ++job.work;
  }
  if (job.work < st.LineCount) return;
  PublishLevels(job, st, BuildLevelIndexRecord(st.Generation, std::move(st.LevelMap), st.Tally.levelCounts, 0));
}

// --- The time job ------------------------------------------------------------------------

void EndSampling(LogScanState& st) {
  EditorSession* s = st.Session;
  st.MedianDeltaMs = MedianOfSamples(st.Samples);
  st.GapThresholdMs = GapThresholdOf(st.MedianDeltaMs, st.MinGapMs);
  st.Phase = 1;
  st.Carry = TimeScanCarry{};
  int64_t first = 0, last = 0;
  for (int64_t line = 0; line < st.LineCount; ++line) {
    const unsigned char* bytes = nullptr;
    int64_t length = 0;
    LineBytes(s, line, &bytes, &length);
    if (LineTimestamp(bytes, length, st.Plan.today, &first)) break;
    first = 0;
  }
  for (int64_t line = st.LineCount - 1; line >= 0; --line) {
    const unsigned char* bytes = nullptr;
    int64_t length = 0;
    LineBytes(s, line, &bytes, &length);
    if (LineTimestamp(bytes, length, st.Plan.today, &last)) break;
    last = 0;
  }
  st.Plan.gapThresholdMs = st.GapThresholdMs;
  CompleteTimePlan(st.Plan, st.LineCount, first, last);
  st.FirstTimestamp = first;
  st.LastTimestamp = last;
  st.BucketCount = st.Plan.bucketCount;
  st.SpanMinutes = st.BucketCount > 0 ? (last - first) / 60000 : 0;
}

// When the published record of the same document holds the same levels, the new one shares
// its map and lists instead of keeping a second copy. Answers the published record.
std::shared_ptr<LogLevelIndex> ShareEqualLevels(EditorSession* s, LogLevelIndex& index) {
  std::shared_ptr<LogLevelIndex> published;
  {
    auto lock = LockLogIndex(s);
    published = SessionLogLevelsOf(s).levelIndex;
  }
  if (!published || published->Generation != index.Generation || !published->LevelMap || !index.LevelMap ||
      *published->LevelMap != *index.LevelMap)
    return published;
  index.LevelMap = published->LevelMap;
  for (int k = 0; k < 6; ++k) index.LevelLines[k] = published->LevelLines[k];
  return published;
}

void PublishTimes(DeferredJob& job, LogScanState& st, std::shared_ptr<LogLevelIndex> index) {
  // What the record holds of the job's own blocks (not those it shares with the published one).
  const auto published = index ? ShareEqualLevels(st.Session, *index) : nullptr;
  const int64_t own = index ? IndexReservedBytesNotIn(*index, published.get()) : 0;
  const bool merged = index && MergeLevelIndex(st.Session, index);
  Finish(job, st, merged ? std::min(own, st.ReservedBytes) : 0);
}

void SliceTimes(DeferredJob& job, LogScanState& st) {
  EditorSession* s = st.Session;
  const int64_t started = Now();
  std::string earlier;
  while (st.Phase == 0 && Now() - started <= kSliceMicroseconds) {
    if (st.CancelFlag.load()) return Finish(job, st, 0);
    const int64_t next = st.SampleCount < kMaxDeltaSamples ? NextSampleLine(st.SampleCursor, st.LineCount, st.Jitter) : -1;
    if (next < 0) {
      EndSampling(st);
      break;
    }
    const unsigned char* bytes = nullptr;
    int64_t length = 0;
    LineBytes(s, next - 1, &bytes, &length);
    earlier.assign(reinterpret_cast<const char*>(bytes ? bytes : reinterpret_cast<const unsigned char*>("")),
                   size_t(std::min(length, kLineBytesLimit)));
    LineBytes(s, next, &bytes, &length);
    const int64_t delta = SampleDelta(reinterpret_cast<const unsigned char*>(earlier.data()), int64_t(earlier.size()),
                                      bytes, length, st.Plan.today);
    if (delta >= 0) {
      st.Samples.push_back(delta);
      ++st.SampleCount;
    }
    st.SampleCursor = next;
  }
  while (st.Phase == 1 && job.work < st.LineCount && Now() - started <= kSliceMicroseconds) {
    if (st.CancelFlag.load()) return Finish(job, st, 0);
    const unsigned char* bytes = nullptr;
    int64_t length = 0;
    LineBytes(s, job.work, &bytes, &length);
    st.LevelMap[size_t(job.work)] = uint8_t(ScanTimeLine(st.Plan, job.work, bytes, length, st.Carry, st.Tally));
    ++job.work;
  }
  if (st.Phase == 0 || job.work < st.LineCount) return;
  auto index = BuildLevelIndexRecord(st.Generation, std::move(st.LevelMap), st.Tally.levelCounts, st.LineCount);
  if (index) AddTimeFigures(*index, st.Tally, st.LineCount, st.Plan);
  PublishTimes(job, st, index);
}

bool StartSlicedTimes(LogScanState& st) {
  if (!ReserveTimeJobMemory(st.Session, TimeJobBytes(st.LineCount))) return false;
  st.ReservedBytes = TimeJobBytes(st.LineCount);
  try {
    st.LevelMap.assign(size_t(st.LineCount), 0);
    st.Samples.reserve(size_t(std::min(st.LineCount, kMaxDeltaSamples) + 1));
  } catch (const std::bad_alloc&) {
    return false;
  }
  st.Phase = 0;
  st.SampleCursor = -1;
  st.SampleCount = 0;
  return true;
}

// --- Both jobs ---------------------------------------------------------------------------

bool StartSliced(DeferredJob& job, LogScanState& st) {
  return job.kind == kJobLogTimeIndex ? StartSlicedTimes(st) : StartSlicedLevels(st);
}

// A worker road step: answer the reservation, take the finished record, or go on waiting.
// A run that failed without a cancel (a file cut short, another line count) hands the job
// to the sliced road.
void PollWorkers(DeferredJob& job, LogScanState& st) {
  LogIndexWorkers& w = *st.Workers;
  const int64_t counted = w.linesCounted.load();
  if (job.kind == kJobLogTimeIndex && counted >= 0 && st.ReservedBytes == 0 && !w.finished.load()) {
    // The scan takes the levels when they are published; else it asks again once its times are in.
    {
      std::lock_guard<std::mutex> lock(w.mutex);
      w.knownLevels = PublishedLevels(st.Session, st.Generation);
    }
    const bool go = ReserveTimeJobMemory(st.Session, TimeJobBytes(counted));
    if (go) st.ReservedBytes = TimeJobBytes(counted);
    AnswerLogIndexWorkers(w, go);
    if (!go) return Finish(job, st, 0);
  }
  if (job.kind == kJobLogTimeIndex && w.levelsWanted.load() && !w.finished.load() && !LevelJobRunning(st.Session)) {
    {
      std::lock_guard<std::mutex> lock(w.mutex);
      if (!w.levelsAnswered) w.knownLevels = PublishedLevels(st.Session, st.Generation);
      w.levelsAnswered = 1;
    }
    w.answered.notify_all();
  }
  if (!w.finished.load()) return;
  if (w.thread.joinable()) w.thread.join();
  std::shared_ptr<LogLevelIndex> index = std::move(w.index);
  st.LineCount = std::max<int64_t>(1, w.lineCount);
  st.Workers.reset();
  if (index) return job.kind == kJobLogTimeIndex ? PublishTimes(job, st, index) : PublishLevels(job, st, index);
  ReleaseIndexMemory(st.Session, st.ReservedBytes);  // the sliced road reserves its own
  st.ReservedBytes = 0;
  st.LineCount = st.LinesAtStart;
  if (!StartSliced(job, st)) return Finish(job, st, 0);
}

void Step(DeferredJob& job) {
  EditorSession* s = job.session;
  if (!s) {
    job.done = 1;
    return;
  }
  auto* st = static_cast<LogScanState*>(job.state);
  if (!st) {
    if (job.contentSerial != SessionContentGeneration(s)) {  // queued for a document replaced since
      job.done = 1;
      return;
    }
    if (Waiting(s)) return;  // edits are still coming
    st = Start(job);
    if (!st) {
      job.done = 1;
      return;
    }
    const auto road = job.kind == kJobLogTimeIndex ? LogIndexWorkers::kTimes : LogIndexWorkers::kLevels;
    st->Workers = StartLogIndexWorkers(s, road, st->Generation, st->Plan.today);
    if (!st->Workers && !StartSliced(job, *st)) return Finish(job, *st, 0);
  }
  if (!StillCurrent(job, *st)) return;
  if (st->Workers) return PollWorkers(job, *st);
  if (job.kind == kJobLogTimeIndex)
    SliceTimes(job, *st);
  else
    SliceLevels(job, *st);
}

int64_t FileSizeOf(EditorSession* s) {
  return s->stamp.stampKnown && s->stamp.stampSize > 0 ? s->stamp.stampSize : GetSessionTextLength(s);
}

}  // namespace

void ScheduleLogIndexingJobs(EditorSession* s) {
  if (!s || !SessionLogLevelsOf(s).indexMutex) return;
  SetIndexMemoryBudget(s, FileSizeOf(s));
  SessionLogLevelsOf(s).detectedLogKind = DetectLogDocumentKind(s);
  if (!IsIndexedKind(SessionLogLevelsOf(s).detectedLogKind)) return;
  SessionLogLevelsOf(s).reindexDueUs = 0;
  QueueJobs(s);
}

void OnLogTextChanged(EditorSession* s) {
  if (!s || !SessionLogLevelsOf(s).indexMutex || IsMappedLargeFile(s) || !IsIndexedKind(SessionLogLevelsOf(s).detectedLogKind)) return;
  std::shared_ptr<LogLevelIndex> dropped;
  {
    std::lock_guard<std::mutex> lock(*SessionLogLevelsOf(s).indexMutex);
    const auto& index = SessionLogLevelsOf(s).levelIndex;
    if (index && index->Generation != SessionContentGeneration(s)) return;  // a load queues its own jobs
    const int64_t covered = index && index->LevelMap ? int64_t(index->LevelMap->size()) : -1;
    if (!index || covered < 0) {
      // Jobs that start over after an edit wait until the edits pause.
      SessionLogLevelsOf(s).reindexDueUs = Now() + kReindexQuietMicroseconds;
      return;
    }
    if (covered == SessionLines(s)) return;
    dropped = std::move(SessionLogLevelsOf(s).levelIndex);
  }
  ReleaseIndexMemory(s, IndexReservedBytes(*dropped));
  AfterIndexDropped(s);
  SessionLogLevelsOf(s).reindexDueUs = Now() + kReindexQuietMicroseconds;
  QueueJobs(s);
}

void RunLogLevelIndexJob(DeferredJob& job) { Step(job); }
void RunLogTimeIndexJob(DeferredJob& job) { Step(job); }

void RegisterLogIndexJobs() {
  G_DeferredJobHandlers.logLevelIndexSlice = [](DeferredJob& job) { RunLogLevelIndexJob(job); };
  G_DeferredJobHandlers.logTimeIndexSlice = [](DeferredJob& job) { RunLogTimeIndexJob(job); };
  G_DeferredJobHandlers.freeLevelScanState = [](void* state) { FreeLevelScanState(state); };
  Document_Core::G_DocumentHooks.scheduleLogIndexingJobs = [](EditorSession* s) { ScheduleLogIndexingJobs(s); };
  G_SessionHooks.releaseLevelIndex = [](LogLevelIndex* index) { FreeLevelIndex(index); };
}
