// The worker-prepared large paste; see background_paste.h.
#include "view/editing/background_paste.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/document/session/editor_session.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/document/background/worker_events.h"
#include "core/text/number_text.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "view/editing/caret_editing.h"
#include "view/editing/clipboard_edits.h"
#include "view/editing/typing_edits.h"

namespace {

// What the worker needs, filled in on the GUI thread before the thread starts, so the worker never
// touches the session itself. The stamp travels through the result back to HandleDone, which finds
// the session again by it.
struct PasteTask {
  int64_t token = 0;
  SessionRequestStamp stamp;
  Document_Core::SharedText text;
  bool crlf = false;
};

void PasteWorker(PasteTask& task, WorkerHandle& handle) {
  if (G_BackgroundPasteHold) G_BackgroundPasteHold();
  const int64_t token = task.token;
  const auto current = [&] { return !handle.cancel.load() && IsBackgroundOpStillCurrent(kOpPaste, token) != 0; };
  std::unique_ptr<PasteResult> result(new (std::nothrow) PasteResult);
  // Without a result there is nothing to carry a failure message, so running out of memory here
  // ends as a cancel. Each way out of the worker posts one closing event, Done or Canceled, and
  // its handler ends the operation; a silent return would leave it running.
  if (!result || !current()) {
    PostWorkerToken(Event_PasteCanceled, token);
    return;
  }
  result->stamp = task.stamp;
  result->token = token;
  int64_t lastMs = G_ElapsedMsClock();
  const bool prepared =
      Document_Core::PrepareText(task.text.View(), task.crlf, result->prepared, [&](int64_t done, int64_t total) {
        // Checked on each call, not just when a report is due, so a cancel need not wait for the
        // interval. Returning false stops the preparation.
        if (!current()) return false;
        const int64_t now = G_ElapsedMsClock();
        // The clock starts with the work, so a paste prepared in under 50 ms reports no percent at
        // all.
        if (now - lastMs >= kPasteProgressMs) {
          lastMs = now;
          PostWorkerPercent(Event_PasteProgress, ProgressPercent(done, total));
        }
        return true;
      });
  task.text = Document_Core::SharedText{};  // the clipboard's copy goes here, not on the GUI thread
  // Stopped by a cancel, or memory ran out (the result then holds no text and says so).
  if (!prepared && !current()) {
    PostWorkerToken(Event_PasteCanceled, token);
    return;
  }
  // Also reached when memory ran out; ApplyPastedText tells that by the missing text. The event
  // now owns the result, until HandleDone takes it back.
  PostWorkerResult(Event_PasteDone, std::move(result));
}

void EndPasteOp(int64_t token) {
  // The record is cleared only by its own token, so the late end of an earlier paste leaves a
  // newer one's progress showing.
  if (G_PasteProgress.token == token) G_PasteProgress.active = 0;
  EndBackgroundOp(token);
}

}  // namespace

int StartBackgroundPaste(EditorSession* s, const Document_Core::SharedText& text, bool crlf) {
  if (!s || text.size == 0 || IsBackgroundOpRunning()) return 0;
  const int64_t token = BeginBackgroundOp(kOpPaste);
  auto task = std::make_shared<PasteTask>();
  task->token = token;
  task->stamp = StampSessionRequest(s);
  task->crlf = crlf;
  task->text = text;
  PasteProgress& p = G_PasteProgress;
  p.active = 1;
  p.token = token;
  p.stamp = task->stamp;
  p.percent = 0;
  RegisterBackgroundPaste();  // for runs without the start-up wiring
  if (!StartRegisteredWorker([task](WorkerHandle& handle) { PasteWorker(*task, handle); })) {
    // Takes back the operation and the progress record, otherwise the next background operation
    // would be refused.
    EndPasteOp(token);
    return 0;
  }
  FormatProgressStatus();
  return 1;
}

void ApplyPastedText(EditorSession* s, PasteResult& r) {
  // An Esc that came after the worker had finished still cancels.
  if (!IsBackgroundOpStillCurrent(kOpPaste, r.token)) {
    EndPasteUnapplied(r.token);
    return;
  }
  // Ended before the outcome is known, so the failure message and the insert both run with the
  // paste no longer active.
  EndPasteOp(r.token);
  if (!r.prepared.text) {
    ShowOperationStatus(u"The text is too large to paste: there is not enough memory.");
    return;
  }
  SetStatusMessage(u"");
  BeginStreamPaste(s);
  // Applied as the edit queue applies its records: the selection it replaces goes directly.
  const int busy = G_EditQueueBusy;
  // While this is set, DeleteSelectedText deletes at once instead of submitting a record to the
  // queue. The earlier value is restored afterwards rather than 0, so a caller that had already
  // set it keeps it.
  G_EditQueueBusy = 1;
  InsertPreparedAtCaret(s, std::move(r.prepared));
  G_EditQueueBusy = busy;
  FinishStreamPaste(s);
}

void EndPasteUnapplied(int64_t token) {
  EndPasteOp(token);
  ShowOperationStatus(u"Paste canceled.");
}

namespace {

int HandleProgress(const WorkerEvent& event) {
  // A percent that arrives after the paste has ended is dropped, so it cannot bring the progress
  // text back.
  if (G_PasteProgress.active) {
    G_PasteProgress.percent = WorkerEventPercent(event.data);
    FormatProgressStatus();
  }
  return 1;
}

// The result is freed on every path; a paste whose session is gone or moved on ends unapplied.
int HandleDone(const WorkerEvent& event) {
  std::unique_ptr<WorkerResult> result(reinterpret_cast<WorkerResult*>(event.data));
  if (!result) return 1;
  EditorSession* s = ResolveStampedSession(result->stamp);
  // The kind is tested before the cast, which is valid only for a PasteResult.
  if (s && result->kind == kResultPaste)
    ApplyPastedText(s, static_cast<PasteResult&>(*result));
  else
    EndPasteUnapplied(result->token);
  return 1;
}

int HandleCanceled(const WorkerEvent& event) {
  // The data is the token itself, not a pointer, so there is nothing to free.
  if (CancelEventStillCurrent(kOpPaste, int64_t(event.data))) EndPasteUnapplied(int64_t(event.data));
  return 1;
}

bool StatusText(std::u16string& text) {
  const PasteProgress& r = G_PasteProgress;
  if (!r.active) return false;
  text = u"Pasting\u2026 " + FormatIntU16(std::clamp<int64_t>(r.percent, 0, 100)) + u"%" + kProgressCancelHint;
  return true;
}

}  // namespace

// StartBackgroundPaste calls this for each paste as well, so it must stay harmless to repeat.
void RegisterBackgroundPaste() {
  RegisterWorkerEventHandler(Event_PasteProgress, HandleProgress);
  RegisterWorkerEventHandler(Event_PasteDone, HandleDone);
  RegisterWorkerEventHandler(Event_PasteCanceled, HandleCanceled);
  RegisterBackgroundJobStatus(kOpPaste, BackgroundJobStatus{StatusText, nullptr});
}
