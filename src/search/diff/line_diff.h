// The line diff: which lines of text A are removed and which lines of text B are added, as change
// blocks in file order. The background diff worker, the side-by-side view's rows (through the
// worker's hunks) and the benchmark all run this one walk.
//
// The texts are bytes held in memory, normally two read-only mappings (platform/os/files/mapped_file.h).
// Lines are broken as the text store breaks mapped text (LF, CR LF, or a CR that no LF follows),
// so a text always has at least one line and "a\n" has two, the second empty. Two lines are equal
// when their bytes without the break are equal; nothing is decoded.
//
// How the walk goes, and what it promises:
//   1. Identical stretches are skipped by comparing the bytes of both texts directly and counting
//      their breaks, with no per-line work: two large, mostly equal files cost about one read of
//      each.
//   2. Where the lines differ, a resync search looks ahead in windows of 4, 16, 64, ... lines per
//      side (up to Limits::maxWindow) for the nearest pair of positions where two equal lines
//      (or the ends of both texts) follow, and reports the lines before them as one block. Each
//      window costs about its size, and a window that had to grow to W lines consumes about W / 4
//      lines, so the search is linear in the input; two texts with nothing in common become
//      blocks of maxWindow lines replaced by position.
//   3. While the blocks found so far remove and add at most Limits::exactEdits lines in all, they
//      are held back; at the end the span from the first to the last of them is compared again
//      with Myers' linear-space algorithm, whose result is a longest common subsequence of lines
//      (what `diff --minimal` finds). That needs the lines of the span in memory (24 bytes a
//      line, at most Limits::exactLines lines) and at most Limits::exactWork steps; beyond either
//      bound the blocks of step 2 stand.
// Memory therefore stays bounded whatever the input: the look-ahead windows, at most exactEdits
// held-back blocks and the exact span; never a copy of a text. Very long lines cost their bytes
// once per comparison, a text without any break is one line, binary data is just bytes.
//
// Blocks: a block replaces lines [a0, a1) of A by lines [b0, b1) of B (0-based); an empty A range
// is an insertion before line a0, an empty B range a deletion. Blocks come in order, never touch
// (equal lines separate them) and the equal lines between two blocks are as many in A as in B.
// Of the scripts that are equally short, the exact pass picks one that removes before it adds.
//
// Every read of the bytes runs inside the mapped-read guard, so a file truncated under the walk
// ends it with status -1 instead of a crash. The sink runs on the walking thread.
#pragma once

#include <cstdint>

namespace LineDiff {

struct Text {
  const unsigned char* bytes = nullptr;
  int64_t size = 0;  // bytes
};

// The text after a UTF-8 byte-order mark, when the bytes begin with one.
Text SkipByteOrderMark(const unsigned char* bytes, int64_t size);

// One line: bytes [start, end) without the break, `next` the start of the following line;
// `last` when no line follows. The line at `pos` must begin a line of the text. Reads the bytes.
struct LineSpan {
  int64_t start = 0, end = 0, next = 0;
  bool last = true;
};
LineSpan LineAt(const Text& text, int64_t pos);

struct Block {
  int64_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  int64_t aByte = 0, bByte = 0;  // where line a0 of A / b0 of B begins (the text size past the end)
};

class Sink {
 public:
  virtual ~Sink() = default;
  // A block, in order; false stops the walk.
  virtual bool OnBlock(const Block& block) = 0;
  // Called after every line and every skipped stretch; false stops the walk. bytesDone counts the
  // bytes of both texts behind the walk.
  virtual bool Poll(int64_t linesA, int64_t bytesDone, int64_t bytesTotal) = 0;
};

struct Limits {
  int64_t exactEdits = 10000;       // removed + added lines up to which the script is minimal
  int64_t exactLines = 4000000;     // lines of both sides the exact pass may hold
  int64_t exactWork = 400000000;    // comparisons the exact pass may make
  int64_t maxWindow = 65536;        // lines per side the resync search looks ahead
  int64_t resyncRun = 2;            // equal lines that end a block
};

struct Outcome {
  int status = 0;                   // 1 complete, 0 stopped by the sink, -1 the bytes went away
  int64_t linesA = 0, linesB = 0;   // line counts (complete walks only)
  int64_t removed = 0, added = 0;   // lines of the reported script
  int64_t blocks = 0;
  int exact = 0;                    // 1 when the reported script is a minimal one
};

Outcome Walk(const Text& a, const Text& b, Sink& sink, const Limits& limits = {});

}  // namespace LineDiff
