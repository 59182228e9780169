// Small shared pieces of the time-sliced searches: the find options of a session as one bit set,
// the active session, and the end of a background operation's progress text.
#pragma once

#include <cstdint>

struct EditorSession;

// Bits 1 match case, 2 whole word, 4 regular expression, from the session's find state.
int64_t SessionFindFlags(const EditorSession* session);
EditorSession* ActiveSearchSession();
// Clears the progress text of the status line and refreshes the status bar.
void ClearTempStatusText();
