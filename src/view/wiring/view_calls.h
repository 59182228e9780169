// The calls the caret, selection and editing code makes into the window, the shell, the data
// tools and the view's own modules that are not in the build yet, each through its slot
// (view_slots.h, core's session and document hooks). An empty slot does nothing and answers the
// neutral value; repaints then only widen the session's dirty-row range. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// Repaints the visible rows of the active session and its scroll bars.
void RefreshActiveEditor();
// Paints the dirty rows of the active session (all of them when the top row moved).
void RedrawEditorCanvas();
void ShellUpdateStatusBar();
void ShellRequestStatusRefresh();
void UpdateCommandStates();
void ShellUpdateMainWindowTitle(EditorSession* session);
void UpdateVerticalScrollBars();
// The scroll state of the active session and its overview (force: rebuild the marks).
void UpdateScrollBars(EditorSession* session, int force);
void SchedulePreviewUpdate(EditorSession* session, int64_t line);

// The editor canvas exists (it has a width); without it there is no text area to scroll.
int EditorCanvasShown();
// The side-by-side diff view is shown.
int IsSideBySideDiffActive();
// CSV table mode with the rich grid shown (the session's table-mode and grid-view flags).
int IsCsvGridActive(EditorSession* session);
// A finished CSV sort projection orders the rows.
int IsCsvSortProjectionActive(EditorSession* session);
// The visible grid columns (at least 1) and the one under a canvas x (at least 0).
int64_t GetVisibleCsvColumnCount(EditorSession* session);
int64_t HitTestCsvColumn(EditorSession* session, int64_t x);

// Word wrap, the line filter, a CSV sort projection or the log-level filter: display rows are
// not document lines.
int DisplayRowsDifferFromLines(EditorSession* session);
// 1 when row r of the first pane shows document line r: rows do not differ from lines, or the
// CSV grid of the text shows them with no filter, sort or header row put above a projection.
int RowsAreDocumentLines(EditorSession* session);
