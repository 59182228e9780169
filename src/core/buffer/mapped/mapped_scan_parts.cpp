// A mapped-text scan split across cores; see mapped_scan_parts.h.
#include "core/buffer/mapped/mapped_scan_parts.h"

#include <cstring>
#include <vector>

#include "core/buffer/scan_parts.h"
#include "core/text/text_utf.h"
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

// Scanned in a scan of this thread's own, moved out at the end: the parts' scans stand side by
// side, and the line starts written at every line would share cache lines between the threads.
void ScanPart(MappedTextScan& result, const unsigned char* text, int64_t from, int64_t to,
              const std::atomic<int>* cancel, MappedScanProgress* progress) {
  MappedTextScan part;
  BeginMappedScan(part, text + from, to - from);
  part.checkpointUnits = kPartMarkUnits;
  // Room for lines of 64 bytes on average at once (untouched room costs no memory), so the list
  // is seldom copied while it grows.
  part.lineStarts.reserve(size_t((to - from) / 64) + 16);
  while (!part.Done() && !Canceled(cancel)) {
    const int64_t before = part.bytePos;
    const size_t lines = part.lineStarts.size();
    StepMappedScan(part, kPartScanStepBytes);
    if (progress) {
      progress->bytes.fetch_add(part.bytePos - before, std::memory_order_relaxed);
      progress->lineBreaks.fetch_add(int64_t(part.lineStarts.size() - lines), std::memory_order_relaxed);
    }
  }
  result = std::move(part);
}

// The document checkpoints that fall in a part whose first unit is `base`: each from the part's
// nearest mark below it. Reads the bytes (call it inside the guard).
void WritePartCheckpoints(const MappedTextScan& part, int64_t partStart, int64_t base, int64_t* out) {
  const int64_t end = base + part.units;
  for (int64_t g = (base + kCheckpointUnits - 1) / kCheckpointUnits * kCheckpointUnits; g < end; g += kCheckpointUnits) {
    const int64_t local = g - base;
    if (part.isAscii) {
      *out++ = partStart + local;
      continue;
    }
    const size_t j = size_t(local / kPartMarkUnits);
    MappedLocateCache from{int64_t(j) * kPartMarkUnits, j < part.checkpoints.size() ? part.checkpoints[j] : 0};
    if (from.byte >= 2 && Utf8SequenceLength(part.text, from.byte - 2, part.byteCount) == 4) {
      from.byte -= 2;  // the mark stands for the second half of this pair
      from.unit -= 1;
    }
    *out++ = partStart + MappedCheckpointByte(part.text, part.byteCount, from.byte, local - from.unit);
  }
}

}  // namespace

int ScanMappedTextInParts(const unsigned char* text, int64_t byteCount, int partCount, MappedTextScan& out,
                          const std::atomic<int>* cancel, MappedScanProgress* progress, LineStartIndex* lines) {
  BeginMappedScan(out, text, byteCount);
  byteCount = out.byteCount;
  std::vector<int64_t> cuts;
  if (!CutAfterLineFeeds(text, byteCount, std::max(1, partCount), cuts)) {
    out.readError = true;
    return kPartScanDone;
  }
  const int count = int(cuts.size());
  cuts.push_back(byteCount);
  std::vector<MappedTextScan> parts(static_cast<size_t>(count));
  LargeFile_Buffer::RunScanParts(count, [&](int k) {
    ScanPart(parts[size_t(k)], text, cuts[size_t(k)], cuts[size_t(k) + 1], cancel, progress);
  });
  if (Canceled(cancel)) {
    BeginMappedScan(out, text, byteCount);
    return kPartScanCanceled;
  }

  // The join, part by part on the same cores: each part's first unit and first line-start slot
  // are known from the counts of the parts before it.
  std::vector<int64_t> base(size_t(count) + 1, 0), lineSlot(size_t(count) + 1, 0), checkpointSlot(size_t(count) + 1, 0);
  bool decided = false;
  for (int k = 0; k < count; ++k) {
    const MappedTextScan& p = parts[size_t(k)];
    base[size_t(k) + 1] = base[size_t(k)] + p.units;
    lineSlot[size_t(k) + 1] = lineSlot[size_t(k)] + int64_t(p.lineStarts.size()) - (k == 0 ? 0 : 1);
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
    for (int k = 0; k < count; ++k)
      lines->AppendShifted(std::move(parts[size_t(k)].lineStarts), k == 0 ? 0 : 1, base[size_t(k)]);
  } else {
    out.lineStarts.resize(size_t(lineSlot[size_t(count)]));
  }
  out.checkpoints.resize(size_t(checkpointSlot[size_t(count)]));
  std::atomic<int> joinFailed{0};
  LargeFile_Buffer::RunScanParts(count, [&](int k) {
    const MappedTextScan& p = parts[size_t(k)];
    if (!lines) {
      int64_t* to = out.lineStarts.data() + lineSlot[size_t(k)];
      for (size_t i = k == 0 ? 0 : 1; i < p.lineStarts.size(); ++i) *to++ = base[size_t(k)] + p.lineStarts[i];
    }
    int64_t* cp = out.checkpoints.data() + checkpointSlot[size_t(k)];
    if (!Platform_Files::GuardedMappedRead([&] { WritePartCheckpoints(p, cuts[size_t(k)], base[size_t(k)], cp); }))
      joinFailed = 1;
  });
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
