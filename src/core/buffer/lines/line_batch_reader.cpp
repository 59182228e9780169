// Reading a text store a run of lines at a time; see line_batch_reader.h.
#include "core/buffer/lines/line_batch_reader.h"

#include <algorithm>

#include "core/buffer/piece_table.h"

namespace Document_Core {

LineBatchReader::LineBatchReader(const PieceTable& pt, int64_t firstLine, int64_t endLine) : pt_(pt) {
  const int64_t lines = GetLineCount(pt);
  end_ = endLine < 0 || endLine > lines ? lines : endLine;
  next_ = std::clamp<int64_t>(firstLine, 0, end_);
}

bool LineBatchReader::Next(LineBatch& batch, int64_t maxLines, int64_t unitBudget) {
  batch.firstLine = next_;
  batch.count = 0;
  batch.ok = true;
  batch.text.clear();
  batch.starts.clear();
  if (next_ >= end_) return false;
  // The starts of the candidate lines and of the line after them, in one walk of the index; the
  // last line ends at the document's end. An empty index (a table being reset) reads as one line.
  const int64_t want = std::min<int64_t>(std::max<int64_t>(1, maxLines), end_ - next_);
  starts_.clear();
  pt_.lineStarts.AppendRange(size_t(next_), size_t(want + 1), starts_);
  if (starts_.empty()) starts_.push_back(0);
  const int64_t length = GetLength(pt_);
  while (int64_t(starts_.size()) < want + 1) starts_.push_back(length);
  // Cut the run where it outgrows the budget (keeping at least one line).
  int64_t count = 1;
  while (count < want && starts_[size_t(count + 1)] - starts_[0] <= unitBudget) ++count;
  const int64_t from = starts_[0], to = starts_[size_t(count)];

  batch.firstLine = next_;
  batch.count = count;
  batch.starts.reserve(size_t(count + 1));
  for (int64_t k = 0; k <= count; ++k) batch.starts.push_back(starts_[size_t(k)] - from);
  if (!ReadTextRange(pt_, from, to - from, cache_, batch.text)) {
    // Part of the run was lost: read it line by line, so each line holds what ReadLineText gives
    // (a line that still reads keeps its text, a lost one is U+FFFD throughout).
    batch.ok = false;
    batch.text.clear();
    for (int64_t k = 0; k < count; ++k)
      ReadTextRange(pt_, starts_[size_t(k)], starts_[size_t(k + 1)] - starts_[size_t(k)], cache_, batch.text);
  }
  next_ += count;
  return true;
}

}  // namespace Document_Core
