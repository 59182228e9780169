// Reading a text store a run of lines at a time; see line_batch_reader.h.
#include "core/buffer/lines/line_batch_reader.h"

#include <algorithm>

#include "core/buffer/piece_table.h"

namespace Document_Core {

namespace {
constexpr int64_t kIndexStep = 256;  // line starts taken from the index at a time
}  // namespace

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
  // The starts of the lines and of the line after them, walking the index in order a stretch at
  // a time until the budget is spent; the last line ends at the document's end. An empty index (a
  // table being reset) reads as one line.
  const int64_t want = std::min<int64_t>(std::max<int64_t>(1, maxLines), end_ - next_);
  std::vector<int64_t>& starts = batch.starts;
  for (int64_t have = 0; have < want + 1;) {
    const int64_t step = std::min<int64_t>(kIndexStep, want + 1 - have);
    pt_.lineStarts.AppendRange(size_t(next_ + have), size_t(step), starts);
    if (int64_t(starts.size()) < have + step) {
      if (starts.empty()) starts.push_back(0);
      starts.resize(size_t(want + 1), GetLength(pt_));
      break;
    }
    have += step;
    if (starts.back() - starts.front() > unitBudget) break;
  }
  // Cut the run where it outgrows the budget (keeping at least one line).
  const int64_t from = starts[0], known = int64_t(starts.size()) - 1;
  int64_t count = 1;
  while (count < known && starts[size_t(count + 1)] - from <= unitBudget) ++count;
  const int64_t to = starts[size_t(count)];
  starts.resize(size_t(count + 1));
  batch.count = count;
  if (!ReadTextRange(pt_, from, to - from, cache_, batch.text)) {
    // Part of the run was lost: read it line by line, so each line holds what ReadLineText gives
    // (a line that still reads keeps its text, a lost one is U+FFFD throughout).
    batch.ok = false;
    batch.text.clear();
    for (int64_t k = 0; k < count; ++k)
      ReadTextRange(pt_, starts[size_t(k)], starts[size_t(k + 1)] - starts[size_t(k)], cache_, batch.text);
  }
  for (int64_t& s : starts) s -= from;  // offsets into the run's text
  next_ += count;
  return true;
}

}  // namespace Document_Core
