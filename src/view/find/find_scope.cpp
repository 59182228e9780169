// The find scope; see find_scope.h.
#include "view/find/find_scope.h"

#include <algorithm>
#include <utility>

#include "core/document/session/editor_session.h"
#include "view/state/caret_state.h"

int GetFindScopeTextRange(EditorSession* s, int64_t* start, int64_t* end) {
  if (start) *start = 0;
  if (end) *end = 0;
  if (!s) return 0;
  const int64_t count = std::max<int64_t>(1, GetSessionLineCount(s));
  // Each end is clamped before the swap. For 12 to 3 in a text of 10 lines, the ends become 9 and
  // 2, then 2 and 9, and the range runs from the third line to the end of the text.
  int64_t first = std::clamp<int64_t>(G_FindLineRangeFirst - 1, 0, count - 1);
  int64_t last = std::clamp<int64_t>(G_FindLineRangeLast - 1, 0, count - 1);
  if (first > last) std::swap(first, last);
  const int64_t from = LineColToSessionPos(s, first, 0);
  const int64_t to = last + 1 < count ? LineColToSessionPos(s, last + 1, 0) : GetSessionTextLength(s);
  if (start) *start = from;
  if (end) *end = std::max(from, to);
  return 1;
}

int64_t GetEffectiveFindScope(EditorSession* s) {
  if (!s) return kFindInDocument;
  int64_t scope = G_FindScope;
  if (scope == kFindInSelection && !CaretOf(s).hasStreamSelection) scope = kFindInDocument;
  if ((scope == kFindInAllTabs || scope == kFindInFolder) && IsSessionReadOnly(s)) scope = kFindInDocument;
  // A range can resolve to no text, for example when it covers just an empty last line; its start
  // then equals its end.
  if (scope == kFindInLineRange) {
    int64_t start = 0, end = 0;
    if (!GetFindScopeTextRange(s, &start, &end) || end <= start) scope = kFindInDocument;
  }
  return scope;
}

int64_t GetFindCommandScope(EditorSession* s) {
  // Looks at the raw choice first, because the effective scope has already dropped All Tabs for a
  // read-only session.
  return s && G_FindScope == kFindInAllTabs ? kFindInAllTabs : GetEffectiveFindScope(s);
}
