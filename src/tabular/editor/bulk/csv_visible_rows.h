// Reading the rows a CSV grid shows, in the grid's order: Copy Visible Rows and Extract Column to
// a new tab. Neither changes the source document. GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

// The grid rows the session shows (the header row included when the grid shows it).
int64_t CsvGridRowCount(EditorSession* session);
// Calls visit(documentLine) for every grid row from 0 in order.
void ForEachCsvGridRow(EditorSession* session, const std::function<void(int64_t line)>& visit);

// The header line and every shown data row, each followed by LF, put on the clipboard; the
// result is that text, or "" when it is 5,000,001 characters or longer (the clipboard still gets
// it), when nothing is shown, or without a session.
std::u16string CopyVisibleLinesToClipboard(EditorSession* session);

// The cells of one data column (negative: the column at the grid's cell cursor), one line per
// grid row in the grid's order, unquoted, opened in a new untitled tab that is not modified and
// has no undo step. 1 when the tab was filled; 0 (nothing done) without a grid, for a hidden
// column or when no tab can be made. Says "CSV extract: column N opened in a new tab.".
int ExtractCsvColumnToTab(EditorSession* session, int64_t column);
