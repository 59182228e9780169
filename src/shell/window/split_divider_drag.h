// Dragging the divider between the two panes of a split view: a press on the gap starts it, each
// move with the button held sets the ratio (start ratio + travel / usable extent, kept within
// 0.05 .. 0.95) and lays the window out again; the release ends it (EndSplitterDrag). GUI thread
// only.
#pragma once

struct EditorSession;

// 1 when the press at x, y (canvas pixels) is on the split gap and the drag began.
int BeginSplitDividerDrag(EditorSession* session, int x, int y);
void DragSplitDivider(EditorSession* session, int x, int y);
