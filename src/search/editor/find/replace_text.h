// Small text procedures of the replace commands and the data tools: the text that replaces one
// match, the case-insensitive LIKE match of the SQL filters, and stepping round a list of tabs.
#pragma once

#include <cstdint>
#include <string>

#include "search/text/like_pattern.h"

// The text that replaces `subject` (the matched text): the replacement as it stands for a plain
// search; with the regex bit (4) of findFlags, every match of the pattern inside the subject
// substituted (global, extended replacement syntax, unset groups empty). 1 with `out`; 0 when
// regular expressions are unavailable, the pattern does not compile or the replacement is
// malformed.
int RegexReplaceText(const std::u16string& pattern, const std::u16string& replacement, int64_t findFlags,
                     const std::u16string& subject, std::u16string* out);

// The name the SQL filter and the fuzzer know the same rule by.
inline int WildcardToRegex(const std::u16string& text, const std::u16string& pattern) {
  return MatchLikePattern(text, pattern);
}

// index + step (direction >= 0) or index - step, wrapped into 0 .. count - 1; -1 when count < 1.
int64_t StepCyclicIndex(int64_t index, int64_t step, int64_t direction, int64_t count);
