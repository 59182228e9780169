// Error and warning navigation (commands 95..100) and the caret move they end with.
//
//   95 Next Error        48 forward     96 Previous Error    48 backward
//   97 Next Warning       8 forward     98 Previous Warning   8 backward
//   99 Next Visible Line, 100 Previous Visible Line: through the level filter's lines (only
//      while the filter is on)
//
// Every search wraps around the ends. The lines come from the published level index; without
// one the text is read (at once below kLevelScanInlineLimit lines, else in the background, the
// caret moving when the scan ends). No line: the status text "No more matches". After Next or
// Previous Error the status text says "Error N of M" (with an index) or "Error line L".
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

struct EditorSession;

// Moves the caret for commands 95..100; always 0.
int NavigateLogLevel(EditorSession* session, int64_t id);
// The first entry of an ascending list after `line` (forward) or the last before it, wrapping
// to the first (last) entry; -1 for an empty list.
int64_t PickWrappedLine(const std::vector<int64_t>& lines, int64_t line, bool forward);
// Puts the caret at column 0 of a found line as an empty selection and shows it: a negative line
// does nothing (0), a line at or past the line count does nothing (the line count); else the
// line. While the level filter hides the line the caret moves but the view is left as it is.
int64_t JumpToLine(EditorSession* session, int64_t line);
