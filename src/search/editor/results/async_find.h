// The background find: the next match of a plain find text in one large editable document,
// searched line by line as a background operation of kind 2 (200 lines or 10 ms per slice), and
// selected when found. Match case and whole word are honoured; the regex option is not used.
// Reached through the find hooks (Hook_BeginAsyncFind, Hook_FinishAsyncFind). GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

inline constexpr int64_t kAsyncFindSliceLines = 200;

int BeginAsyncFind(EditorSession* session, int64_t fromPosition, int wrap);
void AsyncFindStep(EditorSession* session);
// 0 when a found match was selected or "Text not found." shown, 1 when cancelled or stale, 0
// when no background find was set up.
int FinishAsyncFind(EditorSession* session);
void CancelAsyncFind();
int IsAsyncFindActive();
