// Hunks out of change blocks: the grouping of the background diff's results panel rows.
//
// Blocks (search/diff/line_diff.h) arrive in order. A block joins the open hunk when at most
// `contextLines` equal lines separate it from the previous one, else the open hunk is closed and
// a new one begins. A closed hunk's A range runs from max(0, first a0 - context) to
// min(line count A - 1, last a1 + context - 1), B likewise; its "changes" add, per block, the
// larger of the block's two line counts, and so does the run's count of changed lines. The first
// `cap` hunks are kept (with their blocks, at most kMaxKeptBlocks in all: past that a hunk's later
// blocks widen its last one), every hunk is counted.
//
// Anchors: where file A's first changed line of a hunk begins, in UTF-16 units of the editor's
// text, and its length, counted from the bytes of A (given as the walk's text) by the text store's
// sequence rule without decoding it (ASCII 16 bytes at a time); the lines are found from the
// block's byte offsets. Add and Finish read those bytes: call
// them inside the mapped-read guard (the walk's sink is inside it; Finish guards itself).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/document/background/worker_results.h"
#include "search/diff/line_diff.h"

inline constexpr int64_t kMaxKeptBlocks = 1000000;

class DiffHunkBuilder {
 public:
  // `a` may be null (no anchors: positions and lengths stay 0).
  DiffHunkBuilder(const LineDiff::Text* a, int64_t contextLines, int64_t cap);
  void Add(const LineDiff::Block& block);
  // Closes the open hunk with the final line counts (each at least 1); false when the bytes of A
  // went away meanwhile.
  bool Finish(int64_t lineCountA, int64_t lineCountB);

  std::vector<DiffResultHunk>& Hunks() { return hunks_; }
  int64_t HunksFound() const { return found_; }
  int64_t ChangedLines() const { return changed_; }

 private:
  void Close(int64_t lineCountA, int64_t lineCountB);

  const LineDiff::Text* a_;
  int64_t context_, cap_;
  std::vector<DiffResultHunk> hunks_;
  int64_t found_ = 0, changed_ = 0, keptBlocks_ = 0;
  bool open_ = false;
  DiffResultHunk current_;
  int64_t firstA0_ = 0, firstB0_ = 0, firstAByte_ = 0, lastA1_ = 0, lastB1_ = 0;
  // Where the anchors' unit count stands (anchors ascend, so A is counted once up to the last).
  int64_t unitByte_ = 0, unitCount_ = 0;
  int64_t UnitAt(int64_t byte);
};

// "HUNK A:1-5  B:1-5  changes:1": the results row of a hunk (ranges 1-based).
std::u16string FormatDiffHunkRow(const DiffResultHunk& hunk);
// A block in the normal format of diff: "5a6,7", "3,4d2", "8c8" (1-based).
std::string FormatChangeBlock(const LineDiff::Block& block);
