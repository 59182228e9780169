// A mapped-text scan split across cores; see mapped_scan_parts.h.
#include "core/buffer/mapped/mapped_scan_parts.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string.h>
#include <vector>

#include "core/buffer/scan_parts.h"
#include "core/text/text_utf.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/mapped_file.h"

namespace Document_Core {
namespace {

bool Canceled(const std::atomic<int>* cancel) { return cancel && cancel->load(std::memory_order_relaxed) != 0; }

// Part starts: 0, then the byte after the first LF at or past each even share of the text.
// False when the pages went away while looking.
bool CutAfterLineFeeds(const unsigned char* text, int64_t n, int count, std::vector<int64_t>& cuts) {
  cuts.assign(1, 0);
  return Platform_Files::GuardedMappedRead([&] {
    for (int k = 1; k < count; ++k) {
      const int64_t from = std::max(LargeFile_Buffer::ScanPartStart(0, n, k, count), cuts.back());
      if (from >= n) break;
      const void* lf = std::memchr(text + from, '\n', size_t(n - from));
      if (!lf) break;
      const int64_t cut = static_cast<const unsigned char*>(lf) - text + 1;
      if (cut >= n) break;
      if (cut > cuts.back()) cuts.push_back(cut);
    }
  });
}

// Where a part's line starts go: its flat list, or, step by step, the blocks of an index of its
// own (built on the part's thread, so the join only moves blocks, and no list of all the part's
// starts is ever held or copied). A part after the first leaves its first start (0) out: it is
// the start the part before gave.
struct PartLines {
  LineStartIndex* index = nullptr;
  bool skipFirst = false;
  bool flushed = false;
  void Step(MappedTextScan& part, size_t before, MappedScanProgress* progress) {
    if (progress) progress->lineBreaks.fetch_add(int64_t(part.lineStarts.size() - before), std::memory_order_relaxed);
    if (!index) return;
    index->AppendShifted(static_cast<const std::vector<int64_t>&>(part.lineStarts), skipFirst && !flushed ? 1 : 0, 0);
    flushed = true;
    part.lineStarts.clear();
  }
};

// The room a worker reads the file into, made at its first read and kept for all its pieces.
struct ReadWindow {
  int64_t bytes = std::max<int64_t>(1, G_MappedScanReadWindowBytes);
  std::unique_ptr<unsigned char[]> room;
  unsigned char* get() {
    if (!room) room.reset(new (std::nothrow) unsigned char[size_t(bytes)]);
    return room.get();
  }
  explicit operator bool() { return get() != nullptr; }
};

// Scans bytes [done, end) of the part through the mapping.
void ScanMappedRest(MappedTextScan& part, const unsigned char* text, int64_t from, int64_t to, PartLines& lines,
                    const std::atomic<int>* cancel, MappedScanProgress* progress) {
  part.text = text + from;
  part.byteCount = to - from;
  while (!part.Done() && !Canceled(cancel)) {
    const int64_t before = part.bytePos;
    const size_t count = part.lineStarts.size();
    StepMappedScan(part, kPartScanStepBytes);
    if (progress) progress->bytes.fetch_add(part.bytePos - before, std::memory_order_relaxed);
    lines.Step(part, count, progress);
  }
}

// Scans the part as read from the file into a window of its own, a run of whole lines at a time
// (so no window ends inside a UTF-8 sequence or between a CR and its LF, and the scan's look at
// the byte after a block never leaves it). The scan's positions are the part's: each window's
// checkpoints move by where it began. A line longer than the window, or a window that is not
// ASCII, sends the rest of the part to the mapping. A read that comes short (the file was cut) is
// the scan's read error.
void ScanReadPart(MappedTextScan& part, const unsigned char* text, int64_t from, int64_t to,
                  const MappedTextSource& file, ReadWindow& window, PartLines& lines, const std::atomic<int>* cancel,
                  MappedScanProgress* progress) {
  const int64_t windowBytes = window.bytes;
  int64_t done = 0;
  const int64_t length = to - from;
  while (window && done < length && !Canceled(cancel)) {
    const int64_t want = std::min(windowBytes, length - done);
    if (Platform_Files::PreadUpTo(file.fd, window.get(), size_t(want), off_t(file.offset + from + done)) != want) {
      part.readError = true;
      break;
    }
    int64_t use = want;
    if (done + want < length) {
      const void* lf = memrchr(window.get(), '\n', size_t(want));
      if (!lf) break;  // a line longer than the window
      use = static_cast<const unsigned char*>(lf) - window.get() + 1;
    }
    const size_t count = part.lineStarts.size(), checkpoints = part.checkpoints.size();
    part.text = window.get();
    part.byteCount = use;
    part.bytePos = 0;
    StepMappedScan(part, 0);
    for (size_t k = checkpoints; k < part.checkpoints.size(); ++k) part.checkpoints[k] += done;
    done += use;
    if (progress) progress->bytes.fetch_add(use, std::memory_order_relaxed);
    lines.Step(part, count, progress);
    // Text that is not ASCII has its checkpoints walked through the mapping at the join, and
    // those walks map nearly every page anyway: the rest of the part is cheaper read there than
    // copied first.
    if (!part.isAscii) break;
  }
  part.bytePos = done;
  if (!part.readError && done < length && !Canceled(cancel))
    return ScanMappedRest(part, text, from, to, lines, cancel, progress);
  part.text = text + from;
  part.byteCount = length;
}

// Scanned in a scan of this thread's own, moved out at the end: the parts' scans stand side by
// side, and the line starts written at every line would share cache lines between the threads.
void ScanPart(MappedTextScan& result, LineStartIndex* index, bool skipFirst, const unsigned char* text, int64_t from,
              int64_t to, const MappedTextSource* file, ReadWindow& window, const std::atomic<int>* cancel,
              MappedScanProgress* progress) {
  MappedTextScan part;
  BeginMappedScan(part, text + from, to - from);
  part.checkpointUnits = kPartMarkUnits;
  // Room for lines of 64 bytes on average at once (untouched room costs no memory), so the list
  // is seldom copied while it grows: for the whole part, or for one step of it.
  const int64_t step = std::max(G_MappedScanReadWindowBytes, kPartScanStepBytes);
  part.lineStarts.reserve(size_t((index ? std::min(step, to - from) : to - from) / 64) + 16);
  // A part has no more units than bytes, so its marks never outgrow this room: the list is never
  // copied while it grows, and each of its pages is written once.
  part.checkpoints.reserve(size_t((to - from) / kPartMarkUnits) + 2);
  PartLines lines{index, skipFirst};
  if (file && file->fd >= 0) ScanReadPart(part, text, from, to, *file, window, lines, cancel, progress);
  else ScanMappedRest(part, text, from, to, lines, cancel, progress);
  lines.Step(part, part.lineStarts.size(), nullptr);  // what no step took (an empty text's first start)
  result = std::move(part);
}

// The part mark at or below local unit `local` of a part as a walk's start: a sequence start and
// its unit. Reads the bytes (call it inside the guard).
MappedLocateCache PartMarkBelow(const MappedTextScan& part, int64_t local) {
  const size_t j = size_t(local / kPartMarkUnits);
  MappedLocateCache from{int64_t(j) * kPartMarkUnits, j < part.checkpoints.size() ? part.checkpoints[j] : 0};
  if (from.byte >= 2 && Utf8SequenceLength(part.text, from.byte - 2, part.byteCount) == 4) {
    from.byte -= 2;  // the mark stands for the second half of this pair
    from.unit -= 1;
  }
  return from;
}

// Checkpoints a walk asks for the bytes of ahead of its own: the walks start far apart, each at
// bytes no longer in the cache, so their misses are taken together instead of one after another.
inline constexpr int64_t kWalksAhead = 8;
// The bytes a walk reads from its mark at most, in most text (fewer than kPartMarkUnits units).
inline constexpr int64_t kWalkBytesAhead = 320;

// The document checkpoints that fall in a part whose first unit is `base`: each from the part's
// nearest mark below it. Reads the bytes (call it inside the guard).
void WritePartCheckpoints(const MappedTextScan& part, int64_t partStart, int64_t base, int64_t* out) {
  const int64_t end = base + part.units;
  const int64_t first = (base + kCheckpointUnits - 1) / kCheckpointUnits * kCheckpointUnits;
  for (int64_t g = first; g < end; g += kCheckpointUnits) {
    const int64_t local = g - base;
    if (part.isAscii) {
      *out++ = partStart + local;
      continue;
    }
    const int64_t ahead = local + kWalksAhead * kCheckpointUnits;
    if (ahead < part.units) {
      const size_t j = size_t(ahead / kPartMarkUnits);
      if (j < part.checkpoints.size())
        for (int64_t b = part.checkpoints[j] - 2; b < part.checkpoints[j] + kWalkBytesAhead; b += 64)
          __builtin_prefetch(part.text + std::clamp<int64_t>(b, 0, part.byteCount - 1));
    }
    const MappedLocateCache from = PartMarkBelow(part, local);
    *out++ = partStart + (part.illFormed
                              ? MappedCheckpointByte(part.text, part.byteCount, from.byte, local - from.unit)
                              : WellFormedCheckpointByte(part.text, part.byteCount, from.byte, local - from.unit));
  }
}

}  // namespace

int ScanPieceCount(int64_t byteCount, int partCount) {
  if (partCount <= 1) return 1;
  const int64_t pieces = byteCount / std::max<int64_t>(1, G_ScanPieceMinBytes);
  return int(std::clamp<int64_t>(pieces, partCount, int64_t(partCount) * kPiecesPerPart));
}

namespace {

// The pieces' order as their scans end: a piece can be joined once every piece before it is
// scanned (its first unit and first checkpoint slot are then known), so the join runs beside
// the scans of the later pieces, on the same workers, instead of in a round of its own that would
// wake every worker a second time (on a busy machine each wake-up may wait for a core).
class JoinFrontier {
 public:
  explicit JoinFrontier(const std::vector<MappedTextScan>& parts)
      : parts_(parts), scanned_(parts.size(), 0), base_(parts.size() + 1, 0), slot_(parts.size() + 1, 0) {}

  // Piece k is scanned: the pieces joinable grow by the run of scanned pieces it completes.
  void Scanned(int k) {
    std::lock_guard<std::mutex> lock(mutex_);
    scanned_[size_t(k)] = 1;
    const int before = known_;
    while (size_t(known_) < parts_.size() && scanned_[size_t(known_)]) {
      const size_t at = size_t(known_);
      base_[at + 1] = base_[at] + parts_[at].units;
      // Checkpoints at the multiples of kCheckpointUnits in [base at, base at + 1).
      const int64_t first = (base_[at] + kCheckpointUnits - 1) / kCheckpointUnits;
      const int64_t end = (base_[at + 1] + kCheckpointUnits - 1) / kCheckpointUnits;
      slot_[at + 1] = slot_[at] + std::max<int64_t>(0, end - first);
      ++known_;
    }
    if (known_ != before) ready_.notify_all();
  }

  // The next piece to join, or -1 when none is left. With `wait`, waits for one while pieces are
  // still being scanned (a worker with nothing left to scan); without, answers -1 at once.
  int NextToJoin(bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (joinNext_ < known_) return joinNext_++;
      if (!wait || size_t(known_) == parts_.size()) return -1;
      ready_.wait(lock);
    }
  }

  int64_t Base(int k) const { return base_[size_t(k)]; }  // read once piece k is handed out
  int64_t Slot(int k) const { return slot_[size_t(k)]; }

 private:
  const std::vector<MappedTextScan>& parts_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<char> scanned_;
  std::vector<int64_t> base_, slot_;  // each piece's first unit and first document checkpoint slot
  int known_ = 0;                     // pieces 0 .. known_ - 1 are scanned
  int joinNext_ = 0;
};

}  // namespace

int ScanMappedTextInParts(const unsigned char* text, int64_t byteCount, int partCount, MappedTextScan& out,
                          const std::atomic<int>* cancel, MappedScanProgress* progress, LineStartIndex* lines,
                          const MappedTextSource* file) {
  BeginMappedScan(out, text, byteCount);
  byteCount = out.byteCount;
  std::vector<int64_t> cuts;
  const int workers = std::max(1, partCount);
  if (!CutAfterLineFeeds(text, byteCount, ScanPieceCount(byteCount, workers), cuts)) {
    out.readError = true;
    return kPartScanDone;
  }
  const int count = int(cuts.size());
  cuts.push_back(byteCount);
  std::vector<MappedTextScan> parts(static_cast<size_t>(count));
  std::vector<LineStartIndex> partLines(lines ? size_t(count) : 0);
  // A text has no more units than bytes: room for every checkpoint it can hold, cut to those it
  // holds at the end.
  out.checkpoints.resize(size_t(byteCount / kCheckpointUnits) + 2);
  JoinFrontier frontier(parts);
  std::atomic<int> joinFailed{0};
  const bool release = file && file->fd >= 0 && file->isMapping;
  const auto joinPiece = [&](int k) {
    if (Canceled(cancel)) return;
    MappedTextScan& p = parts[size_t(k)];
    int64_t* cp = out.checkpoints.data() + frontier.Slot(k);
    if (!Platform_Files::GuardedMappedRead([&] { WritePartCheckpoints(p, cuts[size_t(k)], frontier.Base(k), cp); }))
      joinFailed = 1;
    // The piece's marks (and its room for line starts, which went to its index) are done with:
    // freed now, the pieces still to scan take their memory over instead of faulting in fresh.
    std::vector<int64_t>().swap(p.checkpoints);
    if (lines) std::vector<int64_t>().swap(p.lineStarts);
    // The piece's pages are read for the last time: each worker gives back those it joined.
    if (release) Platform_Files::ReleaseMappedRange(text + cuts[size_t(k)], text + cuts[size_t(k) + 1]);
  };
  // Each worker takes the next piece as it ends one: a worker that gets less of its core (a busy
  // machine) scans fewer pieces, where equal shares would leave the others waiting on it. After
  // each piece it joins those the pieces before let it; with none left to scan, it joins on.
  std::atomic<int> nextPiece{0};
  LargeFile_Buffer::RunScanParts(std::min(workers, count), [&](int) {
    ReadWindow window;
    for (int k = nextPiece.fetch_add(1, std::memory_order_relaxed); k < count;
         k = nextPiece.fetch_add(1, std::memory_order_relaxed)) {
      ScanPart(parts[size_t(k)], lines ? &partLines[size_t(k)] : nullptr, k > 0, text, cuts[size_t(k)],
               cuts[size_t(k) + 1], file, window, cancel, progress);
      frontier.Scanned(k);
      for (int j = frontier.NextToJoin(false); j >= 0; j = frontier.NextToJoin(false)) joinPiece(j);
    }
    for (int j = frontier.NextToJoin(true); j >= 0; j = frontier.NextToJoin(true)) joinPiece(j);
  });
  if (Canceled(cancel)) {
    BeginMappedScan(out, text, byteCount);
    return kPartScanCanceled;
  }
  // The pages two pieces share, once both are joined.
  if (release)
    for (int k = 1; k < count; ++k) Platform_Files::ReleaseMappedPageAt(text + cuts[size_t(k)]);
  if (joinFailed) out.readError = true;
  out.checkpoints.resize(size_t(frontier.Slot(count)));

  bool decided = false;
  for (const MappedTextScan& p : parts) {
    if (p.readError) out.readError = true;
    if (!p.isAscii) out.isAscii = 0;
    if (!decided && p.sawLineBreak) {
      decided = true;
      out.lineEndingKind = p.lineEndingKind;
    }
  }
  // A later piece's first line start is the one the LF ending the piece before gave.
  out.lineStarts.clear();
  if (lines) {
    lines->clear();
    for (int k = 0; k < count; ++k)
      lines->InsertIndex(lines->size(), std::move(partLines[size_t(k)]), frontier.Base(k), 0);
  } else {
    size_t total = 0;
    for (int k = 0; k < count; ++k) total += parts[size_t(k)].lineStarts.size() - (k == 0 ? 0 : 1);
    out.lineStarts.reserve(total);
    for (int k = 0; k < count; ++k) {
      const MappedTextScan& p = parts[size_t(k)];
      for (size_t i = k == 0 ? 0 : 1; i < p.lineStarts.size(); ++i)
        out.lineStarts.push_back(frontier.Base(k) + p.lineStarts[i]);
    }
  }
  const int64_t units = frontier.Base(count);
  out.sawLineBreak = decided;
  out.units = units;
  out.bytePos = 0;
  for (const MappedTextScan& p : parts) out.bytePos += p.bytePos;
  out.nextCheckpoint = (units + kCheckpointUnits - 1) / kCheckpointUnits * kCheckpointUnits;
  if (out.checkpoints.empty()) out.checkpoints.push_back(0);
  return kPartScanDone;
}

}  // namespace Document_Core
