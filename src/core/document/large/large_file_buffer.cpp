// The mapped large-file line index; see large_file_buffer.h for its invariants.
#include "core/document/large/large_file_buffer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "core/document/session/editor_session.h"
#include "core/buffer/line_feed_scan.h"
#include "core/buffer/mapped/mapped_text.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "core/document/background/worker_events.h"
#include "platform/os/process/thread_priority.h"

#include <sys/mman.h>
#include <unistd.h>

namespace LargeFile_Buffer {
namespace {

const unsigned char* View(const MappedLineIndex& index) { return index.view.viewAddress; }
int64_t Size(const MappedLineIndex& index) { return index.view.viewAddress ? index.view.size : 0; }

// The scanned pages leave the process's resident set again (they stay in the page cache, and a
// later read faults them back in): indexing a file of any size keeps the resident memory at the
// index, never the file's text. The view is a read-only shared mapping, so nothing is lost.
void ReleaseScannedPages(const MappedLineIndex& index, int64_t from, int64_t to) {
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
  const uintptr_t base = reinterpret_cast<uintptr_t>(View(index));
  if (!base || to <= from) return;
  const uintptr_t a = (base + uintptr_t(from) + page - 1) & ~(page - 1);
  const uintptr_t b = (base + uintptr_t(to)) & ~(page - 1);
  if (b > a) (void)madvise(reinterpret_cast<void*>(a), b - a, MADV_DONTNEED);
}

bool Append(MappedLineIndex& index, int64_t offset) {
  // No memory: the scan stops where it is, the lines so far stay usable.
  if (!index.lineStarts.push_back(offset)) return false;
  index.lineStartCount = index.lineStarts.size();
  return true;
}

// Scans [index.indexedTo, limit) for line breaks (LF, CR LF, a CR alone: as a whole-file open
// breaks lines), appending line starts, while `more` says so. Under the mutex. false when
// appending failed or the mapped pages went away.
template <class More>
bool ScanLocked(MappedLineIndex& index, int64_t limit, More more) {
  const unsigned char* v = View(index);
  const int64_t size = Size(index);
  int64_t pos = index.indexedTo;
  bool ok = true;
  const bool readable = Platform_Files::GuardedMappedRead([&] {
    while (pos < limit && more()) {
      const int64_t at = FindLineBreak(v, pos, limit);
      if (at >= limit) {
        pos = limit;
        break;
      }
      pos = AfterLineBreak(v, at, size);
      if (v[at] == '\r' && pos == at + 1) index.loneCrSeen = 1;
      if (!Append(index, pos)) {
        ok = false;
        break;
      }
    }
  });
  // After a fault every break below pos has its entry: the index stays consistent up to there.
  index.indexedTo = pos;
  if (!readable) return false;
  if (index.indexedTo >= Size(index)) index.complete = 1;
  return ok;
}

// Appends the parts' line starts in order, all or none.
bool AppendParts(MappedLineIndex& index, const std::vector<std::vector<int64_t>>& parts) {
  const int64_t before = index.lineStarts.size();
  size_t added = 0;
  for (const auto& p : parts) added += p.size();
  bool ok = index.lineStarts.Reserve(int64_t(added));
  for (size_t k = 0; ok && k < parts.size(); ++k) ok = index.lineStarts.Append(parts[k]);
  if (!ok) index.lineStarts.Truncate(before);
  index.lineStartCount = index.lineStarts.size();
  return ok;
}

// Scans [index.indexedTo, limit) completely, one 64 MiB window at a time (which bounds the
// memory of the parts), each window split across cores. Under the mutex.
bool ScanAllLocked(MappedLineIndex& index, int64_t limit) {
  std::vector<std::vector<int64_t>> parts;
  while (index.indexedTo < limit) {
    const int64_t end = std::min(limit, index.indexedTo + kIndexStep);
    int64_t scannedTo = index.indexedTo, loneCrs = 0;
    const bool whole =
        CollectBreakStartsInParts(View(index), index.indexedTo, end, Size(index), parts, &scannedTo, &loneCrs);
    ReleaseScannedPages(index, index.indexedTo, scannedTo);
    if (loneCrs > 0) index.loneCrSeen = 1;
    if (!AppendParts(index, parts)) return false;
    index.indexedTo = scannedTo;
    if (index.indexedTo >= Size(index)) index.complete = 1;
    if (!whole) return false;
  }
  return true;
}

// One step of the indexing thread: the window [indexedTo, target) is scanned without the mutex
// (the mapping stays while the index is open: Close joins the thread before it unmaps), and so
// is the list of its line starts, in whole blocks, past the few that fill the index's last
// block: under the mutex those few are appended in slices of kAppendSlice and the blocks are
// moved over, so the GUI thread, which reads the index under the mutex, waits neither for a
// scan nor for the page faults of a long append. After each slice the index is consistent:
// indexedTo is the last start appended (every LF below it has its entry). When the GUI thread
// indexed further meanwhile the rest is dropped and the next step starts from there. `parts` is
// the thread's, kept from step to step: freeing and faulting in fresh buffers every step stalls
// every thread of the process (the GUI's faults wait for the unmapping). The scan mutex keeps
// the mapping in place for the step (Refresh remaps under it). False when the view's pages went
// away or memory ran out.
constexpr size_t kAppendSlice = 32768;

bool IndexStepOutsideLock(MappedLineIndex& index, int64_t target, std::vector<std::vector<int64_t>>& parts) {
  std::lock_guard<std::mutex> scan(*index.scanMutex);
  int64_t from, head;
  {
    std::lock_guard<std::mutex> lock(*index.mutex);
    if (index.complete || target <= index.indexedTo) return true;
    from = index.indexedTo;
    head = index.lineStarts.EntriesToBlockEdge();
  }
  int64_t scannedTo = from, loneCrs = 0;
  const bool whole = CollectBreakStartsInParts(View(index), from, target, Size(index), parts, &scannedTo, &loneCrs);
  ReleaseScannedPages(index, from, scannedTo);
  if (loneCrs > 0) {  // the file holds one whoever indexes it
    std::lock_guard<std::mutex> lock(*index.mutex);
    index.loneCrSeen = 1;
  }
  // The starts past the first `head`, in blocks of their own, made here.
  Document_Core::ChunkedLineStarts tail;
  int64_t skip = head;
  for (const auto& p : parts) {
    const int64_t own = std::min<int64_t>(skip, int64_t(p.size()));
    skip -= own;
    if (size_t(own) < p.size() && !tail.Append(p.data() + own, p.size() - size_t(own))) return false;
  }
  // The head goes into the index's last block, which is there already.
  int64_t expected = from, left = head;
  for (const auto& p : parts) {
    for (size_t i = 0; i < p.size() && left > 0; i += kAppendSlice) {
      const size_t end = std::min({p.size(), i + kAppendSlice, i + size_t(left)});
      std::lock_guard<std::mutex> lock(*index.mutex);
      if (index.indexedTo != expected) return true;
      if (!index.lineStarts.Append(p.data() + i, end - i)) return false;
      index.lineStartCount = index.lineStarts.size();
      expected = index.indexedTo = p[end - 1];
      left -= int64_t(end - i);
    }
  }
  std::lock_guard<std::mutex> lock(*index.mutex);
  if (index.indexedTo != expected) return true;
  if (!index.lineStarts.AppendBlocks(std::move(tail))) return false;
  index.lineStartCount = index.lineStarts.size();
  index.indexedTo = scannedTo;
  if (index.indexedTo >= Size(index)) index.complete = 1;
  return whole;
}

}  // namespace

void Init(MappedLineIndex& index) {
  index.open = 0;
  index.path.clear();
  index.view = Platform_Files::MappedFileView{};
  index.textStart = 0;
  index.lineStarts.clear();
  index.lineStartCount = 0;
  index.indexedTo = 0;
  index.complete = 0;
  index.loneCrSeen = 0;
  index.indexingThread = nullptr;
  if (!index.mutex) index.mutex = std::make_unique<std::mutex>();
  if (!index.scanMutex) index.scanMutex = std::make_unique<std::mutex>();
}

int Open(MappedLineIndex& index, const std::string& path) {
  Close(index);
  if (!Platform_Files::MapFileView(path, index.view)) {
    Close(index);
    return 0;
  }
  const int64_t size = Size(index);
  unsigned char bom[3] = {};
  if (size >= 3 && Platform_Files::CopyMappedBytes(bom, View(index), 3) && bom[0] == 0xEF && bom[1] == 0xBB &&
      bom[2] == 0xBF)
    index.textStart = 3;
  std::lock_guard<std::mutex> lock(*index.mutex);
  if (!Append(index, index.textStart)) {
    Platform_Files::UnmapFileView(index.view);
    index.textStart = 0;
    return 0;
  }
  index.indexedTo = std::min(index.textStart, size);
  index.complete = index.indexedTo >= size ? 1 : 0;
  index.path = path;
  index.open = 1;
  return 1;
}

void ReapIndexingThread(MappedLineIndex& index) {
  if (!index.indexingThread) return;
  if (index.indexingThread->joinable()) index.indexingThread->join();
  delete index.indexingThread;
  index.indexingThread = nullptr;
}

void Close(MappedLineIndex& index) {
  index.open = 0;  // the thread checks this between steps and then leaves
  ReapIndexingThread(index);
  Platform_Files::UnmapFileView(index.view);
  index.mutex.reset();
  Init(index);
}

int IsOpen(const MappedLineIndex& index) { return index.open.load() ? 1 : 0; }

int IsIndexComplete(const MappedLineIndex& index) {
  std::lock_guard<std::mutex> lock(*index.mutex);
  return index.complete ? 1 : 0;
}

int64_t FirstLineEndingKind(const MappedLineIndex& index) {
  constexpr int64_t kLookBytes = int64_t(1) << 20, kStepBytes = int64_t(64) << 10;
  if (!IsOpen(index) || Size(index) <= index.textStart) return kLineEndingLf;
  Document_Core::MappedTextScan scan;
  Document_Core::BeginMappedScan(scan, View(index) + index.textStart,
                                 std::min(Size(index) - index.textStart, kLookBytes));
  while (!scan.sawLineBreak && !Document_Core::StepMappedScan(scan, kStepBytes)) {
  }
  return scan.sawLineBreak ? scan.lineEndingKind : kLineEndingLf;
}

int IndexTo(MappedLineIndex& index, int64_t offset) {
  if (!IsOpen(index)) return 0;
  std::lock_guard<std::mutex> lock(*index.mutex);
  if (index.complete) return 1;
  const int64_t limit = std::clamp<int64_t>(offset, 0, Size(index));
  if (limit <= index.indexedTo) return 1;
  return ScanAllLocked(index, limit) ? 1 : 0;
}

int IsLineWithinReach(MappedLineIndex& index, int64_t line) {
  if (!IsOpen(index) || !index.indexingThread) return 1;
  std::lock_guard<std::mutex> lock(*index.mutex);
  if (index.complete || line < index.lineStartCount) return 1;
  const int64_t ahead = line - index.lineStartCount + 1;
  const int64_t count = std::max<int64_t>(1, index.lineStartCount);
  const int64_t average = std::max<int64_t>(1, (index.indexedTo - index.textStart) / count);
  return ahead <= kReachLines && ahead <= kReachBytes / average ? 1 : 0;
}

int IsOffsetWithinReach(MappedLineIndex& index, int64_t pos) {
  if (!IsOpen(index) || !index.indexingThread) return 1;
  std::lock_guard<std::mutex> lock(*index.mutex);
  if (index.complete || index.textStart + pos < index.indexedTo) return 1;
  // As far on as kReachLines lines of the average length, and at most kReachBytes.
  const int64_t count = std::max<int64_t>(1, index.lineStartCount);
  const int64_t average = std::max<int64_t>(1, (index.indexedTo - index.textStart) / count);
  return index.textStart + pos - index.indexedTo < std::min(kReachBytes, kReachLines * average) ? 1 : 0;
}

int ReadLineAroundOffset(MappedLineIndex& index, int64_t pos, const std::vector<WalChunk>& chunks, int64_t* start,
                         int64_t* next, std::u16string* text) {
  if (!IsOpen(index)) return 0;
  std::lock_guard<std::mutex> lock(*index.mutex);  // a refresh may swap the mapping
  const unsigned char* v = View(index);
  const int64_t size = Size(index);
  const int64_t at = index.textStart + std::clamp<int64_t>(pos, 0, std::max<int64_t>(0, size - index.textStart));
  // Every break below indexedTo is indexed, so the line starts at the last known start or later.
  const int64_t floor = index.lineStartCount > 0 && index.lineStarts[index.lineStartCount - 1] <= at
                            ? index.lineStarts[index.lineStartCount - 1]
                            : index.textStart;
  const int64_t low = std::max(floor, at - kReachBytes), high = std::min(size, at + kReachBytes);
  int64_t s = -1, e = -1, n = 0;
  bool broken = false;  // the line ends in a break (else it runs to the text's end)
  const bool readable = Platform_Files::GuardedMappedRead([&] {
    // The breaks are the index's: an LF, a CR LF, or a CR that no LF follows (the CR of a CR LF
    // whose LF is at `at` is not a break before it).
    const int64_t stop = at > low && v[at - 1] == '\r' && at < size && v[at] == '\n' ? at - 1 : at;
    const int64_t back = FindLastLineBreak(v, low, stop);
    s = back >= 0 ? AfterLineBreak(v, back, size) : (low == floor ? floor : -1);
    const int64_t ahead = FindLineBreak(v, at, high);
    e = ahead < high ? AfterLineBreak(v, ahead, size) : (high == size ? size : -1);
    if (s < 0 || e < s) return;
    // The line's bytes, its break left out.
    n = e - s;
    broken = ahead < high;
    if (broken) n -= v[e - 1] == '\n' && n >= 2 && v[e - 2] == '\r' ? 2 : 1;
  });
  if (!readable || s < 0 || e < s) return 0;
  if (start) *start = s - index.textStart;
  if (next) *next = broken ? e - index.textStart : -1;
  if (text) *text = DecodeMappedLine(v + s, n, s, chunks.empty() ? nullptr : &chunks);
  return 1;
}

int64_t KnownLineCount(MappedLineIndex& index) {
  std::lock_guard<std::mutex> lock(*index.mutex);
  return index.complete ? -1 : std::max<int64_t>(0, index.lineStartCount - 1);
}

int BreaksAreLineFeedsOnly(MappedLineIndex& index) {
  std::lock_guard<std::mutex> lock(*index.mutex);
  return index.loneCrSeen ? 0 : index.complete ? 1 : -1;
}

int64_t IndexedPercent(MappedLineIndex& index) {
  std::lock_guard<std::mutex> lock(*index.mutex);
  return std::clamp<int64_t>(index.indexedTo * 100 / std::max<int64_t>(index.view.size, 1), 0, 100);
}

int EnsureLineIndexed(MappedLineIndex& index, int64_t line) {
  if (line < 0 || !IsOpen(index)) return 0;
  std::lock_guard<std::mutex> lock(*index.mutex);
  if (line < index.lineStartCount) return 1;
  if (index.complete) return 0;
  ScanLocked(index, Size(index), [&] { return index.lineStartCount <= line; });
  return line < index.lineStartCount ? 1 : 0;
}

int64_t GetLineStart(MappedLineIndex& index, int64_t line) {
  if (line < 0 || !EnsureLineIndexed(index, line)) return 0;
  std::lock_guard<std::mutex> lock(*index.mutex);
  return index.lineStarts[line];
}

namespace {

// The line and the start of the next one indexed, when the file has them.
bool EnsureLineAndNext(MappedLineIndex& index, int64_t line) {
  if (line < 0 || !EnsureLineIndexed(index, line)) return false;
  EnsureLineIndexed(index, line + 1);
  return true;
}

// The line's bytes in the current mapping, its break left out. Under the index's mutex: a refresh
// on another thread may cut the index or swap the mapping between the indexing and this.
bool LineBytesLocked(const MappedLineIndex& index, int64_t line, const unsigned char** bytes, int64_t* length) {
  if (line >= index.lineStartCount) return false;
  const int64_t s = index.lineStarts[line];
  const int64_t e = std::max(s, line + 1 < index.lineStartCount ? index.lineStarts[line + 1] : Size(index));
  int64_t n = e - s;
  // The break is not the line's: an LF and one CR before it, or a CR alone (inside a line every
  // CR is a break, so one at its end is).
  unsigned char tail[2] = {};
  if (n >= 1 && Platform_Files::CopyMappedBytes(tail, View(index) + e - 1, 1) && (tail[0] == '\n' || tail[0] == '\r')) {
    --n;
    if (tail[0] == '\n' && n >= 1 && Platform_Files::CopyMappedBytes(tail, View(index) + s + n - 1, 1) &&
        tail[0] == '\r')
      --n;
  }
  *bytes = View(index) + s;
  *length = std::min<int64_t>(n, 0x7FFFFFFF);
  return true;
}

}  // namespace

int GetLineBounds(MappedLineIndex& index, int64_t line, int64_t* start, int64_t* end) {
  if (!EnsureLineAndNext(index, line)) return 0;
  std::lock_guard<std::mutex> lock(*index.mutex);
  if (line >= index.lineStartCount) return 0;  // a refresh cut the index meanwhile
  const int64_t s = index.lineStarts[line];
  const int64_t e = line + 1 < index.lineStartCount ? index.lineStarts[line + 1] : Size(index);
  if (start) *start = s;
  if (end) *end = std::max(s, e);
  return 1;
}

int GetLineBytes(MappedLineIndex& index, int64_t line, const unsigned char** bytes, int64_t* length) {
  if (!EnsureLineAndNext(index, line)) return 0;
  std::lock_guard<std::mutex> lock(*index.mutex);
  const unsigned char* p = nullptr;
  int64_t n = 0;
  if (!LineBytesLocked(index, line, &p, &n)) return 0;
  if (bytes) *bytes = p;
  if (length) *length = n;
  return 1;
}

std::u16string DecodeMappedLine(const unsigned char* p, int64_t n, int64_t offset,
                                const std::vector<WalChunk>* chunks) {
  if (!p || n <= 0) return {};
  const bool cut = n > kMaxDecodedLine;
  if (cut) n = kMaxDecodedLine;
  std::string bytes(size_t(n), '\0');
  if (!Platform_Files::CopyMappedBytes(bytes.data(), p, n)) return {};
  if (chunks) {
    for (const WalChunk& c : *chunks) {
      const int64_t from = std::max(offset, c.offset), to = std::min(offset + n, c.offset + c.length);
      if (from >= to || int64_t(c.after.size()) < c.length) continue;
      std::memcpy(bytes.data() + (from - offset), c.after.data() + (from - c.offset), size_t(to - from));
    }
  }
  std::u16string text = Utf8ToUtf16(bytes);
  if (cut) text += u" \u2026[line truncated at 1 MB]";
  return text;
}

namespace {

// The line's bytes decoded, with every waiting edit that overlaps them laid over them first.
std::u16string DecodeLine(MappedLineIndex& index, int64_t line, const std::vector<WalChunk>* chunks) {
  if (!EnsureLineAndNext(index, line)) return {};
  // The bytes are copied while the mapping is held: a refresh (live tail) unmaps the old one.
  std::lock_guard<std::mutex> lock(*index.mutex);
  const unsigned char* p = nullptr;
  int64_t n = 0;
  if (!LineBytesLocked(index, line, &p, &n) || n <= 0) return {};
  return DecodeMappedLine(p, n, p - View(index), chunks);
}

}  // namespace

std::u16string GetLineText(MappedLineIndex& index, int64_t line) { return DecodeLine(index, line, nullptr); }

std::u16string GetLineTextWithChunks(MappedLineIndex& index, int64_t line, const std::vector<WalChunk>& chunks) {
  return DecodeLine(index, line, chunks.empty() ? nullptr : &chunks);
}

int64_t GetLineLength(MappedLineIndex& index, int64_t line) { return int64_t(GetLineText(index, line).size()); }

int64_t GetTextLength(const MappedLineIndex& index) { return std::max<int64_t>(0, Size(index) - index.textStart); }

int64_t LineColToPos(MappedLineIndex& index, int64_t line, int64_t column) {
  if (!IsOpen(index)) return 0;
  if (line < 0) line = 0;
  if (!EnsureLineIndexed(index, line)) {
    std::lock_guard<std::mutex> lock(*index.mutex);
    if (index.lineStartCount == 0) return 0;
    line = index.lineStartCount - 1;
  }
  const int64_t start = GetLineStart(index, line);
  const int64_t col = std::clamp<int64_t>(column, 0, GetLineLength(index, line));
  return std::clamp<int64_t>(start - index.textStart + col, 0, GetTextLength(index));
}

int64_t LineFromPos(MappedLineIndex& index, int64_t pos) {
  if (!IsOpen(index)) return 0;
  pos = std::clamp<int64_t>(pos, 0, GetTextLength(index));
  if (!IndexTo(index, index.textStart + pos)) return 0;
  std::lock_guard<std::mutex> lock(*index.mutex);
  if (index.lineStartCount <= 1) return 0;
  const int64_t target = index.textStart + pos;
  return std::max<int64_t>(0, index.lineStarts.UpperBound(target) - 1);
}

int64_t EstimateLineFromPos(MappedLineIndex& index, int64_t pos) {
  if (!IsOpen(index)) return 0;
  pos = std::clamp<int64_t>(pos, 0, GetTextLength(index));
  if (IsOffsetWithinReach(index, pos)) return LineFromPos(index, pos);
  std::lock_guard<std::mutex> lock(*index.mutex);
  const int64_t count = std::max<int64_t>(1, index.lineStartCount);
  const double average = std::max(1.0, double(std::max<int64_t>(index.indexedTo - index.textStart, 1)) / double(count));
  return count - 1 + int64_t(double(std::max<int64_t>(index.textStart + pos - index.indexedTo, 0)) / average);
}

int64_t ClampColumn(MappedLineIndex& index, int64_t pos) {
  const int64_t line = LineFromPos(index, pos);
  const int64_t column = pos - LineColToPos(index, line, 0);
  return std::clamp<int64_t>(column, 0, GetLineLength(index, line));
}

int64_t GetLineCount(MappedLineIndex& index) {
  if (!IsOpen(index)) return 1;
  IndexTo(index, Size(index));
  std::lock_guard<std::mutex> lock(*index.mutex);
  return std::max<int64_t>(1, index.lineStartCount);
}

int64_t GetDisplayLineCount(MappedLineIndex& index) {
  if (!IsOpen(index)) return 1;
  bool complete;
  int64_t count, indexedTo;
  auto read = [&] {
    std::lock_guard<std::mutex> lock(*index.mutex);
    complete = index.complete;
    count = index.lineStartCount;
    indexedTo = index.indexedTo;
  };
  read();
  if (!complete && indexedTo <= index.textStart) {
    IndexTo(index, index.textStart + 0x100000);
    read();
  }
  if (complete) return std::max<int64_t>(1, count);
  const int64_t n = std::max<int64_t>(count, 1);
  const double scanned = double(std::max<int64_t>(indexedTo - index.textStart, 1));
  const double average = std::max(1.0, scanned / double(n));
  int64_t estimate = n + int64_t(double(std::max<int64_t>(Size(index) - indexedTo, 0)) / average + 0.999);
  estimate = estimate + estimate / 5 + 64;
  return std::clamp<int64_t>(std::max(estimate, n), 1, 0x7FFFFFFF);
}

int Refresh(MappedLineIndex& index) {
  if (!IsOpen(index)) return 0;
  {
    std::lock_guard<std::mutex> scan(*index.scanMutex);  // waits for a step reading the old mapping
    std::lock_guard<std::mutex> lock(*index.mutex);
    const int64_t before = Size(index);
    if (!Platform_Files::RemapFileView(index.view)) return 0;
    index.complete = 0;
    // The file ended in a CR, which was a line's break; the LF written after it since makes the
    // two one break, whose line starts after the LF.
    unsigned char pair[2] = {};
    if (before > index.textStart && Size(index) > before && index.indexedTo == before && index.lineStartCount > 1 &&
        index.lineStarts[index.lineStartCount - 1] == before &&
        Platform_Files::CopyMappedBytes(pair, View(index) + before - 1, 2) && pair[0] == '\r' && pair[1] == '\n') {
      index.lineStarts.Truncate(index.lineStartCount - 1);
      index.lineStartCount = index.lineStarts.size();
      index.indexedTo = before - 1;
    }
    // A shorter file was cut or rewritten: what was indexed may no longer be there, so it is
    // indexed again from its start.
    if (Size(index) < index.indexedTo) {
      index.lineStarts.Truncate(1);
      index.lineStartCount = index.lineStarts.size();
      index.indexedTo = std::min(index.textStart, Size(index));
      index.loneCrSeen = 0;
    }
  }
  return IndexTo(index, Size(index));
}

}  // namespace LargeFile_Buffer

namespace {

void Post(int id, intptr_t data) { PostWorkerEvent(id, data); }

void IndexingThreadMain(MappedLineIndex* index) {
  using namespace LargeFile_Buffer;
  // The scan (and its helpers, which inherit this) must not take the cores the GUI paints with.
  Platform_Threads::LowerCurrentThreadPriority();
  std::vector<std::vector<int64_t>> parts;
  for (;;) {
    if (auto hook = G_IndexingStepHook) hook(*index);
    if (!IsOpen(*index)) break;
    int64_t target, size;
    {
      std::lock_guard<std::mutex> lock(*index->mutex);
      if (index->complete) break;
      size = std::max<int64_t>(index->view.size, 1);
      target = std::min(index->indexedTo + std::max<int64_t>(1, G_IndexingStepBytes), size);
    }
    if (!IsOpen(*index) || !IndexStepOutsideLock(*index, target, parts)) break;
    Post(kEventIndexingProgress, intptr_t(IndexedPercent(*index)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool complete;
  {
    std::lock_guard<std::mutex> lock(*index->mutex);
    complete = index->complete;
  }
  Post(complete ? kEventIndexingDone : kEventIndexingFailed, reinterpret_cast<intptr_t>(index));
}

}  // namespace

void ReleaseSessionLargeFile(EditorSession* session) {
  if (!session) return;
  if (LargeFile_Buffer::IsOpen(session->largeIndex)) LargeFile_Buffer::Close(session->largeIndex);
  session->largeFile.largeFileMode = 0;
  if (!session->source.tempDecompressedPath.empty()) unlink(session->source.tempDecompressedPath.c_str());
  session->source.tempDecompressedPath.clear();
  session->source.readsTempCopy = 0;
  session->source.compressedSourcePath.clear();
}

void StartLineIndexThread(MappedLineIndex& index) {
  if (!LargeFile_Buffer::IsOpen(index) || index.indexingThread) return;
  {
    std::lock_guard<std::mutex> lock(*index.mutex);
    if (index.complete) return;
  }
  index.indexingThread = new std::thread(IndexingThreadMain, &index);
}
