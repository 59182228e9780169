// Worker events: how worker threads report to the GUI thread.
//
// A worker never touches the user interface or a session. It posts a custom event whose one
// data value is a percentage, a token, the address of a mapped line index, or the address of a
// result record (core/worker_results.h) that the receiver owns from then on. HandleWorkerEvent
// runs on the GUI thread and hands each kind to the feature that registered it
// (RegisterWorkerEventHandler: the CSV sort, the column filter and the exports in tabular, Find and
// Replace in Files and the diff in search, the large paste in the view). A feature's handler checks
// that the session still exists and still holds the serials and the request generation the work
// was started with (ResolveStampedSession), applies the result, updates the status text and frees
// the result; one for a closed or superseded request is freed without being applied. The core
// handles only its own kinds, the large file's indexing; what an event of a kind nobody registered
// owns is freed.
//
// Posting goes through one late-bound slot: start-up points it at the window runtime's event
// queue; while it is empty (tests, headless runs) events go to a small thread-safe queue here,
// addressed to WorkerEventWindow (0). DispatchPendingEvents drains whichever queue is wired.
//
// Threads: PostWorkerEvent (and the Post* helpers) may be called from any thread; everything
// else belongs to the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/document/background/worker_results.h"

struct EditorSession;
struct MappedLineIndex;

enum WorkerEventId : int {
  Event_FindInFilesProgress = 0x10000,
  Event_WorkerDone = 0x10001,
  Event_FindInFilesCanceled = 0x10002,
  Event_CsvSortProgress = 0x10003,
  Event_CsvSortDone = 0x10004,
  Event_CsvSortCanceled = 0x10005,
  Event_CsvFilterProgress = 0x10006,
  Event_CsvFilterDone = 0x10007,
  Event_Unused = 0x10008,
  Event_DiffProgress = 0x10009,
  Event_DiffDone = 0x1000a,
  Event_DiffCanceled = 0x1000b,
  Event_IndexingProgress = 0x1000c,
  Event_IndexingDone = 0x1000d,
  Event_IndexingFailed = 0x1000e,
  Event_PasteProgress = 0x1000f,
  Event_PasteDone = 0x10010,
  Event_PasteCanceled = 0x10011,
  Event_ReplaceFilesProgress = 0x10012,
  Event_ReplaceFilesDone = 0x10013,
  Event_ReplaceFilesCanceled = 0x10014,
  Event_CsvExportWorker_Complete = 0x10064,
  Event_CsvExportFailed = 0x10065,
  Event_CsvExportProgress = 0x10066,
};

// The window headless runs address worker events to.
inline constexpr int WorkerEventWindow = 0;

struct WorkerEvent {
  int id = 0;
  int window = WorkerEventWindow;
  intptr_t data = 0;
};

// Start-up fills these with the window runtime's queue; empty slots use the queue here.
struct WorkerEventQueueSlots {
  void (*post)(int id, int window, intptr_t data) = nullptr;  // any thread
  bool (*takePending)(WorkerEvent& out) = nullptr;            // GUI thread, never waits
};
inline WorkerEventQueueSlots G_WorkerEventQueue;

// Any thread.
void PostWorkerEvent(int id, intptr_t data, int window = WorkerEventWindow);
void PostWorkerPercent(int id, int64_t percent);
void PostWorkerToken(int id, int64_t token);
// Hands the result over with the event; the receiver frees it.
void PostWorkerResult(int id, std::unique_ptr<WorkerResult> result);
void PostExportJobEvent(int id, CsvExportJob* job);

// The headless queue (what PostWorkerEvent uses while the post slot is empty).
bool TakeHeadlessWorkerEvent(WorkerEvent& out);
size_t HeadlessWorkerEventCount();
// One pending event without waiting, from the queue start-up wired (else the headless one).
bool TakePendingWorkerEvent(WorkerEvent& out);

// What the handler calls in the modules that own the results. Empty slots do nothing (a result
// is still freed; an apply slot that is empty answers "not applied").
struct WorkerEventHooks {
  std::function<void(EditorSession*)> recomputeGutterWidth;
  // A mapped file's index grew or became whole: the view makes a jump it kept for it.
  std::function<void(EditorSession*)> mappedIndexGrew;
};
inline WorkerEventHooks G_WorkerEventHooks;

// A feature that owns an event kind handles it itself: it registers its handler (GUI thread) before
// its first job posts one, and HandleWorkerEvent hands that kind to it. One handler per kind; a
// later registration replaces the earlier one. The handler answers 1 when it took the event.
using WorkerEventHandler = int (*)(const WorkerEvent& event);
void RegisterWorkerEventHandler(int id, WorkerEventHandler handler);
// The handler registered for a kind, or null (a benchmark wraps one to watch its events).
WorkerEventHandler RegisteredWorkerEventHandler(int id);
// A cancel event's token: its cancel latency is recorded, then true while the token still runs that
// kind of operation (else the cancel belongs to a run that is over and changes nothing).
bool CancelEventStillCurrent(int kind, int64_t token);
// A percent event's value, clamped to 0..100.
int64_t WorkerEventPercent(intptr_t data);

// 1 when HandleWorkerEvent takes events of this kind: a feature registered a handler for it, the
// core handles it itself (the large file's indexing), or it frees what the event owns. The main
// loop asks this of every posted event, whatever its number.
int HasWorkerEventHandler(int id);
// 1 when the event is one of the worker events, else 0.
int HandleWorkerEvent(const WorkerEvent& event);
// Hands every pending event to HandleWorkerEvent without waiting; an event of a kind nobody handles
// is dropped, and what it owns freed.
int DispatchPendingEvents();
// Frees what an event owns when it is dropped unhandled (results, export jobs, batch totals).
void FreeWorkerEventData(int id, intptr_t data);
// Drops every event of the headless queue, freeing what they own (shutdown, test teardown).
void DiscardHeadlessWorkerEvents();
