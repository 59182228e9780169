// The worker-event handler and the headless event queue; see worker_events.h.
#include "core/document/background/worker_events.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "core/work/background_op.h"
#include "core/document/background/batch_convert_worker.h"
#include "core/document/session/editor_session.h"
#include "core/text/number_text.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/text/text_utf.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/session/caret_slots.h"
#include "core/work/slot_call.h"

namespace {

// Held just for a single push, pop, count or swap. No handler and no free runs under it, so a
// handler may post further events without deadlocking.
std::mutex g_queueMutex;
std::deque<WorkerEvent> g_queue;  // guarded by g_queueMutex

std::u16string N(int64_t v) { return FormatIntU16(v); }

// A count outside the range is pulled to its nearer end: -5 gives 0 and 250 gives 100.
int64_t Percent(intptr_t data) { return std::clamp<int64_t>(int64_t(data), 0, 100); }

// The kinds their features handle (RegisterWorkerEventHandler). GUI thread only.
std::unordered_map<int, WorkerEventHandler>& RegisteredHandlers() {
  // Built on the first call, so a registration made while other files' globals are still being
  // initialised finds a constructed map.
  static std::unordered_map<int, WorkerEventHandler> handlers;
  return handlers;
}

void Status(const std::u16string& text) { ShowOperationStatus(text); }

void RefreshEditor() {
  if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
}

EditorSession* ActiveSession() { return G_ActiveTab ? G_ActiveTab->activeSession : nullptr; }

// The kinds whose data is the address of a WorkerResult. FreeWorkerEventData casts on this answer
// alone, so a kind that carries a percentage or token must not be listed, and a new result kind
// left out would leak its record when dropped.
bool IsResultEvent(int id) {
  return id == Event_WorkerDone || id == Event_CsvSortDone || id == Event_CsvFilterDone || id == Event_DiffDone ||
         id == Event_ReplaceFilesDone || id == Event_PasteDone;
}

// Event_CsvExportProgress is left out because the job is still running then; dropping a progress
// event must not delete it.
bool IsExportJobEvent(int id) { return id == Event_CsvExportWorker_Complete || id == Event_CsvExportFailed; }

// The kinds the core handles itself.
bool IsCoreEvent(int id) {
  return id == Event_Unused || id == Event_IndexingProgress || id == Event_IndexingDone || id == Event_IndexingFailed;
}

// The address is compared and not dereferenced, so an event that arrives after its session left
// G_SessionList finds no match and yields null.
EditorSession* SessionOfIndex(intptr_t address) {
  for (EditorSession* s : G_SessionList)
    if (reinterpret_cast<intptr_t>(&s->largeIndex) == address) return s;
  return nullptr;
}

void ClearIndexingThread(EditorSession* s) {
  LargeFile_Buffer::ReapIndexingThread(s->largeIndex);
}

}  // namespace

void PostWorkerEvent(int id, intptr_t data, int window) {
  if (G_WorkerEventQueue.post) {
    // The slot takes the window before the data, the reverse of this function's order. Both are
    // integers, so swapped arguments would still compile.
    G_WorkerEventQueue.post(id, window, data);
    return;
  }
  std::lock_guard<std::mutex> lock(g_queueMutex);
  g_queue.push_back(WorkerEvent{id, window, data});
}

void PostWorkerPercent(int id, int64_t percent) { PostWorkerEvent(id, intptr_t(percent)); }
void PostWorkerToken(int id, int64_t token) { PostWorkerEvent(id, intptr_t(token)); }

void PostWorkerResult(int id, std::unique_ptr<WorkerResult> result) {
  // After release() the address inside the event is the record's sole owner.
  PostWorkerEvent(id, reinterpret_cast<intptr_t>(result.release()));
}

// A derived job is converted to CsvExportJob* before its address becomes a number, which matches
// the cast back in FreeWorkerEventData; the virtual destructor then frees the whole job.
void PostExportJobEvent(int id, CsvExportJob* job) { PostWorkerEvent(id, reinterpret_cast<intptr_t>(job)); }

bool TakeHeadlessWorkerEvent(WorkerEvent& out) {
  std::lock_guard<std::mutex> lock(g_queueMutex);
  if (g_queue.empty()) return false;
  out = g_queue.front();
  g_queue.pop_front();
  return true;
}

size_t HeadlessWorkerEventCount() {
  std::lock_guard<std::mutex> lock(g_queueMutex);
  return g_queue.size();
}

void FreeWorkerEventData(int id, intptr_t data) {
  if (IsResultEvent(id))
    FreeWorkerResult(reinterpret_cast<WorkerResult*>(data));
  else if (IsExportJobEvent(id))
    delete reinterpret_cast<CsvExportJob*>(data);
  else if (id == Event_BatchConvertDone)
    FreeBatchConvertTotals(reinterpret_cast<BatchConvertTotals*>(data));
}

void DiscardHeadlessWorkerEvents() {
  std::deque<WorkerEvent> dropped;
  {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    // The queue is emptied under the lock and its data freed after it, so posting threads do not
    // wait for the destructors.
    dropped.swap(g_queue);
  }
  for (const WorkerEvent& e : dropped) FreeWorkerEventData(e.id, e.data);
}

void RegisterWorkerEventHandler(int id, WorkerEventHandler handler) { RegisteredHandlers()[id] = handler; }

WorkerEventHandler RegisteredWorkerEventHandler(int id) {
  // Uses find, since operator[] would add an empty entry for each kind asked about.
  const auto found = RegisteredHandlers().find(id);
  return found == RegisteredHandlers().end() ? nullptr : found->second;
}

bool CancelEventStillCurrent(int kind, int64_t token) {
  RecordCancelLatency(kind, token);
  return IsBackgroundOpKind(kind, token) == 1;
}

int64_t WorkerEventPercent(intptr_t data) { return Percent(data); }

int HasWorkerEventHandler(int id) {
  if (RegisteredWorkerEventHandler(id)) return 1;
  if (IsCoreEvent(id)) return 1;
  return IsResultEvent(id) || IsExportJobEvent(id) ? 1 : 0;
}

int HandleWorkerEvent(const WorkerEvent& event) {
  const auto registered = RegisteredHandlers().find(event.id);
  // Registered handlers come before the core's own cases, and a null entry counts as none. The
  // answer is passed on: after a 0, DispatchPendingEvents frees the data, so a handler that
  // already freed it must answer 1.
  if (registered != RegisteredHandlers().end() && registered->second) return registered->second(event);
  const intptr_t data = event.data;
  switch (event.id) {
    case Event_Unused:
      return 1;
    case Event_IndexingProgress:
      Status(u"Indexing file... " + N(Percent(data)) + u"%");
      if (G_WorkerEventHooks.mappedIndexGrew && ActiveSession()) G_WorkerEventHooks.mappedIndexGrew(ActiveSession());
      return 1;
    case Event_IndexingDone: {
      EditorSession* s = SessionOfIndex(data);
      // The session is gone. The address pointed into it, so the event owns nothing to free and
      // counts as taken.
      if (!s) return 1;
      ClearIndexingThread(s);
      if (G_WorkerEventHooks.recomputeGutterWidth) G_WorkerEventHooks.recomputeGutterWidth(s);
      Status(u"");
      CallSlot(G_CaretSlots.indexingEnded, s, true);
      if (G_WorkerEventHooks.mappedIndexGrew) G_WorkerEventHooks.mappedIndexGrew(s);
      MarkSessionChanged(s, kDirtyAll);
      RefreshEditor();
      return 1;
    }
    case Event_IndexingFailed: {
      EditorSession* s = SessionOfIndex(data);
      if (!s) return 1;
      ClearIndexingThread(s);
      CallSlot(G_CaretSlots.indexingEnded, s, false);
      Status(u"");
      return 1;
    }
    default:
      // A result or an ended export whose feature did not register its kind (a run without it):
      // what the event owns is freed unapplied.
      if (IsResultEvent(event.id) || IsExportJobEvent(event.id)) {
        FreeWorkerEventData(event.id, data);
        return 1;
      }
      return 0;
  }
}

bool TakePendingWorkerEvent(WorkerEvent& out) {
  // The two queues are not merged: once takePending is set, events still in the headless queue are
  // not looked at here.
  return G_WorkerEventQueue.takePending ? G_WorkerEventQueue.takePending(out) : TakeHeadlessWorkerEvent(out);
}

int DispatchPendingEvents() {
  WorkerEvent e;
  // Each event is taken before it is handled, so events that a handler posts to the same queue are
  // drained in this call too.
  while (TakePendingWorkerEvent(e))
    if (!HandleWorkerEvent(e)) FreeWorkerEventData(e.id, e.data);  // a kind nobody registered
  return 0;
}
