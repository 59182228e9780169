// The find text in the bytes of a mapped file; see mapped_line_scan.h.
#include "search/editor/filter/mapped_line_scan.h"

#include <algorithm>
#include <cstring>

#include "core/buffer/buffer_find.h"
#include "core/buffer/line_feed_scan.h"
#include "core/buffer/mapped/mapped_text.h"
#include "core/buffer/mapped/mapped_text.h"
#include "core/buffer/scan_parts.h"
#include "core/text/byte_literal.h"
#include "core/text/regex/regex.h"
#include "core/text/regex/regex_budget.h"
#include "core/text/text_utf.h"
#include "platform/os/cache_line.h"
#include "platform/os/files/mapped_file.h"
#include "search/editor/filter/line_match.h"
#include "search/editor/results/search_results.h"

namespace {

using Document_Core::kFindMatchCase;
using Document_Core::kFindRegex;
using Document_Core::kFindWholeWord;

constexpr int64_t kPollBytes = 262144;

bool IsWordByte(unsigned char b) {
  return b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

bool WholeWordInBytes(const unsigned char* t, int64_t lo, int64_t hi, int64_t s, int64_t e) {
  if (s > lo && IsWordByte(t[s - 1])) return false;
  if (e < hi && IsWordByte(t[e])) return false;
  return true;
}

// Lines end as the editor ends them: at an LF, a CR LF or a CR alone.
// The offset of the line's break (its CR or LF), or hi.
int64_t LineEnd(const unsigned char* t, int64_t from, int64_t hi) {
  return LargeFile_Buffer::FindLineBreak(t, from, hi);
}

// The line's bytes without its break.
std::string_view LineBytes(const unsigned char* t, int64_t lineStart, int64_t lineEnd) {
  int64_t e = lineEnd;
  if (e > lineStart && t[e - 1] == '\r') --e;
  return std::string_view(reinterpret_cast<const char*>(t + lineStart), size_t(e - lineStart));
}

using PartHit = MappedPartHit;

// What one part found.
struct alignas(kCacheLine) PartResult {
  std::vector<PartHit> hits;
  std::vector<int64_t> lines;  // part-relative lines of the hits (buildMaps)
  int64_t hitCount = 0;
  int64_t lineFeeds = 0;
  bool ok = true;
  bool badPattern = false;
  std::u16string matchError;  // a match error ended the part there
};

struct Matcher {
  const MappedLineScan* scan = nullptr;
  ByteLiteral literal;
  bool useLiteral = false;
  LineMatcher line;  // the decoded road
  bool wholeWord = false;
};

// Adds a hit found at [s, e) of the line that starts at ls to the part.
void Keep(const Matcher& m, int64_t line, int64_t ls, int64_t s, int64_t e, PartResult& out) {
  ++out.hitCount;
  if (m.scan->buildMaps) {
    out.lines.push_back(line);
    return;
  }
  const int64_t limit = m.scan->keepLimit;
  if (limit >= 0 && int64_t(out.hits.size()) >= limit) return;
  out.hits.push_back(PartHit{line, ls, s, e});
}

// The column and preview of a kept hit. Reads the bytes (call it inside the guard).
void FillPreview(const unsigned char* t, int64_t textEnd, MappedScanHit& h) {
  h.column = Utf8DecodedLength(std::string_view(reinterpret_cast<const char*>(t + h.lineStart), size_t(h.start - h.lineStart)));
  h.columnLength =
      Utf8DecodedLength(std::string_view(reinterpret_cast<const char*>(t + h.start), size_t(h.end - h.start)));
  const std::string_view bytes = LineBytes(t, h.lineStart, LineEnd(t, h.start, textEnd));
  // Only the first 220 characters are shown: decode no more than their worst-case bytes.
  h.preview = PrepareSearchPreview(Utf8ToUtf16(bytes.substr(0, std::min<size_t>(bytes.size(), 4 * 221))), true);
}

// Matches of the decoded line (regular expressions, and plain texts the bytes cannot answer),
// each as byte offsets into the line. False when a match error ended the line.
bool MatchDecodedLine(const Matcher& m, const unsigned char* t, int64_t line, int64_t ls, int64_t le,
                      PartResult& out) {
  const std::string_view bytes = LineBytes(t, ls, le);
  const std::u16string text = Utf8ToUtf16(bytes);
  // The byte of a UTF-16 offset, walking on from the last one asked (hits come in order).
  int64_t walkedUnits = 0, walkedBytes = 0;
  auto byteOf = [&](int64_t unit) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    while (walkedUnits < unit && walkedBytes < int64_t(bytes.size())) {
      int len = 1;
      const char32_t c = Utf8DecodeAt(b, walkedBytes, int64_t(bytes.size()), &len);
      walkedUnits += c >= 0x10000 ? 2 : 1;
      walkedBytes += len;
    }
    return ls + walkedBytes;
  };
  int64_t from = 0, len = 0;
  int64_t pos = m.line.Find(text, from, &len);
  for (; pos >= 0; pos = m.line.Find(text, from, &len)) {
    const int64_t s = byteOf(pos);
    const int64_t e = byteOf(pos + len);
    Keep(m, line, ls, s, e, out);
    if (m.scan->linesOnly) return true;
    from = pos + std::max<int64_t>(1, len);  // hits do not overlap: the walk only goes on
  }
  return pos != kLineMatchError;
}

void ScanPart(const Matcher& m, const unsigned char* t, int64_t lo, int64_t hi, std::atomic<int64_t>& bytesDone,
              std::atomic<int64_t>& hitsFound, const std::atomic<int>& cancel, PartResult& out) {
  int64_t line = 0;        // lines of this part before `cursor`
  int64_t cursor = lo;     // the line feeds before it are counted
  int64_t lineStart = lo;  // the start of the line that holds `cursor`
  int64_t lineEnd = -1;    // its break (or hi), once asked for
  int64_t polled = lo;
  auto advanceTo = [&](int64_t p) {
    if (p <= cursor) return;
    // A CR right before p whose LF is at p is the break still to come.
    const int64_t stop = t[p - 1] == '\r' && p < hi && t[p] == '\n' ? p - 1 : p;
    const int64_t breaks = stop > cursor ? LargeFile_Buffer::CountLineBreaks(t, cursor, stop) : 0;
    if (breaks > 0) {
      lineStart = LargeFile_Buffer::AfterLineBreak(t, LargeFile_Buffer::FindLastLineBreak(t, cursor, stop), hi);
      lineEnd = -1;
    }
    line += breaks;
    cursor = stop;
  };
  // The shared counters grow at each poll, not at each hit: eight cores adding to one cache
  // line at every hit would wait on each other.
  int64_t hitsCounted = 0;
  auto count = [&] {
    hitsFound.fetch_add(out.hitCount - hitsCounted, std::memory_order_relaxed);
    hitsCounted = out.hitCount;
  };
  auto poll = [&](int64_t p) {
    if (p - polled < kPollBytes) return true;
    bytesDone.fetch_add(p - polled);
    polled = p;
    count();
    return cancel.load(std::memory_order_relaxed) == 0;
  };
  if (m.useLiteral) {
    int64_t from = lo;
    while (from < hi) {
      int64_t endByte = 0;
      const int64_t s = FindByteLiteral(m.literal, t, lo, hi, from, hi, &endByte);
      if (s < 0) break;
      if (!poll(s)) {
        out.ok = false;
        return;
      }
      if (m.wholeWord && !WholeWordInBytes(t, lo, hi, s, endByte)) {
        from = s + 1;
        continue;
      }
      advanceTo(s);
      Keep(m, line, lineStart, s, endByte, out);
      from = std::max(s + 1, endByte);  // hits do not overlap, as in the editor's search
      if (m.scan->linesOnly) {
        if (lineEnd < 0) lineEnd = LineEnd(t, s, hi);
        if (lineEnd >= hi) break;
        from = LargeFile_Buffer::AfterLineBreak(t, lineEnd, hi);
        advanceTo(from);  // the next line begins past the break
      }
    }
  } else {
    for (int64_t ls = lo; ls < hi;) {
      const int64_t le = LineEnd(t, ls, hi);
      const bool matched = MatchDecodedLine(m, t, line, ls, le, out);
      if (!matched) {
        out.matchError = RegexLastError();  // this thread's: the part ran here
        out.lineFeeds = line;
        count();
        return;
      }
      if (le >= hi) break;
      ++line;
      ls = LargeFile_Buffer::AfterLineBreak(t, le, hi);
      if (!poll(ls)) {
        out.ok = false;
        return;
      }
    }
    out.lineFeeds = line;
    bytesDone.fetch_add(hi - polled);
    count();
    return;
  }
  advanceTo(hi);
  out.lineFeeds = line;
  bytesDone.fetch_add(hi - polled);
  count();
}

// The filter's maps from the parts' lines, in the worker.
bool BuildMaps(MappedLineScan& scan, std::vector<PartResult>& results) {
  std::vector<int32_t>& lineToVisible = scan.lineToVisible;
  std::vector<int32_t>& visibleToLine = scan.visibleToLine;
  // The lines the parts counted: a view whose line index is still being built asked for an
  // estimate of its line count, which may be short of what the file holds.
  int64_t counted = scan.firstLine + 1;
  for (const PartResult& r : results) counted += r.lineFeeds;
  const int64_t mapLines = std::max(scan.mapLines, counted);
  try {
    lineToVisible.assign(size_t(std::max<int64_t>(1, mapLines)), -1);
    int64_t visible = 0;
    for (const PartResult& r : results) visible += int64_t(r.lines.size());
    visibleToLine.assign(size_t(std::max<int64_t>(1, visible)), 0);
  } catch (const std::bad_alloc&) {
    std::vector<int32_t>().swap(lineToVisible);
    std::vector<int32_t>().swap(visibleToLine);
    return false;
  }
  int64_t base = scan.firstLine, k = 0;
  for (PartResult& r : results) {
    for (int64_t local : r.lines) {
      const int64_t line = base + local;
      if (line >= mapLines) return false;  // never: every counted line has its place
      lineToVisible[size_t(line)] = int32_t(k);
      visibleToLine[size_t(k)] = int32_t(line);
      ++k;
    }
    base += r.lineFeeds;
    std::vector<int64_t>().swap(r.lines);
  }
  return true;
}

}  // namespace

void MappedLineScan::Run() {
  status = kMappedScanFailed;
  hits.clear();
  matchError.clear();
  RegexBudget own;  // when the scan is a search of its own
  RegexBudget& steps = budget ? *budget : own;
  const RegexBudgetScope charged(&steps);
  const int64_t stepsAtStart = steps.Left();
  Matcher m;
  m.scan = this;
  m.wholeWord = (flags & kFindWholeWord) != 0;
  if (!m.line.Prepare(pattern, flags)) {
    status = kMappedScanBadPattern;
    return;
  }
  if (!(flags & kFindRegex) && !pattern.empty())
    m.useLiteral = PrepareByteLiteral(pattern, (flags & kFindMatchCase) ? 1 : 0, m.literal) && m.literal.usable;
  if (view.fileHandle < 0 && !Platform_Files::MapFileView(path, view)) return;
  const int64_t end = to < 0 ? view.size : std::min(to, view.size);
  const int64_t begin = std::clamp<int64_t>(from, 0, end);
  totalBytes = end - begin;
  const unsigned char* t = view.viewAddress;
  std::vector<int64_t> bounds;
  std::vector<PartResult> results;
  // The range in `parts` parts at once; false when the pages went away.
  auto scanParts = [&](int parts) {
    bounds.assign(size_t(parts) + 1, 0);
    results.assign(size_t(parts), PartResult{});
    bool readable = t != nullptr || end == begin;
    if (t) {
      readable = Platform_Files::GuardedMappedRead([&] {
        bounds[0] = begin;
        bounds[size_t(parts)] = end;
        for (int k = 1; k < parts; ++k) {
          // Parts begin at line starts: past the next break at or after the even split.
          int64_t p = std::max(bounds[size_t(k - 1)], LargeFile_Buffer::ScanPartStart(begin, end, k, parts));
          const int64_t brk = LineEnd(t, p, end);
          bounds[size_t(k)] = brk < end ? LargeFile_Buffer::AfterLineBreak(t, brk, end) : end;
        }
      });
    }
    if (readable && t && !pattern.empty()) {
      LargeFile_Buffer::RunScanParts(parts, [&](int k) {
        PartResult& r = results[size_t(k)];
        const int64_t lo = bounds[size_t(k)], hi = bounds[size_t(k) + 1];
        if (hi <= lo) return;
        if (!Platform_Files::GuardedMappedRead([&] { ScanPart(m, t, lo, hi, bytesDone, hitsFound, cancel, r); }))
          r.ok = false;
      });
    } else if (readable && t) {
      readable = Platform_Files::GuardedMappedRead(
          [&] { results[0].lineFeeds = LargeFile_Buffer::CountLineBreaks(t, begin, end); });
    }
    return readable;
  };
  const int parts = std::max(1, LargeFile_Buffer::ScanPartCount(end - begin));
  bool readable = scanParts(parts);
  if (parts > 1 && steps.Spent() && !cancel.load()) {
    // The parts spent one budget in no fixed order: where each stopped depends on the threads.
    // One core from the start gives the answer.
    steps.Restore(stepsAtStart);
    bytesDone.store(0);
    hitsFound.store(0);
    readable = scanParts(1);
  }
  bool ok = readable;
  for (const PartResult& r : results) ok = ok && r.ok;
  // A match error ends the scan at its part: the parts after it are dropped.
  size_t partsGiven = results.size();
  for (size_t k = 0; k < results.size() && matchError.empty(); ++k) {
    if (results[k].matchError.empty()) continue;
    matchError = results[k].matchError;
    partsGiven = k + 1;
  }
  if (!matchError.empty()) results.resize(partsGiven);
  if (ok && buildMaps) ok = BuildMaps(*this, results);
  int64_t lineBase = firstLine;
  int64_t found = 0;
  size_t kept = 0;
  for (const PartResult& r : results) kept += r.hits.size();
  if (keepLimit >= 0) kept = std::min(kept, size_t(keepLimit));
  MappedKeptHits keptHits;
  keptHits.scan_ = this;
  keptHits.bytes_ = t;
  keptHits.begin_ = begin;
  keptHits.end_ = end;
  keptHits.count_ = kept;
  for (const PartResult& r : results) {
    const size_t first = keptHits.parts_.empty() ? 0 : keptHits.parts_.back().first + keptHits.parts_.back().hits->size();
    keptHits.parts_.push_back(MappedKeptHits::Part{&r.hits, first, lineBase});
    found += r.hitCount;
    lineBase += r.lineFeeds;
  }
  linesScanned = lineBase - firstLine + 1;
  hitsFound.store(found);
  const auto settle = [&] {
    if (cancel.load()) status = kMappedScanCanceled;
    else if (!matchError.empty()) status = kMappedScanMatchError;
    else status = ok ? kMappedScanDone : kMappedScanFailed;
  };
  if (makeFromKept) {
    bytesDone.store(totalBytes);
    settle();
    if (!t) keptHits.count_ = 0;
    makeFromKept(keptHits);
  } else {
    try {
      hits.resize(kept);
    } catch (const std::bad_alloc&) {
      ok = false;
      kept = keptHits.count_ = 0;
    }
    // The kept hits with their previews and unit positions, in as many shares as the scan had parts.
    const int shares = int(std::min<size_t>(size_t(parts), std::max<size_t>(1, kept)));
    std::atomic<int> unreadable{0};
    LargeFile_Buffer::RunScanParts(shares, [&](int k) {
      const size_t lo = kept * size_t(k) / size_t(shares), hi = kept * size_t(k + 1) / size_t(shares);
      Document_Core::MappedUnitCounter units = keptHits.Counter();
      if (!Platform_Files::GuardedMappedRead([&] {
            for (size_t i = lo; i < hi; ++i) keptHits.Fill(i, hits[i], units);
          }))
        unreadable = 1;
    });
    if (unreadable) ok = false;
    bytesDone.store(totalBytes);
    settle();
  }
  for (PartResult& r : results) std::vector<PartHit>().swap(r.hits);
  Platform_Files::UnmapFileView(view);
}

int64_t MappedKeptHits::StartAt(size_t index) const {
  const Part& p = parts_[Locate(index)];
  return (*p.hits)[index - p.first].start;
}

size_t MappedKeptHits::Locate(size_t index) const {
  size_t k = 0;
  while (k + 1 < parts_.size() && parts_[k + 1].first <= index) ++k;
  return k;
}

Document_Core::MappedUnitCounter MappedKeptHits::Counter() const {
  return Document_Core::MappedUnitCounter{bytes_ + begin_, end_ - begin_, &scan_->checkpoints, scan_->textIsAscii};
}

void MappedKeptHits::Fill(size_t index, MappedScanHit& h, Document_Core::MappedUnitCounter& units) const {
  const Part& part = parts_[Locate(index)];
  const PartHit& p = (*part.hits)[index - part.first];
  h.line = p.line + part.lineBase;
  h.lineStart = p.lineStart;
  h.start = p.start;
  h.end = p.end;
  if (scan_->previews) FillPreview(bytes_, end_, h);
  if (scan_->countUnits) {
    h.unitStart = units.UnitAt(h.start - begin_);
    h.unitLength = units.UnitAt(h.end - begin_) - h.unitStart;
  }
}

void MappedScanWorker::Start(std::unique_ptr<MappedLineScan> scan) {
  Drop();
  scan_ = std::move(scan);
  finished_.store(false);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = false;
  }
  MappedLineScan* raw = scan_.get();
  auto work = [this, raw] {
    raw->Run();
    finished_.store(true);
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    endedSignal_.notify_all();
  };
  // On a helper that outlives the scan (its results are the memory it allocated), else here.
  if (!LargeFile_Buffer::RunOnHelper(work)) work();
}

void MappedScanWorker::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  endedSignal_.wait(lock, [this] { return ended_ || !scan_; });
}

std::unique_ptr<MappedLineScan> MappedScanWorker::Take() {
  Wait();
  finished_.store(false);
  return std::move(scan_);
}

void MappedScanWorker::Drop() {
  if (scan_) {
    scan_->cancel.store(1);
    Wait();
  }
  scan_.reset();
  finished_.store(false);
}
