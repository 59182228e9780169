// One scan of mapped UTF-8 text split across cores, giving exactly the tables of a single
// MappedTextScan pass (core/buffer/mapped/mapped_text.h): the line starts, the checkpoints, the unit
// count, the first line break's kind and the ASCII flag.
//
// The text is cut into parts just after a line feed, so no part begins inside a UTF-8 sequence
// or between a CR and its LF. Each part is scanned on its own with checkpoints every
// kPartMarkUnits units of the part; once the unit counts of the parts before it are known, a
// part's document checkpoints (every kCheckpointUnits units of the whole text) are found by a
// walk of fewer than kPartMarkUnits units from the nearest mark, so the bytes are scanned once
// and a few per cent of them are read a second time, never the whole.
//
// Threads: ScanMappedTextInParts runs one worker per part, the first on the calling thread and
// the others on helpers (core/buffer/scan_parts.h), and returns when all have ended. The text is
// cut into more pieces than there are workers, and each worker takes the next piece when it is
// done with one. The cancel flag, the progress counter and the next piece are the only state
// shared while it runs; every read of the bytes is guarded.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/buffer/line_start_index.h"
#include "core/buffer/mapped/mapped_text.h"

namespace Document_Core {

inline constexpr int64_t kPartMarkUnits = 256;
// Bytes a part scans between two looks at the cancel flag.
inline constexpr int64_t kPartScanStepBytes = int64_t(1) << 18;

// What a running scan has done so far, readable from any thread.
struct MappedScanProgress {
  std::atomic<int64_t> bytes{0};
  std::atomic<int64_t> lineBreaks{0};
};

enum PartScanResult : int { kPartScanDone = 1, kPartScanCanceled = 0 };

// The window each part reads its file through (tests make it small).
inline int64_t G_MappedScanReadWindowBytes = int64_t(256) << 10;

// A scan in parts cuts its text into up to kPiecesPerPart pieces per part, none (but the parts
// themselves) below G_ScanPieceMinBytes, which that many workers take one after another.
inline constexpr int kPiecesPerPart = 8;
inline int64_t G_ScanPieceMinBytes = int64_t(1) << 20;
// The number of pieces for `byteCount` bytes scanned by `partCount` workers.
int ScanPieceCount(int64_t byteCount, int partCount);

// The file a mapped text is mapped from: its descriptor, the file offset of the text's first
// byte, and whether the text is the file's own read-only mapping (not a copy of its bytes), whose
// pages the scan may give back.
struct MappedTextSource {
  int fd = -1;
  int64_t offset = 0;
  bool isMapping = false;
};

// Scans [text, text + byteCount) on `partCount` workers (at least 1), in up to kPiecesPerPart
// pieces each (fewer when the text has too few line feeds to cut it), into `out`, which ends as
// BeginMappedScan + StepMappedScan to the end would leave it (out.readError set when the pages
// went away). `cancel`, when given, is
// polled every kPartScanStepBytes bytes of each piece; `progress`, when given, grows by the bytes
// scanned and the line breaks found. kPartScanCanceled leaves `out` empty. With `lines` the line
// starts go there instead of into out.lineStarts (left empty), each piece's as soon as it is
// joined, so the pieces and a flat copy never stand side by side. With `file` the pieces read their
// bytes from it through small windows of their own rather than through the mapping: touching
// every page of a mapping costs its page-table entries at the scan and again when it is unmapped,
// and keeps the whole file resident; read, the mapping's pages come in only as they are shown.
// A piece whose text is not ASCII reads on through the mapping (the join reads its pages again);
// when the source is the text's mapping, each piece gives back the pages it mapped once joined,
// on the core that joined it, so neither the pages nor the cost of unmapping them are left to one
// thread.
int ScanMappedTextInParts(const unsigned char* text, int64_t byteCount, int partCount, MappedTextScan& out,
                          const std::atomic<int>* cancel = nullptr, MappedScanProgress* progress = nullptr,
                          LineStartIndex* lines = nullptr, const MappedTextSource* file = nullptr);

}  // namespace Document_Core
