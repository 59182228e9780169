// Hunks out of change blocks; see diff_hunk_builder.h.
#include "search/diff/diff_hunk_builder.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "platform/os/files/mapped_file.h"

DiffHunkBuilder::DiffHunkBuilder(const LineDiff::Text* a, int64_t contextLines, int64_t cap)
    : a_(a), context_(std::max<int64_t>(0, contextLines)), cap_(std::max<int64_t>(1, cap)) {}

// UTF-16 units of A's bytes [0, byte), as decoding them would give (a 4-byte sequence two units,
// any other sequence or ill-formed byte one); `byte` is a sequence boundary at or after the last.
int64_t DiffHunkBuilder::UnitAt(int64_t byte) {
  if (byte < unitByte_) unitByte_ = unitCount_ = 0;
  const unsigned char* p = a_->bytes;
  int64_t i = unitByte_, units = unitCount_;
  while (i < byte) {
#if defined(__SSE2__)
    while (i + 16 <= byte && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))) == 0) {
      i += 16;
      units += 16;
    }
    if (i >= byte) break;
#endif
    const int len = Utf8SequenceLength(p, i, a_->size);
    units += len == 4 ? 2 : 1;
    i += len;
  }
  unitByte_ = i;
  unitCount_ = units;
  return units;
}

void DiffHunkBuilder::Add(const LineDiff::Block& b) {
  const int64_t size = std::max(b.a1 - b.a0, b.b1 - b.b0);
  changed_ += size;
  if (open_ && b.a0 - lastA1_ > context_) Close(-1, -1);
  if (!open_) {
    open_ = true;
    current_ = DiffResultHunk{};
    firstA0_ = b.a0;
    firstB0_ = b.b0;
    firstAByte_ = b.aByte;
  }
  current_.changes += size;
  lastA1_ = b.a1;
  lastB1_ = b.b1;
  if (int64_t(hunks_.size()) >= cap_) return;  // counted, not kept
  std::vector<DiffChangeBlock>& blocks = current_.blocks;
  if (keptBlocks_ >= kMaxKeptBlocks && !blocks.empty()) {
    blocks.back().a1 = b.a1;
    blocks.back().b1 = b.b1;
    return;
  }
  blocks.push_back(DiffChangeBlock{b.a0, b.a1, b.b0, b.b1});
  ++keptBlocks_;
}

// Line counts below 0: not known yet (a hunk closed before the end never reaches it).
void DiffHunkBuilder::Close(int64_t lineCountA, int64_t lineCountB) {
  if (!open_) return;
  open_ = false;
  ++found_;
  if (int64_t(hunks_.size()) >= cap_) return;
  DiffResultHunk& h = current_;
  const auto range = [&](int64_t first, int64_t last1, int64_t count, int64_t* start, int64_t* end) {
    *start = std::max<int64_t>(0, first - context_);
    *end = std::max(*start, last1 + context_ - 1);
    if (count > 0) {
      *start = std::min(*start, count - 1);
      *end = std::clamp(*end, *start, count - 1);
    }
  };
  range(firstA0_, lastA1_, lineCountA, &h.aStart, &h.aEnd);
  range(firstB0_, lastB1_, lineCountB, &h.bStart, &h.bEnd);
  h.firstChangedA = lineCountA > 0 ? std::clamp<int64_t>(firstA0_, 0, lineCountA - 1) : firstA0_;
  h.firstChangedB = lineCountB > 0 ? std::clamp<int64_t>(firstB0_, 0, lineCountB - 1) : firstB0_;
  h.anchorLine = h.firstChangedA;
  if (a_) {
    // The anchor line is the block's own line, or (an insertion after A's last line) the last
    // line, which begins after the text's last break.
    int64_t start = firstAByte_;
    if (h.firstChangedA != firstA0_) {
      start = a_->size;
      while (start > 0 && a_->bytes[start - 1] != '\n' && a_->bytes[start - 1] != '\r') --start;
    }
    const LineDiff::LineSpan line = LineDiff::LineAt(*a_, start);
    h.anchorPosition = UnitAt(line.start);
    h.anchorLength = UnitAt(line.end) - h.anchorPosition;
  }
  hunks_.push_back(std::move(h));
}

bool DiffHunkBuilder::Finish(int64_t lineCountA, int64_t lineCountB) {
  lineCountA = std::max<int64_t>(1, lineCountA);
  lineCountB = std::max<int64_t>(1, lineCountB);
  return Platform_Files::GuardedMappedRead([&] { Close(lineCountA, lineCountB); });
}

std::u16string FormatDiffHunkRow(const DiffResultHunk& h) {
  return u"HUNK A:" + FormatIntU16(h.aStart + 1) + u"-" + FormatIntU16(h.aEnd + 1) + u"  B:" +
         FormatIntU16(h.bStart + 1) + u"-" + FormatIntU16(h.bEnd + 1) + u"  changes:" + FormatIntU16(h.changes);
}

std::string FormatChangeBlock(const LineDiff::Block& b) {
  // A range is "first,last" (1-based), one line alone; an empty range names the line before it.
  const auto range = [](int64_t from, int64_t to) {
    if (to - from <= 1) return std::to_string(to - from == 1 ? from + 1 : from);
    return std::to_string(from + 1) + "," + std::to_string(to);
  };
  const char op = b.a0 == b.a1 ? 'a' : b.b0 == b.b1 ? 'd' : 'c';
  return range(b.a0, b.a1) + op + range(b.b0, b.b1);
}
