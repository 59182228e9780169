// Per-line find matches; see line_find_matches.h.
#include "view/find/line_find_matches.h"

#include <map>
#include <string>

#include "core/document/session/editor_session.h"
#include "search/state/find_marks_state.h"
#include "view/editing/caret_editing.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"
#include "search/state/find_texts_state.h"

namespace {

// Reads back the text GetCachedLineFindMatches stores: "0,14" gives 0 and 14, and an empty text
// gives no columns. The flag any is what tells a column 0 from no number at all.
std::vector<int64_t> ParseColumns(const std::u16string& text) {
  std::vector<int64_t> columns;
  int64_t value = 0;
  bool any = false;
  for (const char16_t c : text) {
    if (c >= u'0' && c <= u'9') {
      value = value * 10 + (c - u'0');
      any = true;
    } else if (any) {
      columns.push_back(value);
      value = 0;
      any = false;
    }
  }
  // The last number has no comma after it to push it.
  if (any) columns.push_back(value);
  return columns;
}

}  // namespace

namespace {

// The match columns of the find text in `text` (at most `limit`), from 0.
std::vector<int64_t> MatchColumns(const SessionFindTexts& f, const std::u16string& text, size_t limit) {
  const auto& find = G_ViewSearchSlots.findTextInLine;
  std::vector<int64_t> columns;
  // The slot counts positions from 1, and a result below 1 ends the search. The next search starts
  // one unit after the last match began, not after its end, so "aa" in "aaaa" gives 0, 1 and 2. An
  // empty slot ends the loop at once.
  for (int64_t start = 1; find && columns.size() < limit;) {
    const int64_t position = find(text, f.SearchText, start, int(f.matchCase), int(f.wholeWord));
    if (position < 1) break;
    columns.push_back(position - 1);
    start = position + 1;
  }
  return columns;
}

}  // namespace

std::vector<int64_t> GetCachedLineFindMatches(int64_t line, const std::u16string& lineText) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return {};
  SessionFindTexts& f = FindTextsOf(s);
  if (f.SearchText.empty() || f.regex) return {};
  // Stored columns hold for one text revision and one find revision, so this check must come
  // before the lookup.
  if (f.matchCacheRevision != s->serials.textRevision || f.secondCacheKey != f.findRevision)
    ResetMatchHighlightCache(s);
  std::map<int64_t, std::u16string>& matches = FindMarksOf(s).matchesByLine;
  const auto hit = matches.find(line);
  // An empty entry is a hit too, so a line without matches is not searched again. The key is the
  // line number alone: lineText is not compared with the text that was searched.
  if (hit != matches.end()) return ParseColumns(hit->second);
  const std::vector<int64_t> columns = MatchColumns(f, lineText, s->document.largeDocument ? 32 : 999999);
  std::u16string joined;
  for (const int64_t column : columns) {
    if (!joined.empty()) joined += u',';
    for (const char c : std::to_string(column)) joined += char16_t(c);
  }
  matches.emplace(line, std::move(joined));
  // Asked for when a line with matches is first searched, not on cache hits, so repaints do not
  // repeat the request.
  if (!columns.empty()) ShellRequestStatusRefresh();
  return columns;
}

std::vector<int64_t> FindMatchesInLinePart(const std::u16string& part, int64_t from) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s || FindTextsOf(s).SearchText.empty() || FindTextsOf(s).regex) return {};
  std::vector<int64_t> columns = MatchColumns(FindTextsOf(s), part, 999999);
  // Columns go from part to line: a match at 12 in a part that starts at 5000 becomes 5012.
  for (int64_t& column : columns) column += from;
  return columns;
}
