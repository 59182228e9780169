// Find in Files' and Replace in Files' worker events; see files_worker_events.h.
#include "search/editor/files/files_worker_events.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/document/background/worker_events.h"
#include "core/document/session/editor_session.h"
#include "core/text/number_text.h"
#include "core/work/background_op.h"
#include "search/editor/files/find_in_files.h"
#include "search/editor/files/replace_in_files.h"
#include "search/editor/results/search_panel.h"

namespace {

// Receives what the file search and replace workers post and turns it into progress, status text
// and finished runs. An event's data is a percentage for progress, a token for a cancel and a
// pointer to a heap result for completion, which the handler then owns. Results are matched to
// their session by stamp and cancels to the running operation by token, so late events from an
// older run do not disturb a newer one.
void DrawTabBar() {
  if (G_SessionHooks.drawTabBar) G_SessionHooks.drawTabBar();
}

int HandleFindProgress(const WorkerEvent& event) {
  FindInFilesProgress& p = G_FindInFilesProgress;
  if (p.active) {
    if (p.total <= 0) p.total = 100;
    const int64_t percent = WorkerEventPercent(event.data);
    // At 100 the total is taken directly; below that a share of it, so 50 percent of 40 gives 20.
    p.done = percent >= 100 ? p.total : p.total * percent / 100;
    FormatProgressStatus();
  }
  return 1;
}

void TakeFindResult(FindInFilesResult& r, EditorSession* s) {
  FindInFilesProgress& p = G_FindInFilesProgress;
  // Comes first because the fallback count below reads the list this call fills.
  ReplayFindInFilesResults(r);
  int64_t kept = r.keptCount;
  if (kept == 0) kept = SearchResultsCount();
  p.keptCount = kept;
  p.foundCount = std::max(r.foundCount, kept);
  if (r.capped && p.foundCount > p.keptCount) p.moreFoundThanKept = 1;
  p.stopReason = r.stopReason;
  p.unreadable = std::move(r.unreadable);
  p.done = p.total;
  p.finished = 1;
  // Must come last: it reads the fields set above and then clears the whole record.
  OnFindInFilesDone(s);
}

// The result is freed on every path. One whose session is gone still completes a run that is
// current, or the tab would stay busy.
int HandleFindDone(const WorkerEvent& event) {
  std::unique_ptr<WorkerResult> result(reinterpret_cast<WorkerResult*>(event.data));
  if (!result) return 1;
  EditorSession* s = ResolveStampedSession(result->stamp);
  if (!s) {
    // The kind is checked as well as the token, so another sort of result cannot end the running
    // search.
    if (result->kind == kResultFindInFiles && IsBackgroundOpKind(kOpFindInFiles, result->token)) OnFindInFilesDone(nullptr);
    return 1;
  }
  if (result->kind == kResultFindInFiles) TakeFindResult(static_cast<FindInFilesResult&>(*result), s);
  DrawTabBar();
  return 1;
}

int HandleFindCanceled(const WorkerEvent& event) {
  if (CancelEventStillCurrent(kOpFindInFiles, int64_t(event.data))) {
    FindInFilesProgress& p = G_FindInFilesProgress;
    // Set before OnFindInFilesDone, which then treats the run as cancelled and leaves no replace
    // preview pending.
    p.cancel.store(1);
    p.finished = 1;
    if (EditorSession* s = ResolveStampedSessionAnyRequest(p.stamp)) OnFindInFilesDone(s);
    // Shown after OnFindInFilesDone, since that clears the temporary status text.
    ShowOperationStatus(u"Find in files: background worker canceled.");
    DrawTabBar();
  }
  return 1;
}

int HandleReplaceProgress(const WorkerEvent& event) {
  ShowOperationStatus(u"Replace in files: " + FormatIntU16(WorkerEventPercent(event.data)) + u"% complete...");
  return 1;
}

// The result is freed on every path; its operation ends whether or not its session is still there.
int HandleReplaceDone(const WorkerEvent& event) {
  std::unique_ptr<WorkerResult> result(reinterpret_cast<WorkerResult*>(event.data));
  if (!result) return 1;
  if (!ResolveStampedSession(result->stamp)) {
    // An operation left open would block later searches, which refuse to start while one is
    // running.
    EndBackgroundOp(result->token);
    return 1;
  }
  if (result->kind == kResultReplaceInFiles) OnReplaceInFilesDone(static_cast<ReplaceInFilesResult&>(*result));
  EndBackgroundOp(result->token);
  DrawTabBar();
  return 1;
}

int HandleReplaceCanceled(const WorkerEvent& event) {
  // The data is the token itself here, not a pointer, so there is nothing to free.
  if (CancelEventStillCurrent(kOpReplaceInFiles, int64_t(event.data))) {
    EndBackgroundOp(int64_t(event.data));
    ShowOperationStatus(u"Replace in files: background worker canceled.");
    DrawTabBar();
  }
  return 1;
}

}  // namespace

void RegisterFilesWorkerEvents() {
  RegisterWorkerEventHandler(Event_FindInFilesProgress, HandleFindProgress);
  RegisterWorkerEventHandler(Event_WorkerDone, HandleFindDone);
  RegisterWorkerEventHandler(Event_FindInFilesCanceled, HandleFindCanceled);
  RegisterWorkerEventHandler(Event_ReplaceFilesProgress, HandleReplaceProgress);
  RegisterWorkerEventHandler(Event_ReplaceFilesDone, HandleReplaceDone);
  RegisterWorkerEventHandler(Event_ReplaceFilesCanceled, HandleReplaceCanceled);
}
