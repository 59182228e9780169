// Document snapshots: a copy of a session's text store taken on the GUI thread and turned into
// plain text on a worker thread (or at once, in inline mode), and the list where the finished
// texts wait until the GUI thread drains them.
//
//   SnapshotSessionText (GUI)  copies the pieces, the add buffer and the original-text ranges
//                              the pieces use; the snapshot owns all it reads
//   SnapshotJobThread (worker) waits 1 to 15 ms, then RunSnapshotJob
//   RunSnapshotJob             drops a snapshot older than the newest one taken, else
//                              materialises the text and appends a SnapshotResult to the list
//   DrainWorkerResultQueue (GUI) applies results whose session is still open with the
//                              snapshot's serials; in inline mode it checks the text against the
//                              session's current text and ends the program on a difference
//
// A snapshot for a worker never points into the session: the GUI thread may edit, reset or free
// the session (and its piece table's original) while the worker runs. Only in inline mode, where
// the snapshot is materialised at once on the GUI thread, does it read the original in place
// (a 10-million-character copy per snapshot would double the check's work for nothing). Threads: the completed list is
// guarded by its own mutex; the newest-snapshot serial is atomic; the rest is GUI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct EditorSession;
namespace Document_Core {
struct PieceTable;
}

struct SnapshotPiece {
  int64_t start = 0;   // units into the snapshot's own copy of its source
  int64_t length = 0;
  int64_t source = 0;  // 0 original (the copied ranges), 1 add buffer
};

struct DocumentSnapshot {
  int64_t snapshotSerialA = 0;
  int64_t snapshotSerialB = 0;
  int64_t jobId = 0;
  int64_t serialB = 0;
  int64_t length = 0;             // characters
  int64_t addLength = 0;          // characters
  std::u16string originalCopy;    // the original-text ranges the pieces use, in piece order
  // Inline mode only: the table whose original the source-0 pieces still point into. The pump
  // materialises such a snapshot at once on the GUI thread, before anything can change it.
  const Document_Core::PieceTable* borrowedTable = nullptr;
  std::u16string addCopy;
  int64_t pieceCount = 0;
  std::vector<SnapshotPiece> pieces;
};

struct SnapshotResult {
  int64_t snapshotSerialA = 0;
  int64_t snapshotSerialB = 0;
  int64_t jobId = 0;
  int64_t head[4] = {0, 0, 0, 0};  // the snapshot's first four words
  std::u16string text;
  int64_t length = 0;
};

// Inline mode: snapshot jobs run on the GUI thread and every applied result is checked against
// the session's text (the snapshot stress check sets it and leaves it set).
inline int G_SnapshotStressMode = 0;
// The serial B of the newest snapshot taken.
inline std::atomic<int64_t> G_NewestSnapshotSerial{0};
// The longest random wait of a snapshot thread before it materialises, in ms (at least 1).
inline int G_SnapshotThreadMaxDelayMs = 15;
// How a text difference found in inline mode ends the program; empty: std::exit.
inline void (*G_EndProgramSlot)(int exitCode) = nullptr;

// GUI thread. Null when the snapshot could not be made.
DocumentSnapshot* SnapshotSessionText(EditorSession* session);
// Any thread; takes ownership of the snapshot. 1 when a result was pushed.
int RunSnapshotJob(DocumentSnapshot* snapshot);
// The thread body: counts itself in and out of the in-flight count.
void SnapshotJobThread(DocumentSnapshot* snapshot);
// Starts SnapshotJobThread on a registered worker; false (snapshot freed) when none could start.
bool StartSnapshotJobThread(DocumentSnapshot* snapshot);
// Snapshot threads running now (read under the count's mutex).
int SnapshotJobsInFlight();

// The completed list. Push takes ownership of a non-null record; Pop hands the first one over.
void PushCompletedJob(SnapshotResult* record);
int PopWorkerResult(SnapshotResult** out);

// GUI thread.
void DrainWorkerResultQueue();
// Snapshot results applied and text differences found in inline mode since start-up.
inline int64_t G_SnapshotResultsApplied = 0;
inline int64_t G_SnapshotMismatches = 0;
