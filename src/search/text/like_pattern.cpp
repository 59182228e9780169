// LIKE patterns; see like_pattern.h.
#include "search/text/like_pattern.h"

#include "core/text/text_case.h"

LikePattern CompileLikePattern(std::u16string_view pattern) {
  LikePattern like;
  const std::u16string lowered = Utf16ToLower(pattern);
  const std::u16string_view p(lowered);
  const size_t first = p.find(u'%');
  if (first == std::u16string_view::npos) {
    like.whole = lowered;
    return like;
  }
  like.hasPercent = true;
  const size_t last = p.rfind(u'%');
  like.head = std::u16string(p.substr(0, first));
  like.tail = std::u16string(p.substr(last + 1));
  for (size_t at = first; at < last;) {
    const size_t next = p.find(u'%', at + 1);
    if (next > at + 1) like.middle.emplace_back(p.substr(at + 1, next - at - 1));
    at = next;
  }
  return like;
}

int MatchLikeLowered(const LikePattern& like, std::u16string_view t) {
  if (!like.hasPercent) return t == like.whole ? 1 : 0;
  // The first piece must begin the value, the last end it, and the ones between follow in order
  // (the leftmost place of each leaves the most room).
  if (t.size() < like.head.size() + like.tail.size()) return 0;
  if (t.substr(0, like.head.size()) != like.head) return 0;
  const size_t tailStart = t.size() - like.tail.size();
  if (t.substr(tailStart) != like.tail) return 0;
  const std::u16string_view inner = t.substr(0, tailStart);
  size_t at = like.head.size();
  for (const std::u16string& piece : like.middle) {
    const size_t found = inner.find(piece, at);
    if (found == std::u16string_view::npos) return 0;
    at = found + piece.size();
  }
  return 1;
}

int MatchLikePattern(const std::u16string& value, const std::u16string& pattern) {
  return MatchLikeLowered(CompileLikePattern(pattern), Utf16ToLower(value));
}
