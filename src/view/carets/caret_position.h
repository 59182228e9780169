// Where the caret stands: its text offset, clamping it into what the view shows, placing it from
// a text offset, the lines a text range covers, the offsets of a line, and the pane metrics the
// caret moves read (the active pane's top row, the gutter widths, the scroll-bar canvas of a pane).
//
// The caret is a (line, buffer column) pair of the session; an offset is a text position of the
// session's text store (UTF-16 units of a piece table, the text start's byte offset plus the
// column in a mapped file). Out-of-range values are clamped, never refused. GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

// The caret's text offset; 0 without a session (0 = the active session).
int64_t GetCaretPos(EditorSession* session);
// Line into the shown lines (the JSON grid's rows while it is shown) and onto a line the line
// filter shows (forward first), column into the line; the CSV grid's cell cursor follows the
// caret; the status bar is refreshed.
void ClampSessionCaret(EditorSession* session);
// The caret at an offset (clamped to the text), stepping to the nearest line the line filter
// shows (forward first). The selection is not touched.
void SetSessionCaretFromPos(int64_t offset, EditorSession* session);

// The lines covered by two offsets (either order, clamped to the text): the line of the lower
// and the line of the higher one. Both 0 without a session. Either output may be null.
void GetSelectionLineRange(int64_t start, int64_t end, int64_t* firstLine, int64_t* lastLine, EditorSession* session);
// The offset of the line's start and of the next line's start (the text end on the last line);
// the line is clamped into the view's lines. Both 0 without lines.
void GetLineOffsetRange(EditorSession* session, int64_t line, int64_t* start, int64_t* end);

int64_t GetActivePaneTopLine(EditorSession* session);
// 9 pixels per decimal digit of the line count (at least 3 digits) plus 14; 60 without a session.
int64_t GetLineNumberGutterWidth(EditorSession* session);
// The same for a document of `lines` lines.
int64_t GutterWidthForLines(int64_t lines);
// The canvas a pane's horizontal scroll bar is drawn on: 23, or 24 for pane 1 in split view or
// the side-by-side diff.
int64_t GetPaneCanvasGadget(EditorSession* session, int64_t pane);
