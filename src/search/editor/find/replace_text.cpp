// Replacement texts, LIKE matching and cyclic steps; see replace_text.h.
#include "search/editor/find/replace_text.h"

#include <string_view>

#include "core/buffer/buffer_find.h"
#include "core/text/regex.h"
#include "core/text/text_case.h"
#include "search/editor/find/find_options.h"

int RegexReplaceText(const std::u16string& pattern, const std::u16string& replacement, int64_t findFlags,
                     const std::u16string& subject, std::u16string* out) {
  if (out) *out = replacement;
  if (!(findFlags & Document_Core::kFindRegex)) return 1;
  if (!G_RegexAvailable) return 0;
  const int64_t handle = RegexCompile(pattern, Document_Core::RegexCaseOption(findFlags), 1);
  if (!handle) return 0;
  std::u16string text;
  const int64_t rc = RegexReplaceEx(handle, subject, replacement, Regex_SubstituteAll, &text);
  RegexFree(handle);
  if (rc < 0) return 0;  // a malformed replacement is an error, not the subject unchanged
  if (out) *out = std::move(text);
  return 1;
}

int MatchLikePattern(const std::u16string& value, const std::u16string& pattern) {
  const std::u16string text = Utf16ToLower(value), like = Utf16ToLower(pattern);
  const std::u16string_view t(text), p(like);
  // The pieces between the percent signs: the first must begin the value, the last end it, and
  // the ones between follow in order (the leftmost place of each leaves the most room).
  size_t percent = p.find(u'%');
  if (percent == std::u16string_view::npos) return t == p ? 1 : 0;
  const std::u16string_view head = p.substr(0, percent);
  if (t.substr(0, head.size()) != head) return 0;
  size_t at = head.size();
  const size_t lastPercent = p.rfind(u'%');
  const std::u16string_view tail = p.substr(lastPercent + 1);
  if (t.size() < at + tail.size()) return 0;
  const size_t tailStart = t.size() - tail.size();
  if (t.substr(tailStart) != tail) return 0;
  while (percent < lastPercent) {
    const size_t next = p.find(u'%', percent + 1);
    const std::u16string_view piece = p.substr(percent + 1, next - percent - 1);
    percent = next;
    if (piece.empty()) continue;
    const size_t found = t.substr(0, tailStart).find(piece, at);
    if (found == std::u16string_view::npos) return 0;
    at = found + piece.size();
  }
  return 1;
}

int64_t StepCyclicIndex(int64_t index, int64_t step, int64_t direction, int64_t count) {
  if (count < 1) return -1;
  const int64_t raw = (direction >= 0 ? index + step : index - step) % count;
  return raw < 0 ? raw + count : raw;
}
