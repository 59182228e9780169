// Per-line values in blocks; see line_value_blocks.h.
#include "view/rows/line_value_blocks.h"

#include <algorithm>
#include <iterator>

// Has to run after a block's values change and before Renumber, which adds up the stored sums and
// maxima. Starting the maximum at 0 is right because values are never negative.
void LineValueBlocks::Seal(Block& block) const {
  int64_t sum = 0, max = 0;
  for (int64_t v : block.v) {
    sum += v;
    max = std::max(max, v);
  }
  block.sum = sum;
  block.max = max;
}

// Rebuilds the prefixes from `fromBlock` on and trusts the entries before it. Blocks of 3, 2 and 4
// lines give firstLine_ 0, 3, 5 and a total of 9.
void LineValueBlocks::Renumber(size_t fromBlock) {
  firstLine_.resize(blocks_.size());
  firstSum_.resize(blocks_.size());
  size_t line = fromBlock == 0 ? 0 : firstLine_[fromBlock - 1] + blocks_[fromBlock - 1].v.size();
  int64_t sum = fromBlock == 0 ? 0 : firstSum_[fromBlock - 1] + blocks_[fromBlock - 1].sum;
  for (size_t b = fromBlock; b < blocks_.size(); ++b) {
    firstLine_[b] = line;
    firstSum_[b] = sum;
    line += blocks_[b].v.size();
    sum += blocks_[b].sum;
  }
  total_ = line;
  sum_ = sum;
  // The maximum is taken over all blocks again, since the block that held the old one may have
  // been replaced.
  max_ = 0;
  for (const Block& block : blocks_) max_ = std::max(max_, block.max);
}

size_t LineValueBlocks::BlockOf(size_t line) const {
  const auto it = std::upper_bound(firstLine_.begin(), firstLine_.end(), line);
  return size_t(std::distance(firstLine_.begin(), it)) - 1;
}

int64_t LineValueBlocks::At(size_t line) const {
  if (line >= total_) return 0;
  const size_t b = BlockOf(line);
  return blocks_[b].v[line - firstLine_[b]];
}

int64_t LineValueBlocks::SumBefore(size_t line) const {
  if (line >= total_) return sum_;
  const size_t b = BlockOf(line);
  int64_t sum = firstSum_[b];
  const std::vector<int64_t>& v = blocks_[b].v;
  for (size_t k = 0, n = line - firstLine_[b]; k < n; ++k) sum += v[k];
  return sum;
}

size_t LineValueBlocks::Locate(int64_t unit, int64_t* offset) const {
  if (offset) *offset = 0;
  if (unit < 0) unit = 0;
  if (unit >= sum_) return total_;
  // The last block that starts at or before the unit; blocks of sum 0 before it hold no unit.
  const auto it = std::upper_bound(firstSum_.begin(), firstSum_.end(), unit);
  const size_t b = size_t(std::distance(firstSum_.begin(), it)) - 1;
  int64_t before = firstSum_[b];
  const std::vector<int64_t>& v = blocks_[b].v;
  for (size_t k = 0; k < v.size(); ++k) {
    if (before + v[k] > unit) {
      if (offset) *offset = unit - before;
      return firstLine_[b] + k;
    }
    before += v[k];
  }
  return total_;  // not reached while the invariants hold
}

void LineValueBlocks::Clear() {
  blocks_.clear();
  firstLine_.clear();
  firstSum_.clear();
  total_ = 0;
  sum_ = 0;
  max_ = 0;
}

void LineValueBlocks::Assign(std::vector<int64_t> values) {
  Clear();
  // A step of 0 would keep the loop from advancing.
  const size_t step = std::max<size_t>(1, G_LineValueBlockSize);
  for (size_t at = 0; at < values.size(); at += step) {
    Block block;
    block.v.assign(values.begin() + ptrdiff_t(at), values.begin() + ptrdiff_t(std::min(values.size(), at + step)));
    Seal(block);
    blocks_.push_back(std::move(block));
  }
  Renumber(0);
}

// Merges the touched blocks into one run, edits that run and cuts it again, so the other blocks'
// values stay untouched. A count of 0 inserts, an empty `fresh` deletes, and a `from` past the end
// appends.
void LineValueBlocks::Splice(size_t from, size_t count, const std::vector<int64_t>& fresh) {
  from = std::min(from, total_);
  count = std::min(count, total_ - from);
  if (blocks_.empty()) {
    Assign(fresh);
    return;
  }
  // The blocks that hold [from, from + count), or the block the insertion point belongs to.
  const size_t firstBlock = from < total_ ? BlockOf(from) : blocks_.size() - 1;
  // A pure insertion has no replaced line, so the line at the insertion point stands in; at the
  // document's end that is the last line, whose block takes the new values.
  const size_t lastLine = count > 0 ? from + count - 1 : std::min(from, total_ - 1);
  const size_t lastBlock = std::max(firstBlock, lastLine < total_ ? BlockOf(lastLine) : blocks_.size() - 1);
  const size_t base = firstLine_[firstBlock];
  std::vector<int64_t> merged;
  for (size_t b = firstBlock; b <= lastBlock; ++b) merged.insert(merged.end(), blocks_[b].v.begin(), blocks_[b].v.end());
  const size_t at = from - base;
  merged.erase(merged.begin() + ptrdiff_t(at), merged.begin() + ptrdiff_t(at + count));
  merged.insert(merged.begin() + ptrdiff_t(at), fresh.begin(), fresh.end());
  // Re-cut what was merged: blocks of G_LineValueBlockSize, a short tail joining its neighbour.
  const size_t step = std::max<size_t>(1, G_LineValueBlockSize);
  std::vector<Block> cut;
  for (size_t k = 0; k < merged.size(); k += step) {
    Block block;
    // Leaves no tiny last block: with a step of 1024, 2500 values become 1024 and 1476, because
    // the 1476 left are fewer than 2048. A block therefore stays under twice the step.
    const size_t end = merged.size() - k < 2 * step ? merged.size() : k + step;
    block.v.assign(merged.begin() + ptrdiff_t(k), merged.begin() + ptrdiff_t(end));
    Seal(block);
    cut.push_back(std::move(block));
    if (end == merged.size()) break;
  }
  blocks_.erase(blocks_.begin() + ptrdiff_t(firstBlock), blocks_.begin() + ptrdiff_t(lastBlock + 1));
  blocks_.insert(blocks_.begin() + ptrdiff_t(firstBlock), std::make_move_iterator(cut.begin()),
                 std::make_move_iterator(cut.end()));
  // When the last blocks were deleted, firstBlock is past the end and the clamp starts at the last
  // block left. Blocks before it keep valid prefixes, as nothing ahead of them changed.
  Renumber(std::min(firstBlock, blocks_.empty() ? 0 : blocks_.size() - 1));
  if (blocks_.empty()) Clear();
}
