// A replace that touches only what it changes (see changed_part.h).
#include "core/buffer/changed_part.h"

#include <algorithm>

#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"

namespace Document_Core {

void ReplaceChangedPart(PieceTable& pt, int64_t pos, int64_t len, const std::u16string& text) {
  CompleteLineIndex(pt);
  pos = ClampPos(pt, pos);
  len = std::clamp<int64_t>(len, 0, pt.length - pos);
  size_t head = 0, tail = 0;  // units alike at the start and the end of the old and the new text
  if (!pt.undoEnabled && len > 0 && len <= kChangedPartReadUnits && !text.empty()) {
    const std::u16string before = GetText(pt, pos, len);
    // A CR in it may be a break of a mapped original, which the same CR inserted would not be.
    if (before.find(u'\r') == std::u16string::npos) {
      const size_t shorter = std::min(before.size(), text.size());
      while (head < shorter && before[head] == text[head]) ++head;
      while (tail < shorter - head && before[before.size() - 1 - tail] == text[text.size() - 1 - tail]) ++tail;
      if (head > 0 && IsHighSurrogate(before[head - 1])) --head;  // a pair is kept or replaced whole
      if (tail > 0 && IsLowSurrogate(before[before.size() - tail])) --tail;
    }
  }
  if (head == 0 && tail == 0) {
    ReplaceRange(pt, pos, len, text);
    return;
  }
  ReplaceRange(pt, pos + int64_t(head), len - int64_t(head + tail), text.substr(head, text.size() - head - tail));
}

}  // namespace Document_Core
