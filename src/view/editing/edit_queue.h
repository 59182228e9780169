// The pending-edit queue: typed characters, line breaks, deletions of the selection, stream pastes
// and column blocks become records of their session's queue, and a flush applies them to the
// active session through the view's editing operations (view/editing/typing_edits.h).
//
// Producers flush right after they queued a record, so a keystroke is normally applied at once; a
// flush works for at most about 2 ms, and the 16 ms timer (the background step) continues with
// what it left. Nothing is ever dropped:
//   - each session has one FIFO, keyed by its two serials; what a flush did not reach waits, in
//     order, for the next flush of that session;
//   - a queue holding kQueueDepth records is flushed before it takes another;
//   - a record pushed while a flush applies records (from code the apply step reaches) is
//     appended and runs after the current one;
//   - only the records of a session that was reset since (its serials changed) or closed are
//     discarded: they belong to a text that is gone.
// While a flush applies records G_EditQueueBusy (view/editing/caret_editing.h) is 1, so deleting the
// selection before an insert happens directly instead of through the queue.
// The payload is the UTF-16 text itself (a paste keeps every U+0000). GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "view/editing/typing_edits.h"

struct EditorSession;

enum PendingEditKind : int { kEditText = 1, kEditPaste = 4, kEditColumnBlock = 5 };

struct PendingEdit {
  int kind = kEditText;
  int64_t changeFlags = 1;
  EditorSession* session = nullptr;
  int64_t serialA = 0, serialB = 0;
  std::u16string text;        // kinds 1 and 4
  ColumnInsertBlock block;    // kind 5
};

inline constexpr size_t kQueueDepth = 63;
inline constexpr int64_t kFlushBudgetMs = 2;

// Queues the text for the session (kind 1 or 4; the empty text only with a selection, and then
// deletes it) and flushes at once when flushNow; 1 when queued.
int SubmitEditCommand(EditorSession* session, int kind, std::u16string text, int flushNow);
// Appends the record to its session's queue (its serials are taken from the session); false for
// a record without a session.
bool EditQueue_Push(PendingEdit&& record);
// Applies the active session's waiting records for about 2 ms.
void EditQueue_Flush();
// Applies every record waiting for the session.
void EditQueue_FlushAll(EditorSession* session);
// Applies a text record (kinds 1 and 4) to the session: InsertTextAtCaret.
void ApplyQueuedEdit(EditorSession* session, const PendingEdit& record);
// Records waiting for the session (0 when none).
size_t EditQueue_PendingCount(EditorSession* session);
// Drops every queue (tests, shutdown).
void EditQueue_Clear();

// A typed character on the active session (after the edit guard): into every row of a rectangle
// or column caret as one column block, else as a kind-1 text. Codes below 32 other than Tab are
// ignored. fromCanvasInput: the canvas queued the character as text already, so only a
// rectangle or column caret takes it here.
void HandleTypedChar(int64_t code, int fromCanvasInput = 0);
// Enter on the active session: a new undo step with the session's line break.
void InsertNewline();

// Fills the background step's flush.
void RegisterEditQueue();
