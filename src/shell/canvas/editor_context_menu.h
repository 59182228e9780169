// The editor's context menu: a right click on the canvas shows Undo, Redo, Cut, Copy, Paste,
// Delete and Select All (greyed where they cannot act), then the value inspector and, in table
// views (CSV table mode, the Parquet and NDJSON grids), the data profiler. The chosen item runs
// through the command table like any menu command. GUI thread only.
#pragma once

struct EditorSession;

// x, y: the click in the canvas's pixels. Nothing for a null session.
void ShowEditorContextMenu(EditorSession* session, int x, int y);
