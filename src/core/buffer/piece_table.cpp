// Piece table: the pieces, the edits and the line index of one document.
//
// Invariants, after every public operation (tests cite them by number):
//  1. The sum of the piece lengths equals `length`; no piece has length <= 0.
//  2. Every piece lies inside its source: an add piece inside one chunk of `addBuffer`, an original piece
//     inside `originalText` or inside the mapped text's `charTotal` units.
//  3. `lineStarts` is ascending, begins with 0, and `lineCount` equals its size (>= 1 once the
//     table is initialised).
//  4. Line starts always agree with the text: there is one start after every line break and no
//     other start besides 0. A line break is an LF, or a CR that a mapped scan found without an
//     LF after it (a "CR break"). Edits only ever create LF breaks; a CR break lives as long as
//     its CR stays in the document (text inserted after it does not end it, deleting the CR
//     does), and undoing the deletion of a CR break brings it back.
//  5. `generation` grows by one for every change of content, every reset and every restore;
//     nothing else changes it.
//  6. An empty insert, an empty deletion and a replacement by identical text change nothing:
//     no generation bump, no undo record, no change of the modified flag.
#include "core/buffer/piece_table.h"

#include <algorithm>
#include <atomic>

#include "core/buffer/mapped/lazy_line_index.h"
#include "core/buffer/mapped/mapped_scan_parts.h"
#include "core/buffer/mapped/mapped_text.h"
#include "core/buffer/scan_parts.h"
#include "core/text/text_utf.h"
#include "core/buffer/undo/undo_history.h"
#include "core/buffer/undo/undo_snapshots.h"

namespace Document_Core {
namespace {

// Index of the first piece whose end is >= pos, and its start offset; pieces.size() when none.
size_t FindPieceEndingAtOrAfter(const PieceTable& pt, int64_t pos, int64_t& cum) {
  return pt.pieces.FindEndingAtOrAfter(pos, cum);
}

// Cuts [pos, end) out of the pieces; `middle` (when given) goes right after the left part of
// the first piece that overlaps the range (at the end when none does).
void SpliceRange(PieceTable& pt, int64_t pos, int64_t end, const Piece* middle) {
  const size_t n = pt.pieces.size();
  int64_t c = 0;
  size_t j = FindPieceEndingAtOrAfter(pt, pos, c);
  auto it = pt.pieces.IteratorAt(j);
  if (j < n && c + it->length == pos) {  // ends at pos: no overlap
    c += it->length;
    ++it;
    ++j;
  }
  Piece parts[3];
  size_t count = 0;
  if (j < n && pos - c > 0) parts[count++] = Piece{it->source, it->start, pos - c};
  if (middle) parts[count++] = *middle;
  size_t k = j;
  for (int64_t ck = c; k < n && ck < end; ++k, ++it) {
    const Piece& p = *it;
    const int64_t pe = ck + p.length;
    if (pe > end) parts[count++] = Piece{p.source, p.start + p.length - (pe - end), pe - end};
    ck = pe;
  }
  pt.pieces.Replace(j, k - j, parts, count);
}

// Length of a line's text without its break (LF, CR LF, or a lone CR).
int64_t LineTextLength(const PieceTable& pt, int64_t line, int64_t& start) {
  if (pt.lazyScan && (line < 0 || !LineIndexHolds(pt, line))) CompleteLineIndex(pt);
  start = GetLineStart(pt, line);
  const int64_t count = pt.lineCount <= 0 ? 1 : pt.lineCount;  // whole, or past the line
  int64_t clamped = line < 0 ? 0 : (line >= count ? count - 1 : line);
  int64_t end = clamped + 1 < int64_t(pt.lineStarts.size()) ? pt.lineStarts[size_t(clamped + 1)] : pt.length;
  if (end < start) end = start;
  const int64_t tailFrom = std::max(start, end - 2);
  const std::u16string tail = GetText(pt, tailFrom, end - tailFrom);
  int64_t n = end - start;
  size_t t = tail.size();
  if (t > 0 && tail[t - 1] == u'\n') {
    --n;
    --t;
  }
  if (t > 0 && tail[t - 1] == u'\r') --n;
  return n;
}

std::string EscapeForDump(const std::u16string& s, size_t limit = 160) {
  std::string out;
  const std::u16string head = s.substr(0, limit);
  for (char16_t c : head) {
    if (c == u'\n') out += "\\n";
    else if (c == u'\r') out += "\\r";
    else if (c == u'"') out += "\\\"";
    else if (c == u'\\') out += "\\\\";
    else if (c >= 0x20 && c < 0x7F) out += char(c);
    else {
      static const char hex[] = "0123456789ABCDEF";
      out += "\\u";
      for (int sh = 12; sh >= 0; sh -= 4) out += hex[(c >> sh) & 0xF];
    }
  }
  if (s.size() > limit) out += "...(" + std::to_string(s.size()) + " units)";
  return out;
}

}  // namespace

PieceTable::~PieceTable() { Free(*this); }

const unsigned char* MappedTextBytes(const PieceTable& pt) {
  if (!pt.mapped || !pt.map.viewAddress || pt.textStart >= pt.map.size) return nullptr;
  return pt.map.viewAddress + pt.textStart;
}

int64_t MappedTextByteCount(const PieceTable& pt) {
  if (!pt.mapped || !pt.map.viewAddress) return 0;
  return std::max<int64_t>(0, pt.map.size - pt.textStart);
}

void InvalidateFindCache(PieceTable& pt) {
  pt.findCacheGeneration = -1;
  pt.findCacheNeedle.clear();
  pt.findCacheCaseSensitive = 1;
  pt.findCacheWholeWord = 0;
  pt.findCachePositions.clear();
}

void BumpGeneration(PieceTable& pt) {
  ++pt.generation;
  InvalidateFindCache(pt);
}

void FreeCharCheckpoints(PieceTable& pt) {
  pt.locateCache = MappedLocateCache{};
  pt.checkpoints.clear();
  pt.checkpoints.shrink_to_fit();
  pt.checkpointCount = 0;
}

void SetCharCheckpoints(PieceTable& pt, std::vector<int64_t> list) {
  pt.locateCache = MappedLocateCache{};
  pt.checkpoints = std::move(list);
  if (pt.checkpoints.empty()) pt.checkpoints.push_back(0);
  pt.checkpointCount = int64_t(pt.checkpoints.size());
}

void CloseMapping(PieceTable& pt) {
  StopLineIndexScan(pt);  // its scan reads the mapping
  if (pt.map.fileHandle >= 0 || pt.map.viewAddress) Platform_Files::UnmapFileView(pt.map);
  pt.mapped = 0;
  pt.textStart = 0;
  pt.charTotal = 0;
  FreeCharCheckpoints(pt);
}

void SyncLineArray(PieceTable& pt) { pt.lineCount = int64_t(pt.lineStarts.size()); }

void FreeLineArray(PieceTable& pt) {
  pt.lineStarts.clear();
  pt.lineStarts.shrink_to_fit();
  pt.lineCount = 0;
}

// The edits never make an empty piece (every part they keep has a length > 0), so they need
// not sweep the whole list for them; this is for code that builds piece lists itself.
void DropEmptyPieces(PieceTable& pt) { pt.pieces.RemoveEmpty(); }

void Reset(PieceTable& pt) {
  static std::atomic<int64_t> contentSerials{0};
  pt.contentSerial = ++contentSerials;
  DeleteSnapshotFiles(pt);  // the history goes, and with it the files of its bulk steps
  CloseMapping(pt);
  pt.originalText.clear();
  pt.addBuffer.clear();
  FreeLineArray(pt);
  pt.length = 0;
  ++pt.generation;
  pt.lineEndingKind = 1;
  pt.isAscii = 1;
  InvalidateFindCache(pt);
  pt.sourcePath.clear();
  pt.modified = 0;
  pt.undoEnabled = 1;
  pt.typingRun = 0;
  pt.groupOpen = 0;
  pt.mappedReadError = 0;
  pt.pieces.clear();
  ClearUndoHistory(pt);
  pt.lineStarts.assign(1, 0);
  SyncLineArray(pt);
}

void Free(PieceTable& pt) {
  DeleteSnapshotFiles(pt);
  CloseMapping(pt);
  FreeLineArray(pt);
  pt.originalText = std::u16string();
  pt.addBuffer.clear();
  pt.sourcePath.clear();
  pt.length = 0;
  pt.generation = 0;
  pt.lineEndingKind = 1;
  pt.isAscii = 1;
  InvalidateFindCache(pt);
  pt.modified = 0;
  pt.undoEnabled = 1;
  pt.typingRun = 0;
  pt.groupOpen = 0;
  pt.mappedReadError = 0;
  pt.pieces.clear();
  ClearUndoHistory(pt);
  pt.lineStarts.assign(1, 0);  // a freed table still answers as an empty document
  SyncLineArray(pt);
}

int SetText(PieceTable& pt, const std::u16string& text, const std::string& path, int64_t lineEndingKind) {
  return SetText(pt, std::u16string(text), path, lineEndingKind);
}

int SetText(PieceTable& pt, std::u16string&& text, const std::string& path, int64_t lineEndingKind) {
  // The line index is built before the table is touched: when memory runs out here the table
  // still holds its old document.
  LineStartIndex lines;
  {
    std::vector<int64_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == u'\n') starts.push_back(int64_t(i) + 1);
    lines.Assign(std::move(starts));
  }
  Reset(pt);
  pt.originalText = std::move(text);
  pt.length = int64_t(pt.originalText.size());
  if (pt.length > 0) pt.pieces.push_back(Piece{kSourceOriginal, 0, pt.length});
  pt.sourcePath = path;
  pt.lineEndingKind = lineEndingKind;
  pt.lineStarts = std::move(lines);
  SyncLineArray(pt);
  pt.modified = 0;
  pt.typingRun = 0;
  return 1;
}

int64_t GetLength(const PieceTable& pt) {
  CompleteLineIndex(pt);
  return pt.length;
}

int64_t ClampPos(const PieceTable& pt, int64_t pos) {
  // A position inside the indexed part is a position of the text, whatever lies beyond it.
  if (pt.lazyScan && pos > IndexedUnits(pt)) CompleteLineIndex(pt);
  return pos < 0 ? 0 : (pos > pt.length ? pt.length : pos);
}

namespace {

// The units of one piece through a given locate cache; false when mapped bytes could not be read.
bool AppendPieceUnits(const PieceTable& pt, const Piece& piece, int64_t offset, int64_t count, std::u16string& out,
                      MappedLocateCache* cache) {
  if (offset < 0) offset = 0;
  if (count <= 0 || offset >= piece.length) return true;
  if (count > piece.length - offset) count = piece.length - offset;
  const int64_t from = piece.start + offset;
  if (piece.source == kSourceAdd) {
    pt.addBuffer.AppendUnits(from, count, out);
    return true;
  }
  if (!pt.mapped) {
    const std::u16string& src = pt.originalText.str();
    if (from >= int64_t(src.size())) return true;
    out.append(src, size_t(from), size_t(std::min<int64_t>(count, int64_t(src.size()) - from)));
    return true;
  }
  return AppendMappedUnits(out, MappedTextBytes(pt), MappedTextByteCount(pt), pt.checkpoints, pt.isAscii != 0, from,
                           from + count, cache);
}

bool AppendRangeUnits(const PieceTable& pt, int64_t pos, int64_t len, std::u16string& out, MappedLocateCache* cache) {
  // A range inside the indexed part is read as it is; any other waits for the whole index.
  if (pt.lazyScan && (pos < 0 || len < 0 || pos + len > IndexedUnits(pt))) CompleteLineIndex(pt);
  pos = pos < 0 ? 0 : (pos > pt.length ? pt.length : pos);
  if (len <= 0 || pos >= pt.length) return true;
  if (len > pt.length - pos) len = pt.length - pos;
  out.reserve(out.size() + size_t(len));
  const int64_t end = pos + len;
  bool ok = true;
  int64_t cum = 0;
  for (auto it = pt.pieces.IteratorAt(FindPieceEndingAtOrAfter(pt, pos, cum)); it != pt.pieces.end(); ++it) {
    const Piece& p = *it;
    const int64_t ps = cum, pe = cum + p.length;
    cum = pe;
    if (pe <= pos) continue;
    if (ps >= end) break;
    const int64_t from = std::max(pos, ps), to = std::min(end, pe);
    ok = AppendPieceUnits(pt, p, from - ps, to - from, out, cache) && ok;
  }
  return ok;
}

}  // namespace

void AppendPieceText(const PieceTable& pt, const Piece& piece, int64_t offset, int64_t count, std::u16string& out) {
  if (!AppendPieceUnits(pt, piece, offset, count, out, &pt.locateCache))
    const_cast<PieceTable&>(pt).mappedReadError = 1;  // a cache-like flag: reading is still const
}

std::u16string PieceSubstring(const PieceTable& pt, const Piece& piece, int64_t offset, int64_t count) {
  std::u16string out;
  AppendPieceText(pt, piece, offset, count, out);
  return out;
}

bool AppendTextRange(const PieceTable& pt, int64_t pos, int64_t len, std::u16string& out) {
  const bool ok = AppendRangeUnits(pt, pos, len, out, &pt.locateCache);
  if (!ok) const_cast<PieceTable&>(pt).mappedReadError = 1;
  return ok;
}

bool ReadTextRange(const PieceTable& pt, int64_t pos, int64_t len, MappedLocateCache& cache, std::u16string& out) {
  return AppendRangeUnits(pt, pos, len, out, &cache);
}

std::u16string GetText(const PieceTable& pt, int64_t pos, int64_t len) {
  std::u16string out;
  AppendTextRange(pt, pos, len, out);
  return out;
}

int64_t CharToByteOffset(const PieceTable& pt, int64_t charIndex) {
  CompleteLineIndex(pt);
  if (!pt.mapped || charIndex <= 0) return 0;
  const int64_t totalBytes = MappedTextByteCount(pt);
  if (pt.isAscii) return std::min(charIndex, totalBytes);
  if (pt.charTotal > 0 && charIndex >= pt.charTotal) return totalBytes;
  MappedUnitPos at;
  at.byte = totalBytes;
  const unsigned char* bytes = MappedTextBytes(pt);
  if (!Platform_Files::GuardedMappedRead(
          [&] { at = LocateMappedUnit(bytes, totalBytes, pt.checkpoints, false, charIndex, &pt.locateCache); })) {
    const_cast<PieceTable&>(pt).mappedReadError = 1;
    return totalBytes;
  }
  return std::min(at.byte, totalBytes);
}

int ScanMappedText(PieceTable& pt) {
  pt.lineStarts.assign(1, 0);
  pt.lineEndingKind = 1;
  pt.isAscii = 1;
  pt.length = 0;
  pt.charTotal = 0;
  SetCharCheckpoints(pt, {0});
  if (!pt.map.viewAddress) {
    SyncLineArray(pt);
    return 1;
  }
  // On as many cores as the size is worth: the same tables as one pass.
  MappedTextScan scan;
  const int64_t bytes = MappedTextByteCount(pt);
  LineStartIndex lines;
  const bool mapping = pt.map.mappingHandle == 1;
  const MappedTextSource file{mapping ? pt.map.fileHandle : -1, pt.textStart, mapping};
  ScanMappedTextInParts(MappedTextBytes(pt), bytes, LargeFile_Buffer::ScanPartCount(bytes), scan, nullptr, nullptr,
                        &lines, &file);
  if (scan.readError) {
    pt.mappedReadError = 1;
    SyncLineArray(pt);
    return 0;
  }
  pt.length = pt.charTotal = scan.units;
  pt.lineStarts = std::move(lines);
  pt.lineEndingKind = scan.lineEndingKind;
  pt.isAscii = scan.isAscii;
  SetCharCheckpoints(pt, std::move(scan.checkpoints));
  SyncLineArray(pt);
  return 1;
}

void UpdateLineStarts(PieceTable& pt, int64_t pos, int64_t removedLen, const std::u16string& insertedText) {
  if (pt.lineCount <= 0 || pt.lineStarts.empty()) {
    pt.lineStarts.assign(1, 0);
    SyncLineArray(pt);
  }
  const int64_t inserted = int64_t(insertedText.size());
  const int64_t delta = inserted - removedLen;
  std::vector<int64_t> fresh;
  for (int64_t i = 0; i < inserted; ++i)
    if (insertedText[size_t(i)] == u'\n') fresh.push_back(pos + i + 1);
  if (pos == 0 && removedLen == 0 && pt.length == inserted) {  // the document was empty
    fresh.insert(fresh.begin(), 0);
    pt.lineStarts.Assign(std::move(fresh));
    SyncLineArray(pt);
    return;
  }
  // Line L (the last start <= pos) keeps its start; the starts in (pos, pos + removedLen] go,
  // one start per inserted LF comes in, and every later start moves by delta.
  const size_t after = pt.lineStarts.UpperBound(pos);
  const size_t removedLines = removedLen > 0 ? pt.lineStarts.UpperBound(pos + removedLen) - after : 0;
  pt.lineStarts.Splice(after, removedLines, fresh, delta);
  SyncLineArray(pt);
}

std::vector<int64_t> CrBreaksInRange(const PieceTable& pt, int64_t pos, const std::u16string& removed) {
  std::vector<int64_t> out;
  const int64_t end = pos + int64_t(removed.size());
  for (size_t i = pt.lineStarts.UpperBound(pos); i < pt.lineStarts.size(); ++i) {
    const int64_t s = pt.lineStarts[i];
    if (s > end) break;
    if (removed[size_t(s - pos - 1)] != u'\n') out.push_back(s - pos);
  }
  return out;
}

void RestoreCrBreaks(PieceTable& pt, int64_t pos, const std::vector<int64_t>& crBreaks) {
  if (crBreaks.empty()) return;
  const int64_t last = pos + crBreaks.back();
  const size_t from = pt.lineStarts.UpperBound(pos), to = pt.lineStarts.UpperBound(last);
  std::vector<int64_t> merged;
  for (size_t i = from; i < to; ++i) merged.push_back(pt.lineStarts[i]);
  for (int64_t off : crBreaks)
    if (pos + off <= pt.length) merged.push_back(pos + off);
  std::sort(merged.begin(), merged.end());
  pt.lineStarts.Splice(from, to - from, merged, 0);
  SyncLineArray(pt);
}

namespace {

// Puts the add piece `fresh` into the pieces at pos (clamped).
void PlaceAddPiece(PieceTable& pt, int64_t pos, const Piece& fresh) {
  int64_t cum = 0;
  const size_t i = FindPieceEndingAtOrAfter(pt, pos, cum);
  if (i == pt.pieces.size()) {
    pt.pieces.push_back(fresh);
    return;
  }
  const Piece p = pt.pieces[i];
  if (pos == cum) {
    pt.pieces.Replace(i, 0, &fresh, 1);
  } else if (pos == cum + p.length) {
    pt.pieces.Replace(i + 1, 0, &fresh, 1);
  } else {
    const int64_t keep = pos - cum;
    const Piece parts[3] = {{p.source, p.start, keep}, fresh, {p.source, p.start + keep, p.length - keep}};
    pt.pieces.Replace(i, 1, parts, 3);
  }
}

void EndInsert(PieceTable& pt) {
  BumpGeneration(pt);
  pt.modified = 1;
}

}  // namespace

void InsertText(PieceTable& pt, int64_t pos, const std::u16string& text) {
  CompleteLineIndex(pt);
  if (text.empty()) return;
  pos = ClampPos(pt, pos);
  const int64_t n = int64_t(text.size());
  if (pt.pieces.empty()) pt.addBuffer.clear();  // no piece refers to the add buffer any more
  PlaceAddPiece(pt, pos, Piece{kSourceAdd, pt.addBuffer.Append(text), n});
  pt.length += n;
  UpdateLineStarts(pt, pos, 0, text);
  RecordEdit(pt, kUndoInsert, pos, text);
  EndInsert(pt);
}

void InsertPrepared(PieceTable& pt, int64_t pos, PreparedText&& prepared) {
  CompleteLineIndex(pt);
  if (!prepared.text || prepared.text->empty()) return;
  pos = ClampPos(pt, pos);
  const int64_t n = int64_t(prepared.text->size());
  if (pt.pieces.empty()) pt.addBuffer.clear();
  PlaceAddPiece(pt, pos, Piece{kSourceAdd, pt.addBuffer.Adopt(prepared.text), n});
  pt.length += n;
  if (pt.lineCount <= 0 || pt.lineStarts.empty()) pt.lineStarts.assign(1, 0);
  // The starts up to pos stay, the inserted ones come in at pos, the later ones move by n.
  pt.lineStarts.InsertIndex(pt.lineStarts.UpperBound(pos), std::move(prepared.lineStarts), pos, n);
  SyncLineArray(pt);
  RecordSharedInsert(pt, pos, std::move(prepared.text));
  prepared = PreparedText{};
  EndInsert(pt);
}

LineStartIndex RemovePrepared(PieceTable& pt, int64_t pos, int64_t len) {
  CompleteLineIndex(pt);
  pos = ClampPos(pt, pos);
  if (len <= 0 || pos >= pt.length) return LineStartIndex();
  if (len > pt.length - pos) len = pt.length - pos;
  SpliceRange(pt, pos, pos + len, nullptr);
  pt.length -= len;
  // The starts in (pos, pos + len] go, the later ones move back by len.
  const size_t from = pt.lineStarts.UpperBound(pos), to = pt.lineStarts.UpperBound(pos + len);
  LineStartIndex removed = pt.lineStarts.ExtractIndex(from, to - from, pos, -len);
  SyncLineArray(pt);
  BumpGeneration(pt);
  pt.modified = 1;
  return removed;
}

void DeleteRange(PieceTable& pt, int64_t pos, int64_t len) {
  CompleteLineIndex(pt);
  pos = ClampPos(pt, pos);
  if (len <= 0 || pos >= pt.length) return;
  if (len > pt.length - pos) len = pt.length - pos;
  std::u16string removed;
  std::vector<int64_t> crBreaks;
  if (pt.undoEnabled) {
    removed = GetText(pt, pos, len);
    crBreaks = CrBreaksInRange(pt, pos, removed);
  }
  SpliceRange(pt, pos, pos + len, nullptr);
  pt.length = std::max<int64_t>(0, pt.length - len);
  UpdateLineStarts(pt, pos, len, std::u16string());
  RecordEdit(pt, kUndoDelete, pos, removed, std::move(crBreaks));
  BumpGeneration(pt);
  pt.modified = 1;
}

void ReplaceRange(PieceTable& pt, int64_t pos, int64_t len, const std::u16string& text) {
  CompleteLineIndex(pt);
  pos = ClampPos(pt, pos);
  if (len < 0) len = 0;
  if (len > pt.length - pos) len = pt.length - pos;
  std::u16string old;
  int64_t oldLen = len;
  if (pt.undoEnabled) {
    old = GetText(pt, pos, len);
    if (old == text) return;
    ClearRedoHistory(pt);
    oldLen = int64_t(old.size());
  }
  if (oldLen == 0) {
    InsertText(pt, pos, text);
    return;
  }
  if (text.empty()) {
    DeleteRange(pt, pos, oldLen);
    return;
  }
  std::vector<int64_t> crBreaks;
  if (pt.undoEnabled) crBreaks = CrBreaksInRange(pt, pos, old);
  const int64_t a = pt.addBuffer.Append(text);
  const int64_t end = pos + oldLen, m = int64_t(text.size());
  const Piece fresh{kSourceAdd, a, m};
  SpliceRange(pt, pos, end, &fresh);
  pt.length = std::max<int64_t>(0, pt.length - oldLen + m);
  UpdateLineStarts(pt, pos, oldLen, text);
  if (pt.undoEnabled) {
    UndoRecord r;
    r.kind = kUndoReplace;
    r.position = pos;
    r.text = std::move(old);
    r.secondText = text;
    r.crBreaks = std::move(crBreaks);
    (pt.groupOpen ? pt.pendingGroup : pt.undoList).push_back(std::move(r));
    pt.typingRun = 0;
  }
  BumpGeneration(pt);
  pt.modified = 1;
}

int64_t GetLineCount(const PieceTable& pt) {
  CompleteLineIndex(pt);
  return pt.lineCount <= 0 ? 1 : pt.lineCount;
}

int64_t GetLineStart(const PieceTable& pt, int64_t line) {
  if (pt.lazyScan && (line < 0 || !LineIndexHolds(pt, line))) CompleteLineIndex(pt);
  if (pt.lineCount <= 0 || pt.lineStarts.empty()) return 0;
  if (line < 0) line = 0;
  if (line >= int64_t(pt.lineStarts.size())) line = int64_t(pt.lineStarts.size()) - 1;
  return pt.lineStarts[size_t(line)];
}

// Every line start up to the end of the indexed part is known (a break's start is taken with
// the break), so a position there is answered from them.
int64_t LineFromPos(const PieceTable& pt, int64_t pos) {
  pos = ClampPos(pt, pos);
  if (pt.lineStarts.empty()) return 0;
  return int64_t(pt.lineStarts.UpperBound(pos)) - 1;
}

bool ReadLineText(const PieceTable& pt, int64_t line, MappedLocateCache& cache, std::u16string& out) {
  out.clear();
  if (line < 0 || !LineIndexHolds(pt, line)) return true;
  const int64_t start = GetLineStart(pt, line);
  const int64_t end = line + 1 < int64_t(pt.lineStarts.size()) ? pt.lineStarts[size_t(line + 1)] : pt.length;
  // One read of the whole line, break included, then the break cut off: reading line after
  // line then walks a mapped original forwards only.
  const bool ok = AppendRangeUnits(pt, start, end - start, out, &cache);
  if (!out.empty() && out.back() == u'\n') out.pop_back();
  if (!out.empty() && out.back() == u'\r') out.pop_back();
  return ok;
}

std::u16string GetLineText(const PieceTable& pt, int64_t line) {
  std::u16string text;
  if (!ReadLineText(pt, line, pt.locateCache, text)) const_cast<PieceTable&>(pt).mappedReadError = 1;
  return text;
}

int64_t LineColToPos(const PieceTable& pt, int64_t line, int64_t col) {
  if (col < 1) return GetLineStart(pt, line);  // the line's length is not needed (nor its end read)
  int64_t start = 0;
  const int64_t n = LineTextLength(pt, line, start);
  return start + std::min(col, n);
}

int64_t ClampColumn(const PieceTable& pt, int64_t pos) {
  pos = ClampPos(pt, pos);
  int64_t start = 0;
  const int64_t n = LineTextLength(pt, LineFromPos(pt, pos), start);
  const int64_t col = pos - start;
  return col < 0 ? 0 : std::min(col, n);
}

int64_t ColumnFromPos(const PieceTable& pt, int64_t pos) { return ClampColumn(pt, pos); }

int64_t GetLineEndingKind(const PieceTable& pt) {
  CompleteLineIndex(pt);
  return pt.lineEndingKind == 2 || pt.lineEndingKind == 3 ? pt.lineEndingKind : 1; }

void DropUnreferencedText(PieceTable& pt) {
  CompleteLineIndex(pt);
  int64_t firstAdd = pt.addBuffer.size();
  bool usesOriginal = false;
  for (const Piece& p : pt.pieces) {
    if (p.source == kSourceAdd) firstAdd = std::min(firstAdd, p.start);
    else usesOriginal = true;
  }
  pt.pieces.ShiftStarts(kSourceAdd, -pt.addBuffer.DropChunksBefore(firstAdd));
  if (!usesOriginal && !pt.mapped) pt.originalText.clear();
}

void Compact(PieceTable& pt) {
  CompleteLineIndex(pt);
  if (pt.length > 0) {
    std::u16string all = GetText(pt, 0, pt.length);
    pt.addBuffer.clear();
    pt.addBuffer.Adopt(std::make_shared<const std::u16string>(std::move(all)));
    pt.originalText = std::u16string();
    pt.pieces.assign(1, Piece{kSourceAdd, 0, int64_t(pt.addBuffer.size())});
    pt.length = int64_t(pt.addBuffer.size());
  } else {
    pt.addBuffer.clear();
    pt.originalText = std::u16string();
    pt.length = 0;
    pt.pieces.clear();
    pt.lineStarts.assign(1, 0);
  }
  SyncLineArray(pt);
}

void RebuildLineStarts(PieceTable& pt) {
  CompleteLineIndex(pt);
  std::vector<int64_t> starts{0};
  int64_t cum = 0;
  static constexpr int64_t kChunk = 1 << 16;
  std::u16string chunk;
  for (const Piece& p : pt.pieces) {
    for (int64_t off = 0; off < p.length; off += kChunk) {
      chunk.clear();
      AppendPieceText(pt, p, off, std::min(kChunk, p.length - off), chunk);
      for (size_t i = 0; i < chunk.size(); ++i)
        if (chunk[i] == u'\n') starts.push_back(cum + off + int64_t(i) + 1);
    }
    cum += p.length;
  }
  pt.lineStarts.Assign(std::move(starts));
  SyncLineArray(pt);
}

std::string DebugDump(const PieceTable& pt) {
  CompleteLineIndex(pt);
  std::string s;
  auto num = [](int64_t v) { return std::to_string(v); };
  s += "length=" + num(pt.length) + " generation=" + num(pt.generation) + " mapped=" + num(pt.mapped) +
       " textStart=" + num(pt.textStart) + " charTotal=" + num(pt.charTotal) + " isAscii=" + num(pt.isAscii) +
       " lineEndingKind=" + num(pt.lineEndingKind) + " modified=" + num(pt.modified) +
       " readError=" + num(pt.mappedReadError) + "\n";
  s += "original=" + num(int64_t(pt.originalText.size())) + " add=" + num(int64_t(pt.addBuffer.size())) +
       " checkpoints=" + num(int64_t(pt.checkpoints.size())) + "\n";
  s += "pieces(" + num(int64_t(pt.pieces.size())) + ")=";
  for (size_t i = 0; i < pt.pieces.size() && i < 64; ++i) {
    const Piece& p = pt.pieces[i];
    s += std::string(i ? "," : "") + "{" + (p.source == kSourceAdd ? "add" : "orig") + " " + num(p.start) + "+" +
         num(p.length) + "}";
  }
  s += pt.pieces.size() > 64 ? ",...\n" : "\n";
  s += "lineStarts(" + num(pt.lineCount) + ")=";
  for (size_t i = 0; i < pt.lineStarts.size() && i < 64; ++i) s += (i ? "," : "") + num(pt.lineStarts[i]);
  s += pt.lineStarts.size() > 64 ? ",...\n" : "\n";
  s += "text=\"" + EscapeForDump(GetText(pt, 0, std::min<int64_t>(pt.length, 161))) + "\"\n";
  auto dumpList = [&](const char* name, const std::vector<UndoRecord>& list) {
    s += std::string(name) + "(" + num(int64_t(list.size())) + ")=";
    for (size_t i = 0; i < list.size() && i < 32; ++i) {
      const UndoRecord& r = list[i];
      s += std::string(i ? "," : "") + "{" + num(r.kind) + " @" + num(r.position) + " \"" +
           EscapeForDump(r.sharedText ? *r.sharedText : r.text, 40) + "\"";
      if (!r.secondText.empty()) s += " \"" + EscapeForDump(r.secondText, 40) + "\"";
      if (r.groupId) s += " group=" + num(r.groupId);
      if (!r.crBreaks.empty()) s += " crBreaks=" + num(int64_t(r.crBreaks.size()));
      s += "}";
    }
    s += "\n";
  };
  dumpList("undo", pt.undoList);
  dumpList("redo", pt.redoList);
  s += "typingRun=" + num(pt.typingRun) + " groupOpen=" + num(pt.groupOpen) + " undoEnabled=" + num(pt.undoEnabled) +
       "\n";
  return s;
}

}  // namespace Document_Core
