// Blocked piece list; see piece_list.h.
#include "core/buffer/piece_list.h"

#include <algorithm>

namespace Document_Core {
namespace {

// A setting of 0 counts as 1, because the loops that cut blocks advance by this size and would
// otherwise never end.
size_t BlockSize() { return std::max<size_t>(1, G_PieceBlockSize); }

}  // namespace

// Entries of ends before `from` must still be right, since the sum continues from ends[from - 1].
// Lengths 5, 3, 4 give ends 5, 8, 12. With from == v.size() it only trims ends and resets the
// length.
void PieceList::Block::SumFrom(size_t from) {
  ends.resize(v.size());
  int64_t sum = from == 0 ? 0 : ends[from - 1];
  for (size_t k = from; k < v.size(); ++k) ends[k] = sum += v[k].length;
  length = sum;
}

PieceList::Block PieceList::MakeBlock(std::vector<Piece>::const_iterator first, std::vector<Piece>::const_iterator last) {
  Block b;
  b.v.assign(first, last);
  b.SumFrom(0);
  return b;
}

// Finds the first block that begins after i and steps back one: with firstIndex_ {0, 256, 512}, i
// = 256 gives block 1. Needs at least one block.
size_t PieceList::BlockOf(size_t i) const {
  return size_t(std::upper_bound(firstIndex_.begin(), firstIndex_.end(), i) - firstIndex_.begin()) - 1;
}

const Piece& PieceList::operator[](size_t i) const {
  const size_t b = BlockOf(i);
  return blocks_[b].v[i - firstIndex_[b]];
}

// Must follow every change in the number or size of blocks. Entries before fromBlock are taken as
// right, so pass the first block that changed.
void PieceList::Renumber(size_t fromBlock) {
  firstIndex_.resize(blocks_.size());
  endOffset_.resize(blocks_.size());
  size_t index = fromBlock == 0 ? 0 : firstIndex_[fromBlock - 1] + blocks_[fromBlock - 1].v.size();
  int64_t offset = fromBlock == 0 ? 0 : endOffset_[fromBlock - 1];
  for (size_t b = fromBlock; b < blocks_.size(); ++b) {
    firstIndex_[b] = index;
    index += blocks_[b].v.size();
    offset += blocks_[b].length;
    endOffset_[b] = offset;
  }
  total_ = index;
}

void PieceList::clear() {
  blocks_.clear();
  firstIndex_.clear();
  endOffset_.clear();
  total_ = 0;
}

void PieceList::Assign(std::vector<Piece> pieces) {
  clear();
  for (size_t i = 0; i < pieces.size(); i += BlockSize())
    blocks_.push_back(MakeBlock(pieces.begin() + long(i), pieces.begin() + long(std::min(pieces.size(), i + BlockSize()))));
  Renumber(0);
}

void PieceList::push_back(const Piece& p) { Replace(total_, 0, &p, 1); }

void PieceList::RemoveEmpty() {
  std::vector<Piece> all = Flat();
  const size_t before = all.size();
  std::erase_if(all, [](const Piece& p) { return p.length <= 0; });
  if (all.size() != before) Assign(std::move(all));
}

// A position on a boundary belongs to the piece on its left: with lengths 5, 3, 4, pos 5 gives
// index 0 and start 0, pos 6 gives index 1 and start 5.
size_t PieceList::FindEndingAtOrAfter(int64_t pos, int64_t& start) const {
  // The first block whose end is >= pos holds the piece.
  const size_t b = size_t(std::lower_bound(endOffset_.begin(), endOffset_.end(), pos) - endOffset_.begin());
  // Reached only when the list is empty or pos lies past the total length; pos equal to it still
  // finds the last piece.
  if (b == blocks_.size()) {
    start = endOffset_.empty() ? 0 : endOffset_.back();
    return total_;
  }
  const int64_t c = b == 0 ? 0 : endOffset_[b - 1];
  // Inside it the first piece ending at or after pos; the last one when none does.
  const std::vector<int64_t>& ends = blocks_[b].ends;
  const size_t k = std::min(size_t(std::lower_bound(ends.begin(), ends.end(), pos - c) - ends.begin()), ends.size() - 1);
  start = c + (k == 0 ? 0 : ends[k - 1]);
  return firstIndex_[b] + k;
}

// Needs from + count <= size(), and `parts` must not point into this list, whose blocks change
// while parts are copied in.
void PieceList::Replace(size_t from, size_t count, const Piece* parts, size_t n) {
  if (count == 0 && n == 0) return;
  if (blocks_.empty()) {
    Assign(std::vector<Piece>(parts, parts + n));
    return;
  }
  // from == total_ means appending, which goes to the last block.
  const size_t bFrom = from < total_ ? BlockOf(from) : blocks_.size() - 1;
  size_t bTo = count > 0 ? BlockOf(from + count - 1) : bFrom;
  if (bFrom == bTo) {
    // The usual edit: one block changes in place.
    Block& blk = blocks_[bFrom];
    const size_t off = from - firstIndex_[bFrom];
    const size_t size = blk.v.size() - count + n;
    // With blocks of 256 a result of 64 to 512 pieces stays in place. A lone block may be smaller,
    // having no neighbour to merge with, but an emptied block must go.
    if (size > 0 && size <= 2 * BlockSize() && (size >= BlockSize() / 4 || blocks_.size() == 1)) {
      blk.v.erase(blk.v.begin() + long(off), blk.v.begin() + long(off + count));
      blk.v.insert(blk.v.begin() + long(off), parts, parts + n);
      // At 385 pieces the block keeps 256 and the tail takes 129.
      if (size > BlockSize() + BlockSize() / 2) {  // split a block that grew too big
        Block tail = MakeBlock(blk.v.begin() + long(BlockSize()), blk.v.end());
        blk.v.resize(BlockSize());
        blocks_.insert(blocks_.begin() + long(bFrom) + 1, std::move(tail));
      }
      // The insert above may have moved the blocks, so `blk` is no longer usable here. The edit
      // may also lie wholly in the tail, hence the min.
      blocks_[bFrom].SumFrom(std::min(off, blocks_[bFrom].v.size()));
      Renumber(bFrom);
      return;
    }
  }
  size_t span = 0;
  for (size_t b = bFrom; b <= bTo; ++b) span += blocks_[b].v.size();
  // A region that shrank to a sliver takes in the next block, so blocks stay big.
  if (span - count + n < BlockSize() / 4 && bTo + 1 < blocks_.size()) span += blocks_[++bTo].v.size();
  std::vector<Piece> merged;
  merged.reserve(span - count + n);
  size_t index = firstIndex_[bFrom];
  for (size_t b = bFrom; b <= bTo; ++b) {
    for (const Piece& p : blocks_[b].v) {
      // Tested before the old piece is kept, so with count 0 the new parts land in front of piece
      // `from`.
      if (index == from) merged.insert(merged.end(), parts, parts + n);
      if (index < from || index >= from + count) merged.push_back(p);
      ++index;
    }
  }
  if (from >= index) merged.insert(merged.end(), parts, parts + n);  // appended at the end
  // When nothing is left, `cut` stays empty and the old blocks are erased, so no empty block
  // remains.
  std::vector<Block> cut;
  for (size_t i = 0; i < merged.size(); i += BlockSize())
    cut.push_back(MakeBlock(merged.begin() + long(i), merged.begin() + long(std::min(merged.size(), i + BlockSize()))));
  // Move the new blocks into the old places; open or close a gap only for the difference.
  const size_t old = bTo - bFrom + 1, common = std::min(old, cut.size());
  for (size_t i = 0; i < common; ++i) blocks_[bFrom + i] = std::move(cut[i]);
  if (cut.size() > old)
    blocks_.insert(blocks_.begin() + long(bFrom + old), std::make_move_iterator(cut.begin() + long(old)),
                   std::make_move_iterator(cut.end()));
  else if (old > cut.size())
    blocks_.erase(blocks_.begin() + long(bFrom + common), blocks_.begin() + long(bTo) + 1);
  Renumber(bFrom);
}

// Lengths do not change, so ends, endOffset_ and firstIndex_ stay valid without Renumber.
void PieceList::ShiftStarts(int64_t source, int64_t delta) {
  if (delta == 0) return;
  for (Block& b : blocks_)
    for (Piece& p : b.v)
      if (p.source == source) p.start += delta;
}

}  // namespace Document_Core
