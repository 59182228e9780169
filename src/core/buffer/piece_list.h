// The piece list of a piece table: the pieces in document order, stored in blocks.
//
// Each block holds up to G_PieceBlockSize pieces and where each of its pieces ends inside it;
// beside the blocks the list keeps where each block ends in the document, so finding the piece at
// a position is a binary search over blocks and one inside a block (a script that edits line after
// line looks a position up several times an edit), and an edit rewrites one or two blocks and
// renumbers the block ends after them. It reads like a vector of pieces (size, operator[], front, range-for).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace Document_Core {

struct Piece {
  int64_t source = 0;  // PieceSource: 0 original, 1 add buffer
  int64_t start = 0;   // first unit inside the source
  int64_t length = 0;  // units; a piece of length 0 never survives an edit
  bool operator==(const Piece&) const = default;
};

// Pieces per block when blocks are cut; tests shrink it to force many blocks.
inline size_t G_PieceBlockSize = 256;

class PieceList {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Piece;
    using difference_type = std::ptrdiff_t;
    using pointer = const Piece*;
    using reference = const Piece&;
    const_iterator() = default;
    const_iterator(const PieceList* list, size_t block, size_t offset) : list_(list), block_(block), offset_(offset) {}
    reference operator*() const { return list_->blocks_[block_].v[offset_]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++offset_ == list_->blocks_[block_].v.size()) {
        ++block_;
        offset_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator t = *this;
      ++*this;
      return t;
    }
    bool operator==(const const_iterator& o) const { return block_ == o.block_ && offset_ == o.offset_; }

   private:
    const PieceList* list_ = nullptr;
    size_t block_ = 0, offset_ = 0;
  };

  size_t size() const { return total_; }
  bool empty() const { return total_ == 0; }
  const Piece& operator[](size_t i) const;
  const Piece& front() const { return blocks_.front().v.front(); }
  const Piece& back() const { return blocks_.back().v.back(); }
  const_iterator begin() const { return const_iterator(this, 0, 0); }
  const_iterator end() const { return const_iterator(this, blocks_.size(), 0); }
  const_iterator IteratorAt(size_t i) const {
    if (i >= total_) return end();
    const size_t b = BlockOf(i);
    return const_iterator(this, b, i - firstIndex_[b]);
  }
  std::vector<Piece> Flat() const { return std::vector<Piece>(begin(), end()); }

  void clear();
  void push_back(const Piece& p);
  void assign(size_t n, const Piece& p) { Assign(std::vector<Piece>(n, p)); }
  void Assign(std::vector<Piece> pieces);
  // Drops the pieces of length <= 0.
  void RemoveEmpty();

  // Index of the first piece whose end is >= pos and the document offset where it starts;
  // size() (and the total length) when none.
  size_t FindEndingAtOrAfter(int64_t pos, int64_t& start) const;
  // Replaces the pieces [from, from + count) by parts[0..n).
  void Replace(size_t from, size_t count, const Piece* parts, size_t n);
  // Adds delta to the start of every piece of the source (its buffer was cut at the front).
  void ShiftStarts(int64_t source, int64_t delta);

 private:
  struct Block {
    std::vector<Piece> v;       // never empty
    std::vector<int64_t> ends;  // ends[k]: the lengths of v[0..k] summed
    int64_t length = 0;         // sum of the piece lengths
    // Sets ends from v[from] on and the length.
    void SumFrom(size_t from);
  };
  static Block MakeBlock(std::vector<Piece>::const_iterator first, std::vector<Piece>::const_iterator last);
  size_t BlockOf(size_t i) const;
  void Renumber(size_t fromBlock);

  std::vector<Block> blocks_;
  std::vector<size_t> firstIndex_;  // index of the first piece of each block
  std::vector<int64_t> endOffset_;  // document offset where each block ends
  size_t total_ = 0;
};

}  // namespace Document_Core
