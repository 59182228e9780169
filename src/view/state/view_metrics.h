// The editor view's program-wide values: the rows it shows, its wrap mode and its font's character
// width. The window sets them as it lays out and as the settings change; the view's painters,
// caret moves and row maps, and the engines that place a tab's view (the caret's placement, the
// grid, the diff), read them. GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

inline int64_t G_VisibleRows = 1;    // rows visible in the editor, at least 1
inline int64_t G_WordWrapMode = 0;   // 0 off, 1 characters column, 2 window width, 3 page column
inline int64_t G_CharWidth = 8;      // pixels of one character cell of the editor font

// 1 when a wrap mode is on and the session (the active one for null) is not a large document.
int IsWordWrapActive(EditorSession* session);
