// Matching the find text inside one line of text, as the line filter, the background find and the
// decoded road of the mapped scan test their lines: a plain text through the line search's
// FindTextInLine (search/editor/filter/find_in_lines.h), or a regular expression (caseless unless match case),
// each hit passing the whole-word test when that option is set. Regular-expression hits of length
// 0 do not count. A matcher is prepared once per run; it is read-only afterwards, so the threads of
// a scan may share it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Find's answer when a match error (a limit of the expression, or the search's spent budget of
// matching steps) ended the search of the line; the reason is in RegexLastError().
inline constexpr int64_t kLineMatchError = -2;

struct LineMatcher {
  std::u16string pattern;
  int64_t flags = 0;        // 1 match case, 2 whole word, 4 regular expression
  int64_t regex = 0;        // compiled pattern, 0 for a plain text

  LineMatcher() = default;
  LineMatcher(const LineMatcher&) = delete;
  LineMatcher& operator=(const LineMatcher&) = delete;
  ~LineMatcher();
  // False when the regular expression does not compile.
  bool Prepare(std::u16string_view pattern, int64_t flags);
  // The first hit at or after `from` (0-based): its position, with its length in *length; -1 when
  // there is none, kLineMatchError on a match error.
  int64_t Find(std::u16string_view line, int64_t from, int64_t* length) const;
  // 1 when the line holds a hit, 0 when not, -1 on a match error.
  int Matches(std::u16string_view line) const {
    int64_t n = 0;
    const int64_t at = Find(line, 0, &n);
    return at >= 0 ? 1 : at == kLineMatchError ? -1 : 0;
  }
};
