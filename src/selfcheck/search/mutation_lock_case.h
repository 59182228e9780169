// Case 13 of the scripting validation suite: which session states lock a CSV document against
// edits. Projection states (the in-place SQL row map, a column filter, a sort) leave the grid's
// edit commands enabled; filter-as-you-type, Live Tail, the JSON grid and a read-only large-file
// view disable them. The sub-cases that edit through the script host, the bulk commands and the
// script engine print "not built: ..." until those are in the build. GUI thread.
#pragma once

#include <string>

struct EditorSession;

// Runs the case on `session` (its document is replaced by the case's fixture and emptied again
// at the end). Appends the printed lines to *printed (when given) and answers the report lines;
// *passed becomes 0 when a sub-case that runs failed.
std::string RunMutationLockCase(EditorSession* session, std::string* printed, int* passed);
