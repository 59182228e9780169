// Live Tail's follow switch: while it follows, the view keeps the end of the growing file in
// sight; frozen, it stays where the reader is. Every way of moving a pane's top row (the wheel,
// the scroll bar, keys that scroll) ends in ScrollSessionToTop, so each one freezes and follows
// alike. GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

// Flips the follow flag of the session (the active one for null). Following again scrolls to
// the last rows and puts the caret at the end of the last line. Each flip says so for 2.5 s.
// 1 when flipped; 0 without a session or when its Live Tail is off (nothing is said).
int ToggleLiveTailFollow(EditorSession* session);
// The last rows in the pane, the caret at the end of the last line, kept visible.
void FollowLiveTailEnd(EditorSession* session);
// The highest top row of the pane (0 or 1).
int64_t HighestPaneTop(EditorSession* session, int64_t pane);
// Moves the pane's top row to `top` (clamped): an open cell edit is committed first, and while
// Live Tail is on, the end reached follows and a top above it freezes (said in the status bar).
// Then the scroll bars and the editor are redrawn.
void ScrollSessionToTop(EditorSession* session, int64_t pane, int64_t top);
