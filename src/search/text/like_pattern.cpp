// LIKE patterns; see like_pattern.h.
#include "search/text/like_pattern.h"

#include "core/text/text_case.h"

namespace {

// Compiles a LIKE pattern into lower-cased pieces cut at its percent signs and tests lower-cased
// values against them without backtracking. CompileLikePattern fills either whole, or head, middle
// and tail; MatchLikeLowered pins head and tail to the two ends of the value and then looks for
// the middle pieces from left to right. MatchLikePattern does both steps for a single test and
// lowers the value itself.
constexpr size_t npos = std::u16string_view::npos;

// The piece stands at the start of t ("_" any one character when wild).
bool PieceAt(std::u16string_view t, std::u16string_view piece, bool wild) {
  if (t.size() < piece.size()) return false;
  if (!wild) return t.substr(0, piece.size()) == piece;
  for (size_t i = 0; i < piece.size(); ++i)
    if (piece[i] != u'_' && piece[i] != t[i]) return false;
  return true;
}

size_t FindPiece(std::u16string_view t, std::u16string_view piece, size_t from, bool wild) {
  if (!wild) return t.find(piece, from);
  for (size_t at = from; at + piece.size() <= t.size(); ++at)
    if (PieceAt(t.substr(at), piece, true)) return at;
  return npos;
}

}  // namespace

LikePattern CompileLikePattern(std::u16string_view pattern) {
  LikePattern like;
  const std::u16string lowered = Utf16ToLower(pattern);
  const std::u16string_view p(lowered);
  like.hasUnderscore = p.find(u'_') != std::u16string_view::npos;
  const size_t first = p.find(u'%');
  if (first == std::u16string_view::npos) {
    like.whole = lowered;
    return like;
  }
  like.hasPercent = true;
  const size_t last = p.rfind(u'%');
  like.head = std::u16string(p.substr(0, first));
  like.tail = std::u16string(p.substr(last + 1));
  // For "a%b%%c" first is 1 and last is 4: the first turn stores "b", the second finds two
  // adjacent percent signs and stores nothing, and "c" is already the tail.
  for (size_t at = first; at < last;) {
    const size_t next = p.find(u'%', at + 1);
    if (next > at + 1) like.middle.emplace_back(p.substr(at + 1, next - at - 1));
    at = next;
  }
  return like;
}

int MatchLikeLowered(const LikePattern& like, std::u16string_view t) {
  const bool wild = like.hasUnderscore;
  // PieceAt alone accepts a longer value, so the sizes must be equal here.
  if (!like.hasPercent) return t.size() == like.whole.size() && PieceAt(t, like.whole, wild) ? 1 : 0;
  // The first piece must begin the value, the last end it, and the ones between follow in order
  // (the leftmost place of each leaves the most room).
  if (t.size() < like.head.size() + like.tail.size()) return 0;
  // The length test keeps head and tail from sharing characters: "ab%ba" refuses "aba", since 3 is
  // less than 4.
  if (!PieceAt(t, like.head, wild)) return 0;
  const size_t tailStart = t.size() - like.tail.size();
  if (!PieceAt(t.substr(tailStart), like.tail, wild)) return 0;
  // The tail's characters are cut off so that no middle piece can use them: "a%b%b" refuses "ab".
  const std::u16string_view inner = t.substr(0, tailStart);
  size_t at = like.head.size();
  for (const std::u16string& piece : like.middle) {
    const size_t found = FindPiece(inner, piece, at, wild);
    if (found == npos) return 0;
    at = found + piece.size();
  }
  return 1;
}

int MatchLikePattern(const std::u16string& value, const std::u16string& pattern) {
  return MatchLikeLowered(CompileLikePattern(pattern), Utf16ToLower(value));
}
