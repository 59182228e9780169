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
#include "core/document/session/table_mode_slots.h"
#include "core/work/slot_call.h"
#include "core/text/number_text.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/text/text_utf.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/large/large_file_session.h"

namespace {

std::mutex g_queueMutex;
std::deque<WorkerEvent> g_queue;  // guarded by g_queueMutex

std::u16string N(int64_t v) { return FormatIntU16(v); }

int64_t Percent(intptr_t data) { return std::clamp<int64_t>(int64_t(data), 0, 100); }

// The kinds their features handle (RegisterWorkerEventHandler). GUI thread only.
std::unordered_map<int, WorkerEventHandler>& RegisteredHandlers() {
  static std::unordered_map<int, WorkerEventHandler> handlers;
  return handlers;
}

void Status(const std::u16string& text) { ShowOperationStatus(text); }

void DrawTabBar() {
  if (G_SessionHooks.drawTabBar) G_SessionHooks.drawTabBar();
}

void RefreshEditor() {
  if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
}

EditorSession* ActiveSession() { return G_ActiveTab ? G_ActiveTab->activeSession : nullptr; }

bool IsResultEvent(int id) {
  return id == Event_WorkerDone || id == Event_CsvSortDone || id == Event_CsvFilterDone || id == Event_DiffDone ||
         id == Event_ReplaceFilesDone || id == Event_PasteDone;
}

// A paste that ends without its insert; the operation ends even while no module listens.
void EndPasteUnapplied(int64_t token) {
  if (G_WorkerEventHooks.endPasteUnapplied) G_WorkerEventHooks.endPasteUnapplied(token);
  else EndBackgroundOp(token);
}

bool IsExportJobEvent(int id) { return id == Event_CsvExportWorker_Complete || id == Event_CsvExportFailed; }

void FreeExportJob(CsvExportJob* job) {
  if (!job) return;
  if (G_WorkerEventHooks.freeExportJob)
    G_WorkerEventHooks.freeExportJob(job);
  else
    delete job;
}

// Token events: the latency history first, then act only while the token still runs that kind.
bool TokenStillRuns(int kind, int64_t token) {
  RecordCancelLatency(kind, token);
  return IsBackgroundOpKind(kind, token) == 1;
}

// The session a result was computed for, or null (the result is then freed unapplied).
EditorSession* ResultSession(const WorkerResult& r) { return ResolveStampedSession(r.stamp); }

EditorSession* SessionOfIndex(intptr_t address) {
  for (EditorSession* s : G_SessionList)
    if (reinterpret_cast<intptr_t>(&s->largeIndex) == address) return s;
  return nullptr;
}

void ClearIndexingThread(EditorSession* s) {
  LargeFile_Buffer::ReapIndexingThread(s->largeIndex);
}

// Export jobs are bound to the session by its serials and by being its running job.
EditorSession* ExportSession(CsvExportJob* job) {
  EditorSession* s = job ? ResolveStampedSessionAnyRequest(job->stamp) : nullptr;
  return (s && CallSlot(G_TableModeSlots.runningExport, s) == job) ? s : nullptr;
}

void HandleFindInFilesDone(FindInFilesResult& r) {
  FindInFilesProgress& p = G_FindInFilesProgress;
  if (G_WorkerEventHooks.replayFindInFilesResults) G_WorkerEventHooks.replayFindInFilesResults(r);
  int64_t kept = r.keptCount;
  if (kept == 0 && G_ProgressStatusSlots.searchResultsCount) kept = G_ProgressStatusSlots.searchResultsCount();
  p.keptCount = kept;
  p.foundCount = std::max(r.foundCount, kept);
  if (r.capped && p.foundCount > p.keptCount) p.moreFoundThanKept = 1;
  p.stopReason = r.stopReason;
  p.unreadable = std::move(r.unreadable);
  p.done = p.total;
  p.finished = 1;
  if (G_WorkerEventHooks.findInFilesCompletion) G_WorkerEventHooks.findInFilesCompletion(ResultSession(r));
}

void HandleSortDone(CsvSortResult& r) {
  CsvSortProgress& p = G_CsvSortProgress;
  p.totalRows = std::max<int64_t>(1, r.totalRows);
  p.lineCount = std::max<int64_t>(1, r.lineCount);
  p.rowsDone = p.totalRows;
  p.numericResult = r.numericResult;
  p.viewToDoc = std::move(r.viewToDoc);
  p.docToView = std::move(r.docToView);
  r.viewToDoc.clear();
  r.docToView.clear();
  p.collectMs = std::max<int64_t>(0, r.phaseMs[0]);
  p.sortMs = std::max<int64_t>(0, r.phaseMs[1]);
  p.applyMs = std::max<int64_t>(0, r.phaseMs[2]);
  p.totalMs = std::max<int64_t>(0, r.elapsedMs);
  int64_t start = G_ElapsedMsClock() - r.elapsedMs;
  if (start < 0) start = 0;
  p.startTimeMs = start;
  p.phaseBoundaryMs[0] = start;
  for (int k = 0; k < 3; ++k) p.phaseBoundaryMs[k + 1] = p.phaseBoundaryMs[k] + std::max<int64_t>(0, r.phaseMs[k]);
  p.phase = 2;
  p.percent = 100;
  if (G_WorkerEventHooks.finishAsyncCsvSort) G_WorkerEventHooks.finishAsyncCsvSort();
}

// The run is over: nothing more is computed for the filter. A run that ended without rows
// clears CsvFilterActive too (its patterns stay for the dialog), so the grid and the sort command
// agree that no filter is shown.
void EndFilterRun(EditorSession* s, bool installed) { CallSlot(G_TableModeSlots.endFilterRun, s, installed ? 1 : 0); }

void HandleFilterDone(EditorSession* s, CsvFilterResult& r) {
  const bool active = s == ActiveSession();
  const bool staged = r.status == kCsvFilterCompleted && G_WorkerEventHooks.applyCsvFilterResult &&
                      G_WorkerEventHooks.applyCsvFilterResult(s, r);
  EndFilterRun(s, staged);
  if (!active) return;
  if (staged) {
    if (G_WorkerEventHooks.resetGridCaches) G_WorkerEventHooks.resetGridCaches(s);
    Status(u"CSV filter: matched " + N(r.matchedRows) +
           u" rows. [Ctrl+Shift+P \u2192 'CSV: Copy Active Column Filter as CLI Command']");
  } else if (r.status == kCsvFilterTooComplex) {
    Status(u"CSV filter: pattern too complex.");
  } else if (r.status == kCsvFilterCompleted || r.status == kCsvFilterFailed) {
    Status(u"CSV filter: failed to apply.");
  } else {
    Status(u"CSV filter: canceled.");
  }
  MarkSessionChanged(s, kDirtyAll);
}

// A filter result of an older request: the run it belongs to ends (when it is still the
// session's running one) as a canceled run does, so nothing stays waiting for it.
void DropStaleFilterResult(const CsvFilterResult& r) {
  EditorSession* s = ResolveStampedSessionAnyRequest(r.stamp);
  if (!s || !CallSlot(G_TableModeSlots.filterRunIs, s, r.stamp.generation)) return;
  EndFilterRun(s, false);
  if (s == ActiveSession()) Status(u"CSV filter: canceled.");
  MarkSessionChanged(s, kDirtyAll);
}

// Result events: the record is freed on every path.
void HandleResult(int id, WorkerResult* raw) {
  std::unique_ptr<WorkerResult> result(raw);
  if (!result) return;
  EditorSession* s = ResultSession(*result);
  if (!s) {
    // Closed, reset or superseded: freed unapplied. The operation it ran under still ends, or
    // the tab would stay busy.
    if (id == Event_DiffDone && G_WorkerEventHooks.dropDiffResult) G_WorkerEventHooks.dropDiffResult(result->token);
    if (id == Event_ReplaceFilesDone) EndBackgroundOp(result->token);
    if (id == Event_PasteDone) EndPasteUnapplied(result->token);
    if (id == Event_CsvFilterDone && result->kind == kResultCsvFilter)
      DropStaleFilterResult(static_cast<const CsvFilterResult&>(*result));
    // The sort job ends too, or every later sort would wait for it.
    if (id == Event_CsvSortDone && G_CsvSortProgress.active && G_CsvSortProgress.token == result->token &&
        G_WorkerEventHooks.finishAsyncCsvSort)
      G_WorkerEventHooks.finishAsyncCsvSort();
    if (id == Event_WorkerDone && result->kind == kResultFindInFiles &&
        IsBackgroundOpKind(kOpFindInFiles, result->token) && G_WorkerEventHooks.findInFilesCompletion)
      G_WorkerEventHooks.findInFilesCompletion(nullptr);
    return;
  }
  switch (id) {
    case Event_WorkerDone:
      if (result->kind == kResultFindInFiles) HandleFindInFilesDone(static_cast<FindInFilesResult&>(*result));
      DrawTabBar();
      break;
    case Event_CsvSortDone:
      if (result->kind == kResultCsvSort) HandleSortDone(static_cast<CsvSortResult&>(*result));
      DrawTabBar();
      break;
    case Event_CsvFilterDone:
      if (result->kind == kResultCsvFilter) HandleFilterDone(s, static_cast<CsvFilterResult&>(*result));
      break;
    case Event_DiffDone:
      if (result->kind == kResultDiff && G_WorkerEventHooks.listDiffHunks)
        G_WorkerEventHooks.listDiffHunks(static_cast<DiffResult&>(*result));
      G_DiffProgress.percent = 100;
      if (G_WorkerEventHooks.onSideBySideDiffDone) G_WorkerEventHooks.onSideBySideDiffDone();
      DrawTabBar();
      break;
    case Event_ReplaceFilesDone:
      if (result->kind == kResultReplaceInFiles && G_WorkerEventHooks.onReplaceInFilesDone)
        G_WorkerEventHooks.onReplaceInFilesDone(static_cast<ReplaceInFilesResult&>(*result));
      EndBackgroundOp(result->token);
      DrawTabBar();
      break;
    case Event_PasteDone:
      if (result->kind == kResultPaste && G_WorkerEventHooks.applyPastedText)
        G_WorkerEventHooks.applyPastedText(s, static_cast<PasteResult&>(*result));
      else
        EndPasteUnapplied(result->token);
      break;
    default:
      break;
  }
}

void HandleExportDone(int id, CsvExportJob* job) {
  EditorSession* s = ExportSession(job);
  if (!s) {
    FreeExportJob(job);
    return;
  }
  CallSlot(G_TableModeSlots.endExport, s);
  if (id == Event_CsvExportFailed) {
    Status(u"Export failed.");
  } else if (job->status == 1) {
    Status(u"Export: canceled.");
  } else {
    if (G_WorkerEventHooks.rememberLastExport) G_WorkerEventHooks.rememberLastExport(*job);
    Status(u"Exported " + N(job->rowsWritten.load()) + u" rows (" + Utf8ToUtf16(job->formatLabel) + u") \u2192 " +
           StatusFileName(job->targetPath) + u" [Ctrl+Shift+P \u2192 'CSV: Copy Last Export as CLI Command']");
  }
  FreeExportJob(job);
}

}  // namespace

void PostWorkerEvent(int id, intptr_t data, int window) {
  if (G_WorkerEventQueue.post) {
    G_WorkerEventQueue.post(id, window, data);
    return;
  }
  std::lock_guard<std::mutex> lock(g_queueMutex);
  g_queue.push_back(WorkerEvent{id, window, data});
}

void PostWorkerPercent(int id, int64_t percent) { PostWorkerEvent(id, intptr_t(percent)); }
void PostWorkerToken(int id, int64_t token) { PostWorkerEvent(id, intptr_t(token)); }

void PostWorkerResult(int id, std::unique_ptr<WorkerResult> result) {
  PostWorkerEvent(id, reinterpret_cast<intptr_t>(result.release()));
}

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
    FreeExportJob(reinterpret_cast<CsvExportJob*>(data));
  else if (id == Event_BatchConvertDone)
    FreeBatchConvertTotals(reinterpret_cast<BatchConvertTotals*>(data));
}

void DiscardHeadlessWorkerEvents() {
  std::deque<WorkerEvent> dropped;
  {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    dropped.swap(g_queue);
  }
  for (const WorkerEvent& e : dropped) FreeWorkerEventData(e.id, e.data);
}

void RegisterWorkerEventHandler(int id, WorkerEventHandler handler) { RegisteredHandlers()[id] = handler; }

int64_t WorkerEventPercent(intptr_t data) { return Percent(data); }

int HandleWorkerEvent(const WorkerEvent& event) {
  const auto registered = RegisteredHandlers().find(event.id);
  if (registered != RegisteredHandlers().end() && registered->second) return registered->second(event);
  const intptr_t data = event.data;
  switch (event.id) {
    case Event_FindInFilesProgress: {
      FindInFilesProgress& p = G_FindInFilesProgress;
      if (p.active) {
        if (p.total <= 0) p.total = 100;
        const int64_t percent = Percent(data);
        p.done = percent >= 100 ? p.total : p.total * percent / 100;
        FormatProgressStatus();
      }
      return 1;
    }
    case Event_FindInFilesCanceled: {
      if (TokenStillRuns(kOpFindInFiles, int64_t(data))) {
        FindInFilesProgress& p = G_FindInFilesProgress;
        p.cancel.store(1);
        p.finished = 1;
        EditorSession* s = ResolveStampedSessionAnyRequest(p.stamp);
        if (s && G_WorkerEventHooks.findInFilesCompletion) G_WorkerEventHooks.findInFilesCompletion(s);
        Status(u"Find in files: background worker canceled.");
        DrawTabBar();
      }
      return 1;
    }
    case Event_CsvSortCanceled: {
      if (TokenStillRuns(kOpCsvSort, int64_t(data))) {
        G_CsvSortProgress.cancel.store(1);
        if (G_WorkerEventHooks.finishAsyncCsvSort) G_WorkerEventHooks.finishAsyncCsvSort();
        Status(u"CSV sort: background worker canceled.");
        DrawTabBar();
      }
      return 1;
    }
    case Event_CsvFilterProgress:
      CallSlot(G_TableModeSlots.stopStaleFilterRuns);
      Status(u"CSV filter: " + N(Percent(data)) + u"%");
      return 1;
    case Event_Unused:
      return 1;
    case Event_DiffProgress: {
      DiffProgress& p = G_DiffProgress;
      if (p.active) {
        const int64_t percent = Percent(data);
        p.percent = percent;
        if (p.total < 1) p.total = 1;
        p.done = percent >= 100 ? p.total : p.total * percent / 100;
        FormatProgressStatus();
      }
      return 1;
    }
    case Event_DiffCanceled: {
      if (TokenStillRuns(kOpDiff, int64_t(data))) {
        G_DiffProgress.cancel.store(1);
        if (G_WorkerEventHooks.onSideBySideDiffDone) G_WorkerEventHooks.onSideBySideDiffDone();
        Status(u"Diff: background worker canceled.");
        DrawTabBar();
      }
      return 1;
    }
    case Event_IndexingProgress:
      Status(u"Indexing file... " + N(Percent(data)) + u"%");
      return 1;
    case Event_IndexingDone: {
      EditorSession* s = SessionOfIndex(data);
      if (!s) return 1;
      ClearIndexingThread(s);
      if (G_WorkerEventHooks.recomputeGutterWidth) G_WorkerEventHooks.recomputeGutterWidth(s);
      Status(u"");
      if (s->source.goToEndWhenIndexed) {
        s->source.goToEndWhenIndexed = 0;
        if (s == ActiveSession()) MoveCaretToDocumentEnd(s->source.goToEndExtends != 0);
      }
      MarkSessionChanged(s, kDirtyAll);
      RefreshEditor();
      return 1;
    }
    case Event_IndexingFailed: {
      EditorSession* s = SessionOfIndex(data);
      if (!s) return 1;
      ClearIndexingThread(s);
      s->source.goToEndWhenIndexed = 0;
      Status(u"");
      return 1;
    }
    case Event_PasteProgress:
      if (G_PasteProgress.active) {
        G_PasteProgress.percent = Percent(data);
        FormatProgressStatus();
      }
      return 1;
    case Event_PasteCanceled:
      if (TokenStillRuns(kOpPaste, int64_t(data))) EndPasteUnapplied(int64_t(data));
      return 1;
    case Event_ReplaceFilesProgress:
      Status(u"Replace in files: " + N(Percent(data)) + u"% complete...");
      return 1;
    case Event_ReplaceFilesCanceled: {
      if (TokenStillRuns(kOpReplaceInFiles, int64_t(data))) {
        EndBackgroundOp(int64_t(data));
        Status(u"Replace in files: background worker canceled.");
        DrawTabBar();
      }
      return 1;
    }
    case Event_CsvExportProgress: {
      CsvExportJob* job = reinterpret_cast<CsvExportJob*>(data);
      if (ExportSession(job)) {
        const int64_t total = job->totalRows.load(), written = job->rowsWritten.load();
        Status(total > 0 ? u"Exporting: " + N(written) + u" / " + N(total) + u" rows"
                         : u"Exporting: " + N(written) + u" rows...");
      }
      return 1;  // the job stays with the worker
    }
    case Event_CsvExportWorker_Complete:
    case Event_CsvExportFailed:
      HandleExportDone(event.id, reinterpret_cast<CsvExportJob*>(data));
      return 1;
    default:
      if (IsResultEvent(event.id)) {
        HandleResult(event.id, reinterpret_cast<WorkerResult*>(data));
        return 1;
      }
      return 0;
  }
}

bool TakePendingWorkerEvent(WorkerEvent& out) {
  return G_WorkerEventQueue.takePending ? G_WorkerEventQueue.takePending(out) : TakeHeadlessWorkerEvent(out);
}

int DispatchPendingEvents() {
  WorkerEvent e;
  while (TakePendingWorkerEvent(e)) HandleWorkerEvent(e);  // unknown events are dropped
  return 0;
}
