// The line index built as it is asked for (see lazy_line_index.h).
#include "core/buffer/mapped/lazy_line_index.h"

#include <algorithm>
#include <utility>

#include "core/buffer/mapped/mapped_scan_parts.h"
#include "core/buffer/piece_table.h"
#include "core/buffer/scan_parts.h"
#include "platform/os/files/mapped_file.h"

namespace Document_Core {

void LazyLineScanDeleter::operator()(LazyLineScan* scan) const { delete scan; }

namespace {

// The first extension reads this much; each one after it twice as much, up to the bound, so a
// run that reads a few lines scans a few pages and one that reads on is not slowed by the steps.
constexpr int64_t kFirstStepBytes = int64_t(64) << 10;
constexpr int64_t kLargestStepBytes = int64_t(8) << 20;

// The table's piece and length while the index is pending: an upper bound on the units.
void SetPendingLength(PieceTable& pt, const MappedTextScan& prefix) {
  const int64_t bound = prefix.units + (prefix.byteCount - prefix.bytePos);
  pt.length = pt.charTotal = bound;
  pt.pieces.clear();
  if (bound > 0) pt.pieces.push_back(Piece{kSourceOriginal, 0, bound});
}

// Takes the tables of a scan of the whole text over.
void Adopt(PieceTable& pt, MappedTextScan& scan, LineStartIndex&& lines) {
  pt.lineStarts = std::move(lines);
  pt.length = pt.charTotal = scan.units;
  pt.pieces.clear();
  if (pt.length > 0) pt.pieces.push_back(Piece{kSourceOriginal, 0, pt.length});
  pt.lineEndingKind = scan.lineEndingKind;
  pt.isAscii = scan.isAscii;
  if (scan.readError) pt.mappedReadError = 1;
  SetCharCheckpoints(pt, std::move(scan.checkpoints));
  SyncLineArray(pt);
}

// Calls the table's gate, once: true when it replaced the table (its lazy index is gone then).
bool PassGate(PieceTable& pt) {
  if (!pt.lazyScan || !pt.lazyScan->gate) return false;
  const LazyIndexGate gate = std::move(pt.lazyScan->gate);
  pt.lazyScan->gate = nullptr;
  return gate(pt);
}

// The prefix scan one step further: its new line starts join the table's index. The step's bytes
// are scanned before the gate is asked (if they are the first that are not ASCII), but nothing of
// them is in the table before it answers.
void ExtendPrefix(PieceTable& pt, LazyLineScan& lazy) {
  MappedTextScan& prefix = lazy.prefix;
  StepMappedScan(prefix, lazy.prefixStep);
  if (!prefix.isAscii && PassGate(pt)) return;  // `lazy` went with the table's old text
  lazy.prefixStep = std::min(kLargestStepBytes, lazy.prefixStep * 2);
  pt.lineStarts.AppendShifted(prefix.lineStarts, 0, 0);
  prefix.lineStarts.clear();  // the scan only appends to it
  pt.isAscii = prefix.isAscii;
  pt.lineEndingKind = prefix.lineEndingKind;
  SetCharCheckpoints(pt, prefix.checkpoints);
  SyncLineArray(pt);
  SetPendingLength(pt, prefix);
}

// The prefix scan reached the end (or a read error): its tables are the whole.
void FinishFromPrefix(PieceTable& pt) {
  std::unique_ptr<LazyLineScan, LazyLineScanDeleter> lazy = std::move(pt.lazyScan);
  MappedTextScan& prefix = lazy->prefix;
  pt.length = pt.charTotal = prefix.units;
  pt.pieces.clear();
  if (pt.length > 0) pt.pieces.push_back(Piece{kSourceOriginal, 0, pt.length});
  if (prefix.readError) pt.mappedReadError = 1;
  SetCharCheckpoints(pt, std::move(prefix.checkpoints));
  SyncLineArray(pt);
}

}  // namespace

void BeginLazyLineIndex(PieceTable& pt) {
  pt.lineStarts.assign(1, 0);
  SyncLineArray(pt);
  SetCharCheckpoints(pt, {0});
  const unsigned char* text = MappedTextBytes(pt);
  const int64_t bytes = MappedTextByteCount(pt);
  auto* lazy = new LazyLineScan;
  pt.lazyScan.reset(lazy);
  BeginMappedScan(lazy->prefix, text, bytes);
  lazy->prefix.lineStarts.clear();  // its first start (0) is the table's already
  lazy->prefixStep = kFirstStepBytes;
  SetPendingLength(pt, lazy->prefix);
  pt.modified = 0;
  pt.typingRun = 0;
  if (bytes <= 0 || !text) FinishFromPrefix(pt);
}

bool LineIndexHolds(const PieceTable& table, int64_t line) {
  if (line < 0) return false;
  PieceTable& pt = const_cast<PieceTable&>(table);  // the index grows under a const read, as the caches do
  // Known when the line after it has its start, or the index is whole.
  while (pt.lazyScan && int64_t(pt.lineStarts.size()) <= line + 1) {
    if (pt.lazyScan->prefix.Done()) {
      FinishFromPrefix(pt);
      break;
    }
    ExtendPrefix(pt, *pt.lazyScan);
  }
  return line < std::max<int64_t>(1, pt.lineCount);  // the count so far (past the line), or the whole
}

int64_t IndexedUnits(const PieceTable& pt) { return pt.lazyScan ? pt.lazyScan->prefix.units : pt.length; }

void CompleteLineIndexNow(const PieceTable& table) {
  PieceTable& pt = const_cast<PieceTable&>(table);
  if (!pt.lazyScan) return;
  if (pt.lazyScan->prefix.Done()) return FinishFromPrefix(pt);
  if (PassGate(pt)) return;
  // The whole text in parts across cores, from its start: the indexed part is what a script read
  // line by line before it asked for the whole, a small share of it as a rule.
  std::unique_ptr<LazyLineScan, LazyLineScanDeleter> lazy = std::move(pt.lazyScan);
  const unsigned char* text = MappedTextBytes(pt);
  const int64_t bytes = MappedTextByteCount(pt);
  const bool mapping = pt.map.mappingHandle == 1;
  const MappedTextSource file{mapping ? pt.map.fileHandle : -1, pt.textStart, mapping};
  ScanMappedTextInParts(text, bytes, LargeFile_Buffer::ScanPartCount(bytes), lazy->whole, nullptr, nullptr,
                        &lazy->wholeLines, &file);
  if (lazy->whole.readError) {
    // The file went short under the scan: the index ends where the bytes could be read.
    pt.lazyScan = std::move(lazy);
    while (!pt.lazyScan->prefix.Done()) ExtendPrefix(pt, *pt.lazyScan);
    return FinishFromPrefix(pt);
  }
  Adopt(pt, lazy->whole, std::move(lazy->wholeLines));
}

void SetLazyIndexGate(PieceTable& pt, LazyIndexGate gate) {
  if (pt.lazyScan) pt.lazyScan->gate = std::move(gate);
}

void StopLineIndexScan(PieceTable& pt) { pt.lazyScan.reset(); }

}  // namespace Document_Core
