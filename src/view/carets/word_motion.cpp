// Word classes and word boundaries; see word_motion.h.
#include "view/carets/word_motion.h"

#include <algorithm>
#include <string>

#include "core/document/session/editor_session.h"
#include "view/highlight/builtin_tokenizers.h"
#include "view/paint/viewport_lines.h"
#include "view/rows/display_text.h"

// The tokenizers' word characters are exactly the identifier class.
int IsIdentChar(char16_t c) { return IsWordChar(c) ? 1 : 0; }

int GetWordCharClass(char16_t c) {
  if (c == u' ' || c == u'\t') return 0;
  return IsIdentChar(c) ? 1 : 2;
}

int GetCharClassAt(std::u16string_view text, int64_t index) {
  if (index < 0 || index >= int64_t(text.size())) return 0;
  return GetWordCharClass(text[size_t(index)]);
}

// In "ab  cd", column 1 first leaves the run "ab" at 2, then the blanks at 4, and 4 is returned.
// In "ab+cd", column 0 stops at 2, because the plus sign is a run of its own with no blanks to
// skip.
int64_t FindNextWordStart(std::u16string_view text, int64_t column) {
  const int64_t n = int64_t(text.size());
  int64_t i = std::max<int64_t>(column, 0);
  if (i >= n) return -1;
  const int cls = GetCharClassAt(text, i);
  // Starting on a blank leaves the whole move to the second loop.
  if (cls != 0)
    while (i < n && GetCharClassAt(text, i) == cls) ++i;
  while (i < n && GetCharClassAt(text, i) == 0) ++i;
  return i >= n ? -1 : i;
}

// Each test looks at the character before i, so i stays a caret position between characters. In
// "foo  bar", column 5 goes back over the blanks to 3 and then over "foo" to 0.
int64_t FindPrevWordStart(std::u16string_view text, int64_t column) {
  int64_t i = std::min<int64_t>(column, int64_t(text.size()));
  if (i <= 0) return -1;
  while (i > 0 && GetCharClassAt(text, i - 1) == 0) --i;
  // With nothing but blanks before the column, the caret can still move to the line start, hence
  // 0; -1 is kept for a caret that has nowhere to go.
  if (i == 0) return 0;
  const int cls = GetCharClassAt(text, i - 1);
  while (i > 0 && GetCharClassAt(text, i - 1) == cls) --i;
  return i;
}

void GetWordBoundsAt(EditorSession* s, int64_t line, int64_t column, int64_t* start, int64_t* end) {
  if (start) *start = 0;
  if (end) *end = 0;
  if (!s) return;
  // The line count is raised to 1 first, because std::clamp needs an upper bound that is not below
  // the lower one.
  line = std::clamp<int64_t>(line, 0, std::max<int64_t>(1, GetSessionViewLineCount(s)) - 1);
  int64_t from = 0, to = 0;
  const bool longLine = GetDisplayLineLength(line, s) >= kLongLineUnits;  // read a window at a time
  const std::u16string text = longLine ? std::u16string() : GetDisplayLineText(line, s);
  if (longLine) {
    WordRunInLongLine(s, line, column, &from, &to);
  } else if (!text.empty()) {
    const int64_t n = int64_t(text.size());
    // A column at or past the line end takes the last character's run: in "ab", column 2 becomes 1
    // and the run is 0 to 2.
    column = std::clamp<int64_t>(column, 0, n - 1);
    const int cls = GetCharClassAt(text, column);
    from = column;
    to = column + 1;
    while (from > 0 && GetCharClassAt(text, from - 1) == cls) --from;
    while (to < n && GetCharClassAt(text, to) == cls) ++to;
  }
  // The run is in columns of the display line; callers get session offsets, converted here for
  // both the short and the long line.
  if (start) *start = LineColToSessionPos(s, line, from);
  if (end) *end = LineColToSessionPos(s, line, to);
}
