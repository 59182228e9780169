// Text of a range; see session_text_range.h.
#include "view/open/session_text_range.h"

#include <algorithm>

#include "core/document/session/editor_session.h"

std::u16string GetSessionTextRange(EditorSession* s, int64_t start, int64_t length) {
  if (!s || length < 1) return {};
  if (!IsMappedLargeFile(s)) return Document_Core::GetText(s->text, start, length);
  const int64_t total = GetSessionTextLength(s);
  start = std::clamp<int64_t>(start, 0, total);
  const int64_t end = std::min(start + length, total);
  std::u16string out;
  const int64_t lines = GetSessionLineCount(s);
  for (int64_t line = GetSessionLineFromPos(s, start); line < lines && start < end; ++line) {
    const std::u16string text = GetSessionLine(s, line);
    const int64_t lineStart = LineColToSessionPos(s, line, 0);
    const int64_t lineEnd = lineStart + int64_t(text.size());
    // When the range starts inside a line break, from lies beyond to and nothing is appended.
    const int64_t from = std::max(start, lineStart), to = std::min(end, lineEnd);
    if (to > from) out.append(text, size_t(from - lineStart), size_t(to - from));
    // Never moves backwards, even when start already lies past the line's text.
    start = std::max(start, to);
    if (start >= end || line + 1 >= lines) break;
    const int64_t next = LineColToSessionPos(s, line + 1, 0);
    // If a line's text ends at 2 and the next line starts at 4, a range ending at 3 gets no LF,
    // while one ending at 4 does.
    if (end < next) break;  // the range ends inside the break
    out += u'\n';
    start = next;
  }
  return out;
}
