// Matching the find text in one line; see line_match.h.
#include "search/line_match.h"

#include <algorithm>

#include "core/buffer/buffer_find.h"
#include "core/text/regex.h"
#include "core/text/text_case.h"

namespace {

// Finds the first acceptable match in one line, either through a compiled expression or by plain
// comparison. Prepare stores the pattern and options and builds what the chosen way needs; Find
// then only reads that state, so one preparation serves many lines. Both ways share the whole-word
// test.
bool WordAt(std::u16string_view text, int64_t k) {
  return k >= 0 && k < int64_t(text.size()) && Document_Core::IsWordChar(text[size_t(k)]);
}

// The line's ends count as word boundaries. For "cat" in "concat", position 3 fails because "n"
// stands before it.
bool WholeWord(std::u16string_view text, int64_t pos, int64_t len) {
  return !WordAt(text, pos - 1) && !WordAt(text, pos + len);
}

}  // namespace

LineMatcher::~LineMatcher() {
  if (regex) RegexFree(regex);
}

bool LineMatcher::Prepare(std::u16string_view p, int64_t f) {
  if (regex) RegexFree(regex);
  regex = 0;
  pattern = std::u16string(p);
  flags = f;
  if (flags & Document_Core::kFindRegex) {
    regex = RegexCompile(pattern, Document_Core::RegexCaseOption(flags), 1);
    return regex != 0;
  }
  compared = (flags & Document_Core::kFindMatchCase) ? pattern : Utf16ToLower(pattern);
  return true;
}

int64_t LineMatcher::Find(std::u16string_view line, int64_t from, int64_t* length) const {
  const bool wholeWord = (flags & Document_Core::kFindWholeWord) != 0;
  from = std::max<int64_t>(0, from);
  if (regex) {
    while (from <= int64_t(line.size())) {
      int64_t pos = 0, len = 0;
      if (RegexMatchRange(regex, line, from, &pos, &len) <= 0) return -1;
      --pos;  // the wrapper answers 1-based positions
      if (len > 0 && (!wholeWord || WholeWord(line, pos, len))) {
        if (length) *length = len;
        return pos;
      }
      // Moves at least one unit, so an empty match cannot repeat forever: empty at 4 goes on from
      // 5, a rejected match of length 3 from 7.
      from = pos + std::max<int64_t>(1, len);
    }
    return -1;
  }
  if (compared.empty() || from >= int64_t(line.size())) return -1;
  std::u16string lowered;
  std::u16string_view hay = line;
  if (!(flags & Document_Core::kFindMatchCase)) {
    lowered = Utf16ToLower(line);
    if (lowered.size() != line.size()) return -1;  // positions would not carry over
    hay = lowered;
  }
  // A rejected hit advances by one unit, so an overlapping occurrence is still tried.
  for (size_t p = hay.find(compared, size_t(from)); p != std::u16string_view::npos; p = hay.find(compared, p + 1)) {
    if (wholeWord && !WholeWord(line, int64_t(p), int64_t(compared.size()))) continue;
    if (length) *length = int64_t(compared.size());
    return int64_t(p);
  }
  return -1;
}
