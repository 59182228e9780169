// Line mode of the regular-expression search over the bytes of a mapped document; see
// mapped_find.h.
//
// Which engine looks at which line:
//   - When the pattern has a required literal (core/text/regex/regex_literal.h), the byte literal
//     search finds the lines that hold it; no other line can hold a match, and none is looked at.
//   - Otherwise the pattern's multi-line form in the 8-bit build (when BlockPrefilterSafe) is run
//     over blocks of whole lines: it skips what no line can match and points at the first line
//     that can.
//   - A line that is looked at is matched by the 8-bit build when it is well-formed UTF-8, else it
//     is decoded and matched by the wrapper, as the decoded line mode does. A line whose byte match
//     ended in a limit error is redone by the wrapper, whose verdict (a match error included)
//     stands, so errors are reported as the decoded road reports them.
// Without any of these (no literal, no 8-bit form) the byte road declines and the caller decodes.
#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "core/buffer/buffer_find.h"
#include "core/buffer/mapped/mapped_find.h"
#include "core/buffer/scan_parts.h"
#include "core/text/byte_literal.h"
#include "core/text/regex/regex.h"
#include "core/text/regex/regex_budget.h"
#include "core/text/regex/regex_bytes.h"
#include "core/text/regex/regex_literal.h"
#include "core/text/text_utf.h"
#include "platform/os/cache_line.h"
#include "platform/os/files/mapped_file.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Document_Core {
namespace {

constexpr size_t kMinLiteralUnits = 2;  // a shorter literal finds too many lines to be worth it

// The first CR or LF in [from, to), or to.
int64_t LineBreakAt(const unsigned char* t, int64_t from, int64_t to) {
  int64_t i = from;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  for (; i + 16 <= to; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    const unsigned m = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
    if (m) return i + __builtin_ctz(m);
  }
#endif
  for (; i < to; ++i)
    if (t[i] == '\n' || t[i] == '\r') return i;
  return to;
}

// The start of the line that holds byte `pos`, not before `floor`.
int64_t LineStartOf(const unsigned char* t, int64_t floor, int64_t pos) {
  while (pos > floor && t[pos - 1] != '\n' && t[pos - 1] != '\r') --pos;
  return pos;
}

// The start of the line after the one whose text ends at `textEnd` (its break: LF, CR LF or CR).
int64_t NextLineStart(const unsigned char* t, int64_t textEnd, int64_t to) {
  if (textEnd >= to) return to;
  if (t[textEnd] == '\r' && textEnd + 1 < to && t[textEnd + 1] == '\n') return textEnd + 2;
  return textEnd + 1;
}

std::string_view Bytes(const unsigned char* t, int64_t a, int64_t z) {
  return std::string_view(reinterpret_cast<const char*>(t + a), size_t(z - a));
}

using Emit = std::function<bool(int64_t, int64_t)>;

// What one part of the search (or the whole search, on one core) works with.
class LineScan {
 public:
  LineScan(const PieceTable& pt, const MappedBounds& b, int64_t handle, const ByteRegex* bytes, bool wholeWord)
      : b_(b), handle_(handle), bytes_(bytes), wholeWord_(wholeWord),
        units_{b.text, MappedTextByteCount(pt), &pt.checkpoints, pt.isAscii != 0} {}

  enum Result { kGoOn = 1, kStopped = 0, kError = -1 };

  // The line whose text is [ls, le): every accepted match to emit, in order.
  Result Line(int64_t ls, int64_t le, bool knownValid, const Emit& emit) {
    if (bytes_ && (knownValid || Utf8FirstInvalid(Bytes(b_.text, ls, le)) < 0)) {
      if (ByteMatches(ls, le)) {
        for (const auto& [s, e] : hits_) {
          if (wholeWord_ && !IsWholeWordInBytes(b_, s, e)) continue;
          const int64_t p = units_.UnitAt(s) - b_.pieceUnit;
          const int64_t q = units_.UnitAt(e) - b_.pieceUnit;
          if (!emit(p, q - p)) return kStopped;
        }
        return kGoOn;
      }
    }
    return DecodedLine(ls, le, emit);
  }

  // Sets the wrapper's error text on the calling thread for the line that failed in a part.
  void RedoFailedLine(int64_t ls, int64_t le) {
    DecodedLine(ls, le, [](int64_t, int64_t) { return true; });
  }

 private:
  // The byte matches of one line into hits_; false when a match failed (the line is redone).
  bool ByteMatches(int64_t ls, int64_t le) {
    hits_.clear();
    const unsigned char* t = b_.text + ls;
    const int64_t n = le - ls;
    for (int64_t off = 0; off <= n;) {
      int64_t s = 0, e = 0;
      const int rc = bytes_->Match(t, n, off, &s, &e);
      if (rc == 0) break;
      if (rc < 0) return false;
      if (e > s) {
        hits_.emplace_back(ls + s, ls + e);
        off = e;
      } else {
        off = e < n ? e + Utf8SequenceLength(t, e, n) : n + 1;  // one character on, as the wrapper steps
      }
    }
    return true;
  }

  Result DecodedLine(int64_t ls, int64_t le, const Emit& emit) {
    decoded_.clear();
    AppendUtf8AsUtf16(decoded_, Bytes(b_.text, ls, le));
    const int64_t lineUnit = units_.UnitAt(ls) - b_.pieceUnit;
    RegexBeginMatchBorrowed(handle_, decoded_, 0);
    for (;;) {
      const int rc = RegexNextMatch(handle_);
      if (rc < 0) return kError;
      if (rc == 0) return kGoOn;
      const int64_t len = RegexMatchLength(handle_);
      if (len == 0) continue;
      const int64_t q = RegexMatchPosition(handle_) - 1;
      if (wholeWord_ && !WholeWordInLine(q, len, ls, le)) continue;
      if (!emit(lineUnit + q, len)) return kStopped;
    }
  }

  bool WholeWordInLine(int64_t q, int64_t len, int64_t ls, int64_t le) const {
    auto wordByte = [](unsigned char c) { return c >= 0x80 || IsWordChar(c); };
    const bool before = q > 0 ? IsWordChar(decoded_[size_t(q - 1)]) != 0 : ls > b_.lo && wordByte(b_.text[ls - 1]);
    const bool after = size_t(q + len) < decoded_.size() ? IsWordChar(decoded_[size_t(q + len)]) != 0
                                                          : le < b_.hi && wordByte(b_.text[le]);
    return !before && !after;
  }

  const MappedBounds& b_;
  int64_t handle_;
  const ByteRegex* bytes_;
  bool wholeWord_;
  MappedUnitCounter units_;
  std::u16string decoded_;
  std::vector<std::pair<int64_t, int64_t>> hits_;
};

// How the lines to look at are found.
struct Plan {
  ByteLiteral literal;  // usable: look only at the lines that hold it
  ByteRegex bytes;
  bool haveBytes = false;
};

// One part: the lines of [a, z) that can hold a match, to emit. *failedLine receives the span of
// a line whose match failed (result kError).
LineScan::Result ScanPart(LineScan& scan, const Plan& plan, const MappedBounds& b, int64_t a, int64_t z,
                          const std::atomic<int>* cancel, const Emit& emit, std::pair<int64_t, int64_t>* failedLine) {
  const unsigned char* t = b.text;
  const int64_t slice = std::max<int64_t>(1, G_FindSliceBytes);
  auto line = [&](int64_t ls, int64_t le, bool valid) {
    const LineScan::Result r = scan.Line(ls, le, valid, emit);
    if (r == LineScan::kError) *failedLine = {ls, le};
    return r;
  };
  // Every line of [from, to), `from` a line start (or the range's start).
  auto lines = [&](int64_t from, int64_t to, bool valid) {
    for (int64_t ls = from; ls < to;) {
      const int64_t le = LineBreakAt(t, ls, to);
      const LineScan::Result r = line(ls, le, valid);
      if (r != LineScan::kGoOn) return r;
      ls = NextLineStart(t, le, to);
    }
    return LineScan::kGoOn;
  };
  if (plan.literal.usable) {
    for (int64_t at = a; at < z;) {
      if (FindCancelled(cancel)) return LineScan::kStopped;
      const int64_t sliceEnd = std::min(z, at + slice);
      int64_t e = 0;
      const int64_t s = FindByteLiteral(plan.literal, t, b.from, b.to, at, sliceEnd, &e);
      if (s < 0) {
        at = sliceEnd;
        continue;
      }
      const int64_t ls = LineStartOf(t, a, s);
      const int64_t le = LineBreakAt(t, e, z);
      const LineScan::Result r = line(ls, le, false);
      if (r != LineScan::kGoOn) return r;
      at = NextLineStart(t, le, z);
    }
    return LineScan::kGoOn;
  }
  if (!plan.bytes.HasBlockForm()) {
    // Every line, a slice at a time.
    for (int64_t at = a; at < z;) {
      if (FindCancelled(cancel)) return LineScan::kStopped;
      const int64_t stop = NextLineStart(t, LineBreakAt(t, std::min(z, at + slice), z), z);
      const LineScan::Result r = lines(at, stop, false);
      if (r != LineScan::kGoOn) return r;
      at = stop;
    }
    return LineScan::kGoOn;
  }
  const int64_t blockBytes = std::max<int64_t>(1, G_RegexLineBlockUnits);
  for (int64_t at = a; at < z;) {
    if (FindCancelled(cancel)) return LineScan::kStopped;
    const int64_t blockEnd = NextLineStart(t, LineBreakAt(t, std::min(z, at + blockBytes), z), z);
    const bool valid = Utf8FirstInvalid(Bytes(t, at, blockEnd)) < 0;
    int64_t off = at;
    while (off < blockEnd) {
      int64_t ms = 0, me = 0;
      const int rc = valid ? plan.bytes.MatchBlock(t + at, blockEnd - at, off - at, &ms, &me) : -1;
      if (rc == 0) break;
      if (rc < 0) {  // not well-formed, or the block match failed: line by line
        const LineScan::Result r = lines(off, blockEnd, valid);
        if (r != LineScan::kGoOn) return r;
        break;
      }
      const int64_t m = at + ms;
      const int64_t ls = LineStartOf(t, off, m);
      const int64_t le = LineBreakAt(t, m, blockEnd);
      const LineScan::Result r = line(ls, le, true);
      if (r != LineScan::kGoOn) return r;
      off = NextLineStart(t, le, blockEnd);
    }
    at = blockEnd;
  }
  return LineScan::kGoOn;
}

}  // namespace

int64_t MappedRegexLineScan(const PieceTable& pt, int64_t handle, std::u16string_view pattern, int64_t flags,
                            int64_t start, int64_t end, bool unlimited, bool lastOnly, const Emit& onMatch) {
  MappedBounds b;
  // A subject cut inside a surrogate pair holds half a character, which the bytes do not have.
  if (!LocateMappedBounds(pt, start, end, b) || b.rangeCutsPair) return 0;
  const bool caseless = (flags & kFindMatchCase) == 0;
  Plan plan;
  const std::u16string literal = RegexRequiredLiteral(pattern, caseless);
  if (literal.size() >= kMinLiteralUnits) PrepareByteLiteral(literal, caseless ? 0 : 1, plan.literal);
  plan.haveBytes = plan.bytes.Compile(pattern, RegexCaseOption(flags), !plan.literal.usable && BlockPrefilterSafe(pattern));
  if (!plan.literal.usable && !plan.haveBytes) return 0;
  const ByteRegex* bytes = plan.haveBytes ? &plan.bytes : nullptr;
  const bool wholeWord = (flags & kFindWholeWord) != 0;
  const std::atomic<int>* cancel = G_FindCancelFlag;
  const int parts = unlimited || lastOnly ? LargeFile_Buffer::ScanPartCount(b.to - b.from) : 1;
  auto oneCore = [&] {
    LineScan scan(pt, b, handle, bytes, wholeWord);
    LineScan::Result r = LineScan::kGoOn;
    std::pair<int64_t, int64_t> failed{0, 0};
    const bool ok = Platform_Files::GuardedMappedRead([&] { r = ScanPart(scan, plan, b, b.from, b.to, cancel, onMatch, &failed); });
    if (!ok) const_cast<PieceTable&>(pt).mappedReadError = 1;
    return r == LineScan::kError ? kFindMatchError : int64_t(1);
  };
  if (parts <= 1) return oneCore();
  RegexBudget* budget = CurrentRegexBudget();
  const int64_t budgetAtStart = budget ? budget->Left() : 0;
  // Parts begin at line starts: after the first LF at or after their even share of the range.
  std::vector<int64_t> cuts{b.from};
  for (int k = 1; k < parts; ++k) {
    int64_t c = LargeFile_Buffer::ScanPartStart(b.from, b.to, k, parts);
    c = std::max(c, cuts.back());
    int64_t lf = c;
    Platform_Files::GuardedMappedRead([&] {
      while (lf < b.to && b.text[lf] != '\n') ++lf;
    });
    cuts.push_back(std::min(b.to, lf + 1));
  }
  cuts.push_back(b.to);
  struct alignas(kCacheLine) PartResult {
    std::vector<std::pair<int64_t, int64_t>> hits;  // only the last one with lastOnly
    LineScan::Result result = LineScan::kGoOn;
    std::pair<int64_t, int64_t> failed{0, 0};
    bool whole = true;
  };
  std::vector<PartResult> results(static_cast<size_t>(parts));
  LargeFile_Buffer::RunScanParts(parts, [&](int k) {
    PartResult& r = results[size_t(k)];
    LineScan scan(pt, b, handle, bytes, wholeWord);
    const Emit keep = [&](int64_t p, int64_t len) {
      if (lastOnly && !r.hits.empty()) r.hits.back() = {p, len};
      else r.hits.emplace_back(p, len);
      return true;
    };
    const bool readable = Platform_Files::GuardedMappedRead([&] {
      try {
        r.result = ScanPart(scan, plan, b, cuts[size_t(k)], cuts[size_t(k) + 1], cancel, keep, &r.failed);
      } catch (const std::bad_alloc&) {
        r.whole = false;
      }
    });
    if (!readable) r.whole = false;
  });
  if (budget && budget->Spent()) {
    // Which part stopped first depends on the threads: the answer of one core is the answer.
    budget->Restore(budgetAtStart);
    return oneCore();
  }
  for (const PartResult& r : results) {
    for (const auto& [p, len] : r.hits)
      if (!onMatch(p, len)) return 1;
    if (r.result == LineScan::kError) {
      LineScan scan(pt, b, handle, bytes, wholeWord);
      Platform_Files::GuardedMappedRead([&] { scan.RedoFailedLine(r.failed.first, r.failed.second); });
      return kFindMatchError;
    }
    if (!r.whole) {
      const_cast<PieceTable&>(pt).mappedReadError = 1;
      break;
    }
  }
  return 1;
}

}  // namespace Document_Core
