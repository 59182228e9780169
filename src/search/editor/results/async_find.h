// The background find: the next match of a plain find text in one large editable document,
// searched line by line as a background operation of kind 2 (200 lines or 10 ms per slice), and
// selected when found. Match case and whole word are honoured; the regex option is not used.
// Reached through the find hooks (Hook_BeginAsyncFind, Hook_FinishAsyncFind). GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

inline constexpr int64_t kAsyncFindSliceLines = 200;

// The one background find of the program: its flags and token, what it looks for, and how far the
// scan got (done, found and the text offset of the match). Public so that the self-checks can
// plant a finished scan; everything else goes through the procedures below.
struct AsyncFindState {
  int active = 0, cancel = 0;
  int64_t token = 0;
  std::u16string needle;
  int matchCase = 0, wholeWord = 0, wrap = 0;
  int64_t fromPosition = 0, startLine = 0, startColumn = 0, currentLine = 0;
  int wrapped = 0, done = 0, found = 0;
  int64_t matchPosition = 0;
  int64_t lineCount = 0, linesToScan = 1, linesScanned = 0;
};
inline AsyncFindState G_AsyncFindState;

int BeginAsyncFind(EditorSession* session, int64_t fromPosition, int wrap);
void AsyncFindStep(EditorSession* session);
// 0 when a found match was selected or "Text not found." shown, 1 when cancelled or stale, 0
// when no background find was set up.
int FinishAsyncFind(EditorSession* session);
void CancelAsyncFind();
int IsAsyncFindActive();
