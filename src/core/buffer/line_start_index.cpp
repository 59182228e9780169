// Blocked line-start table; see line_start_index.h.
#include "core/buffer/line_start_index.h"

#include <algorithm>

#include "core/buffer/scan_parts.h"

namespace Document_Core {

namespace {

std::shared_ptr<std::vector<int64_t>> Entries(std::vector<int64_t>::const_iterator from,
                                              std::vector<int64_t>::const_iterator to) {
  return std::make_shared<std::vector<int64_t>>(from, to);
}

}  // namespace

std::vector<int64_t>& LineStartIndex::Block::Mut() {
  // Only the thread that owns the index copies it, so no other holder means no copy shares it any
  // more. Taking a reference is an acquire-release step on the count itself: it orders the last
  // reads of a copy let go on another thread before our writes (a bare fence would too, but the
  // thread sanitizer cannot see fences and would report those writes).
  const std::shared_ptr<std::vector<int64_t>> held = v;
  if (held.use_count() > 2) v = std::make_shared<std::vector<int64_t>>(*held);
  return *v;
}

size_t LineStartIndex::BlockOf(size_t i) const {
  return size_t(std::upper_bound(first_.begin(), first_.end(), i) - first_.begin()) - 1;
}

int64_t LineStartIndex::operator[](size_t i) const {
  const size_t b = BlockOf(i), k = i - first_[b];
  return (*blocks_[b].v)[k] + ShiftOf(b) + OwedOf(b, k);
}

std::vector<int64_t> LineStartIndex::Flat() const {
  std::vector<int64_t> out;
  out.reserve(total_);
  for (size_t b = 0; b < blocks_.size(); ++b) {
    const int64_t shift = ShiftOf(b);
    for (int64_t x : *blocks_[b].v) out.push_back(x + shift);
  }
  if (owedShift_ != 0)
    for (size_t i = first_[owedBlock_] + owedFrom_, end = first_[owedBlock_] + blocks_[owedBlock_].v->size(); i < end;
         ++i)
      out[i] += owedShift_;
  return out;
}

void LineStartIndex::AppendRange(size_t from, size_t count, std::vector<int64_t>& out) const {
  if (from >= total_ || count == 0) return;
  size_t left = std::min(count, total_ - from);
  const size_t base = out.size();
  out.resize(base + left);
  int64_t* w = out.data() + base;
  for (size_t b = BlockOf(from), k = from - first_[b]; left > 0 && b < blocks_.size(); ++b, k = 0) {
    const int64_t* v = blocks_[b].v->data() + k;
    const int64_t shift = ShiftOf(b);
    const size_t take = std::min(left, blocks_[b].v->size() - k);
    for (size_t j = 0; j < take; ++j) w[j] = v[j] + shift;
    if (b == owedBlock_ && owedShift_ != 0)
      for (size_t j = owedFrom_ > k ? owedFrom_ - k : 0; j < take; ++j) w[j] += owedShift_;
    w += take;
    left -= take;
  }
}

void LineStartIndex::clear() {
  blocks_.clear();
  first_.clear();
  total_ = 0;
  tailFrom_ = 0;
  tailShift_ = 0;
  owedBlock_ = owedFrom_ = 0;
  owedShift_ = 0;
}

void LineStartIndex::SettleOwed() {
  if (owedShift_ == 0) return;
  std::vector<int64_t>& v = blocks_[owedBlock_].Mut();
  for (size_t k = owedFrom_; k < v.size(); ++k) v[k] += owedShift_;
  owedShift_ = 0;
}

void LineStartIndex::Settle() {
  SettleOwed();
  if (tailShift_ != 0)
    for (size_t b = tailFrom_; b < blocks_.size(); ++b) blocks_[b].shift += tailShift_;
  tailFrom_ = 0;
  tailShift_ = 0;
}

void LineStartIndex::ShiftFrom(size_t fromBlock, int64_t delta) {
  if (delta == 0 || fromBlock >= blocks_.size()) return;
  if (tailShift_ == 0) {
    tailFrom_ = fromBlock;
  } else if (fromBlock >= tailFrom_) {  // the blocks between the two starts take the older shift
    for (size_t b = tailFrom_; b < fromBlock; ++b) blocks_[b].shift += tailShift_;
    tailFrom_ = fromBlock;
  } else {  // the blocks between take the new one
    for (size_t b = fromBlock; b < tailFrom_; ++b) blocks_[b].shift += delta;
  }
  tailShift_ += delta;
}

void LineStartIndex::Renumber(size_t fromBlock) {
  first_.resize(blocks_.size());
  size_t at = fromBlock == 0 ? 0 : first_[fromBlock - 1] + blocks_[fromBlock - 1].v->size();
  for (size_t b = fromBlock; b < blocks_.size(); ++b) {
    first_[b] = at;
    at += blocks_[b].v->size();
  }
  total_ = at;
}

void LineStartIndex::Assign(std::vector<int64_t> flat) {
  clear();
  const size_t per = std::max<size_t>(1, G_LineBlockSize);
  blocks_.resize((flat.size() + per - 1) / per);
  // The blocks of a big table are filled on several cores (a file's millions of lines).
  const int parts = int(std::min<size_t>(size_t(LargeFile_Buffer::ScanPartCount(int64_t(flat.size()) * 8)),
                                         std::max<size_t>(1, blocks_.size())));
  LargeFile_Buffer::RunScanParts(parts, [&](int k) {
    const size_t from = blocks_.size() * size_t(k) / size_t(parts), to = blocks_.size() * size_t(k + 1) / size_t(parts);
    for (size_t b = from; b < to; ++b)
      blocks_[b].v = Entries(flat.begin() + long(b * per), flat.begin() + long(std::min(flat.size(), (b + 1) * per)));
  });
  Renumber(0);
}

void LineStartIndex::AppendShifted(const std::vector<int64_t>& part, size_t skip, int64_t shift) {
  Settle();
  const size_t per = std::max<size_t>(1, G_LineBlockSize);
  const size_t first = blocks_.size();
  for (size_t at = skip; at < part.size(); at += per) {
    const auto from = part.cbegin() + long(at);
    blocks_.push_back(Block{Entries(from, part.cbegin() + long(std::min(part.size(), at + per))), shift});
  }
  Renumber(first);
}

void LineStartIndex::AppendShifted(std::vector<int64_t>&& part, size_t skip, int64_t shift) {
  AppendShifted(static_cast<const std::vector<int64_t>&>(part), skip, shift);
  std::vector<int64_t>().swap(part);
}

size_t LineStartIndex::UpperBound(int64_t pos) const {
  // The last block whose first entry is <= pos holds the answer's predecessor.
  size_t lo = 0, hi = blocks_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (blocks_[mid].v->front() + ShiftOf(mid) + OwedOf(mid, 0) <= pos) lo = mid + 1;
    else hi = mid;
  }
  if (lo == 0) return 0;
  const std::vector<int64_t>& v = *blocks_[lo - 1].v;
  const int64_t at = pos - ShiftOf(lo - 1);
  // The entries that owe a shift are stored that much lower: each part is searched as stored.
  if (lo - 1 == owedBlock_ && owedShift_ != 0 && owedFrom_ < v.size()) {
    const auto owed = v.begin() + long(owedFrom_);
    if (*owed + owedShift_ <= at)
      return first_[lo - 1] + size_t(std::upper_bound(owed, v.end(), at - owedShift_) - v.begin());
    return first_[lo - 1] + size_t(std::upper_bound(v.begin(), owed, at) - v.begin());
  }
  return first_[lo - 1] + size_t(std::upper_bound(v.begin(), v.end(), at) - v.begin());
}

void LineStartIndex::Splice(size_t from, size_t count, const std::vector<int64_t>& fresh, int64_t delta) {
  if (count == 0 && fresh.empty()) {
    // Only a shift: the entries from `from` on.
    if (delta == 0 || from >= total_) return;
    const size_t b0 = BlockOf(from), k0 = from - first_[b0];
    if (owedShift_ != 0 && owedBlock_ == b0 && owedFrom_ <= k0) {
      // Further down the block than the shift owed: the entries before k0 take it now.
      std::vector<int64_t>& v = blocks_[b0].Mut();
      for (size_t k = owedFrom_; k < k0; ++k) v[k] += owedShift_;
    } else {
      SettleOwed();
      owedBlock_ = b0;
    }
    owedFrom_ = k0;
    owedShift_ += delta;
    ShiftFrom(b0 + 1, delta);  // an edit after edit down the text walks the blocks once, not once each
    return;
  }
  Settle();
  if (blocks_.empty()) {
    Assign(fresh);
    return;
  }
  // The blocks touched: the one holding `from` (or the last, when appending) up to the one
  // holding the last removed entry.
  const size_t bFrom = from < total_ ? BlockOf(from) : blocks_.size() - 1;
  size_t bTo = count > 0 ? BlockOf(from + count - 1) : bFrom;
  const size_t blockSize = std::max<size_t>(1, G_LineBlockSize);
  if (bFrom == bTo) {
    // The usual edit: one block changes in place.
    Block& blk = blocks_[bFrom];
    const size_t off = from - first_[bFrom];
    const size_t size = blk.v->size() - count + fresh.size();
    if (size >= blockSize / 4 || blocks_.size() == 1) {
      if (size > 0 && size <= 2 * blockSize) {
        std::vector<int64_t>& v = blk.Mut();
        for (size_t k = off + count; k < v.size(); ++k) v[k] += delta;
        v.erase(v.begin() + long(off), v.begin() + long(off + count));
        v.insert(v.begin() + long(off), fresh.begin(), fresh.end());
        for (size_t k = off; k < off + fresh.size(); ++k) v[k] -= blk.shift;
        if (size > blockSize + blockSize / 2) {  // split a block that grew too big
          Block tail;
          tail.v = Entries(v.begin() + long(blockSize), v.end());
          tail.shift = blk.shift;
          v.resize(blockSize);
          blocks_.insert(blocks_.begin() + long(bFrom) + 1, std::move(tail));
        }
        if (delta != 0)
          for (size_t b = bFrom + 1 + (blocks_[bFrom].v->size() < size ? 1 : 0); b < blocks_.size(); ++b)
            blocks_[b].shift += delta;
        Renumber(bFrom);
        return;
      }
    }
  }
  std::vector<int64_t> merged;
  size_t span = 0;
  for (size_t b = bFrom; b <= bTo; ++b) span += blocks_[b].v->size();
  // A region that shrank to a sliver takes in the next block, so blocks stay big.
  if (span - count + fresh.size() < std::max<size_t>(1, G_LineBlockSize) / 4 && bTo + 1 < blocks_.size()) span += blocks_[++bTo].v->size();
  merged.reserve(span - count + fresh.size());
  const size_t base = first_[bFrom];
  size_t index = base;
  for (size_t b = bFrom; b <= bTo; ++b) {
    for (int64_t x : *blocks_[b].v) {
      if (index == from) merged.insert(merged.end(), fresh.begin(), fresh.end());
      if (index < from) merged.push_back(x + blocks_[b].shift);
      else if (index >= from + count) merged.push_back(x + blocks_[b].shift + delta);
      ++index;
    }
  }
  if (from >= index) merged.insert(merged.end(), fresh.begin(), fresh.end());  // appended at the end
  // Re-cut the merged entries into blocks; the blocks after them only shift.
  std::vector<Block> cut;
  for (size_t i = 0; i < merged.size(); i += std::max<size_t>(1, G_LineBlockSize)) {
    Block nb;
    nb.v = Entries(merged.begin() + long(i), merged.begin() + long(std::min(merged.size(), i + std::max<size_t>(1, G_LineBlockSize))));
    cut.push_back(std::move(nb));
  }
  // Move the new blocks into the old places; open or close a gap only for the difference.
  const size_t old = bTo - bFrom + 1, common = std::min(old, cut.size());
  for (size_t i = 0; i < common; ++i) blocks_[bFrom + i] = std::move(cut[i]);
  if (cut.size() > old)
    blocks_.insert(blocks_.begin() + long(bFrom + old), std::make_move_iterator(cut.begin() + long(old)),
                   std::make_move_iterator(cut.end()));
  else if (old > cut.size())
    blocks_.erase(blocks_.begin() + long(bFrom + common), blocks_.begin() + long(bTo) + 1);
  const size_t after = bFrom + cut.size();
  if (delta != 0)
    for (size_t b = after; b < blocks_.size(); ++b) blocks_[b].shift += delta;
  Renumber(bFrom);
}

size_t LineStartIndex::BlockStartingAt(size_t i) {
  Settle();
  if (i >= total_) return blocks_.size();
  const size_t b = BlockOf(i), off = i - first_[b];
  if (off == 0) return b;
  Block tail;
  tail.v = Entries(blocks_[b].v->begin() + long(off), blocks_[b].v->end());
  tail.shift = blocks_[b].shift;
  blocks_[b].Mut().resize(off);
  blocks_.insert(blocks_.begin() + long(b) + 1, std::move(tail));
  Renumber(b);
  return b + 1;
}

void LineStartIndex::InsertIndex(size_t at, LineStartIndex&& fresh, int64_t freshShift, int64_t delta) {
  if (fresh.blocks_.empty()) {
    Splice(at, 0, {}, delta);
    return;
  }
  Settle();
  fresh.Settle();
  for (Block& b : fresh.blocks_) b.shift += freshShift;
  const size_t place = BlockStartingAt(std::min(at, total_));  // where the fresh blocks go
  for (size_t k = place; k < blocks_.size(); ++k) blocks_[k].shift += delta;
  blocks_.insert(blocks_.begin() + long(place), std::make_move_iterator(fresh.blocks_.begin()),
                 std::make_move_iterator(fresh.blocks_.end()));
  fresh.clear();
  Renumber(place);
}

LineStartIndex LineStartIndex::ExtractIndex(size_t from, size_t count, int64_t base, int64_t delta) {
  LineStartIndex out;
  from = std::min(from, total_);
  count = std::min(count, total_ - from);
  if (count == 0) {
    Splice(from, 0, {}, delta);
    return out;
  }
  Settle();
  const size_t first = BlockStartingAt(from);
  const size_t last = BlockStartingAt(from + count);
  out.blocks_.assign(std::make_move_iterator(blocks_.begin() + long(first)),
                     std::make_move_iterator(blocks_.begin() + long(last)));
  for (Block& b : out.blocks_) b.shift -= base;
  out.Renumber(0);
  blocks_.erase(blocks_.begin() + long(first), blocks_.begin() + long(last));
  for (size_t k = first; k < blocks_.size(); ++k) blocks_[k].shift += delta;
  Renumber(first);
  return out;
}

}  // namespace Document_Core
