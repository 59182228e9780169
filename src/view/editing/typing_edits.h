// Typing, insertion and deletion at the carets: the text a queued edit record inserts at the
// caret (replacing the selection), the column block typed into every row of a rectangle or a
// column caret, Backspace and Delete, Undo, the caret step of a queued record, the refresh after
// a bulk change, and marking a session saved. Undo is with Redo (caret_editing.h).
//
// Typed text, Enter and pastes reach the document through the pending-edit queue of the search
// tools (G_ViewSearchSlots): the queue calls InsertTextAtCaret and InsertTextAtColumnCaret when
// it applies its records. Backspace and Delete on a stream range make the range the selection
// and submit the empty text through the same queue. Every operation first asks the edit guard
// (core/document/session/command_available.h). GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/buffer/prepared_text.h"

struct EditorSession;

// The rows a column block types: one text per row (rows joined by LF), each put at `column` of
// its line from `firstLine` on, replacing `blockWidth` columns there (0 inserts only).
struct ColumnInsertBlock {
  std::u16string rows;
  int64_t rowCount = 0;
  int64_t column = 0;
  int64_t firstLine = 0;
  int64_t blockWidth = 0;
};

// The text at the caret: the selection (when any) goes first; the caret ends after the text.
// Silent refusals: a background operation, the edit guard, a rectangle or column caret, an
// empty text without a selection.
void InsertTextAtCaret(EditorSession* session, const std::u16string& text);
// The same for a text prepared beforehand (a large paste): taken over without a copy or a scan.
void InsertPreparedAtCaret(EditorSession* session, Document_Core::PreparedText&& text);
// Queues a column block (applied as one undo step). 1 when there was nothing to queue (no text or
// no rows), else 0, whether or not the queue took it.
int QueueColumnInsert(EditorSession* session, int64_t column, int64_t firstLine, const std::u16string& rows,
                      int64_t rowCount);
// Applies a queued column block (null: nothing).
void InsertTextAtColumnCaret(EditorSession* session, const ColumnInsertBlock* block);
// Backspace and Delete on the active session: a rectangle or column caret, the selection, else
// one character (a CR LF pair counts as one) before or at the caret.
void DeleteBackward();
void DeleteForward();
// The caret moved by whole lines and columns, kept inside the document.
void MoveCaretBy(EditorSession* session, int64_t lineDelta, int64_t columnDelta);
// After a change of the whole text (Replace All, restored text): every cache from the line on.
void OnSessionBulkTextChange(EditorSession* session, int64_t firstChangedLine);
// The session's text is what its file holds: not modified, no recovery write due.
void MarkSessionSaved(EditorSession* session);

// What the line breaks of an inserted text do to the caret: the breaks (LF, and CR not before
// LF) and the length after the last break (the whole length without breaks).
struct InsertedTextBreaks {
  int64_t breaks = 0;
  int64_t tailLength = 0;
};
InsertedTextBreaks CountInsertedBreaks(const std::u16string& text);
