// Live Tail's follow switch: while it follows, the view keeps the end of the growing file in
// sight; frozen, it stays where the reader is. GUI thread only.
#pragma once

struct EditorSession;

// Flips the follow flag of the session (the active one for null). Following again scrolls to
// the last rows and puts the caret at the end of the last line. Each flip says so for 2.5 s.
// 1 when flipped; 0 without a session or when its Live Tail is off (nothing is said).
int ToggleLiveTailFollow(EditorSession* session);
