// The text store of one document: a piece table with its line index and undo history.
//
// The document is an unchanging original (a UTF-16 string, or the bytes of a read-only mapped
// UTF-8 file) plus an append-only add buffer, and a list of pieces saying which stretches of the
// two, in order, make up the text. Edits split and rewrite pieces, append to the add buffer, keep
// the line starts up to date, bump the generation and record undo. `EditorSession` embeds a
// PieceTable as its first member, so every operation here serves sessions too.
//
// Units: every position and length is a count of UTF-16 code units, signed 64-bit, in mapped
// originals too (see core/mapped_text.h). Out-of-range positions are clamped, never rejected.
// Threads: a table belongs to the GUI thread (self-checks and tests make private ones).
// The invariants are listed in piece_table.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/buffer/add_buffer.h"
#include "core/buffer/line_start_index.h"
#include "core/buffer/mapped/mapped_text.h"
#include "core/buffer/piece_list.h"
#include "core/buffer/prepared_text.h"
#include "core/buffer/undo/undo_record.h"
#include "platform/os/files/mapped_file.h"

namespace Document_Core {

struct LazyLineScan;  // core/buffer/mapped/lazy_line_index.h
struct LazyLineScanDeleter {
  void operator()(LazyLineScan* scan) const;
};

enum PieceSource : int64_t { kSourceOriginal = 0, kSourceAdd = 1 };

// A decoded original: set whole, never changed afterwards, only let go. The read copies other
// threads take of a table (a query's or a sort's) share it, so a copy costs a pointer, not the
// text, and the table may drop or replace its own while a copy is still being read.
class OriginalText {
 public:
  // Takes the text over (no copy: the string's buffer becomes the original).
  OriginalText& operator=(std::u16string&& text) {
    text_ = text.empty() ? nullptr : std::make_shared<const std::u16string>(std::move(text));
    return *this;
  }
  const char16_t* data() const { return text_ ? text_->data() : u""; }
  size_t size() const { return text_ ? text_->size() : 0; }
  bool empty() const { return size() == 0; }
  void clear() { text_.reset(); }
  const std::u16string& str() const {
    static const std::u16string kNone;
    return text_ ? *text_ : kNone;
  }

 private:
  std::shared_ptr<const std::u16string> text_;
};

struct PieceTable {
  // Original buffer.
  OriginalText originalText;           // the decoded original; empty when the original is mapped
  int64_t mapped = 0;                  // 1: the original is `map`
  Platform_Files::MappedFileView map;  // owned while mapped
  int64_t textStart = 0;               // bytes skipped at the start of the view (3 for a UTF-8 BOM)
  std::vector<int64_t> checkpoints;    // byte offsets of every 4096th unit (core/mapped_text.h)
  int64_t checkpointCount = 0;         // == checkpoints.size()
  int64_t charTotal = 0;               // units of the mapped text
  // Add buffer: inserted text is appended and never removed while the document lives.
  AddBuffer addBuffer;
  PieceList pieces;                    // document order (core/piece_list.h)
  // Line index: entry i is the offset of the first unit of line i, ascending, first 0. One table
  // serves as both the list and the array of the line starts; `lineCount` is its size.
  LineStartIndex lineStarts;
  int64_t lineCount = 1;
  int64_t length = 0;                  // document length in units
  int64_t generation = 0;              // +1 for every change of content, reset and restore
  // Drawn anew by every Reset (a loaded, reloaded or emptied document), never by an edit, from a
  // program-wide counter: work done for one document never passes for another's.
  int64_t contentSerial = 0;
  int64_t lineEndingKind = 1;          // what a save writes for a line break: 2 CR LF, 3 CR, else LF
  int64_t isAscii = 1;                 // the mapped original holds no byte >= 0x80
  // Find cache (filled and read by the find code): valid only for `findCacheGeneration`.
  int64_t findCacheGeneration = -1;
  std::u16string findCacheNeedle;
  int64_t findCacheCaseSensitive = 1;
  int64_t findCacheWholeWord = 0;
  std::vector<int64_t> findCachePositions;
  std::string sourcePath;              // file behind the original (loaded, mapped or restored)
  int64_t modified = 0;
  // Undo history (undo_history.h).
  int64_t undoEnabled = 1;             // 0 while undo or redo replays records
  int64_t typingRun = 0;               // 0 none, 1 typing, 2 one deletion, 3 backspace run, 4 delete run
  int64_t groupOpen = 0;
  std::vector<UndoRecord> undoList;    // top = back
  std::vector<UndoRecord> redoList;
  std::vector<UndoRecord> pendingGroup;
  int64_t mappedReadError = 0;         // 1 once a read of the mapped original failed (file truncated)
  // Where the last mapped read ended (core/mapped_text.h); reset with the checkpoints. Reads
  // update it, so even const use of a table stays on one thread.
  mutable MappedLocateCache locateCache;
  // Set while the line index is still being built (core/buffer/mapped/lazy_line_index.h).
  std::unique_ptr<LazyLineScan, LazyLineScanDeleter> lazyScan;

  PieceTable() { lineStarts.assign(1, 0); }
  PieceTable(const PieceTable&) = delete;  // owns a mapping
  PieceTable& operator=(const PieceTable&) = delete;
  ~PieceTable();
};

// The whole line index of a table opened lazily (core/buffer/mapped/lazy_line_index.h).
void CompleteLineIndexNow(const PieceTable& pt);
inline void CompleteLineIndex(const PieceTable& pt) {
  if (pt.lazyScan) CompleteLineIndexNow(pt);
}

void Reset(PieceTable& pt);
void Free(PieceTable& pt);
int SetText(PieceTable& pt, const std::u16string& text, const std::string& path, int64_t lineEndingKind);
// The same, taking the text over instead of copying it (a whole file's text: one copy, not two).
int SetText(PieceTable& pt, std::u16string&& text, const std::string& path, int64_t lineEndingKind);

void InsertText(PieceTable& pt, int64_t pos, const std::u16string& text);
void DeleteRange(PieceTable& pt, int64_t pos, int64_t len);
void ReplaceRange(PieceTable& pt, int64_t pos, int64_t len, const std::u16string& text);
// InsertText of a text prepared beforehand (core/buffer/prepared_text.h): the text becomes a chunk
// of the add buffer as it is and its line starts join the index block by block, so the cost
// grows with the pieces and the line blocks, not with the text. Undo keeps the shared text.
void InsertPrepared(PieceTable& pt, int64_t pos, PreparedText&& prepared);
// DeleteRange of such an insert, recording nothing (it is the undo): the line starts inside it
// leave the index whole and come back relative, for InsertPrepared to take again.
LineStartIndex RemovePrepared(PieceTable& pt, int64_t pos, int64_t len);

std::u16string GetText(const PieceTable& pt, int64_t pos, int64_t len);
// GetText appending to `out`; false when part of the range could not be read from the mapped
// file (it was cut short by another program): that part holds U+FFFD, lengths still agree.
bool AppendTextRange(const PieceTable& pt, int64_t pos, int64_t len, std::u16string& out);
int64_t GetLength(const PieceTable& pt);
int64_t ClampPos(const PieceTable& pt, int64_t pos);
int64_t GetLineCount(const PieceTable& pt);
int64_t GetLineStart(const PieceTable& pt, int64_t line);
int64_t LineFromPos(const PieceTable& pt, int64_t pos);
std::u16string GetLineText(const PieceTable& pt, int64_t line);
// GetLineText for one of several threads reading a table no one changes: a mapped original is
// read through `cache` (one per thread) and nothing in the table is written. False when part of
// the line could not be read from the mapped file (that part holds U+FFFD). A scan of many lines
// in order reads them faster a run at a time (core/buffer/lines/line_batch_reader.h).
bool ReadLineText(const PieceTable& pt, int64_t line, MappedLocateCache& cache, std::u16string& out);
// AppendTextRange for such a reader: `cache` (one per thread) instead of the table's own.
bool ReadTextRange(const PieceTable& pt, int64_t pos, int64_t len, MappedLocateCache& cache, std::u16string& out);
int64_t LineColToPos(const PieceTable& pt, int64_t line, int64_t col);
int64_t ClampColumn(const PieceTable& pt, int64_t pos);
int64_t ColumnFromPos(const PieceTable& pt, int64_t pos);  // the same as ClampColumn
int64_t GetLineEndingKind(const PieceTable& pt);
void Compact(PieceTable& pt);
// Lets go of the text no piece refers to any more: the add buffer's chunks before the first one
// in use and a decoded original no piece uses. Cheap (the pieces are walked, no text is copied),
// so a document cut at the front again and again (a rolling log) stays the size of what it holds.
void DropUnreferencedText(PieceTable& pt);

// Internal helpers shared by the modules of the text store.
void UpdateLineStarts(PieceTable& pt, int64_t pos, int64_t removedLen, const std::u16string& insertedText);
std::u16string PieceSubstring(const PieceTable& pt, const Piece& piece, int64_t offset, int64_t count);
void AppendPieceText(const PieceTable& pt, const Piece& piece, int64_t offset, int64_t count, std::u16string& out);
int64_t CharToByteOffset(const PieceTable& pt, int64_t charIndex);
int ScanMappedText(PieceTable& pt);  // 0 when the view's pages went away during the scan
void SetCharCheckpoints(PieceTable& pt, std::vector<int64_t> list);
void FreeCharCheckpoints(PieceTable& pt);
void CloseMapping(PieceTable& pt);
void SyncLineArray(PieceTable& pt);
void RebuildLineStarts(PieceTable& pt);
void FreeLineArray(PieceTable& pt);
void DropEmptyPieces(PieceTable& pt);
void BumpGeneration(PieceTable& pt);
void InvalidateFindCache(PieceTable& pt);
// The mapped text as the readers of core/mapped_text.h see it (null/0 when nothing is mapped).
const unsigned char* MappedTextBytes(const PieceTable& pt);
int64_t MappedTextByteCount(const PieceTable& pt);
// Offsets (relative to pos) of the line starts in (pos, pos + len] that follow a lone CR of a
// mapped original rather than an LF; `removed` is the text of that range.
std::vector<int64_t> CrBreaksInRange(const PieceTable& pt, int64_t pos, const std::u16string& removed);
// Puts such line starts back after `removed` was inserted again at pos.
void RestoreCrBreaks(PieceTable& pt, int64_t pos, const std::vector<int64_t>& crBreaks);

// A deterministic, human-readable dump of the table for failing tests.
std::string DebugDump(const PieceTable& pt);

}  // namespace Document_Core
