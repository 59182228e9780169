// Where the keyboard focus goes back to in the main window: the open cell editor of the grid,
// else the editor canvas. GUI thread only.
#pragma once

struct EditorSession;

// Focuses the cell editor the session has open, else the editor canvas; nothing when the canvas
// is gone (the window is closing).
void FocusEditorView(EditorSession* session);
