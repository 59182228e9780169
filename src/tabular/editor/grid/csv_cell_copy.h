// Copying the grid's cell block (between the selection anchor and the cell cursor) as delimited
// text: rows in screen order when both corner rows are shown, else in document order; each cell
// unquoted and quoted again only where the output rule needs it; cells joined by the session's
// delimiter, rows by its line break, no break after the last row and no header added.
//
// The clipboard road counts the text first and fills the clipboard's own string of exactly that
// size in place, building no string per cell; a block of more than a million cells of a CSV
// tab is counted and filled on a worker (copy/csv_cell_copy_job.h). GUI thread.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// 1 when the text went to the clipboard (or the worker that puts it there started), 0 when
// there was nothing to copy (or another operation runs), -1 when the string
// could not be allocated or the clipboard refused it (the caller builds the text instead).
// *rows (when given) receives the number of rows copied.
int CopyCsvSelectionToClipboard(EditorSession* session, int64_t* rows = nullptr);
// The same text built row by row ("" when there is nothing to copy).
std::u16string CopyCsvSelectionAsText(EditorSession* session, int64_t* rows = nullptr);
