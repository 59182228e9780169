// Display rows: what each row of a pane shows (a wrap segment of a line, a grid row, a line of a
// filtered view), how many rows a pane has, and the way back from a position to its row.
//
// Under word wrap every session keeps, per pane, the display-row count of each of its lines in
// blocks with their sums (line_value_blocks.h), so the row of a line and the line of a row are
// a binary search and a short walk, and the total is a sum kept up to date. The counts are keyed
// by the document's content generation, the line count, the wrap mode and width, the tab size
// and the line filter's state; an edit whose lines are handed to NoteTextEdit updates just those
// lines, any other change recounts the document once. The lengths of the lines (for the longest
// line) are kept the same way. GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

int64_t GetLineRowCount(EditorSession* session, int64_t line, int64_t pane);
int64_t GetDisplayLineCount(EditorSession* session, int64_t pane);
// 1 with the line and segment a display row of the pane shows; 0 for a row past the end (then
// the last line and an empty segment at its end; line -1 when the level filter shows nothing).
int GetVisualRowInfo(EditorSession* session, int64_t row, int64_t* line, int64_t* startColumn, int64_t* length,
                     int64_t* continuation, int64_t pane);
int64_t LogicalToVisualRow(EditorSession* session, int64_t line, int64_t column);
// The line and column a display row (of the first pane) and a column within it stand for.
int VisualToLogicalPosition(EditorSession* session, int64_t row, int64_t column, int64_t* line, int64_t* outColumn);

// The document line of the first pane's first or last display row under the level filter, the
// line filter and the CSV projections (where Document Start and End go); -1 for a record grid
// (its rows are not lines) and for a level filter that shows nothing.
int64_t FirstShownDocumentLine(EditorSession* session);
int64_t LastShownDocumentLine(EditorSession* session);

int IsLineShownByLevelFilter(EditorSession* session, int64_t line);
int64_t GetLevelFilterRowOfLine(EditorSession* session, int64_t line);

// Whether a filter or a projection may leave document lines without a row in the first pane:
// the level filter, the line filter, the CSV grid over the text (its column or SQL filter).
int DocumentLinesMayBeHidden(EditorSession* session);
// Whether the first pane has a row for the document line: the level filter, the line filter and
// the CSV grid's projections (column filter, SQL filter) all keep it. Every line of a record
// grid and of the side-by-side diff counts as shown. 0 outside the document.
int IsDocumentLineShown(EditorSession* session, int64_t line);
// The first shown line from `line` on in `direction` (>= 0: down, else up), `line` included;
// -1 when there is none that way.
int64_t ShownDocumentLineFrom(EditorSession* session, int64_t line, int64_t direction);
// The shown line nearest to `line`, searched in `direction` first and then the other way; -1
// when no line is shown. Caret moves put the caret there, so it never stands on a hidden line.
int64_t NearestShownDocumentLine(EditorSession* session, int64_t line, int64_t direction);

// The longest line's length in characters (the horizontal scroll range).
int64_t GetLongestLineLength(EditorSession* session);

// An edit replaced the document's lines [firstLine, firstLine + removedLines) by insertedLines
// lines; `generationBefore` is the text store's generation before the edit. Keeps the row counts
// and lengths made for that generation current by recounting only those lines.
void NoteTextEdit(EditorSession* session, int64_t generationBefore, int64_t firstLine, int64_t removedLines,
                  int64_t insertedLines);

// The per-pane row lookups and row counts of every session miss on their next use; with the
// segment caches too for InvalidateViewWrapCaches.
void InvalidateRowCaches();
void InvalidateViewWrapCaches();
// Drops one session's row counts and lengths (and the segment caches).
void ResetDisplayRowCaches(EditorSession* session);
