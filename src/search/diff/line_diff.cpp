// The line diff walk; see line_diff.h.
#include "search/diff/line_diff.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "core/buffer/line_feed_scan.h"
#include "platform/os/files/mapped_file.h"

namespace LineDiff {

Text SkipByteOrderMark(const unsigned char* bytes, int64_t size) {
  Text t{bytes, bytes ? std::max<int64_t>(0, size) : 0};
  if (t.size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    t.bytes += 3;
    t.size -= 3;
  }
  return t;
}

LineSpan LineAt(const Text& text, int64_t pos) {
  LineSpan s;
  s.start = pos;
  const int64_t e = LargeFile_Buffer::FindLineBreak(text.bytes, pos, text.size);
  s.end = e;
  if (e >= text.size) {
    s.next = text.size;
    s.last = true;
    return s;
  }
  s.next = (text.bytes[e] == '\r' && e + 1 < text.size && text.bytes[e + 1] == '\n') ? e + 2 : e + 1;
  s.last = false;
  return s;
}

namespace {

constexpr int64_t kStretchChunk = 1 << 16;  // bytes compared between two polls
constexpr int64_t kMinWindow = 4;
constexpr int kChainProbes = 32;  // equal-hash candidates tried per line of B in a window

uint64_t HashBytes(const unsigned char* p, int64_t n) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ uint64_t(n);
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  uint64_t tail = 0;
  for (int k = 0; i < n; ++i, k += 8) tail |= uint64_t(p[i]) << k;
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

struct LineRec {
  int64_t start = 0, end = 0;
  uint64_t hash = 0;
};

// One text read line by line: lines [line, line + Available()) are parsed and waiting in `buf`.
struct Side {
  Text t;
  int64_t line = 0;          // number of the first line not consumed
  int64_t parsePos = 0;      // where the next unparsed line begins
  bool parseEnd = false;     // every line is parsed
  std::vector<LineRec> buf;
  size_t head = 0;

  int64_t Available() const { return int64_t(buf.size() - head); }
  bool Exhausted() const { return parseEnd && Available() == 0; }
  const LineRec& At(int64_t k) const { return buf[head + size_t(k)]; }
  int64_t Pos() const { return Available() > 0 ? At(0).start : parsePos; }
  bool ParseOne() {
    if (parseEnd) return false;
    const LineSpan s = LineAt(t, parsePos);
    buf.push_back(LineRec{s.start, s.end, HashBytes(t.bytes + s.start, s.end - s.start)});
    if (s.last)
      parseEnd = true;
    else
      parsePos = s.next;
    return true;
  }
  // Parses until n lines wait (fewer at the end); answers how many wait.
  int64_t Ensure(int64_t n) {
    while (Available() < n && ParseOne()) {
    }
    return Available();
  }
  // Forgets the parsed lines, so that the byte comparison of equal stretches can go on.
  void Unparse() {
    if (Available() == 0) return;
    parsePos = At(0).start;
    parseEnd = false;
    buf.clear();
    head = 0;
  }
  void Consume(int64_t k) {
    head += size_t(k);
    line += k;
    if (head == buf.size()) {
      buf.clear();
      head = 0;
    } else if (head >= 4096 && head * 2 >= buf.size()) {
      buf.erase(buf.begin(), buf.begin() + ptrdiff_t(head));
      head = 0;
    }
  }
  // Skips equal bytes: both sides move by n bytes holding `lines` breaks (nothing is buffered).
  void Skip(int64_t n, int64_t lines) {
    parsePos += n;
    line += lines;
  }
  // Lines left (counts the unparsed rest without parsing it).
  int64_t LinesLeft() const {
    if (parseEnd) return Available();
    return Available() + LargeFile_Buffer::CountLineBreaks(t.bytes, parsePos, t.size) + 1;
  }
};

bool SameLine(const Text& ta, const LineRec& x, const Text& tb, const LineRec& y) {
  const int64_t n = x.end - x.start;
  return x.hash == y.hash && n == y.end - y.start && std::memcmp(ta.bytes + x.start, tb.bytes + y.start, size_t(n)) == 0;
}

// The first offset where the byte runs differ (n when they do not).
int64_t FirstDifference(const unsigned char* a, const unsigned char* b, int64_t n) {
  constexpr int64_t kStep = 256;
  int64_t i = 0;
  while (i + kStep <= n && std::memcmp(a + i, b + i, kStep) == 0) i += kStep;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

class Walker {
 public:
  Walker(const Text& a, const Text& b, Sink& sink, const Limits& limits) : sink_(sink), limits_(limits) {
    A_.t = a;
    B_.t = b;
    limits_.maxWindow = std::max(limits_.maxWindow, kMinWindow);
    limits_.resyncRun = std::max<int64_t>(1, limits_.resyncRun);
  }

  Outcome Run() {
    Outcome out;
    bool stopped = false;
    const bool readable = Platform_Files::GuardedMappedRead([&] {
      try {
        stopped = !WalkAll();
      } catch (const std::bad_alloc&) {
        stopped = true;
        outOfMemory_ = true;
      }
    });
    if (!readable) {
      out.status = -1;
      return out;
    }
    if (stopped && !outOfMemory_) return out;
    out.status = outOfMemory_ ? -1 : 1;
    out.linesA = A_.line;
    out.linesB = B_.line;
    out.removed = removed_;
    out.added = added_;
    out.blocks = blocks_;
    out.exact = exact_ ? 1 : 0;
    return out;
  }

 private:
  Sink& sink_;
  Limits limits_;
  Side A_, B_;
  bool outOfMemory_ = false;
  // Held-back blocks while the script is small enough for the exact pass.
  Block pending_;
  bool hasPending_ = false;
  bool holding_ = true;
  std::vector<Block> held_;
  int64_t heldCost_ = 0;
  bool exact_ = false;
  int64_t removed_ = 0, added_ = 0, blocks_ = 0;
  // The resync window's hash chains (reused between searches).
  std::vector<int32_t> heads_, next_;

  int64_t Total() const { return A_.t.size + B_.t.size; }
  bool Poll() { return sink_.Poll(A_.line, A_.Pos() + B_.Pos(), Total()); }

  bool Report(const Block& b) {
    removed_ += b.a1 - b.a0;
    added_ += b.b1 - b.b0;
    ++blocks_;
    return sink_.OnBlock(b);
  }

  // A block of the streaming walk. Touching blocks (a window replaced by position, then the rest)
  // become one; a finished block is held back while the total stays within the exact bound.
  bool Emit(const Block& b) {
    if (hasPending_ && pending_.a1 == b.a0 && pending_.b1 == b.b0) {
      pending_.a1 = b.a1;
      pending_.b1 = b.b1;
      return true;
    }
    if (hasPending_ && !Hold(pending_)) return false;
    pending_ = b;
    hasPending_ = true;
    return true;
  }

  bool Hold(const Block& b) {
    if (holding_) {
      heldCost_ += (b.a1 - b.a0) + (b.b1 - b.b0);
      if (heldCost_ <= limits_.exactEdits) {
        held_.push_back(b);
        return true;
      }
      holding_ = false;
      for (const Block& h : held_)
        if (!Report(h)) return false;
      held_.clear();
      held_.shrink_to_fit();
    }
    return Report(b);
  }

  // Consumes p lines of A and q of B as one block.
  bool EmitAndConsume(int64_t p, int64_t q) {
    Block b{A_.line, A_.line + p, B_.line, B_.line + q, A_.Pos(), B_.Pos()};
    // Lines past the buffered ones (the "rest of the file" blocks) are counted, not parsed.
    A_.Consume(std::min(p, A_.Available()));
    B_.Consume(std::min(q, B_.Available()));
    return Emit(b);
  }

  bool WalkAll() {
    for (;;) {
      if (A_.Exhausted() || B_.Exhausted()) break;
      A_.Unparse();
      B_.Unparse();
      if (!A_.parseEnd && !B_.parseEnd) {
        if (!SkipEqualStretch()) return false;
        if (A_.Exhausted() || B_.Exhausted()) break;
      }
      if (A_.Ensure(1) == 0 || B_.Ensure(1) == 0) break;
      if (SameLine(A_.t, A_.At(0), B_.t, B_.At(0))) {
        A_.Consume(1);
        B_.Consume(1);
      } else if (!Resync()) {
        return false;
      }
      if (!Poll()) return false;
    }
    // One side has no line left: the other's rest is one block.
    const int64_t restA = A_.LinesLeft(), restB = B_.LinesLeft();
    if (restA > 0 || restB > 0) {
      Block b{A_.line, A_.line + restA, B_.line, B_.line + restB, A_.Pos(), B_.Pos()};
      A_.Consume(A_.Available());
      B_.Consume(B_.Available());
      A_.line = b.a1;
      B_.line = b.b1;
      A_.parsePos = A_.t.size;
      B_.parsePos = B_.t.size;
      A_.parseEnd = B_.parseEnd = true;
      if (!Emit(b)) return false;
    }
    return Finish();
  }

  // Both sides stand at a line start with nothing buffered: skips the bytes they share up to
  // the last LF among them.
  bool SkipEqualStretch() {
    for (;;) {
      const int64_t pa = A_.parsePos, pb = B_.parsePos;
      const int64_t n = std::min({A_.t.size - pa, B_.t.size - pb, kStretchChunk});
      if (n <= 0) return true;
      const int64_t same = FirstDifference(A_.t.bytes + pa, B_.t.bytes + pb, n);
      const void* lf = same > 0 ? memrchr(A_.t.bytes + pa, '\n', size_t(same)) : nullptr;
      if (!lf) return true;
      const int64_t len = static_cast<const unsigned char*>(lf) - (A_.t.bytes + pa) + 1;
      const int64_t lines = LargeFile_Buffer::CountLineBreaks(A_.t.bytes, pa, pa + len);
      A_.Skip(len, lines);
      B_.Skip(len, lines);
      if (!Poll()) return false;
      if (same < n) return true;
    }
  }

  // Lines 0 of both buffers differ: finds the nearest resync and reports the block before it.
  bool Resync() {
    for (int64_t w = kMinWindow;; w *= 4) {
      const int64_t window = std::min(w, limits_.maxWindow);
      const int64_t nA = A_.Ensure(window), nB = B_.Ensure(window);
      int64_t p = 0, q = 0;
      if (FindResync(nA, nB, &p, &q)) return EmitAndConsume(p, q);
      if (A_.parseEnd && B_.parseEnd) return EmitAndConsume(nA, nB);  // nothing in common up to the ends
      if (window >= limits_.maxWindow) return EmitAndConsume(std::min(nA, window), std::min(nB, window));
      if (!Poll()) return false;
    }
  }

  // The (p, q) with the smallest p + q where `resyncRun` equal lines follow in both windows, or
  // the rest of both texts is equal. Lines 0 are known to differ.
  bool FindResync(int64_t nA, int64_t nB, int64_t* pOut, int64_t* qOut) {
    size_t buckets = 16;
    while (buckets < size_t(nA) * 2) buckets *= 2;
    heads_.assign(buckets, -1);
    next_.assign(size_t(nA), -1);
    const size_t mask = buckets - 1;
    for (int64_t p = nA - 1; p >= 0; --p) {  // chains ascend in p
      const size_t bucket = size_t(A_.At(p).hash) & mask;
      next_[size_t(p)] = heads_[bucket];
      heads_[bucket] = int32_t(p);
    }
    int64_t best = std::numeric_limits<int64_t>::max();
    for (int64_t q = 0; q < nB && q < best; ++q) {
      const LineRec& lineB = B_.At(q);
      int probes = 0;
      for (int32_t p = heads_[size_t(lineB.hash) & mask]; p >= 0 && p + q < best && probes < kChainProbes;
           p = next_[size_t(p)]) {
        if (A_.At(p).hash != lineB.hash) continue;
        ++probes;
        if (RunFollows(p, q, nA, nB)) {
          best = p + q;
          *pOut = p;
          *qOut = q;
          break;
        }
      }
    }
    return best != std::numeric_limits<int64_t>::max();
  }

  bool RunFollows(int64_t p, int64_t q, int64_t nA, int64_t nB) const {
    for (int64_t r = 0; r < limits_.resyncRun; ++r) {
      const bool endA = p + r >= nA, endB = q + r >= nB;
      if (endA || endB) return endA && endB && A_.parseEnd && B_.parseEnd && r > 0;
      if (!SameLine(A_.t, A_.At(p + r), B_.t, B_.At(q + r))) return false;
    }
    return true;
  }

  // End of the walk: the held-back blocks go through the exact pass (or as they are).
  bool Finish() {
    if (hasPending_) {
      hasPending_ = false;
      if (!Hold(pending_)) return false;
    }
    if (!holding_) return true;
    if (held_.empty()) {
      exact_ = true;
      return true;
    }
    std::vector<Block> exact;
    const int r = ExactPass(exact);
    if (r < 0) return false;  // stopped by the sink
    const std::vector<Block>& chosen = r == 1 ? exact : held_;
    exact_ = r == 1;
    for (const Block& b : chosen)
      if (!Report(b)) return false;
    return true;
  }

  // 1 with the minimal blocks of the held-back span, 0 when a bound was reached, -1 when the sink
  // stopped the walk.
  int ExactPass(std::vector<Block>& out);
};

// Myers' O((N + M) D) algorithm in linear space: a middle snake splits each part in two until
// one side is empty. Lines are compared by hash, length and bytes.
class ExactDiff {
 public:
  // The sink is polled with the walk's own counts (the walk stands at the end of both texts).
  ExactDiff(const Text& ta, const std::vector<LineRec>& a, const Text& tb, const std::vector<LineRec>& b,
            int64_t editLimit, int64_t workLimit, Sink& sink, int64_t linesA)
      : ta_(ta), tb_(tb), a_(a), b_(b), limit_(std::max<int64_t>(1, editLimit)), workLimit_(workLimit),
        sink_(sink), linesA_(linesA) {}

  // 1 done, 0 a bound was reached, -1 the sink stopped it.
  int Run() {
    const int64_t n = int64_t(a_.size()), m = int64_t(b_.size());
    removed_.assign(size_t(n), 0);
    added_.assign(size_t(m), 0);
    const size_t size = size_t(4 * limit_ + 16);
    fd_.assign(size, 0);
    bd_.assign(size, 0);
    struct Part {
      int64_t xoff, xlim, yoff, ylim;
    };
    std::vector<Part> todo{{0, n, 0, m}};
    while (!todo.empty()) {
      Part p = todo.back();
      todo.pop_back();
      while (p.xoff < p.xlim && p.yoff < p.ylim && Eq(p.xoff, p.yoff)) ++p.xoff, ++p.yoff;
      while (p.xlim > p.xoff && p.ylim > p.yoff && Eq(p.xlim - 1, p.ylim - 1)) --p.xlim, --p.ylim;
      if (p.xoff == p.xlim) {
        for (int64_t y = p.yoff; y < p.ylim; ++y) added_[size_t(y)] = 1;
      } else if (p.yoff == p.ylim) {
        for (int64_t x = p.xoff; x < p.xlim; ++x) removed_[size_t(x)] = 1;
      } else {
        int64_t xmid = 0, ymid = 0;
        const int r = MiddleSnake(p.xoff, p.xlim, p.yoff, p.ylim, &xmid, &ymid);
        if (r != 1) return r;
        // The first half last, so that it is split first (the order does not change the marks).
        todo.push_back({xmid, p.xlim, ymid, p.ylim});
        todo.push_back({p.xoff, xmid, p.yoff, ymid});
      }
    }
    return 1;
  }

  const std::vector<uint8_t>& Removed() const { return removed_; }
  const std::vector<uint8_t>& Added() const { return added_; }

 private:
  const Text& ta_;
  const Text& tb_;
  const std::vector<LineRec>& a_;
  const std::vector<LineRec>& b_;
  int64_t limit_, workLimit_;
  Sink& sink_;
  int64_t linesA_;
  int64_t work_ = 0, nextPoll_ = 1 << 20;
  std::vector<uint8_t> removed_, added_;
  std::vector<int64_t> fd_, bd_;
  int64_t base_ = 0;  // diagonal d lives at index d - base_

  bool Eq(int64_t x, int64_t y) {
    ++work_;
    return SameLine(ta_, a_[size_t(x)], tb_, b_[size_t(y)]);
  }
  int64_t& F(int64_t d) { return fd_[size_t(d - base_)]; }
  int64_t& Bk(int64_t d) { return bd_[size_t(d - base_)]; }

  // 1 with a split point, 0 over a bound, -1 stopped by the sink.
  int MiddleSnake(int64_t xoff, int64_t xlim, int64_t yoff, int64_t ylim, int64_t* xmid, int64_t* ymid) {
    const int64_t dmin = xoff - ylim, dmax = xlim - yoff;
    const int64_t fmid = xoff - yoff, bmid = xlim - ylim;
    if (std::abs(bmid - fmid) > limit_) return 0;
    base_ = fmid - (2 * limit_ + 8);
    int64_t fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
    F(fmid) = xoff;
    Bk(bmid) = xlim;
    const bool odd = ((fmid - bmid) & 1) != 0;
    constexpr int64_t kNone = std::numeric_limits<int64_t>::max();
    for (int64_t c = 1;; ++c) {
      if (c > limit_ + 1) return 0;
      if (work_ > workLimit_) return 0;
      if (work_ >= nextPoll_) {
        nextPoll_ = work_ + (1 << 20);
        const int64_t total = ta_.size + tb_.size;
        if (!sink_.Poll(linesA_, total, total)) return -1;
      }
      // Forward: the furthest-reaching paths with c differences.
      if (fmin > dmin)
        F(--fmin - 1) = -1;
      else
        ++fmin;
      if (fmax < dmax)
        F(++fmax + 1) = -1;
      else
        --fmax;
      for (int64_t d = fmax; d >= fmin; d -= 2) {
        const int64_t tlo = F(d - 1), thi = F(d + 1);
        int64_t x = tlo >= thi ? tlo + 1 : thi;  // equal reach: the removal first
        int64_t y = x - d;
        while (x < xlim && y < ylim && Eq(x, y)) ++x, ++y;
        F(d) = x;
        if (odd && bmin <= d && d <= bmax && Bk(d) <= x) {
          *xmid = x;
          *ymid = y;
          return 1;
        }
      }
      // Backward.
      if (bmin > dmin)
        Bk(--bmin - 1) = kNone;
      else
        ++bmin;
      if (bmax < dmax)
        Bk(++bmax + 1) = kNone;
      else
        --bmax;
      for (int64_t d = bmax; d >= bmin; d -= 2) {
        const int64_t tlo = Bk(d - 1), thi = Bk(d + 1);
        int64_t x = tlo < thi ? tlo : thi - 1;
        int64_t y = x - d;
        while (x > xoff && y > yoff && Eq(x - 1, y - 1)) --x, --y;
        Bk(d) = x;
        if (!odd && fmin <= d && d <= fmax && x <= F(d)) {
          *xmid = x;
          *ymid = y;
          return 1;
        }
      }
    }
  }
};

int Walker::ExactPass(std::vector<Block>& out) {
  const Block& first = held_.front();
  const Block& last = held_.back();
  const int64_t nA = last.a1 - first.a0, nB = last.b1 - first.b0;
  if (nA + nB > limits_.exactLines) return 0;
  // The span's lines, parsed again from where the first block begins.
  const auto parse = [](const Text& t, int64_t pos, int64_t count, std::vector<LineRec>& lines) {
    lines.reserve(size_t(count));
    for (int64_t k = 0; k < count; ++k) {
      const LineSpan s = LineAt(t, pos);
      lines.push_back(LineRec{s.start, s.end, HashBytes(t.bytes + s.start, s.end - s.start)});
      pos = s.next;
    }
  };
  std::vector<LineRec> a, b;
  parse(A_.t, first.aByte, nA, a);
  parse(B_.t, first.bByte, nB, b);
  ExactDiff diff(A_.t, a, B_.t, b, limits_.exactEdits, limits_.exactWork, sink_, A_.line);
  const int r = diff.Run();
  if (r != 1) return r;
  const std::vector<uint8_t>& removed = diff.Removed();
  const std::vector<uint8_t>& added = diff.Added();
  int64_t i = 0, j = 0;
  // Where line k of a span begins; k may be the line after the span.
  const auto startOf = [](const Side& side, const std::vector<LineRec>& lines, int64_t k, int64_t spanByte,
                          int64_t spanEnd) {
    if (k < int64_t(lines.size())) return lines[size_t(k)].start;
    if (lines.empty()) return spanByte;
    return spanEnd < side.line ? LineAt(side.t, lines.back().start).next : side.t.size;
  };
  while (i < nA || j < nB) {
    if (i < nA && j < nB && !removed[size_t(i)] && !added[size_t(j)]) {
      ++i;
      ++j;
      continue;
    }
    Block blk;
    blk.a0 = first.a0 + i;
    blk.b0 = first.b0 + j;
    blk.aByte = startOf(A_, a, i, first.aByte, last.a1);
    blk.bByte = startOf(B_, b, j, first.bByte, last.b1);
    while (i < nA && removed[size_t(i)]) ++i;
    while (j < nB && added[size_t(j)]) ++j;
    blk.a1 = first.a0 + i;
    blk.b1 = first.b0 + j;
    out.push_back(blk);
  }
  return 1;
}

}  // namespace

Outcome Walk(const Text& a, const Text& b, Sink& sink, const Limits& limits) {
  Walker walker(a, b, sink, limits);
  return walker.Run();
}

}  // namespace LineDiff
