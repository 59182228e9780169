// Small session operations other parts of the editor and their workers call: clearing the
// bookmarks, the display name of a session's encoding, ending a time-sliced open, the memory
// budget of a session's background log indexes, and two character tests of the SQL tokenizer.
// GUI thread only, except the index budget calls (they hold the session's index mutex).
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// 0 without a session; else empties the bookmarks, redraws and answers 1.
int ClearAllBookmarks(EditorSession* session);
std::u16string GetSessionEncodingName(EditorSession* session);
// Ends a time-sliced open: its state is reset; when the open was the running operation the
// session's undo history and modified flag are cleared, the operation ends and, with the reset
// flag, the session becomes an empty new document. Answers 0.
int CancelAsyncOpen(EditorSession* session, int resetSession);
// budget = round(max(bytes, 0) x 0.08), within 8 MiB .. 256 MiB.
void SetIndexMemoryBudget(EditorSession* session, int64_t byteSize);
// 1 when the bytes fit the budget and were counted as in use.
int ReserveIndexMemory(EditorSession* session, int64_t bytes);
// Gives reserved bytes back; the count in use never falls below 0.
void ReleaseIndexMemory(EditorSession* session, int64_t bytes);
int IsAsciiDigitCode(int64_t code);
int IsSqlIdentCharCode(int64_t code);
