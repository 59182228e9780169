// The line-start table of a piece table: ascending offsets, the first always 0.
//
// Stored as blocks of up to G_LineBlockSize offsets, each block with a pending shift that applies to
// all its entries. An edit rewrites only the block(s) where lines appear or vanish and adds its
// length change to the shifts of the blocks after it, so the cost of an edit grows with the
// number of blocks (lines / 1024), not with the number of lines after it. Lookups are two binary
// searches. It reads like a vector: size(), operator[] and Flat() give the offsets themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Document_Core {

// Entries per block when blocks are cut; tests shrink it to force many blocks.
inline size_t G_LineBlockSize = 1024;

class LineStartIndex {
 public:

  size_t size() const { return total_; }
  bool empty() const { return total_ == 0; }
  int64_t operator[](size_t i) const;
  int64_t back() const { return (*this)[total_ - 1]; }
  std::vector<int64_t> Flat() const;
  // Appends the entries [from, from + count) to `out`, walking the blocks in order (one lookup,
  // not one per entry); entries past the end are left out.
  void AppendRange(size_t from, size_t count, std::vector<int64_t>& out) const;
  bool operator==(const std::vector<int64_t>& flat) const { return Flat() == flat; }

  void clear();
  void shrink_to_fit() {}
  void assign(size_t n, int64_t v) { Assign(std::vector<int64_t>(n, v)); }
  // Takes ascending offsets.
  void Assign(std::vector<int64_t> flat);
  // Appends the entries [skip, part.size()) of `part`, each plus `shift` (they must come after the
  // last entry, in order), and lets `part` go: an index built part by part never holds a flat
  // copy of itself beside its blocks.
  void AppendShifted(std::vector<int64_t>&& part, size_t skip, int64_t shift);
  // The same leaving `part` as it is (a list refilled step by step keeps its room).
  void AppendShifted(const std::vector<int64_t>& part, size_t skip, int64_t shift);

  // Index of the first offset > pos (size() when none).
  size_t UpperBound(int64_t pos) const;
  // Replaces the entries [from, from + count) by `fresh` (ascending, fitting between the
  // neighbours once `delta` is added to every entry after them) and adds `delta` to those.
  void Splice(size_t from, size_t count, const std::vector<int64_t>& fresh, int64_t delta);
  // Takes the entries of `fresh` over, each plus `freshShift`, before entry `at`, and adds `delta`
  // to the entries from `at` on (they must all fit in order). Whole blocks move: the cost grows
  // with the blocks, not with the entries. `fresh` is left empty.
  void InsertIndex(size_t at, LineStartIndex&& fresh, int64_t freshShift, int64_t delta);
  // The reverse: takes the entries [from, from + count) out, each minus `base`, and adds `delta` to
  // the entries after them; whole blocks move, as above.
  LineStartIndex ExtractIndex(size_t from, size_t count, int64_t base, int64_t delta);

 private:
  // A copy of the index shares its blocks' entries (a snapshot for another thread costs one
  // pointer a block); a change copies a shared block first, so no copy ever sees it.
  struct Block {
    std::shared_ptr<std::vector<int64_t>> v;  // never empty; read through *v
    int64_t shift = 0;                        // added to every entry of v
    std::vector<int64_t>& Mut();              // the entries, unshared first
  };
  size_t BlockOf(size_t i) const;  // block holding entry i (i < total_)
  // The block that begins with entry i (blocks_.size() for i == total_), split there if need be.
  size_t BlockStartingAt(size_t i);
  void Renumber(size_t fromBlock);
  // The blocks from `tailFrom_` on owe `tailShift_` besides their own shifts: a shift of every
  // block after an edit is recorded here and handed to the blocks only between the starts of
  // two such shifts, so edits going down the text cost the blocks between them, not all after.
  int64_t ShiftOf(size_t b) const { return blocks_[b].shift + (b >= tailFrom_ ? tailShift_ : 0); }
  void ShiftFrom(size_t fromBlock, int64_t delta);
  void Settle();  // hands the owed shifts to the blocks and their entries (before blocks move)
  // Inside one block the same for its entries: those of block `owedBlock_` from `owedFrom_` on owe
  // `owedShift_` besides their block's shift. Edits going down a block (a script rewriting line
  // after line) so add each shift to the entries between two edits, not to all after each.
  int64_t OwedOf(size_t b, size_t k) const { return b == owedBlock_ && k >= owedFrom_ ? owedShift_ : 0; }
  void SettleOwed();

  std::vector<Block> blocks_;
  std::vector<size_t> first_;  // first_[b] = index of the first entry of block b
  size_t total_ = 0;
  size_t tailFrom_ = 0;
  int64_t tailShift_ = 0;
  size_t owedBlock_ = 0;
  size_t owedFrom_ = 0;
  int64_t owedShift_ = 0;  // 0: nothing owed
};

}  // namespace Document_Core
