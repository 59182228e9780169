// The change-notification pass that runs after every event of the main loop: a session's change
// flags (MarkSessionChanged, core) become the cache stamps and the repaints they ask for.
//
//   bit 64     the level filter's lines are rebuilt (the log tools, through their slot), then bit 1
//   bit 1, 2   the viewport line cache is trimmed and it and the find-match cache take the
//              current revision (the line filter's too while its index is not being rebuilt)
//   bit 1,2,8  the active session's canvas repaints its dirty rows (all visible ones when none
//              are marked)
//   bit 4      the scroll bars of the active session (fewer than 20,001 lines with matches)
// Publishing staged sort and filter results is the tabular tools' part of the pass (through
// their slot, which answers whether something was published). GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

// Runs ApplyPendingSessionResults once unless the session is already inside it or has no flags.
void TryApplyPendingSessionResults(EditorSession* session);
int ApplyPendingSessionResults(EditorSession* session);
// As TryApplyPendingSessionResults, the canvas left unpainted: for a caller that paints all of it
// right after (a tab switch), which the flags would otherwise paint a second time at the event's end.
void TryApplyPendingSessionResultsBeforePaint(EditorSession* session);
