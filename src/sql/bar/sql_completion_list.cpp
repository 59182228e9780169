// The SQL bar popup's list; see sql_completion_list.h.
#include "sql/bar/sql_completion_list.h"

#include <algorithm>

#include "core/text/fuzzy_match.h"

// Turns the candidates of one popup opening into the ranked rows on screen, and keeps selection,
// hover and scroll valid as they change. The update filters candidates and copies the survivors
// into shown, so a later filter starts again from the full set; an empty filter scores every item
// 1 and so keeps the candidate order. Moving the selection clamps it, then scrolls it into view,
// and accepting reads the insert text at the selected index of shown. All positions index shown,
// not candidates.
void SqlAutocompleteUpdate(SqlCompletionList& list, std::u16string_view filter) {
  list.shown.clear();
  list.selected = -1;
  list.hover = -1;
  list.top = 0;
  struct Kept {
    int64_t score;
    size_t index;
  };
  std::vector<Kept> kept;
  kept.reserve(list.candidates.size());
  std::u16string haystack;
  for (size_t i = 0; i < list.candidates.size(); ++i) {
    const SqlCompletionItem& c = list.candidates[i];
    int64_t score = 1;
    if (!filter.empty()) {
      haystack.assign(c.label).append(u" ").append(c.insertText);
      score = FuzzyMatchScore(filter, haystack);
      if (score < 1) continue;
    }
    kept.push_back({score, i});
  }
  // Stable: equal scores keep the candidate order.
  std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.score > b.score; });
  if (kept.size() > kSqlCompletionMaxShown) kept.resize(kSqlCompletionMaxShown);
  list.shown.reserve(kept.size());
  for (const Kept& k : kept) list.shown.push_back(list.candidates[k.index]);
  list.selected = list.shown.empty() ? -1 : 0;
}

int SqlCompletionMaxTop(const SqlCompletionList& list, int visibleRows) {
  const int top = int(list.shown.size()) - visibleRows;
  return top > 0 ? top : 0;
}

// Run this when shown or the row count may have changed. A selection past the end falls back to
// the last item, a hover past the end is dropped, and -1 survives for both.
void ClampSqlCompletionState(SqlCompletionList& list, int visibleRows) {
  const int count = int(list.shown.size());
  if (list.selected >= count) list.selected = count - 1;
  if (count == 0) list.selected = -1;
  list.top = std::clamp(list.top, 0, SqlCompletionMaxTop(list, visibleRows));
  if (list.hover >= count) list.hover = -1;
}

// Scrolls by the least amount that helps: with 8 rows, top 0 and item 9 selected, top becomes 9 -
// 8 + 1 = 2, so rows 2 to 9 are drawn.
void SqlAutocompleteEnsureSelectionVisible(SqlCompletionList& list, int visibleRows) {
  ClampSqlCompletionState(list, visibleRows);
  if (list.selected < 0) return;
  if (list.selected < list.top) list.top = list.selected;
  if (list.selected >= list.top + visibleRows) list.top = list.selected - visibleRows + 1;
  ClampSqlCompletionState(list, visibleRows);
}

void MoveSqlCompletionSelection(SqlCompletionList& list, int delta, int visibleRows) {
  const int count = int(list.shown.size());
  // With no items the upper bound below would be -1, under the lower bound 0, which std::clamp
  // does not allow.
  if (count == 0) return;
  // The selection stops at both ends and does not wrap. With nothing selected, either direction
  // picks item 0.
  list.selected = list.selected < 0 ? 0 : std::clamp(list.selected + delta, 0, count - 1);
  SqlAutocompleteEnsureSelectionVisible(list, visibleRows);
}

int SqlCompletionItemAtY(const SqlCompletionList& list, int y, int canvasHeight) {
  // Negative y must go first: integer division rounds towards zero, so -5 / 24 would give 0 and
  // hit the top row. With top 3, y 50 gives 3 + 2 = item 5.
  if (y < 0 || y >= canvasHeight) return -1;
  const int index = list.top + y / kSqlCompletionRowHeight;
  return index >= 0 && index < int(list.shown.size()) ? index : -1;
}

std::u16string SqlCompletionSelectedInsertText(const SqlCompletionList& list) {
  if (list.selected < 0 || list.selected >= int(list.shown.size())) return u"";
  return list.shown[size_t(list.selected)].insertText;
}

int SqlCompletionPanelHeight(const SqlCompletionList& list) {
  // An empty list still takes one row. 3 items give 3 * 24 + 2 = 74, and 20 items stop at 8 rows,
  // 194.
  const int rows = std::clamp(int(list.shown.size()), 1, kSqlCompletionMaxRows);
  return rows * kSqlCompletionRowHeight + 2;
}

bool ApplySqlCompletion(const SqlCompletionList& list, std::u16string_view text, std::u16string* result,
                        int64_t* caret) {
  const std::u16string insert = SqlCompletionSelectedInsertText(list);
  // An item with an empty insert text counts as no selection too; result and caret are then left
  // untouched.
  if (insert.empty()) return false;
  if (list.mode != kSqlPopupComplete) {
    *result = insert;
    *caret = int64_t(insert.size());
    return true;
  }
  // The word is clamped to the text passed in, as substr throws when its start lies past the end.
  // Text "sel fr" with start 4, length 2 and insert "from" gives "sel from" and caret 8.
  const size_t start = std::min(size_t(std::max<int64_t>(list.word.start, 0)), text.size());
  const size_t end = std::min(start + size_t(std::max<int64_t>(list.word.length, 0)), text.size());
  *result = std::u16string(text.substr(0, start)) + insert + std::u16string(text.substr(end));
  *caret = int64_t(start + insert.size());
  return true;
}
