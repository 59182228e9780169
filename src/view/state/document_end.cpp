// Document End on the active tab; see document_end.h.
#include "view/state/document_end.h"

#include <algorithm>
#include <mutex>

#include "core/work/slot_call.h"
#include "core/buffer/undo/undo_history.h"
#include "core/work/background_op.h"
#include "core/document/background/progress_status.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/session/caret_slots.h"
#include "core/document/session/editor_session.h"
#include "core/document/session/table_mode_slots.h"
#include "core/text/number_text.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"
#include "view/state/rect_selection_state.h"

namespace {

// Sends the active tab's caret to the end of its text, at once or when the line index of a mapped
// file is whole. While the index is incomplete, the call only records the request on the caret
// record, asks for the index thread and shows a status message. The indexingEnded slot later
// clears that request and repeats the call with the remembered extend choice. A move made at once
// also settles the stream selection and the rectangle's corners, then asks for a repaint.
EditorSession* ActiveSession() { return G_ActiveTab ? G_ActiveTab->activeSession : nullptr; }

void ClampAndShowCaret(EditorSession* s) {
  CallSlot(G_SessionHooks.clampCaret, s);
  CallSlot(G_SessionHooks.ensureCaretVisible, s);
}

}  // namespace

void MoveCaretToDocumentEnd(bool extendSelection) {
  EditorSession* s = ActiveSession();
  if (!s) return;
  if (IsMappedLargeFile(s)) {
    bool complete;
    {
      // The inner block gives the mutex back before the calls below, which work on the same index.
      std::lock_guard<std::mutex> lock(*s->largeIndex.mutex);
      complete = s->largeIndex.complete != 0;
    }
    if (!complete) {
      // The newest jump wins: a far one kept for the index (view/carets/indexed_jump.h) is dropped.
      PaneStateOf(s).jumpLine = -1;
      PaneStateOf(s).jumpFrom = -1;
      CaretOf(s).goToEndWhenIndexed = 1;
      CaretOf(s).goToEndExtends = extendSelection ? 1 : 0;
      StartLineIndexThread(s->largeIndex);
      SetStatusMessage(u"Indexing file... " + FormatIntU16(LargeFile_Buffer::IndexedPercent(s->largeIndex)) + u"%");
      return;
    }
  }
  SessionCaretState& c = CaretOf(s);
  // Taken before the caret moves, because it becomes the anchor when an extending move finds no
  // selection yet.
  const int64_t oldPos = LineColToSessionPos(s, c.caretLine, c.caretColumn);
  // The last row shown, not a line a filter hides (such as the empty line after a final break).
  const int64_t shown = G_SessionHooks.lastShownLine ? G_SessionHooks.lastShownLine(s) : -1;
  if (shown >= 0) {
    c.caretLine = shown;
    c.caretColumn = GetSessionLineLength(s, shown);
  } else {
    const int64_t end = GetSessionTextLength(s);
    c.caretLine = GetSessionLineFromPos(s, end);
    // Subtracting the line's start turns the end offset into a column: a text of 10 units whose
    // last line starts at 7 gives column 3.
    c.caretColumn = std::max<int64_t>(0, end - LineColToSessionPos(s, c.caretLine, 0));
  }
  ClampAndShowCaret(s);
  // Read back after the clamp hook, so that the selection ends where the caret was finally placed.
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
  SetRectSelectionCornersAtCaret(s);
  Document_Core::BreakTypingRun(s->text);
  c.blinkPhase = 1;
  AddSessionDirtyFlags(s, kDirtyRepaint);
  CallSlot(G_SessionHooks.refreshActiveEditor);
}

namespace {

void IndexingEnded(EditorSession* s, bool whole) {
  SessionCaretState& c = CaretOf(s);
  if (!c.goToEndWhenIndexed) return;
  // Cleared whatever the outcome, so a failed index or a tab no longer active drops the request
  // instead of leaving it for a later end of indexing.
  c.goToEndWhenIndexed = 0;
  if (whole && s == ActiveSession()) MoveCaretToDocumentEnd(c.goToEndExtends != 0);
}

int FillDocumentEndSlot() {
  G_CaretSlots.indexingEnded = IndexingEnded;
  return 1;
}

[[maybe_unused]] const int kDocumentEndSlotFilled = FillDocumentEndSlot();

}  // namespace
