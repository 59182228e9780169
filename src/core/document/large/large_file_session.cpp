// Opening a mapped large file into a session, and Document End; see large_file_session.h.
#include "core/document/large/large_file_session.h"
#include "core/work/slot_call.h"

#include <algorithm>

#include "core/work/background_op.h"
#include "core/document/large/chunk_wal.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/session/table_mode_slots.h"
#include "core/document/session/live_tail_slots.h"
#include "core/document/session/rect_selection_slots.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/background/progress_status.h"
#include "core/document/recent_files.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/number_text.h"
#include "core/text/encodings/text_encodings.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/background/worker_events.h"
#include "core/document/crash_recovery.h"

namespace {

EditorSession* ActiveSession() { return G_ActiveTab ? G_ActiveTab->activeSession : nullptr; }

void ClearSelectionsAtCaret(EditorSession* s) {
  if (Document_Core::G_DocumentHooks.clearSelectionAtCaret) {
    Document_Core::G_DocumentHooks.clearSelectionAtCaret(s);
    return;
  }
  const int64_t caret = LineColToSessionPos(s, s->caret.caretLine, s->caret.caretColumn);
  s->caret.selectionAnchor = s->caret.selectionActive = caret;
  s->caret.hasStreamSelection = 0;
  CallSlot(G_RectSelectionSlots.hide, s);
}

void ClampAndShowCaret(EditorSession* s) {
  CallSlot(G_SessionHooks.clampCaret, s);
  CallSlot(G_SessionHooks.ensureCaretVisible, s);
}

}  // namespace

int OpenLargeFileInSession(EditorSession* session, const std::string& path, int64_t encoding) {
  using namespace Document_Core;
  if (!session || path.empty()) return 0;
  SaveFilePosition(session, "");
  const TextEncodingId requested = NormalizeEncodingId(TextEncodingId(encoding), 1);
  BreakTypingRun(session->text);
  ReleaseSessionLargeFile(session);
  StopSessionLiveTail(session, 0);

  // An interrupted in-place save is settled before the bytes are mapped; one that could not be
  // undone leaves the file without in-place edits until it is.
  std::string unrestored;
  CheckAndRecoverWal(path, &unrestored);
  if (!LargeFile_Buffer::Open(session->largeIndex, path)) return 0;

  session->largeFile.largeFileMode = 1;
  session->largeFile.chunkEditingAllowed = unrestored.empty() ? 1 : 0;
  ChunkWalFree(session->largeFile.chunks);
  // The session's own text stays empty; its kind is the file's, which the status line shows.
  SetText(session->text, u"", path, LargeFile_Buffer::FirstLineEndingKind(session->largeIndex));
  session->text.modified = 0;
  BreakTypingRun(session->text);

  const int64_t bom = session->largeIndex.textStart > 0 ? 1 : 0;
  SessionEncodingState& enc = session->encoding;
  enc.requestedEncoding = requested;
  enc.decodedEncoding = 1;
  enc.hadByteOrderMark = bom;
  enc.saveEncoding = 1;
  enc.writeUtf8Bom = bom;
  // An untitled view (a temp file it reads) edits nothing in place: the bytes are not the user's.
  const bool untitled = session->source.opensUntitled != 0;
  session->source.opensUntitled = 0;
  if (untitled) session->largeFile.chunkEditingAllowed = 0;
  session->path = untitled ? std::string() : path;
  if (!untitled) AddRecentFile(path);
  UpdateSessionPreviewMode(session, path);
  RedetectSessionLanguage(session, 0);

  session->view.TopLineValue = 0;
  session->view.firstColumnPane0 = 0;
  session->view.firstColumnPane1 = 0;
  session->caret.caretLine = 0;
  session->caret.caretColumn = 0;
  session->caret.blinkPhase = 1;
  ClearSelectionsAtCaret(session);
  CallSlot(G_DocumentHooks.onSessionTextChanged, session, int64_t(0));
  session->features.Notify(session, SessionFeatureEvent::kDocumentLoaded);
  ClampAndShowCaret(session);
  SetSessionModified(0, session);
  if (untitled) {
    CallSlot(G_DocumentHooks.autoToggleCsvTableModeByName, session, path);
  } else {
    CallSlot(G_DocumentHooks.autoToggleCsvTableMode, session);
  }
  if (!untitled && RestoreFilePosition(session, path)) {
    ClearSelectionsAtCaret(session);
    ClampAndShowCaret(session);
  }

  if (untitled) {
    RememberFileStampOf(session, -1, 0);
  } else {
    RememberFileStamp(session, path);
  }
  CallSlot(G_DocumentHooks.scheduleLogIndexingJobs, session);
  DeleteRecoveryFiles(session);
  CallSlot(G_DocumentHooks.updateEncodingMenuChecks, session);
  CallSlot(G_DocumentHooks.updateModeMenuChecks, session);
  CallSlot(G_DocumentHooks.updateCommandStates, session);
  CallSlot(G_WorkerEventHooks.recomputeGutterWidth, session);
  CallSlot(G_SessionHooks.refreshActiveEditor);

  StartLineIndexThread(session->largeIndex);
  return 1;
}

void MoveCaretToDocumentEnd(bool extendSelection) {
  EditorSession* s = ActiveSession();
  if (!s) return;
  if (IsMappedLargeFile(s)) {
    bool complete;
    {
      std::lock_guard<std::mutex> lock(*s->largeIndex.mutex);
      complete = s->largeIndex.complete != 0;
    }
    if (!complete) {
      s->source.goToEndWhenIndexed = 1;
      s->source.goToEndExtends = extendSelection ? 1 : 0;
      StartLineIndexThread(s->largeIndex);
      SetStatusMessage(u"Indexing file... " + FormatIntU16(LargeFile_Buffer::IndexedPercent(s->largeIndex)) + u"%");
      return;
    }
  }
  SessionCaret& c = s->caret;
  const int64_t oldPos = LineColToSessionPos(s, c.caretLine, c.caretColumn);
  // The last row shown, not a line a filter hides (such as the empty line after a final break).
  const int64_t shown = G_SessionHooks.lastShownLine ? G_SessionHooks.lastShownLine(s) : -1;
  if (shown >= 0) {
    c.caretLine = shown;
    c.caretColumn = GetSessionLineLength(s, shown);
  } else {
    const int64_t end = GetSessionTextLength(s);
    c.caretLine = GetSessionLineFromPos(s, end);
    c.caretColumn = std::max<int64_t>(0, end - LineColToSessionPos(s, c.caretLine, 0));
  }
  ClampAndShowCaret(s);
  const int64_t newPos = LineColToSessionPos(s, c.caretLine, c.caretColumn);
  if (extendSelection) {
    if (!c.hasStreamSelection) c.selectionAnchor = oldPos;
    c.selectionActive = newPos;
    c.hasStreamSelection = c.selectionAnchor != c.selectionActive ? 1 : 0;
  } else {
    c.selectionAnchor = c.selectionActive = newPos;
    c.hasStreamSelection = 0;
    CallSlot(G_TableModeSlots.anchorAtCursor, s);
  }
  CallSlot(G_RectSelectionSlots.collapseAtCaret, s);
  Document_Core::BreakTypingRun(s->text);
  c.blinkPhase = 1;
  AddSessionDirtyFlags(s, kDirtyRepaint);
  CallSlot(G_SessionHooks.refreshActiveEditor);
}
