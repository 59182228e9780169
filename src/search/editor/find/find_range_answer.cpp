// The line range answer; see find_range_answer.h.
#include "search/editor/find/find_range_answer.h"

#include <algorithm>
#include <string_view>

#include "core/text/number_text.h"

namespace {

// Spaces only are trimmed (the house rule); LeadingInt skips them too.
int64_t NumberIn(std::u16string_view text) { return LeadingInt(text); }

}  // namespace

int ParseFindRangeAnswer(const std::u16string& answer, int64_t* startLine, int64_t* endLine) {
  if (answer.empty()) return 0;
  size_t sep = answer.find(u'-');
  if (sep == std::u16string::npos) sep = answer.find(u':');
  if (sep == std::u16string::npos) sep = answer.find(u',');
  const std::u16string_view text(answer);
  int64_t start = 0, end = 0;
  if (sep == std::u16string::npos) {
    start = end = NumberIn(text);
  } else {
    start = NumberIn(text.substr(0, sep));
    end = NumberIn(text.substr(sep + 1));
  }
  start = std::max<int64_t>(1, start);
  end = std::max<int64_t>(1, end);
  if (end < start) std::swap(start, end);
  // Either pointer may be null. No upper limit is applied, so the range can reach past the
  // document's last line.
  if (startLine) *startLine = start;
  if (endLine) *endLine = end;
  return 1;
}

std::u16string FormatFindRange(int64_t startLine, int64_t endLine) {
  return FormatIntU16(startLine) + u"-" + FormatIntU16(endLine);
}
