// The line starts of a mapped file: byte offsets appended in ascending order, read by line number.
//
// A growing file (a tailed log, a file still being indexed) appends starts for its whole life.
// In one flat array every doubling copies all of them at once: at a few million lines that is
// tens of milliseconds on the thread that appends, and the old and the new array live side by
// side meanwhile. Here the starts live in fixed blocks of kBlockEntries with a small table of
// blocks: an append writes one entry (and, once per block, allocates one block of fixed size);
// nothing stored is ever moved. Line i is entry i % kBlockEntries of block i / kBlockEntries.
//
// A block keeps its entries as 32-bit distances from its first entry, half the memory of 64-bit
// offsets, while they fit; the rare block spanning 4 GiB or more (very long lines) is widened to
// 64-bit entries once, a copy of at most one block.
//
// Threads: not synchronised. The mapped index reads and changes it only under its mutex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Document_Core {

class ChunkedLineStarts {
 public:
  static constexpr int kBlockShift = 16;
  static constexpr int64_t kBlockEntries = int64_t(1) << kBlockShift;

  int64_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Entry i, 0 <= i < size().
  int64_t operator[](int64_t i) const {
    const Block& b = blocks_[size_t(i >> kBlockShift)];
    const size_t k = size_t(i & (kBlockEntries - 1));
    return b.wide ? b.wide[k] : b.first + int64_t(b.narrow[k]);
  }
  int64_t back() const { return (*this)[size_ - 1]; }

  // Appends one offset (not below back()). False, with nothing changed, when memory ran out.
  bool push_back(int64_t offset);
  // Appends n ascending offsets, all or none. False, with nothing changed, when memory ran out.
  bool Append(const int64_t* offsets, size_t n);
  bool Append(const std::vector<int64_t>& offsets) { return Append(offsets.data(), offsets.size()); }
  // Appends every entry of `tail` (its first not below back()) by moving its blocks over: no
  // entry is copied, so a list built on another thread joins in a few pointer moves. Only
  // where this list ends on a block's edge (size() a multiple of kBlockEntries); false, with
  // nothing changed, elsewhere or when memory ran out. `tail` is left empty.
  bool AppendBlocks(ChunkedLineStarts&& tail);
  // The entries to append before this list ends on a block's edge.
  int64_t EntriesToBlockEdge() const { return (kBlockEntries - (size_ & (kBlockEntries - 1))) & (kBlockEntries - 1); }
  // Makes room for `more` entries beyond size() without appending: the appends that follow
  // allocate nothing unless a block must be widened. False when memory ran out.
  bool Reserve(int64_t more);
  // Keeps the first n entries and frees the blocks no longer needed.
  void Truncate(int64_t n);
  void clear() { Truncate(0); }

  // Index of the first entry above `offset` (size() when none): one search over the blocks'
  // first entries, one inside a block.
  int64_t UpperBound(int64_t offset) const;
  // The entries [from, from + count) in order (clamped to size()).
  std::vector<int64_t> Slice(int64_t from, int64_t count) const;
  std::vector<int64_t> Flat() const { return Slice(0, size_); }
  // Bytes held by the entries' blocks.
  int64_t MemoryBytes() const;

 private:
  struct Block {
    int64_t first = 0;                      // the block's first entry (the base of narrow ones)
    std::unique_ptr<uint32_t[]> narrow;     // entry - first, while every one fits
    std::unique_ptr<int64_t[]> wide;        // the entries themselves, once one does not
  };
  bool Widen(Block& b, int64_t filled);

  std::vector<Block> blocks_;  // blocks_[b] holds entries [b * kBlockEntries, (b + 1) * kBlockEntries)
  int64_t size_ = 0;
};

}  // namespace Document_Core
