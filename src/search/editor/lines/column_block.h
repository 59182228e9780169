// Column blocks: pasting text one line per row at a column (into a rectangle, a column caret or
// at the caret), and copying a rectangular selection to the clipboard as a padded block.
//
// A block is rows of equal width joined by LF, without a final break; the copy keeps the last
// block's text on the session (up to 5,000,000 characters) so that pasting that same text later
// goes in as a block again. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

inline constexpr int64_t kMaxKeptBlockChars = 5000000;

// Pastes the text's lines (CR LF and lone CR read as LF) into consecutive rows of the active
// session from the target's first line at its column, padding with lines and spaces where the
// document is short; a one-line text fills every row of a multi-line rectangle or column caret.
// A rectangle's block is deleted first. One undo group. 1 when the text changed.
int PasteColumnBlock(EditorSession* session, const std::u16string& text);
// The rectangle's block (view/editing/clipboard_edits.h: every row exactly its width, cut or padded
// with spaces) onto the clipboard: 1 copied, 0 nothing to copy (no rectangle of width
// above 0), -1 when the clipboard did not take it (the copy command then copies by its own road).
int PutTextOnClipboard(EditorSession* session);
