// Replacement texts and cyclic steps; see replace_text.h.
#include "search/editor/find/replace_text.h"

#include <string_view>

#include "core/buffer/buffer_find.h"
#include "core/text/regex/regex.h"
#include "core/text/text_case.h"
#include "search/editor/find/find_options.h"

// Builds the text that takes the place of one match, and steps an index round a list. The regex
// road overwrites out only after a successful substitution, so a caller that gets 0 still holds
// the raw replacement there.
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

int64_t StepCyclicIndex(int64_t index, int64_t step, int64_t direction, int64_t count) {
  if (count < 1) return -1;
  // The remainder keeps the sign of its dividend: index 0 stepped back by 1 with count 5 gives -1,
  // and adding count makes it 4.
  const int64_t raw = (direction >= 0 ? index + step : index - step) % count;
  return raw < 0 ? raw + count : raw;
}
