// The plain search in the bytes of a mapped document, and what the byte roads share; see
// mapped_find.h.
#include "core/buffer/mapped/mapped_find.h"

#include <algorithm>
#include <new>

#include "core/buffer/buffer_find.h"
#include "core/buffer/scan_parts.h"
#include "core/text/byte_literal.h"
#include "platform/os/cache_line.h"
#include "platform/os/files/mapped_file.h"

namespace Document_Core {

bool IsSingleMappedPiece(const PieceTable& pt) {
  return pt.mapped && pt.pieces.size() == 1 && pt.pieces.front().source == kSourceOriginal && MappedTextBytes(pt);
}

bool LocateMappedBounds(const PieceTable& pt, int64_t start, int64_t end, MappedBounds& out) {
  const Piece& piece = pt.pieces.front();
  out.text = MappedTextBytes(pt);
  out.pieceUnit = piece.start;
  const int64_t n = MappedTextByteCount(pt);
  MappedUnitPos p0, p1, r0, r1;
  const bool ok = Platform_Files::GuardedMappedRead([&] {
    auto at = [&](int64_t unit) { return LocateMappedUnit(out.text, n, pt.checkpoints, pt.isAscii != 0, unit); };
    p0 = at(piece.start);
    p1 = at(piece.start + piece.length);
    r0 = at(piece.start + start);
    r1 = at(piece.start + end);
  });
  if (!ok) {
    const_cast<PieceTable&>(pt).mappedReadError = 1;
    return false;
  }
  if (p0.second || p1.second) return false;  // the piece was cut inside a pair: decode instead
  out.lo = p0.byte;
  out.hi = p1.byte;
  out.rangeCutsPair = r0.second || r1.second;
  out.from = r0.second ? r0.byte + 4 : r0.byte;
  out.to = std::max(out.from, r1.byte);
  return true;
}

// The units before and after the match are ASCII exactly when their bytes are (decoding never
// makes ASCII of other bytes), and every other unit is a word character.
bool IsWholeWordInBytes(const MappedBounds& b, int64_t s, int64_t e) {
  auto word = [&](unsigned char c) { return c >= 0x80 || IsWordChar(c); };
  if (s > b.lo && word(b.text[s - 1])) return false;
  if (e < b.hi && word(b.text[e])) return false;
  return true;
}

bool FindCancelled(const std::atomic<int>* cancel) { return cancel && cancel->load(std::memory_order_relaxed) != 0; }

namespace {

// The occurrences whose start byte lies in [a, z), in order, to take(start, end), which answers
// false to stop. Polls `cancel` every G_FindSliceBytes. False when stopped or cancelled. Reads
// the bytes: call it inside the guard.
template <class Take>
bool ScanByteSpan(const MappedBounds& b, const ByteLiteral& lit, int wholeWord, bool overlap, int64_t a, int64_t z,
                  const std::atomic<int>* cancel, Take&& take) {
  const int64_t slice = std::max<int64_t>(1, G_FindSliceBytes);
  int64_t at = a;
  while (at < z) {
    if (FindCancelled(cancel)) return false;
    const int64_t sliceEnd = std::min(z, at + slice);
    for (;;) {
      int64_t e = 0;
      const int64_t s = FindByteLiteral(lit, b.text, b.from, b.to, at, sliceEnd, &e);
      if (s < 0) break;
      at = s + 1;
      if (wholeWord && !IsWholeWordInBytes(b, s, e)) continue;
      if (!take(s, e)) return false;
      if (!overlap) at = e;
    }
    at = std::max(at, sliceEnd);
  }
  return true;
}

}  // namespace

// The plain search in the bytes of the single mapped piece. False when it cannot answer (nothing
// has been given to the sink then). Without a limit it runs in parts on several cores, each part
// counting its own positions, and the parts' lists are handed on in order.
bool MappedByteScan(const PieceTable& pt, const ByteLiteral& lit, int wholeWord, int64_t start, int64_t end,
                    bool overlap, PlainSink& sink) {
  MappedBounds b;
  if (!LocateMappedBounds(pt, start, end, b)) return false;
  const std::atomic<int>* cancel = G_FindCancelFlag;
  const int64_t byteCount = MappedTextByteCount(pt);
  const int parts = overlap && sink.maxCount <= 0 ? LargeFile_Buffer::ScanPartCount(b.to - b.from) : 1;
  if (parts <= 1) {
    MappedUnitCounter units{b.text, byteCount, &pt.checkpoints, pt.isAscii != 0};
    const bool ok = Platform_Files::GuardedMappedRead([&] {
      ScanByteSpan(b, lit, wholeWord, overlap, b.from, b.to, cancel,
                   [&](int64_t s, int64_t) { return sink.Add(units.UnitAt(s) - b.pieceUnit); });
    });
    if (!ok) const_cast<PieceTable&>(pt).mappedReadError = 1;
    return true;
  }
  struct alignas(kCacheLine) PartResult {
    std::vector<int64_t> positions;  // document positions (only the last one with lastOnly)
    int64_t count = 0;
    bool whole = true;  // false: the pages went away or memory ran out; later parts are dropped
  };
  std::vector<PartResult> results(static_cast<size_t>(parts));
  LargeFile_Buffer::RunScanParts(parts, [&](int k) {
    PartResult& r = results[static_cast<size_t>(k)];
    MappedUnitCounter units{b.text, byteCount, &pt.checkpoints, pt.isAscii != 0};
    const int64_t a = LargeFile_Buffer::ScanPartStart(b.from, b.to, k, parts);
    const int64_t z = LargeFile_Buffer::ScanPartStart(b.from, b.to, k + 1, parts);
    const bool readable = Platform_Files::GuardedMappedRead([&] {
      try {
        ScanByteSpan(b, lit, wholeWord, true, a, z, cancel, [&](int64_t s, int64_t) {
          const int64_t p = units.UnitAt(s) - b.pieceUnit;
          ++r.count;
          if (!sink.lastOnly) r.positions.push_back(p);
          else if (r.positions.empty()) r.positions.push_back(p);
          else r.positions.back() = p;
          return true;
        });
      } catch (const std::bad_alloc&) {
        r.whole = false;
      }
    });
    if (!readable) r.whole = false;
  });
  for (const PartResult& r : results) {
    if (sink.lastOnly) {
      if (r.count > 0) sink.AddLast(r.positions.back(), r.count);
    } else {
      for (int64_t p : r.positions) sink.Add(p);
    }
    if (!r.whole) {
      const_cast<PieceTable&>(pt).mappedReadError = 1;
      break;
    }
  }
  return true;
}

// Line mode may skip a block of lines when the pattern, made multi-line (with CR, LF and CR LF as
// line ends), finds nothing in the block's text. That is sound only when every line match is
// also a match at the same place in the block: no lookaround, atomic or possessive part (they
// could see or swallow the line break differently), no subject anchors, no verbs.
bool BlockPrefilterSafe(std::u16string_view pattern) {
  static constexpr const char16_t* kUnsafe[] = {u"(?=", u"(?!", u"(?<=", u"(?<!", u"(?>", u"(?(", u"(*",
                                                u"\\A", u"\\z", u"\\Z", u"\\G", u"*+", u"++", u"?+", u"}+"};
  for (const char16_t* bad : kUnsafe)
    if (pattern.find(bad) != std::u16string_view::npos) return false;
  return true;
}

}  // namespace Document_Core
