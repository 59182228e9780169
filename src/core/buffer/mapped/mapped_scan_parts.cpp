// A mapped-text scan split across cores; see mapped_scan_parts.h.
#include "core/buffer/mapped/mapped_scan_parts.h"

#include <algorithm>
#include <cstring>
#include <memory>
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
  // Each worker takes the next piece as it ends one: a worker that gets less of its core (a busy
  // machine) scans fewer pieces, where equal shares would leave the others waiting on it.
  std::atomic<int> nextPiece{0};
  const auto eachPiece = [&](const auto& scanPiece) {
    for (int k = nextPiece.fetch_add(1, std::memory_order_relaxed); k < count;
         k = nextPiece.fetch_add(1, std::memory_order_relaxed))
      scanPiece(k);
  };
  LargeFile_Buffer::RunScanParts(std::min(workers, count), [&](int) {
    ReadWindow window;
    eachPiece([&](int k) {
      ScanPart(parts[size_t(k)], lines ? &partLines[size_t(k)] : nullptr, k > 0, text, cuts[size_t(k)],
               cuts[size_t(k) + 1], file, window, cancel, progress);
    });
  });
  if (Canceled(cancel)) {
    BeginMappedScan(out, text, byteCount);
    return kPartScanCanceled;
  }

  // The join, piece by piece on the same cores: each piece's first unit and first line-start slot
  // are known from the counts of the pieces before it.
  std::vector<int64_t> base(size_t(count) + 1, 0), lineSlot(size_t(count) + 1, 0), checkpointSlot(size_t(count) + 1, 0);
  bool decided = false;
  for (int k = 0; k < count; ++k) {
    const MappedTextScan& p = parts[size_t(k)];
    base[size_t(k) + 1] = base[size_t(k)] + p.units;
    lineSlot[size_t(k) + 1] =
        lineSlot[size_t(k)] + (lines ? int64_t(partLines[size_t(k)].size()) : int64_t(p.lineStarts.size()) - (k == 0 ? 0 : 1));
    if (p.readError) out.readError = true;
    if (!p.isAscii) out.isAscii = 0;
    if (!decided && p.sawLineBreak) {
      decided = true;
      out.lineEndingKind = p.lineEndingKind;
    }
  }
  for (int k = 0; k < count; ++k) {  // checkpoints at multiples of kCheckpointUnits in [base k, base k+1)
    const int64_t first = (base[size_t(k)] + kCheckpointUnits - 1) / kCheckpointUnits;
    const int64_t end = (base[size_t(k) + 1] + kCheckpointUnits - 1) / kCheckpointUnits;
    checkpointSlot[size_t(k) + 1] = checkpointSlot[size_t(k)] + std::max<int64_t>(0, end - first);
  }
  // A later part's first line start is the one the LF ending the part before gave.
  if (lines) {
    out.lineStarts.clear();
    lines->clear();
    for (int k = 0; k < count; ++k) lines->InsertIndex(lines->size(), std::move(partLines[size_t(k)]), base[size_t(k)], 0);
  } else {
    out.lineStarts.resize(size_t(lineSlot[size_t(count)]));
  }
  out.checkpoints.resize(size_t(checkpointSlot[size_t(count)]));
  std::atomic<int> joinFailed{0};
  const bool release = file && file->fd >= 0 && file->isMapping;
  const auto joinPiece = [&](int k) {
    const MappedTextScan& p = parts[size_t(k)];
    if (!lines) {
      int64_t* to = out.lineStarts.data() + lineSlot[size_t(k)];
      for (size_t i = k == 0 ? 0 : 1; i < p.lineStarts.size(); ++i) *to++ = base[size_t(k)] + p.lineStarts[i];
    }
    int64_t* cp = out.checkpoints.data() + checkpointSlot[size_t(k)];
    if (!Platform_Files::GuardedMappedRead([&] { WritePartCheckpoints(p, cuts[size_t(k)], base[size_t(k)], cp); }))
      joinFailed = 1;
    // The piece's pages are read for the last time: each worker gives back those it joined.
    if (release) Platform_Files::ReleaseMappedRange(text + cuts[size_t(k)], text + cuts[size_t(k) + 1]);
  };
  nextPiece = 0;
  LargeFile_Buffer::RunScanParts(std::min(workers, count), [&](int) { eachPiece(joinPiece); });
  // The pages two pieces share, once both are joined.
  if (release)
    for (int k = 1; k < count; ++k) Platform_Files::ReleaseMappedPageAt(text + cuts[size_t(k)]);
  if (joinFailed) out.readError = true;
  const int64_t units = base[size_t(count)];
  out.sawLineBreak = decided;
  out.units = units;
  out.bytePos = 0;
  for (const MappedTextScan& p : parts) out.bytePos += p.bytePos;
  out.nextCheckpoint = (units + kCheckpointUnits - 1) / kCheckpointUnits * kCheckpointUnits;
  if (out.checkpoints.empty()) out.checkpoints.push_back(0);
  return kPartScanDone;
}

}  // namespace Document_Core
