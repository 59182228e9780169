// The status counts of a diff result the engine has just written, read from its bytes instead of
// through the engine: the status is the first field of every record and is never quoted, so a
// pass that knows where records start is enough (a tenth of the engine's reading it back, and it
// can run while the result is flushed).
//
// Parts of the file are scanned on threads of their own. A part cannot know whether it starts
// inside a quoted field, so it keeps two tallies, one for each case: the quotes it meets toggle
// between them. The parts are then chained from the first, which starts outside.
#pragma once

struct TabularDiffResult;

// `fd` is open for reading on the result (a rename meanwhile does not matter; fd stays open and
// is not closed here). 1 with the counts in *result when every record after the header starts
// with a known status; 0 with *result untouched otherwise (a record of another shape, a file
// that cannot be mapped or shrank while read).
int CountDiffStatusesInOpenFile(int fd, TabularDiffResult* result);
