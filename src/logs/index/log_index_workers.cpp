// The worker road of the level and time index jobs; see log_index_workers.h.
#include "logs/index/log_index_workers.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "core/buffer/line_feed_scan.h"
#include "core/buffer/piece_table.h"
#include "core/buffer/scan_parts.h"
#include "core/document/background/deferred_jobs.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/session/editor_session.h"
#include "logs/index/log_level_index.h"
#include "logs/index/log_scan_state.h"
#include "logs/levels/error_line_scan.h"
#include "logs/log_levels.h"
#include "platform/os/cache_line.h"
#include "platform/os/process/process_memory.h"

namespace {

using Bytes = const unsigned char*;
constexpr int64_t kChunksPerPart = 4;       // more chunks than threads, so a slow one is shared
constexpr int64_t kLeastChunkBytes = int64_t(1) << 20;
constexpr int64_t kLeastPartBytes = int64_t(4) << 20;
constexpr int64_t kMostParts = 16;
constexpr int64_t kCancelEveryLines = 4096;
constexpr int64_t kMarkBytes = 2048;
// A line's histogram bucket as the time scan keeps it ahead of the levels: none, or before the
// chunk's first timestamp (the chunks before decide).
constexpr uint8_t kNoBucket = 255, kBeforeFirst = 254;
static_assert(kHistogramBuckets < kBeforeFirst);

// Where the lines of a stretch end, by the document's rule.
struct LineRule {
  Bytes b = nullptr;
  int64_t textEnd = 0;
  bool lfOnly = false;

  // The line starting at p (below `to`): where its text ends and where the next begins. No
  // break before `to`: both are `to` and the answer is false.
  bool Next(int64_t p, int64_t to, int64_t* contentEnd, int64_t* next) const {
    if (lfOnly) {
      const void* q = std::memchr(b + p, '\n', size_t(to - p));
      if (!q) {
        *contentEnd = *next = to;
        return false;
      }
      const int64_t at = static_cast<Bytes>(q) - b;
      *contentEnd = at > p && b[at - 1] == '\r' ? at - 1 : at;
      *next = at + 1;
      return true;
    }
    const int64_t at = LargeFile_Buffer::FindLineBreak(b, p, to);
    if (at >= to) {
      *contentEnd = *next = to;
      return false;
    }
    *contentEnd = at;
    *next = b[at] == '\r' && at + 1 < textEnd && b[at + 1] == '\n' ? at + 2 : at + 1;
    return true;
  }

  // The first line start at or after p (p itself when a line starts there).
  int64_t CutAt(int64_t p, int64_t begin) const {
    if (p <= begin) return begin;
    if (b[p - 1] == '\n' || (!lfOnly && b[p - 1] == '\r' && b[p] != '\n')) return p;
    int64_t contentEnd = 0, next = 0;
    if (!lfOnly && b[p - 1] == '\r') return p + 1;  // between CR and LF
    Next(p, textEnd, &contentEnd, &next);
    return next;
  }

  // The start of the line whose text ends at `contentEnd`, not before `from`.
  int64_t StartBefore(int64_t from, int64_t contentEnd) const {
    for (int64_t q = contentEnd; q > from; --q)
      if (b[q - 1] == '\n' || (!lfOnly && b[q - 1] == '\r')) return q;
    return from;
  }
  // The text end of the line that ends at `e` (a line start, or the end of the text).
  int64_t ContentEndBefore(int64_t from, int64_t e) const {
    if (e > from && b[e - 1] == '\n') {
      --e;
      if (e > from && b[e - 1] == '\r') --e;
    } else if (!lfOnly && e > from && b[e - 1] == '\r') {
      --e;
    }
    return e;
  }
};

// Calls f(line, bytes, length) for each line of [from, to), numbered from `first`; the last
// chunk also ends with the (perhaps empty) line after the final break. False when canceled.
template <class F>
bool ForEachLine(const LineRule& rule, int64_t from, int64_t to, bool final, int64_t first,
                 const std::atomic<int>& cancel, F&& f) {
  int64_t p = from, line = first;
  bool open = true;
  while (p < to) {
    if ((line & (kCancelEveryLines - 1)) == 0 && cancel.load(std::memory_order_relaxed)) return false;
    int64_t contentEnd = 0, next = 0;
    open = rule.Next(p, to, &contentEnd, &next);
    f(line++, rule.b + p, contentEnd - p);
    p = next;
  }
  if (final && open) f(line, rule.b ? rule.b + to : rule.b, 0);
  return true;
}

// ForEachLine for LF-ended lines, read 32 bytes a block without a search for each line's end,
// that also tells f(line, bytes, length, epochFree) which lines are epoch-free (log_timestamps.h):
// those whose blocks are all plain. The bytes after the last whole block go line by line.
// `feedMarks` (when given) gets the LFs before every kMarkBytes from `from` (entry k: those in
// [from, from + k * kMarkBytes)) as far as whole blocks reach.
template <class F>
bool ForEachMarkedLine(const LineRule& rule, int64_t from, int64_t to, bool final, int64_t first,
                       const std::atomic<int>& cancel, std::vector<uint32_t>* feedMarks, F&& f) {
  static_assert(kMarkBytes % 32 == 0);
  constexpr int64_t kBatch = 64;
  TimestampBlockMarks marks[kBatch];
  int64_t start = from, line = first, run = 0;
  bool plain = true;  // so far, for the line from `start`
  for (int64_t at = from; at + 32 <= to;) {
    if (cancel.load(std::memory_order_relaxed)) return false;
    const int64_t count = std::min(kBatch, (to - at) / 32);
    MarkTimestampBlocks(rule.b + at, count, run, marks);
    for (int64_t k = 0; k < count; ++k, at += 32) {
      if (feedMarks && (at - from) % kMarkBytes == 0) feedMarks->push_back(uint32_t(line - first));
      plain = plain && marks[k].plain;
      for (uint32_t feeds = marks[k].lineFeeds; feeds; feeds &= feeds - 1) {
        const int64_t lf = at + __builtin_ctz(feeds);
        const int64_t contentEnd = lf > start && rule.b[lf - 1] == '\r' ? lf - 1 : lf;
        f(line++, rule.b + start, contentEnd - start, plain);
        start = lf + 1;
        plain = marks[k].plain;  // the next line begins in this block (or right after it)
      }
    }
  }
  return ForEachLine(rule, start, to, final, line, cancel,
                     [&](int64_t n, Bytes b, int64_t length) { f(n, b, length, false); });
}

// The histogram bucket of every line of a chunk as the one pass keeps it, before the levels are
// known (lines numbered from the chunk's start). Timestamps mostly rise, so a bucket holds for
// long runs of lines: the trail keeps where each run starts. A chunk whose buckets change more
// often than every 64 lines gives it up (Set answers false) and is read again once the levels
// are in.
class BucketTrail {
 public:
  bool Set(int64_t line, uint8_t bucket) {
    if (!runs_.empty() && runs_.back().bucket == bucket) return true;
    if (int64_t(runs_.size()) > line / kLinesPerRun + 64) {
      Clear();
      return false;
    }
    runs_.push_back(Run{line, bucket});
    return true;
  }
  // Calls f(line, bucket) for the lines of [0, end) in order.
  template <class F>
  void ForEach(int64_t end, F&& f) const {
    for (size_t r = 0; r < runs_.size(); ++r) {
      const int64_t to = std::min(end, r + 1 < runs_.size() ? runs_[r + 1].line : end);
      for (int64_t line = runs_[r].line; line < to; ++line) f(line, runs_[r].bucket);
    }
  }
  void Clear() { std::vector<Run>().swap(runs_); }

 private:
  static constexpr int64_t kLinesPerRun = 64;
  struct Run {
    int64_t line;
    uint8_t bucket;
  };
  std::vector<Run> runs_;
};

// A time delta of the one pass that a gap threshold of at least the pass's floor could make a
// gap: the line (from the chunk's start) and its delta.
struct GapCandidate {
  int64_t line;
  int64_t deltaMs;
};

struct alignas(kCacheLine) Chunk {
  int64_t from = 0, to = 0;
  bool final = false;
  int64_t lines = 0, firstLine = 0;
  int64_t firstTs = 0, lastTs = 0;     // 0 when none
  bool hasFirst = false, hasLast = false;
  std::vector<uint8_t> levels;         // level job
  std::vector<int64_t> matches;        // filter run: the chunk's own line numbers
  LineScanTally tally;                 // time job (gap lines are global)
  int64_t firstTsLine = -1;            // the first timestamped line (its gap needs the chunks before)
  int64_t leadingErrors = 0;           // ERROR and FATAL lines before it
  // The time job's one pass: the buckets and the gap candidates, or `reread` when the chunk
  // is read again with the whole plan and the levels (too many of either, or a plan that the
  // pass's draft got wrong).
  BucketTrail buckets;
  std::vector<GapCandidate> candidates;
  bool reread = false;
  // Time job, LF-ended lines: the LFs before each kMarkBytes of the chunk (entry k: those in
  // [from, from + k * kMarkBytes)), so that the sampling reaches a line without reading up to it.
  std::vector<uint32_t> feedMarks;
  bool ok = false;
};

class Run {
 public:
  explicit Run(LogIndexWorkers& w) : w_(w) {
    rule_.b = w.view.viewAddress;
    rule_.textEnd = w.end;
    rule_.lfOnly = w.lfOnly;
    if (w.lfOnlyUnlessLoneCr) rule_.lfOnly = !LargeFile_Buffer::HoldsLoneCrInParts(w.view.viewAddress, w.begin, w.end);
  }

  void Execute() {
    try {
      Cut();
      if (w_.job == LogIndexWorkers::kLevels)
        Levels();
      else if (w_.job == LogIndexWorkers::kFilter)
        Filter();
      else
        Times();
    } catch (const std::bad_alloc&) {
      w_.index.reset();
      w_.filterLines = {};
      w_.filterDone = false;
    }
  }

 private:
  bool Canceled() const { return w_.cancel.load(std::memory_order_relaxed) != 0; }

  void Cut() {
    const int64_t bytes = w_.end - w_.begin;
    // Reading levels and timestamps is work for the processor, not for the memory bus: every
    // core helps (the line index's rule of at most 8 parts is for finding line feeds alone).
    const int64_t cores = std::min<int64_t>(kMostParts, std::max<unsigned>(1, std::thread::hardware_concurrency()));
    parts_ = int(std::max<int64_t>(LargeFile_Buffer::ScanPartCount(bytes), std::min(cores, bytes / kLeastPartBytes)));
    const int64_t count = std::max<int64_t>(1, std::min<int64_t>(parts_ * kChunksPerPart, bytes / kLeastChunkBytes));
    std::vector<int64_t> cuts{w_.begin};
    Platform_Files::GuardedMappedRead([&] {
      for (int64_t k = 1; k < count; ++k) {
        const int64_t at = rule_.CutAt(LargeFile_Buffer::ScanPartStart(w_.begin, w_.end, int(k), int(count)), w_.begin);
        if (at > cuts.back() && at < w_.end) cuts.push_back(at);
      }
    });
    cuts.push_back(w_.end);
    chunks_.resize(cuts.size() - 1);
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      chunks_[i].from = cuts[i];
      chunks_[i].to = cuts[i + 1];
    }
    chunks_.back().final = true;
  }

  // Runs work(chunk) for every chunk on the scan parts, under the mapped-read guard; false when
  // any chunk failed or the run was canceled.
  template <class F>
  bool EachChunk(F&& work) {
    std::atomic<size_t> next{0};
    LargeFile_Buffer::RunScanParts(parts_, [&](int) {
      for (size_t i; (i = next.fetch_add(1)) < chunks_.size();) {
        Chunk& c = chunks_[i];
        c.ok = false;
        if (Canceled()) continue;
        bool done = false;
        const bool read = Platform_Files::GuardedMappedRead([&] { done = work(c); });
        c.ok = read && done;
        // A one-pass run gives its pages back as it goes: unmapping a view full of them at
        // the end holds the address space lock long enough to stall the GUI thread.
        if (w_.job != LogIndexWorkers::kTimes) Platform_Files::ReleaseMappedPages(w_.view, c.from, c.to);
        w_.bytesDone.fetch_add(c.to - c.from, std::memory_order_relaxed);
      }
    });
    if (Canceled()) return false;
    return std::all_of(chunks_.begin(), chunks_.end(), [](const Chunk& c) { return c.ok; });
  }

  // Line numbers of the chunks from their counts; false when the session counts otherwise.
  bool Number() {
    int64_t lines = 0;
    for (Chunk& c : chunks_) {
      c.firstLine = lines;
      lines += c.lines;
    }
    lineCount_ = std::max<int64_t>(1, lines);
    return w_.expectedLines <= 0 || w_.expectedLines == lineCount_;
  }

  void Levels() {
    const bool ok = EachChunk([&](Chunk& c) {
      c.levels.reserve(size_t((c.to - c.from) / 64 + 1));
      if (rule_.lfOnly) {  // one pass over the chunk, without a search for every line's end
        if (!ClassifyLogLevelLines(rule_.b, c.from, c.to, rule_.textEnd, kLineBytesLimit, c.final, w_.cancel, c.levels))
          return false;
        int64_t byFlag[256] = {};
        for (const uint8_t level : c.levels) ++byFlag[level];
        for (int k = 0; k < 6; ++k) c.tally.levelCounts[k] = byFlag[LevelBitFromIndex(k)];
        return true;
      }
      return ForEachLine(rule_, c.from, c.to, c.final, 0, w_.cancel, [&](int64_t, Bytes b, int64_t n) {
        const int64_t level = LineLevel(b, n);
        c.levels.push_back(uint8_t(level));
        const int64_t bit = LevelBitIndex(level);
        if (bit >= 0) ++c.tally.levelCounts[bit];
      });
    });
    if (!ok) return;
    for (Chunk& c : chunks_) c.lines = int64_t(c.levels.size());
    if (!Number()) return;
    std::vector<uint8_t> map;
    map.reserve(size_t(lineCount_));
    for (Chunk& c : chunks_) {  // each chunk's bytes go as soon as they are in the map
      map.insert(map.end(), c.levels.begin(), c.levels.end());
      std::vector<uint8_t>().swap(c.levels);
    }
    // The chunks' bytes were the helpers' small blocks, which their allocator keeps: handed
    // back before the lists take their place, the run never holds both.
    Platform_Process::ReturnFreedMemory();
    if (map.empty()) map.push_back(0);
    auto index = std::make_shared<LogLevelIndex>();
    index->Generation = w_.generation;
    if (LineNumbersFitNarrow(int64_t(map.size()))) {
      std::vector<uint32_t> lists[6];
      ListLevels(map, lists);
      for (int k = 0; k < 6; ++k) index->LevelLines[k] = MakeNarrowLevelLineList(std::move(lists[k]));
    } else {
      std::vector<int64_t> lists[6];
      ListLevels(map, lists);
      for (int k = 0; k < 6; ++k) index->LevelLines[k] = MakeLevelLineList(std::move(lists[k]));
    }
    index->LevelMap = MakeIndexBlock(std::move(map));
    w_.lineCount = lineCount_;
    w_.index = std::move(index);
  }

  // The lines of each level, as BuildLevelIndexRecord lists them, each chunk's on a scan part
  // at the place its counts give (the levels of a log change from line to line: the lines go
  // where a table sends them, without a branch to mispredict).
  template <class T>
  void ListLevels(const std::vector<uint8_t>& map, std::vector<T> (&lists)[6]) {
    constexpr int kNone = 6;
    uint8_t slotOf[256];
    for (int level = 0; level < 256; ++level) {
      const int64_t bit = LevelBitIndex(level);
      slotOf[level] = uint8_t(bit >= 0 ? bit : kNone);
    }
    std::vector<std::array<int64_t, 6>> starts(chunks_.size());
    int64_t counts[6] = {};
    for (size_t i = 0; i < chunks_.size(); ++i)
      for (int k = 0; k < 6; ++k) {
        starts[i][size_t(k)] = counts[k];
        counts[k] += chunks_[i].tally.levelCounts[k];
      }
    for (int k = 0; k < 6; ++k) lists[k].resize(size_t(counts[k]));
    std::atomic<size_t> next{0};
    LargeFile_Buffer::RunScanParts(parts_, [&](int) {
      for (size_t i; (i = next.fetch_add(1)) < chunks_.size();) {
        const Chunk& c = chunks_[i];
        T spare = 0;
        T* out[7];
        for (int k = 0; k < 6; ++k) out[k] = lists[k].data() + starts[i][size_t(k)];
        out[kNone] = &spare;
        const int64_t end = std::min(c.firstLine + c.lines, int64_t(map.size()));
        for (int64_t line = c.firstLine; line < end; ++line) {
          const int slot = slotOf[map[size_t(line)]];
          *out[slot] = T(line);
          out[slot] += slot != kNone;
        }
      }
    });
  }

  // The lines of the mask: each chunk keeps its own line numbers, joined in file order.
  void Filter() {
    const int64_t mask = w_.filterMask;
    // Errors only over LF-ended lines: the words are searched over the chunk at once.
    const bool errorWords = mask == kLevelMaskErrors && rule_.lfOnly;
    const bool ok = EachChunk([&](Chunk& c) {
      if (errorWords) {
        ErrorLineScan scan;
        if (!ScanErrorLines(rule_.b + c.from, c.to - c.from, kLineBytesLimit, w_.cancel, scan)) return false;
        c.lines = scan.lineFeeds + (c.final ? 1 : 0);
        c.matches = std::move(scan.lines);
        return true;
      }
      int64_t lines = 0;
      const bool whole = ForEachLine(rule_, c.from, c.to, c.final, 0, w_.cancel, [&](int64_t line, Bytes b, int64_t n) {
        lines = line + 1;
        if (LineLevel(b, n) & mask) c.matches.push_back(line);
      });
      c.lines = lines;
      return whole;
    });
    if (!ok || !Number()) return;
    size_t total = 0;
    for (const Chunk& c : chunks_) total += c.matches.size();
    std::vector<int64_t> out;
    out.reserve(total);
    for (Chunk& c : chunks_) {
      for (const int64_t line : c.matches) out.push_back(c.firstLine + line);
      std::vector<int64_t>().swap(c.matches);
    }
    w_.lineCount = lineCount_;
    w_.filterLines = std::move(out);
    w_.filterDone = true;
  }

  // The lines of a chunk for the time scans, numbered from `first`: f(line, bytes, length,
  // epochFree); `feedMarks` as ForEachMarkedLine fills it (LF-ended lines only).
  template <class F>
  bool EachLine(const Chunk& c, int64_t first, std::vector<uint32_t>* feedMarks, F&& f) const {
    if (rule_.lfOnly) return ForEachMarkedLine(rule_, c.from, c.to, c.final, first, w_.cancel, feedMarks, f);
    return ForEachLine(rule_, c.from, c.to, c.final, first, w_.cancel,
                       [&](int64_t line, Bytes b, int64_t n) { f(line, b, n, false); });
  }

  bool Timestamp(Bytes b, int64_t n, int64_t* ms) const { return LineTimestamp(b, n, w_.today, ms); }

  // The first timestamp of the first chunk and the last of the last chunk (0 when that chunk has
  // none): the file's first and last when those chunks hold any.
  void EdgeTimestamps(int64_t* first, int64_t* last) const {
    *first = *last = 0;
    const Chunk& head = chunks_.front();
    for (int64_t p = head.from, found = 0; p < head.to && !found && !Canceled();) {
      int64_t contentEnd = 0, next = 0;
      rule_.Next(p, head.to, &contentEnd, &next);
      found = Timestamp(rule_.b + p, contentEnd - p, first);
      p = next;
    }
    const Chunk& tail = chunks_.back();
    for (int64_t e = tail.to, found = 0; e > tail.from && !found && !Canceled();) {
      const int64_t contentEnd = rule_.ContentEndBefore(tail.from, e);
      const int64_t start = rule_.StartBefore(tail.from, contentEnd);
      found = Timestamp(rule_.b + start, contentEnd - start, last);
      e = start;
    }
  }

  // A first guess of the gap threshold, from pairs of neighbouring lines at evenly spaced bytes
  // (the sampling proper needs the line count, which the one pass gives).
  int64_t GuessGapThreshold() const {
    constexpr int kPairs = 1024;
    std::vector<int64_t> deltas;
    deltas.reserve(kPairs);
    for (int k = 0; k < kPairs && !Canceled(); ++k) {
      const int64_t at = rule_.CutAt(LargeFile_Buffer::ScanPartStart(w_.begin, w_.end, k, kPairs), w_.begin);
      if (at >= w_.end) break;
      int64_t contentEnd = 0, next = 0, atEnd = 0, atNext = 0;
      rule_.Next(at, w_.end, &contentEnd, &next);
      if (next >= w_.end) break;
      rule_.Next(next, w_.end, &atEnd, &atNext);
      const int64_t delta = SampleDelta(rule_.b + at, contentEnd - at, rule_.b + next, atEnd - next, w_.today);
      if (delta >= 0) deltas.push_back(delta);
    }
    return GapThresholdOf(MedianOfSamples(deltas), kMinGapMs);
  }

  // The one pass over every chunk: its lines (and for LF-ended lines the marks the sampling
  // jumps by), its first and last timestamp, the deltas of at least `floorMs` as gap candidates
  // and each line's histogram bucket under the draft plan. A chunk with more candidates than a
  // small share of its bytes, or whose buckets change too often, keeps neither: it is read again.
  bool ScanChunksOnce(const TimeScanPlan& draft, int64_t floorMs) {
    return EachChunk([&](Chunk& c) {
      const bool marked = rule_.lfOnly && c.to - c.from < int64_t(UINT32_MAX);
      if (marked) c.feedMarks.reserve(size_t((c.to - c.from) / kMarkBytes + 1));
      const size_t mostCandidates = size_t(256 + (c.to - c.from) / 4096);
      TimeScanCarry carry;
      HistogramBucketMemo buckets;
      int64_t lines = 0;
      const bool whole = EachLine(c, 0, marked ? &c.feedMarks : nullptr, [&](int64_t line, Bytes b, int64_t n, bool epochFree) {
        lines = line + 1;
        int64_t t = 0;
        if (LineTimestamp(b, n, draft.today, &t, epochFree)) {
          if (!carry.prevValid) {
            c.firstTsLine = line;
            c.firstTs = t;
            c.hasFirst = true;
          } else if (t - carry.prevTimestamp >= floorMs && !c.reread) {
            if (c.candidates.size() < mostCandidates) {
              c.candidates.push_back(GapCandidate{line, t - carry.prevTimestamp});
            } else {
              c.reread = true;
              std::vector<GapCandidate>().swap(c.candidates);
              c.buckets.Clear();
            }
          }
          carry.prevTimestamp = t;
          carry.prevValid = true;
        }
        if (c.reread) return;
        const int64_t bucket = carry.prevValid ? buckets.Of(draft, carry.prevTimestamp) : -1;
        if (!c.buckets.Set(line, !carry.prevValid ? kBeforeFirst : bucket >= 0 ? uint8_t(bucket) : kNoBucket)) {
          c.reread = true;
          std::vector<GapCandidate>().swap(c.candidates);
        }
      });
      c.lines = lines;
      c.hasLast = carry.prevValid;
      c.lastTs = carry.prevTimestamp;
      return whole;
    });
  }

  // The run waits for the GUI step to reserve the memory for this many lines.
  bool AwaitPermit() {
    w_.linesCounted.store(lineCount_);
    WakeDeferredJobPump();  // the GUI step answers at its next pump
    std::unique_lock<std::mutex> lock(w_.mutex);
    w_.answered.wait(lock, [&] { return w_.permit != 0 || Canceled(); });
    return w_.permit > 0 && !Canceled();
  }

  // The sampling's deltas, in the order the sliced road reads them.
  std::vector<int64_t> Sample() {
    std::mt19937 jitter(kSampleJitterSeed);
    std::vector<int64_t> nexts;
    for (int64_t cursor = -1, next; (next = NextSampleLine(cursor, lineCount_, jitter)) >= 0; cursor = next)
      nexts.push_back(next);
    std::vector<int64_t> deltas(nexts.size(), -1);
    // Each chunk reads the pairs whose earlier line it holds (the later one may be the next
    // chunk's first line).
    const bool ok = EachChunk([&](Chunk& c) {
      auto it = std::lower_bound(nexts.begin(), nexts.end(), c.firstLine + 1);
      int64_t p = c.from, line = c.firstLine;
      for (; it != nexts.end() && *it - 1 < c.firstLine + c.lines; ++it) {
        const int64_t want = *it - 1;
        int64_t contentEnd = 0, next = 0;
        if (rule_.lfOnly && LargeFile_Buffer::LineFeedSkipInBlocks() && line < want) {
          // From the last mark before the line's LF when that is ahead, else from here.
          const int64_t relative = want - c.firstLine;  // the line starts after this many LFs
          const auto mark = std::lower_bound(c.feedMarks.begin(), c.feedMarks.end(), uint32_t(relative));
          const int64_t k = int64_t(mark - c.feedMarks.begin()) - 1;
          const int64_t from = c.from + k * kMarkBytes;
          if (k >= 0 && from > p)
            p = LargeFile_Buffer::AfterLineFeeds(rule_.b, from, rule_.textEnd, relative - c.feedMarks[size_t(k)]);
          else
            p = LargeFile_Buffer::AfterLineFeeds(rule_.b, p, rule_.textEnd, want - line);
          line = want;
        }
        for (; line < want; ++line) {
          rule_.Next(p, rule_.textEnd, &contentEnd, &next);
          p = next;
        }
        rule_.Next(p, rule_.textEnd, &contentEnd, &next);
        const Bytes before = rule_.b + p;
        const int64_t beforeLength = contentEnd - p;
        int64_t atEnd = next, atNext = next;
        if (next < rule_.textEnd) rule_.Next(next, rule_.textEnd, &atEnd, &atNext);
        deltas[size_t(it - nexts.begin())] = SampleDelta(before, beforeLength, rule_.b + next, atEnd - next, w_.today);
        if (Canceled()) return false;
      }
      return true;
    });
    for (Chunk& c : chunks_) std::vector<uint32_t>().swap(c.feedMarks);
    std::vector<int64_t> samples;
    if (!ok) return samples;
    for (int64_t d : deltas) {
      if (int64_t(samples.size()) >= kMaxDeltaSamples) break;
      if (d >= 0) samples.push_back(d);
    }
    return samples;
  }

  // The level map of a record when it covers the run's lines, else null.
  const uint8_t* LevelsOf(const LogLevelIndex* index) const {
    return index && index->LevelMap && int64_t(index->LevelMap->size()) == lineCount_ ? index->LevelMap->data()
                                                                                      : nullptr;
  }

  // Asks the GUI step for the level job's record once that job has ended; null when none.
  std::shared_ptr<const LogLevelIndex> AwaitLevels() {
    std::unique_lock<std::mutex> lock(w_.mutex);
    w_.levelsWanted.store(1);
    WakeDeferredJobPump();
    w_.answered.wait(lock, [&] { return w_.levelsAnswered != 0 || Canceled(); });
    return Canceled() ? nullptr : w_.knownLevels;
  }

  // The gaps among a chunk's candidates, by the whole plan.
  static void TakeGaps(const TimeScanPlan& plan, Chunk& c) {
    for (const GapCandidate& g : c.candidates) {
      const int64_t line = c.firstLine + g.line;
      if (g.deltaMs >= plan.gapThresholdMs && line < plan.tailZoneStart) c.tally.gapLines.push_back(line);
    }
    std::vector<GapCandidate>().swap(c.candidates);
  }

  // The ERROR and FATAL lines of the level map into the buckets a chunk's pass kept.
  void CountErrorBuckets(Chunk& c, const uint8_t* levels) {
    const uint8_t* at = levels + c.firstLine;
    c.buckets.ForEach(std::min(c.lines, lineCount_ - c.firstLine), [&](int64_t line, uint8_t bucket) {
      if (at[line] != kLevelError && at[line] != kLevelFatal) return;
      if (bucket == kBeforeFirst)
        ++c.leadingErrors;
      else if (bucket < kHistogramBuckets)
        ++c.tally.histogram[bucket];
    });
    c.buckets.Clear();
  }

  // A chunk read again with the whole plan, as the single ordered pass reads it: gaps,
  // histogram, its first timestamped line and the error lines before it; the levels from
  // `known`, else classified into `map`.
  bool ScanChunkAgain(const TimeScanPlan& plan, Chunk& c, const uint8_t* known, std::vector<uint8_t>& map) {
    c.tally = LineScanTally{};
    c.firstTsLine = -1;
    c.leadingErrors = 0;
    c.buckets.Clear();
    std::vector<GapCandidate>().swap(c.candidates);
    TimeScanCarry carry;
    return EachLine(c, c.firstLine, nullptr, [&](int64_t line, Bytes b, int64_t n, bool epochFree) {
      const bool had = carry.prevValid;
      const int64_t given = known && line < lineCount_ ? known[line] : -1;
      const int64_t level = ScanTimeLine(plan, line, b, n, carry, c.tally, given, epochFree);
      if (!known && line < lineCount_) map[size_t(line)] = uint8_t(level);
      if (!had && carry.prevValid) {
        c.firstTsLine = line;
      } else if (!had && (level == kLevelError || level == kLevelFatal)) {
        ++c.leadingErrors;
      }
    });
  }

  // One pass over the bytes: lines, timestamps, gap candidates and buckets at once (the
  // threshold and the tail zone need the line count, the buckets the first and last
  // timestamp: the pass works with a floor below a guessed threshold and with the edge chunks'
  // timestamps). Then the sampling, the reservation and the levels; only chunks whose pass
  // could not keep what they found, or all of them when the guesses were wrong or no level
  // record comes, are read again.
  void Times() {
    TimeScanPlan draft;
    draft.today = w_.today;
    int64_t edgeFirst = 0, edgeLast = 0;
    int64_t floorMs = kMinGapMs;
    const bool guessed = Platform_Files::GuardedMappedRead([&] {
      EdgeTimestamps(&edgeFirst, &edgeLast);
      floorMs = std::max(kMinGapMs, GuessGapThreshold() / 4 * 3);
    });
    if (!guessed || Canceled()) return;
    CompleteTimePlan(draft, 1, edgeFirst, edgeLast);
    if (!ScanChunksOnce(draft, floorMs) || !Number()) return;
    std::vector<int64_t> samples = Sample();
    if (Canceled() || !AwaitPermit()) return;
    TimeScanPlan plan;
    plan.today = w_.today;
    plan.gapThresholdMs = GapThresholdOf(MedianOfSamples(samples), kMinGapMs);
    int64_t first = 0, last = 0;
    for (const Chunk& c : chunks_)
      if (c.hasFirst) {
        first = c.firstTs;
        break;
      }
    for (auto c = chunks_.rbegin(); c != chunks_.rend(); ++c)
      if (c->hasLast) {
        last = c->lastTs;
        break;
      }
    CompleteTimePlan(plan, lineCount_, first, last);
    // The draft's buckets hold when its edges were the file's; its candidates when the floor
    // was not above the threshold.
    const bool draftHolds = first == edgeFirst && last == edgeLast && plan.gapThresholdMs >= floorMs;
    for (Chunk& c : chunks_) {
      if (c.firstTsLine >= 0) c.firstTsLine += c.firstLine;
      if (!draftHolds) c.reread = true;
      if (!c.reread) TakeGaps(plan, c);
    }
    std::shared_ptr<const LogLevelIndex> knownIndex = w_.knownLevels;
    if (!LevelsOf(knownIndex.get())) knownIndex = AwaitLevels();
    if (Canceled()) return;
    const uint8_t* known = LevelsOf(knownIndex.get());
    std::vector<uint8_t> map(known ? 0 : size_t(lineCount_), 0);
    const bool ok = EachChunk([&](Chunk& c) {
      if (!known || c.reread) return ScanChunkAgain(plan, c, known, map);
      CountErrorBuckets(c, known);
      return true;
    });
    if (!ok) return;
    Join(plan, map, known ? knownIndex.get() : nullptr);
  }

  // The chunks in file order: what each chunk's first timestamp and its leading error lines
  // owe to the last timestamp before the chunk.
  void Join(const TimeScanPlan& plan, std::vector<uint8_t>& map, const LogLevelIndex* known) {
    LineScanTally total;
    TimeScanCarry carry;
    for (Chunk& c : chunks_) {
      if (carry.prevValid && c.firstTsLine >= 0 && c.firstTs - carry.prevTimestamp >= plan.gapThresholdMs &&
          c.firstTsLine < plan.tailZoneStart)
        total.gapLines.push_back(c.firstTsLine);
      total.gapLines.insert(total.gapLines.end(), c.tally.gapLines.begin(), c.tally.gapLines.end());
      const int64_t bucket = carry.prevValid && c.leadingErrors > 0 ? HistogramBucket(plan, carry.prevTimestamp) : -1;
      if (bucket >= 0) total.histogram[bucket] += c.leadingErrors;
      for (int k = 0; k < kHistogramBuckets; ++k) total.histogram[k] += c.tally.histogram[k];
      for (int k = 0; k < 6; ++k) total.levelCounts[k] += c.tally.levelCounts[k];
      if (c.hasLast) {
        carry.prevTimestamp = c.lastTs;
        carry.prevValid = true;
      }
    }
    std::shared_ptr<LogLevelIndex> index;
    if (known) {  // the same levels: shared, not built again
      index = std::make_shared<LogLevelIndex>();
      index->Generation = w_.generation;
      index->LevelMap = known->LevelMap;
      for (int k = 0; k < 6; ++k) index->LevelLines[k] = known->LevelLines[k];
    } else {
      index = BuildLevelIndexRecord(w_.generation, std::move(map), total.levelCounts, lineCount_);
    }
    if (!index) return;
    AddTimeFigures(*index, total, lineCount_, plan);
    w_.lineCount = lineCount_;
    w_.index = std::move(index);
  }

  LogIndexWorkers& w_;
  LineRule rule_;
  int parts_ = 1;
  std::vector<Chunk> chunks_;
  int64_t lineCount_ = 1;
};

// The session's text as immutable bytes of its file: where they are and how lines end there.
bool FindImmutableBytes(EditorSession* s, std::string* path, int64_t* textStart, int64_t* size, bool* lfOnly,
                        bool* lfOnlyUnlessLoneCr, int64_t* expectedLines) {
  if (IsMappedLargeFile(s)) {
    if (!s->largeIndex.open.load() || s->largeIndex.path.empty()) return false;
    *path = s->largeIndex.path;
    *textStart = s->largeIndex.textStart;
    *size = s->largeIndex.view.size;
    // The lines are the index's: a lone CR breaks one too. While the index does not know yet
    // whether the file holds one, the run looks for itself (on its worker).
    const int feedsOnly = LargeFile_Buffer::BreaksAreLineFeedsOnly(s->largeIndex);
    *lfOnly = feedsOnly == 1;
    *lfOnlyUnlessLoneCr = feedsOnly < 0;
    *expectedLines = 0;  // the line index may still be counting
    return true;
  }
  const Document_Core::PieceTable& pt = s->text;
  if (!pt.mapped || pt.sourcePath.empty() || pt.mappedReadError) return false;
  // Unedited: one piece of the original holding all of it.
  if (pt.pieces.size() != 1 || pt.pieces.front().source != 0 || pt.pieces.front().start != 0 ||
      pt.pieces.front().length != pt.length)
    return false;
  if (!pt.isAscii && s->encoding.decodedEncoding != 1) return false;  // not ASCII-compatible
  *path = pt.sourcePath;
  *textStart = pt.textStart;
  *size = pt.map.size;
  *lfOnly = false;
  *expectedLines = Document_Core::GetLineCount(pt);
  return true;
}

}  // namespace

LogIndexWorkers::~LogIndexWorkers() {
  cancel.store(1);
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (permit == 0) permit = -1;
  }
  answered.notify_all();
  if (thread.joinable()) thread.join();
  while (onHelper && !finished.load()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  Platform_Files::UnmapFileView(view);
}

std::unique_ptr<LogIndexWorkers> StartLogIndexWorkers(EditorSession* s, LogIndexWorkers::Job job, int64_t generation,
                                                      CivilDate today, int64_t filterMask) {
  if (!s || !G_LogIndexWorkerRoad) return nullptr;
  std::string path;
  int64_t textStart = 0, size = 0, expected = 0;
  bool lfOnly = false, lfOnlyUnlessLoneCr = false;
  if (!FindImmutableBytes(s, &path, &textStart, &size, &lfOnly, &lfOnlyUnlessLoneCr, &expected)) return nullptr;
  std::unique_ptr<LogIndexWorkers> w(new (std::nothrow) LogIndexWorkers);
  if (!w) return nullptr;
  // The file must still be the one the session mapped.
  if (!Platform_Files::MapFileView(path, w->view) || w->view.size != size || (size > 0 && !w->view.viewAddress))
    return nullptr;
  w->job = job;
  w->filterMask = filterMask;
  w->generation = generation;
  w->today = today;
  w->begin = std::min(textStart, size);
  w->end = size;
  w->lfOnly = lfOnly;
  w->lfOnlyUnlessLoneCr = lfOnlyUnlessLoneCr;
  w->expectedLines = expected;
  LogIndexWorkers* raw = w.get();
  auto body = [raw] {
    Run(*raw).Execute();
    // Unmapped here: taking down the page tables of a big mapping would stall the GUI step.
    Platform_Files::UnmapFileView(raw->view);
    raw->finished.store(1);  // the last touch of the record: the GUI step may free it now
    WakeDeferredJobPump();   // the GUI step takes the record at once, not at the next tick
  };
  // On a pooled helper: a thread of its own would have to be joined when it ends, and the GUI
  // step that joins it waits for as long as the ending thread is kept off the processor.
  w->onHelper = LargeFile_Buffer::RunOnHelper(body);
  if (w->onHelper) return w;
  try {
    w->thread = std::thread(body);
  } catch (...) {
    return nullptr;
  }
  return w;
}

void AnswerLogIndexWorkers(LogIndexWorkers& w, bool go) {
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.permit = go ? 1 : -1;
  }
  w.answered.notify_all();
}
