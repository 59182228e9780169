// Matching the find text in one line; see line_match.h.
#include "search/editor/filter/line_match.h"

#include <algorithm>

#include "core/buffer/buffer_find.h"
#include "core/text/regex/regex.h"
#include "search/editor/filter/find_in_lines.h"

LineMatcher::~LineMatcher() {
  if (regex) RegexFree(regex);
}

// May be called again, since an earlier compiled expression is freed first. A plain text cannot
// fail, not even an empty one.
bool LineMatcher::Prepare(std::u16string_view p, int64_t f) {
  if (regex) RegexFree(regex);
  regex = 0;
  pattern = std::u16string(p);
  flags = f;
  if (flags & Document_Core::kFindRegex) {
    regex = RegexCompile(pattern, Document_Core::RegexCaseOption(flags), 1);
    return regex != 0;
  }
  return true;
}

int64_t LineMatcher::Find(std::u16string_view lineView, int64_t from, int64_t* length) const {
  const bool wholeWord = (flags & Document_Core::kFindWholeWord) != 0;
  from = std::max<int64_t>(0, from);
  const std::u16string line(lineView);
  if (!regex) {
    if (pattern.empty()) return -1;
    // FindTextInLine takes and returns 1-based columns, with 0 or less for no hit, hence the +1
    // here and the -1 on return.
    const int64_t column = FindTextInLine(line, pattern, from + 1, (flags & Document_Core::kFindMatchCase) ? 1 : 0,
                                          wholeWord ? 1 : 0);
    if (column <= 0) return -1;
    if (length) *length = int64_t(pattern.size());
    return column - 1;
  }
  // An offset equal to the line's length is still tried.
  while (from <= int64_t(line.size())) {
    int64_t pos = 0, len = 0;
    const int rc = RegexMatchRange(regex, line, from, &pos, &len);
    if (rc <= 0) return rc < 0 ? kLineMatchError : -1;
    --pos;  // the wrapper answers 1-based positions
    if (len > 0 && (!wholeWord || IsWholeWordAt(line, pos + 1, len))) {
      if (length) *length = len;
      return pos;
    }
    // Rejected hits are stepped over, by at least one character: an empty hit at 4 continues from
    // 5, which keeps the loop from standing still.
    from = pos + std::max<int64_t>(1, len);
  }
  return -1;
}
