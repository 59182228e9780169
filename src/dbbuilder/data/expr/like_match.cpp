// LIKE pattern matching.
#include "dbbuilder/data/expr/like_match.h"

#include <string>

#include "core/text/text_case.h"

namespace Dbb {

bool LikeMatch(std::u16string_view patternIn, std::u16string_view textIn) {
  // Case mapping keeps lengths, so indexes into the lowered copies are indexes into the inputs.
  const std::u16string pattern = Utf16ToLower(patternIn);
  const std::u16string text = Utf16ToLower(textIn);
  size_t p = 0, t = 0;
  size_t star = 0, resume = 0;  // index + 1 of the last "%" and the text index it resumes at
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == u'%') {
      star = p + 1;
      resume = t;
      ++p;
    } else if (p < pattern.size() && (pattern[p] == u'_' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star > 0) {
      p = star;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'%') ++p;
  return p == pattern.size();
}

}  // namespace Dbb
