// Find Next and Find Previous: the commands that select the next (or previous) match of the
// active session's find text, wrapping round the find scope, and move the CSV grid's cell to it.
//
// They first copy the find bar into the session (search/editor/find/find_bar_slots.h). In the scope All Tabs
// they hand over to Find All, in Files in Folder to the Find in Files dialog (core/document/
// find_hooks.h). Messages go to the status bar: "Find: no matches.", "Not found (searching in
// visible filter rows)." while the log-level filter is on, "Find: search stopped: <reason>" after
// a match error. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// 1 when a match was selected. A null session means the active one; nothing happens while a
// background operation runs.
int ExecuteFindNext(EditorSession* session = nullptr);
int ExecuteFindPrevious(EditorSession* session = nullptr);

// The search on the window thread from text position `from`, wrapping round: the match selected
// (SelectFoundMatch), or the message of none. 1 when a match was selected. Find Next and Find
// Previous answer through it but where a worker searches (search/editor/find/mapped_find_next.h).
int FindOnWindowThread(EditorSession* session, int direction, int64_t from);

// The message of a search that selected nothing: a match error's `stopped` reason, or none.
void ShowFindMissed(EditorSession* session, const std::u16string& stopped = {});

// Selects position .. position + length (anchored at the position) with the caret at its end
// (caretAtEnd) or start, shows the caret and the match highlights, follows with the CSV grid's
// cell and scrolls the caret into view. No repaint.
void SelectFoundMatch(EditorSession* session, int64_t position, int64_t length, int caretAtEnd);

// In CSV table mode with the grid: the cell of the field that holds the text position becomes
// the selected cell (the last field when none holds it). 1 when it moved the cell.
int SyncCsvCellToMatch(EditorSession* session, int64_t position);
