// What a find covers: the find bar's scope choice and its line range, the text offsets of that
// range, and the scope a find falls back to when the chosen one does not apply. The find bar of
// the search tools sets the values; the view and the finders read them. GUI thread only.
#pragma once

#include <cstdint>

enum FindScope : int64_t {
  kFindInSelection = 0,
  kFindInDocument = 1,
  kFindInAllTabs = 2,
  kFindInFolder = 3,
  kFindInLineRange = 4,
};
inline int64_t G_FindScope = kFindInDocument;
// The line range of scope 4, 1-based as the user types it (either order).
inline int64_t G_FindLineRangeFirst = 1;
inline int64_t G_FindLineRangeLast = 1;

struct EditorSession;

// Whole lines first .. last of the range (clamped to the text, swapped when reversed), the last
// line's break included: start and end offsets; 1 when resolved, 0 (both 0) without a session.
int GetFindScopeTextRange(EditorSession* session, int64_t* start, int64_t* end);
// The scope to use: Selection without a stream selection, All Tabs and Files in Folder on a
// read-only session, and a Line Range that resolves to nothing all become Current Document.
int64_t GetEffectiveFindScope(EditorSession* session);
// The scope Find Next and Find Previous use: the effective one, except that All Tabs stays All
// Tabs on a read-only session (a mapped log): Find All only reads the tabs; the replace commands
// keep the fall-back.
int64_t GetFindCommandScope(EditorSession* session);
