// The edit guard: whether a text-changing operation may run on a session in its current view.
//
// Checked in this order, the first match refusing: the side-by-side diff view, a read-only
// document (a mapped large file with pending same-length chunk edits may still "Save"), the
// filter-as-you-type line filter, CSV table mode (unless the caller allows it), Live Tail. A
// refusal puts "<operation>: unavailable ..." in the status bar when the name is not empty.
// GUI thread only.
#pragma once

#include <string>

struct EditorSession;

// 1 when the operation may run; 0 after the status message. A null session means the active one.
int CheckCommandAvailable(const std::u16string& operationName, EditorSession* session, int allowedInCsvTableMode);
// The refusal text (without the operation name) or "" when the operation may run.
std::u16string CommandUnavailableReason(const std::u16string& operationName, EditorSession* session,
                                        int allowedInCsvTableMode);
