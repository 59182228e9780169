// The fuzzy score; see fuzzy_match.h.
#include "core/text/fuzzy_match.h"

#include <string>

#include "core/text/ascii_text.h"
#include "core/text/text_case.h"

namespace {

// The characters after which a letter starts a word.
bool IsWordStartSeparator(char16_t c) {
  return std::u16string_view(u" :-_/\\.()[]").find(c) != std::u16string_view::npos;
}

}  // namespace

int64_t FuzzyMatchScore(std::u16string_view query, std::u16string_view candidate) {
  const std::u16string q = Utf16ToLower(TrimBlanks(query));
  const std::u16string c = Utf16ToLower(candidate);
  if (q.empty()) return 1;
  if (c.empty()) return 0;
  // A candidate shorter than the query can't equal it here, so it gets no prefix bonus.
  int64_t score = c.compare(0, q.size(), q) == 0 ? 100 : 0;
  size_t from = 0;
  int64_t previous = -1, run = 0;  // positions count from 1; -1: nothing found yet
  for (char16_t ch : q) {
    const size_t at = c.find(ch, from);
    if (at == std::u16string::npos) return 0;
    const int64_t p = int64_t(at) + 1;
    if (p == 1 || IsWordStartSeparator(c[at - 1])) score += 50;
    // With previous at -1 the first hit, at position 1 or later, never counts as adjacent.
    if (p == previous + 1) {
      ++run;
      score += run + 10;
    } else {
      run = 0;
      score += 1;
    }
    previous = p;
    from = at + 1;
  }
  // The cost is the number of characters skipped up to the last hit. For "ab" in "a b", two word
  // starts give 102, less 3 - 2, so 101.
  score -= previous - int64_t(q.size());
  return score < 1 ? 1 : score;
}
