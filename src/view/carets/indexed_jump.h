// Far jumps in a mapped file whose line index is still being built. Scanning up to a line far past
// the index's end on the window thread would hold the window for the whole scan (a scroll-bar drag
// to the end of a big log, Go to Line). Instead the pane shows the last rows the index knows and
// the status line the indexing progress, and the jump is kept: each progress report of the
// indexing thread tries it again, and once the index is whole it goes to the nearest line there
// is. A line within reach of the index's end (a page down, the wheel, a drag near the end) is
// shown at once, as before. A pane moved or a caret put elsewhere meanwhile, or another tab
// shown, drops the jump, and so do Esc and a new jump. A selection at text offsets (a search hit,
// a result opened from the results list) waits the same way: looking up the line of an offset
// far past the index would index the file up to there on the window thread. GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

// The top the pane takes for the wanted `top`: `top` itself when its rows are within reach (a
// jump kept before is dropped), else the highest top whose rows are known, the jump kept.
int64_t TopWithinIndexReach(EditorSession* session, int64_t pane, int64_t top);
// The caret at the start of `line` (clamped to the lines), the selection dropped, the caret's row
// shown; a line out of reach is kept as a jump, the caret put on the last known line meanwhile.
void PutCaretAtLineStart(EditorSession* session, int64_t line);
// Makes the session's kept jump once its line is within reach (the indexing thread's progress
// and its end call it).
void MakeJumpWithinIndexReach(EditorSession* session);
// Makes the selection [from, to) with the caret at its end or start.
using OffsetSelect = void (*)(EditorSession* session, int64_t from, int64_t to, int caretAtEnd);
// Whether the selection [from, to) lies past the reach of a mapped file's index: then it is kept,
// the caret put on the last known line meanwhile, and `select` called with it once the index
// reaches it, and the caller leaves it. Else a kept jump is dropped and the caller makes it now.
bool KeepSelectionPastIndexReach(EditorSession* session, int64_t from, int64_t to, int caretAtEnd,
                                 OffsetSelect select);
// Whether a jump is kept for the index (the status line tells it), or a Document End waits for it.
bool HasKeptJump(EditorSession* session);
// Drops a kept jump and a waiting Document End: the view stays where it is (Esc). False when
// none was kept.
bool DropKeptJump(EditorSession* session);
