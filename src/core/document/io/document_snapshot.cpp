// Document snapshots and the completed-results list; see document_snapshot.h.
#include "core/document/io/document_snapshot.h"

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <random>
#include <thread>

#include "core/document/session/editor_session.h"
#include "core/work/worker_registry.h"

namespace {

// Copies a session's text on the GUI thread, rebuilds it as plain text on a worker, and hands the
// result back through a mutex-guarded list. SnapshotSessionText gives each snapshot a job id and
// records its serial as the newest; RunSnapshotJob compares against that serial, then pushes a
// result that DrainWorkerResultQueue matches to an open session. Ownership travels with the
// pointer: the job frees the snapshot, and the drain frees the record. Threads finish in random
// order, so the job id decides which results still count.
std::mutex g_completedMutex;
std::deque<SnapshotResult*> g_completed;  // guarded by g_completedMutex; owns the records

std::mutex g_threadCountMutex;
int g_threadsInFlight = 0;  // guarded by g_threadCountMutex

int64_t g_nextJobId = 0;  // GUI thread

// Each thread seeds its own generator, so no lock is needed. With a maximum of 15, the remainder
// is 0 to 14 and the wait 1 to 15 ms; a maximum below 1 is raised to 1, which also keeps the
// modulo from dividing by zero.
int RandomDelayMs() {
  thread_local std::minstd_rand rng(std::random_device{}());
  const int high = G_SnapshotThreadMaxDelayMs < 1 ? 1 : G_SnapshotThreadMaxDelayMs;
  return 1 + int(rng() % unsigned(high));
}

void EndProgram(int code) {
  if (G_EndProgramSlot)
    G_EndProgramSlot(code);
  else
    std::exit(code);
}

// Equality of n units (memcmp: the character traits compare unit by unit).
bool SameUnits(const char16_t* a, const char16_t* b, int64_t n) {
  return std::memcmp(a, b, size_t(n) * sizeof(char16_t)) == 0;
}

// Whether the piece table holds exactly `text`, compared piece by piece without building it.
bool TextStoreEquals(const Document_Core::PieceTable& pt, const std::u16string& text) {
  if (Document_Core::GetLength(pt) != int64_t(text.size())) return false;
  int64_t at = 0;
  std::u16string scratch;
  for (const Document_Core::Piece& p : pt.pieces) {
    if (p.length <= 0) continue;
    // Keeps the comparison below inside `text` even if the piece lengths add up to more than
    // GetLength reported.
    if (at + p.length > int64_t(text.size())) return false;
    // Add-buffer pieces and an unmapped original are compared in place; pieces of a mapped
    // original go through AppendPieceText into the scratch string first.
    if (p.source == Document_Core::kSourceAdd || !pt.mapped) {
      const bool add = p.source == Document_Core::kSourceAdd;
      const int64_t sourceSize = add ? pt.addBuffer.size() : int64_t(pt.originalText.size());
      if (p.start + p.length > sourceSize) return false;
      const char16_t* units = add ? pt.addBuffer.Units(p.start) : pt.originalText.data() + p.start;
      if (!SameUnits(text.data() + at, units, p.length)) return false;
    } else {
      scratch.clear();
      Document_Core::AppendPieceText(pt, p, 0, p.length, scratch);
      if (int64_t(scratch.size()) != p.length || !SameUnits(text.data() + at, scratch.data(), p.length)) return false;
    }
    at += p.length;
  }
  return at == int64_t(text.size());
}

}  // namespace

DocumentSnapshot* SnapshotSessionText(EditorSession* s) {
  if (!s) return nullptr;
  s->serials.snapshotInProgress = 1;
  G_NewestSnapshotSerial.exchange(s->serials.serialB);
  DocumentSnapshot* snap = new (std::nothrow) DocumentSnapshot;
  if (!snap) {
    s->serials.snapshotInProgress = 0;
    return nullptr;
  }
  const Document_Core::PieceTable& pt = s->text;
  try {
    // Incremented before use, so the first job has id 1 and later snapshots always have higher
    // ids, which the drain relies on.
    snap->jobId = ++g_nextJobId;
    snap->snapshotSerialA = s->serials.snapshotSerialA;
    snap->snapshotSerialB = s->serials.snapshotSerialB;
    snap->serialB = s->serials.serialB;
    snap->length = Document_Core::GetLength(pt);
    snap->addLength = int64_t(pt.addBuffer.size());
    snap->addCopy = pt.addBuffer.Flat();
    snap->pieces.reserve(pt.pieces.size());
    // The original may be freed or replaced while a worker runs: copy the ranges in use.
    const bool borrow = G_SnapshotStressMode != 0;
    if (borrow) snap->borrowedTable = &pt;
    for (const Document_Core::Piece& p : pt.pieces) {
      if (p.length <= 0) continue;
      if (p.source == Document_Core::kSourceAdd) {
        snap->pieces.push_back({p.start, p.length, 1});
      } else if (borrow) {
        snap->pieces.push_back({p.start, p.length, 0});
      } else {
        // Pieces are rebased onto the copy: original ranges {10, 5} and {40, 3} become {0, 5} and
        // {5, 3}. The length is measured from what was actually appended.
        const int64_t start = int64_t(snap->originalCopy.size());
        Document_Core::AppendPieceText(pt, p, 0, p.length, snap->originalCopy);
        snap->pieces.push_back({start, int64_t(snap->originalCopy.size()) - start, 0});
      }
    }
    snap->pieceCount = int64_t(snap->pieces.size());
  } catch (const std::bad_alloc&) {
    delete snap;
    s->serials.snapshotInProgress = 0;
    return nullptr;
  }
  s->serials.snapshotInProgress = 0;
  return snap;
}

int RunSnapshotJob(DocumentSnapshot* snapshot) {
  // Owns the snapshot from here on, so every early return frees it.
  std::unique_ptr<DocumentSnapshot> snap(snapshot);
  if (!snap) return 0;
  // Strictly less, so the newest snapshot itself passes: with 6 as the newest serial, 5 is dropped
  // and 6 goes on.
  if (snap->serialB < G_NewestSnapshotSerial.load()) return 0;  // a newer snapshot exists
  SnapshotResult* result = new (std::nothrow) SnapshotResult;
  if (!result) return 0;
  try {
    result->text.reserve(size_t(snap->length) + 1);
    for (const SnapshotPiece& p : snap->pieces) {
      if (p.length <= 0) continue;
      if (p.source == 0 && snap->borrowedTable) {
        const Document_Core::Piece piece{Document_Core::kSourceOriginal, p.start, p.length};
        Document_Core::AppendPieceText(*snap->borrowedTable, piece, 0, p.length, result->text);
        continue;
      }
      const std::u16string& src = p.source == 1 ? snap->addCopy : snap->originalCopy;
      // A range outside its copy is skipped, not read; the result's length is therefore taken from
      // the finished text, not from the snapshot.
      if (p.start < 0 || p.start + p.length > int64_t(src.size())) continue;
      result->text.append(src, size_t(p.start), size_t(p.length));
    }
  } catch (const std::bad_alloc&) {
    delete result;
    return 0;
  }
  result->snapshotSerialA = snap->snapshotSerialA;
  result->snapshotSerialB = snap->snapshotSerialB;
  result->jobId = snap->jobId;
  result->head[0] = snap->snapshotSerialA;
  result->head[1] = snap->snapshotSerialB;
  result->head[2] = snap->jobId;
  result->head[3] = snap->serialB;
  result->length = int64_t(result->text.size());
  snap.reset();
  // The list owns the record after this call, and the GUI thread may free it at once, so it must
  // not be touched again.
  PushCompletedJob(result);
  return 1;
}

namespace {

void CountIn() {
  std::lock_guard<std::mutex> lock(g_threadCountMutex);
  ++g_threadsInFlight;
}

void CountOut() {
  std::lock_guard<std::mutex> lock(g_threadCountMutex);
  --g_threadsInFlight;
}

// The body once counted in: the random wait, the materialising, and counting out.
void RunCountedSnapshot(DocumentSnapshot* snapshot) {
  std::this_thread::sleep_for(std::chrono::milliseconds(RandomDelayMs()));
  RunSnapshotJob(snapshot);
  // Counted out only after the job has pushed its result, so a waiter that sees 0 finds the
  // finished results already in the list.
  CountOut();
}

}  // namespace

// For a caller that has not counted the job yet. StartSnapshotJobThread counts in by itself and
// therefore runs RunCountedSnapshot directly; going through here would count the job twice.
void SnapshotJobThread(DocumentSnapshot* snapshot) {
  CountIn();
  RunCountedSnapshot(snapshot);
}

bool StartSnapshotJobThread(DocumentSnapshot* snapshot) {
  if (!snapshot) return false;
  // Counted in before the thread starts, so a waiter never sees 0 while one is about to run.
  CountIn();
  const bool started = StartRegisteredWorker([snapshot](WorkerHandle&) { RunCountedSnapshot(snapshot); });
  if (!started) {
    // The worker body never ran, so the snapshot and the count taken above are both still this
    // function's to give back.
    delete snapshot;
    CountOut();
  }
  return started;
}

int SnapshotJobsInFlight() {
  std::lock_guard<std::mutex> lock(g_threadCountMutex);
  return g_threadsInFlight;
}

void PushCompletedJob(SnapshotResult* record) {
  if (!record) return;
  std::lock_guard<std::mutex> lock(g_completedMutex);
  g_completed.push_back(record);
}

// On 1 the caller owns the record; on 0 `*out` is left as it was.
int PopWorkerResult(SnapshotResult** out) {
  if (!out) return 0;
  std::lock_guard<std::mutex> lock(g_completedMutex);
  if (g_completed.empty()) return 0;
  *out = g_completed.front();
  g_completed.pop_front();
  return 1;
}

void DrainWorkerResultQueue() {
  SnapshotResult* raw = nullptr;
  // The list's mutex is held only inside each pop, so workers can push while results are being
  // applied; those are picked up by the same loop.
  while (PopWorkerResult(&raw)) {
    std::unique_ptr<SnapshotResult> result(raw);
    EditorSession* s = nullptr;
    // The session is looked up by its serials, not by a stored pointer, because it may have been
    // closed while the worker ran.
    for (EditorSession* open : G_SessionList) {
      if (open->serials.snapshotSerialA == result->snapshotSerialA &&
          open->serials.snapshotSerialB == result->snapshotSerialB) {
        s = open;
        break;
      }
    }
    // Results can arrive out of order: once job 7 is applied, a late job 6 is freed here and
    // changes nothing.
    if (!s || result->jobId <= s->serials.lastAppliedSnapshotId) continue;
    s->serials.lastAppliedSnapshotId = result->jobId;
    MarkSessionChanged(s, kDirtyContent);
    ++G_SnapshotResultsApplied;
    if (G_SnapshotStressMode && !TextStoreEquals(s->text, result->text)) {
      ++G_SnapshotMismatches;
      // Freed by hand because std::exit does not unwind the stack; the return below covers a slot
      // that comes back.
      result.reset();
      EndProgram(1);
      return;
    }
  }
}
