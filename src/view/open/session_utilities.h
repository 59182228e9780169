// Small session operations other parts of the editor and their workers call: clearing the
// bookmarks, the display name of a session's encoding, ending a time-sliced open, and two
// character tests of the SQL tokenizer. GUI thread only. (The log indexes' memory budget is the
// log tools': logs/index/index_memory_budget.h.)
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// 0 without a session; else empties the bookmarks, redraws and answers 1.
int ClearAllBookmarks(EditorSession* session);
std::u16string GetSessionEncodingName(EditorSession* session);
// Ends a time-sliced open: its state is reset; when the session is the one being opened its undo
// history and modified flag are cleared and, with the reset flag, it becomes an empty new
// document. The operation ends only while it is still the open's own (never one that superseded
// it). Answers 0.
int CancelAsyncOpen(EditorSession* session, int resetSession);
int IsAsciiDigitCode(int64_t code);
int IsSqlIdentCharCode(int64_t code);
