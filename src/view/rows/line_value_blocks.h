// One whole number per document line (a line's display-row count, or its length), kept in
// blocks of up to G_LineValueBlockSize lines with each block's sum and maximum.
//
// An edit replaces the values of the lines it touched and rewrites only their block(s), then
// renumbers the block prefixes; so keeping the values current costs a block and the number of
// blocks (lines / 1024), not a pass over the document. Lookups are a binary search over the
// blocks and a walk inside one.
//
// Invariants:
//   1. Every block holds 1 .. 2 * G_LineValueBlockSize values; no block is empty.
//   2. firstLine_[b] and firstSum_[b] are the number of lines and the sum of values before block b.
//   3. Values are never negative.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Values per block when blocks are cut; tests shrink it to force many blocks.
inline size_t G_LineValueBlockSize = 1024;

class LineValueBlocks {
 public:
  size_t size() const { return total_; }
  int64_t Sum() const { return sum_; }
  int64_t Max() const { return max_; }
  int64_t At(size_t line) const;
  // Sum of the values of the lines before `line` (line may be size()).
  int64_t SumBefore(size_t line) const;
  // The line whose values cover unit u (0-based, counting every line's value in turn): the first
  // line L with SumBefore(L) + At(L) > u, and *offset = u - SumBefore(L). size() when u >= Sum().
  size_t Locate(int64_t unit, int64_t* offset) const;

  void Clear();
  void Assign(std::vector<int64_t> values);
  // Replaces the values of lines [from, from + count) with `fresh`.
  void Splice(size_t from, size_t count, const std::vector<int64_t>& fresh);

 private:
  struct Block {
    std::vector<int64_t> v;
    int64_t sum = 0;
    int64_t max = 0;
  };
  size_t BlockOf(size_t line) const;  // block holding the line (line < total_)
  void Seal(Block& block) const;
  void Renumber(size_t fromBlock);

  std::vector<Block> blocks_;
  std::vector<size_t> firstLine_;
  std::vector<int64_t> firstSum_;
  size_t total_ = 0;
  int64_t sum_ = 0;
  int64_t max_ = 0;
};
