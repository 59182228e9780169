// The one road by which the view's editing operations change a session's text: the piece
// table's edit (which records undo) followed by the display rows' bookkeeping of the lines it
// replaced, so the row counts under word wrap stay current without a recount. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/buffer/prepared_text.h"

struct EditorSession;

// Replaces `length` units at `position` (both clamped to the text) by `text`: an insertion
// when length is 0, a deletion when the text is empty.
void ReplaceSessionText(EditorSession* session, int64_t position, int64_t length, const std::u16string& text);
// Inserts a prepared text (core/buffer/prepared_text.h) at `position`, taken over without a copy.
void InsertPreparedSessionText(EditorSession* session, int64_t position, Document_Core::PreparedText&& text);
