/*
 * Appended offsets fill fixed blocks in order, and the entry count alone tells which block and
 * slot come next. Both ways of appending entries first reserve blocks, then store distances from
 * the block's first entry, switching a block to full offsets when a distance outgrows 32 bits.
 * Blocks may therefore exist past the last entry with unset contents, so searches and joins work
 * out the used blocks from the count.
 */
#include "core/buffer/lines/chunked_line_starts.h"

#include <algorithm>
#include <limits>
#include <new>

namespace Document_Core {

bool ChunkedLineStarts::Reserve(int64_t more) {
  if (more <= 0) return true;
  // Rounds up to whole blocks: with 65530 entries held and 10 more wanted, (65540 + 65535) >> 16
  // gives 2.
  const size_t need = size_t((size_ + more + kBlockEntries - 1) >> kBlockShift);
  try {
    // At least doubling the table's capacity keeps one-block reservations from moving the whole
    // table each time.
    if (blocks_.capacity() < need) blocks_.reserve(std::max(need, blocks_.capacity() * 2));
    while (blocks_.size() < need) {
      Block b;
      b.narrow = std::make_unique_for_overwrite<uint32_t[]>(size_t(kBlockEntries));
      blocks_.push_back(std::move(b));
    }
  } catch (const std::bad_alloc&) {
    Truncate(size_);  // the blocks of a failed reservation are not kept
    return false;
  }
  return true;
}

bool ChunkedLineStarts::Widen(Block& b, int64_t filled) {
  try {
    b.wide = std::make_unique_for_overwrite<int64_t[]>(size_t(kBlockEntries));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Only the slots already filled are converted; the rest were never written. The narrow array is
  // let go after the copy, so a failed allocation leaves the block readable.
  for (int64_t k = 0; k < filled; ++k) b.wide[size_t(k)] = b.first + int64_t(b.narrow[size_t(k)]);
  b.narrow.reset();
  return true;
}

bool ChunkedLineStarts::push_back(int64_t offset) {
  if (!Reserve(1)) return false;
  Block& b = blocks_[size_t(size_ >> kBlockShift)];
  const int64_t k = size_ & (kBlockEntries - 1);
  if (k == 0) b.first = offset;
  if (!b.wide && uint64_t(offset - b.first) > std::numeric_limits<uint32_t>::max() && !Widen(b, k)) return false;
  if (b.wide) b.wide[size_t(k)] = offset;
  else b.narrow[size_t(k)] = uint32_t(offset - b.first);
  ++size_;
  return true;
}

bool ChunkedLineStarts::Append(const int64_t* offsets, size_t n) {
  const int64_t before = size_;
  if (!Reserve(int64_t(n))) return false;
  // A block's share of the run at a time; the offsets ascend, so the share's last one says
  // whether all of it fits the block's narrow entries.
  for (size_t i = 0; i < n;) {
    Block& b = blocks_[size_t(size_ >> kBlockShift)];
    const int64_t k = size_ & (kBlockEntries - 1);
    const size_t take = size_t(std::min<int64_t>(int64_t(n - i), kBlockEntries - k));
    if (k == 0) b.first = offsets[i];
    const int64_t last = offsets[i + take - 1];
    // Widening happens before any of this share is written. On failure, earlier shares may already
    // be stored, so the list is cut back to its starting size.
    if (!b.wide && uint64_t(last - b.first) > std::numeric_limits<uint32_t>::max() && !Widen(b, k)) {
      Truncate(before);
      return false;
    }
    if (b.wide) {
      std::copy(offsets + i, offsets + i + take, b.wide.get() + k);
    } else {
      uint32_t* to = b.narrow.get() + k;
      for (size_t j = 0; j < take; ++j) to[j] = uint32_t(offsets[i + j] - b.first);
    }
    size_ += int64_t(take);
    i += take;
  }
  return true;
}

bool ChunkedLineStarts::AppendBlocks(ChunkedLineStarts&& tail) {
  if (tail.size_ == 0) return true;
  if (EntriesToBlockEdge() != 0) return false;
  const size_t used = size_t(size_ >> kBlockShift), tailUsed = size_t((tail.size_ + kBlockEntries - 1) >> kBlockShift);
  try {
    // The only step that can run out of memory comes before any change; the moves below then fit
    // the reserved table.
    blocks_.reserve(used + tailUsed);
  } catch (const std::bad_alloc&) {
    return false;
  }
  blocks_.resize(used);  // reserved blocks past the end go: the tail's take their place
  for (size_t b = 0; b < tailUsed; ++b) blocks_.push_back(std::move(tail.blocks_[b]));
  size_ += tail.size_;
  tail.clear();
  return true;
}

void ChunkedLineStarts::Truncate(int64_t n) {
  // The count never grows here, so the resize below only drops blocks, including reserved ones.
  // Keeping 65537 entries keeps two blocks.
  size_ = std::clamp<int64_t>(n, 0, size_);
  blocks_.resize(size_t((size_ + kBlockEntries - 1) >> kBlockShift));
  if (blocks_.empty()) std::vector<Block>().swap(blocks_);
}

int64_t ChunkedLineStarts::UpperBound(int64_t offset) const {
  const size_t used = size_t((size_ + kBlockEntries - 1) >> kBlockShift);
  // Reserved blocks are left out: their `first` is still 0 and would break the ascending order
  // this search relies on.
  const auto firstAbove = std::upper_bound(blocks_.begin(), blocks_.begin() + ptrdiff_t(used), offset,
                                           [](int64_t v, const Block& b) { return v < b.first; });
  if (firstAbove == blocks_.begin()) return 0;
  const int64_t block = int64_t(firstAbove - blocks_.begin()) - 1;
  int64_t lo = block << kBlockShift, hi = std::min(size_, lo + kBlockEntries);
  while (lo < hi) {  // the first entry of the block above `offset`
    const int64_t mid = lo + (hi - lo) / 2;
    if ((*this)[mid] <= offset) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

std::vector<int64_t> ChunkedLineStarts::Slice(int64_t from, int64_t count) const {
  from = std::clamp<int64_t>(from, 0, size_);
  const int64_t to = std::clamp<int64_t>(from + std::max<int64_t>(count, 0), from, size_);
  std::vector<int64_t> out;
  out.reserve(size_t(to - from));
  for (int64_t i = from; i < to; ++i) out.push_back((*this)[i]);
  return out;
}

int64_t ChunkedLineStarts::MemoryBytes() const {
  int64_t bytes = int64_t(blocks_.capacity() * sizeof(Block));
  // Each block counts at full size however few entries it holds: 65536 * 4 = 262144 bytes narrow,
  // twice that wide.
  for (const Block& b : blocks_) bytes += kBlockEntries * int64_t(b.wide ? sizeof(int64_t) : sizeof(uint32_t));
  return bytes;
}

}  // namespace Document_Core
