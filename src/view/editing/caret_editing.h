// Editing at the caret and on the selection: deleting the stream selection or a rectangular
// block, Backspace at a column caret, the Tab key's insertion, padding a document with lines,
// Redo, bookmarks, emptying a session, the refresh after every text change, and the display
// text of a line's break.
//
// The text changes only through the piece table (session_edits.h), which records undo. Edits
// that typing and pasting produce go through the pending-edit queue of the search tools; while
// that queue drains (G_EditQueueBusy) or is not in the build, a selection is deleted directly.
// Every text-changing operation first asks the edit guard (core/document/session/command_available.h),
// which refuses with its own status message. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// 1 while the pending-edit queue applies its records; the queue sets it.
inline int G_EditQueueBusy = 0;

// The rectangle (non-empty) or the stream selection; 1 when something was deleted (or the
// queued edit's answer). The caret ends at the start of what went.
int DeleteSelectedText(EditorSession* session);
// Deletes the rectangle's columns on every line of the block (short lines padded with spaces to
// its left edge first) and leaves a column caret at the left edge; 1 when done.
int DeleteRectBlock(EditorSession* session);
// Backspace at a non-empty rectangle (DeleteRectBlock) or a column caret (one character before
// the column on every line that reaches it; the column caret moves one left); 1 when it acted.
int DeleteBackwardAtColumns(EditorSession* session);
// Delete at a non-empty rectangle (DeleteRectBlock) or a column caret (the character at the
// column on every line long enough); 1 when the text changed.
int DeleteForwardAtColumns(EditorSession* session);
// Tab: one tab character, or G_TabSize spaces with G_UseSpacesForTabs, typed at the caret of the
// active session. The tab size is kept within 1 .. 16 (below 1 becomes 4) and the spaces flag
// at 0 or 1, written back to the settings.
void InsertConfiguredTab();
// Appends the session's line break until the line index exists.
void PadDocumentToLineCount(EditorSession* session, int64_t lineIndex);
// Undo and Redo on the active session; nothing when there is nothing to take back or replay.
// The caret goes back where it stood (lowered to the new length).
void UndoEdit();
void RedoEdit();
void ToggleBookmarkAtCaret(EditorSession* session);
// An empty one-line document with the caret at (0, 0), default encodings, no Live Tail, no
// recovery files; the undo history goes with the text.
void ResetSessionToEmptyDocument(EditorSession* session);
// The refresh after a change of the session's text from a line (negative: the caret line):
// revision, CSV views, the large-document flag, the line filter, the match cache, highlighting,
// the preview and the status line.
void OnSessionTextChanged(int64_t line, EditorSession* session);
// Empties the session's find-match cache, stamped with the text revision and the find stamp
// (FindTextsOf: findRevision the find stamp, secondCacheKey the cache's stamp,
// matchCacheRevision its revision). Null: the active session.
void ResetMatchHighlightCache(EditorSession* session = nullptr);
// Read-only sessions and texts of 0x2000000 characters and more are large documents (no word
// wrap); a change resets the match cache.
void UpdateLargeDocumentFlag(EditorSession* session);
// The line break of the session's file (CR LF, CR or LF), for text that leaves the document (a
// copy of cells). Text put into the document breaks its lines with LF (kDocumentLineBreak).
std::u16string GetSessionNewline(EditorSession* session);
inline constexpr char16_t kDocumentLineBreak[] = u"\n";
