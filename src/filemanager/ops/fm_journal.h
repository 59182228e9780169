// The bridge between the file manager's window and the operation engine: one operation at a
// time on a worker thread, under a journal that makes it recoverable.
//
//   idle --BeginFmJournal--> running --(question)--> waiting --(answer / cancel)--> running
//     ^                         |
//     `--- Event_FmDone <-------' (Result filled, journal finished, only then Busy cleared)
//
// The window thread calls BeginFmJournal and the window-side accessors; the worker runs
// FM_RunOperation on a private copy of the request, with the journal's own callbacks. The worker
// reports through three worker events to window 0 (no data; the window fetches the snapshot):
// Event_FmProgress (posted only when the window has fetched the previous snapshot, so a copy of
// many small files never floods the queue), Event_FmConflict and Event_FmDone.
//
// A target-exists question is a rendezvous: the worker stores it with a new number, posts
// Event_FmConflict and waits until that same question is answered. An answer or a cancel for a
// question that is no longer pending is ignored, so nothing can answer the next question early.
//
// Invariants:
//   1. Busy is set from BeginFmJournal's start of the worker until the worker's journal work is
//      done (its journal finished, deleted or kept) and Result holds the outcome.
//   2. At most one worker exists; the journal of a run is only touched by that run's worker.
//   3. A question is answered at most once, and only by an answer given while it was pending.
#pragma once

#include <cstdint>
#include <string>

#include "filemanager/ops/fm_operation.h"

enum FmEventId : int { Event_FmProgress = 0x10016, Event_FmConflict = 0x10017, Event_FmDone = 0x10018 };

// Starts the operation: the checks that need no walk of the sources (the worker counts and checks
// the free space before its first item), then the worker, which writes the journal as its first
// step, before it touches any file (the window thread never waits on that write). Answers the op id, or "" when
// nothing was started: no request, an operation already running (nothing posted), a refusal
// (Event_FmDone with Status 1 and the refusal, no journal), or a worker that could not start
// (Event_FmDone with Status 1 and "The operation could not be started.").
std::string BeginFmJournal(const FmOperation* op);

int FmOperationBusy();
void FmJournalGetProgress(FmProgress* out);
int FmJournalGetResult(FmResult* out);
// The result without the items that succeeded: what the window shows at the end, cheap after a
// copy of many files.
int FmJournalGetFailures(FmResult* out);
std::string FmRunningOpId();

// The pending question (all empty / -1 / 0 when none).
std::string FmConflictSrcPath();
std::string FmConflictDstPath();
int64_t FmConflictSrcSize();
int64_t FmConflictSrcTime();
int64_t FmConflictDstSize();
int64_t FmConflictDstTime();
// The number of the pending question, 0 when none is pending.
int64_t FmConflictNumber();
// Answers the pending question (2 overwrite, 3 skip, 4 keep and fail, 5 cancel) when `question`
// is its number, or any pending one for 0. Returns 0.
int FmAnswerConflict(int64_t answer, int64_t question = 0);
// Answers the pending question `question` (any for 0) with kFmRenameTo: the item goes beside the
// target under `name` (a taken name asks again). Returns 0.
int FmAnswerConflictRenamed(const std::string& name, int64_t question);
// Asks the operation to stop; a pending question is answered with 5. Returns 0.
int FmCancelOperation();
// 1 when no worker exists or it ended within the time (it is then forgotten).
int FmWaitOperationThread(int64_t milliseconds);
FtpSession* FmRunningSrcFs();
FtpSession* FmRunningDstFs();

// Engine side, installed into the worker's copy of the request.
int FmJournalProgressCallback(FmProgress* progress);
int64_t FmJournalConflictCallback(const std::string& src, const std::string& dst, int64_t srcSize, int64_t srcTime,
                                  int64_t dstSize, int64_t dstTime);
void FmJournalWriteItemStart(FmJournalItem* item);
void FmJournalWriteItemEnd(FmJournalItem* item, int ok);

// The op id of a new operation: "op_" + local calendar seconds + "_" + a millisecond counter +
// "_" + a random number in upper-case hexadecimal.
std::string FmMakeOpId();

// Tests: whether a thread may be started (false: as if the system refused).
inline bool G_FmWorkerCanStartForTest = true;
