// The alignment of one change block; see diff_block_align.h.
#include "search/diff/diff_block_align.h"

#include <algorithm>
#include <new>

namespace {

void Append(std::vector<DiffAlignSegment>& out, int64_t lenA, int64_t lenB, bool same) {
  if (lenA <= 0 && lenB <= 0) return;
  if (!out.empty() && out.back().same == same && same) {
    out.back().lenA += lenA;
    out.back().lenB += lenB;
    return;
  }
  out.push_back(DiffAlignSegment{lenA, lenB, same});
}

}  // namespace

std::vector<DiffAlignSegment> AlignDiffBlock(int64_t lenA, int64_t lenB,
                                             const std::function<bool(int64_t, int64_t)>& equal) {
  std::vector<DiffAlignSegment> out;
  lenA = std::max<int64_t>(0, lenA);
  lenB = std::max<int64_t>(0, lenB);
  if (lenA == 0 || lenB == 0) return out;
  const int64_t columns = lenB + 1, cells = (lenA + 1) * columns;
  if (cells <= 0 || cells > kDiffAlignMaxCells) return out;
  // T[i][j]: the longest common subsequence of A[i..] and B[j..]; row lenA and column lenB stay 0.
  std::vector<int32_t> t;
  std::vector<char> same;
  try {
    t.assign(size_t(cells), 0);
    same.assign(size_t(cells), 0);
  } catch (const std::bad_alloc&) {
    return out;
  }
  const auto at = [columns](int64_t i, int64_t j) { return size_t(i * columns + j); };
  for (int64_t i = lenA - 1; i >= 0; --i)
    for (int64_t j = lenB - 1; j >= 0; --j) {
      same[at(i, j)] = equal(i, j) ? 1 : 0;
      t[at(i, j)] = same[at(i, j)] ? t[at(i + 1, j + 1)] + 1 : std::max(t[at(i + 1, j)], t[at(i, j + 1)]);
    }
  if (t[0] <= 0) return out;
  int64_t i = 0, j = 0;
  while (i < lenA && j < lenB) {
    if (same[at(i, j)]) {
      Append(out, 1, 1, true);
      ++i;
      ++j;
      continue;
    }
    int64_t di = 0, dj = 0;
    while (i + di < lenA && j + dj < lenB && !same[at(i + di, j + dj)]) {
      if (t[at(i + di + 1, j + dj)] >= t[at(i + di, j + dj + 1)]) ++di;
      else ++dj;
    }
    Append(out, di, dj, false);
    i += di;
    j += dj;
  }
  Append(out, lenA - i, lenB - j, false);
  return out;
}
