// Lines of a mapped original as its bytes (see mapped_line_bytes.h).
#include "scripting/editor_host/mapped_line_bytes.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/buffer/mapped/lazy_line_index.h"
#include "core/buffer/mapped/mapped_text.h"
#include "core/buffer/piece_table.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/mapped_file.h"

namespace EditorHost {

namespace DC = Document_Core;

namespace {

// Bytes copied out of the mapping per window. A script that reads line after line gets windows
// that double up to kWindowBytes, and one guarded copy then serves a few thousand lines; a read
// elsewhere (a search that jumps through the file) starts again from kFirstWindowBytes, so that
// each jump copies a few lines' worth instead of a whole window.
constexpr int64_t kFirstWindowBytes = 16 * 1024;
constexpr int64_t kWindowBytes = 256 * 1024;

// What the last read of a table left: its stretch of copied bytes, the line read and the piece
// that held it. The line and the piece are valid for one table at one generation (an edit moves
// pieces and line starts); the copied bytes for as long as the table keeps its mapping, since an
// edit never changes the original (a script that edits line after line reads them from one copy).
struct LastRead {
  const DC::PieceTable* table = nullptr;
  const unsigned char* view = nullptr;
  int64_t serial = -1, generation = -1;
  const DC::PieceTable* windowTable = nullptr;
  const unsigned char* windowView = nullptr;
  int64_t windowSerial = -1;
  int64_t windowFrom = 0;  // mapped byte offset of window[0]
  std::unique_ptr<char[]> window;  // refilled without clearing it first
  int64_t windowSize = 0, windowCapacity = 0;
  int64_t windowSpan = 0;  // what the last fill asked for (the window may be cut by the file's end)
  int64_t line = -1, lineEnd = 0;  // the line read and where it ended (units)
  size_t piece = 0;                // the piece that held it, and where that piece starts
  int64_t pieceStart = 0;
};
// Host procedures run on the script engine's one thread (as the shared answer text does); a
// thread_local here costs more than the copy it saves.
LastRead g_last;

bool SameTable(const DC::PieceTable& pt) {
  return g_last.table == &pt && g_last.view == pt.map.viewAddress && g_last.serial == pt.contentSerial &&
         g_last.generation == pt.generation;
}

// Units [from, to) of the original as the bytes that hold them, when both ends are sequence
// boundaries (not inside a surrogate pair). False when the pages went away.
bool OriginalByteRange(const DC::PieceTable& pt, int64_t from, int64_t to, int64_t* byteFrom, int64_t* byteTo,
                       DC::MappedLocateCache* cache) {
  const unsigned char* bytes = DC::MappedTextBytes(pt);
  const int64_t count = DC::MappedTextByteCount(pt);
  if (pt.isAscii) {
    *byteFrom = std::min(from, count);
    *byteTo = std::min(to, count);
    return true;
  }
  if (!cache) cache = &pt.locateCache;
  DC::MappedUnitPos a, z;
  const bool read = Platform_Files::GuardedMappedRead([&] {
    a = DC::LocateMappedUnit(bytes, count, pt.checkpoints, false, from, cache);
    z = DC::LocateMappedUnit(bytes, count, pt.checkpoints, false, to, cache);
  });
  if (!read || a.second || z.second) return false;
  *byteFrom = a.byte;
  *byteTo = z.byte;
  return true;
}

// The piece holding units [start, end) of the document, or false when no single piece does.
bool PieceOf(const DC::PieceTable& pt, int64_t start, int64_t end, size_t* index, int64_t* pieceStart) {
  if (SameTable(pt) && g_last.piece < pt.pieces.size()) {
    const DC::Piece& p = pt.pieces[g_last.piece];
    if (start >= g_last.pieceStart && end <= g_last.pieceStart + p.length) {
      *index = g_last.piece;
      *pieceStart = g_last.pieceStart;
      return true;
    }
  }
  *index = pt.pieces.FindEndingAtOrAfter(start, *pieceStart);
  if (*index >= pt.pieces.size()) return false;
  if (*pieceStart + pt.pieces[*index].length == start) {  // it ends where the line begins
    *pieceStart += pt.pieces[*index].length;
    if (++*index >= pt.pieces.size()) return false;
  }
  const DC::Piece& p = pt.pieces[*index];
  return start >= *pieceStart && end <= *pieceStart + p.length;
}

bool SameMapping(const DC::PieceTable& pt) {
  return g_last.windowTable == &pt && g_last.windowView == pt.map.viewAddress && g_last.windowSerial == pt.contentSerial;
}

// Copies mapped bytes [from, to) to `out` from the window, filling the window anew (under the
// guard) when it does not hold them.
bool CopyThroughWindow(const DC::PieceTable& pt, int64_t from, int64_t to, std::string& out) {
  const bool same = SameMapping(pt);
  if (!same || from < g_last.windowFrom || to > g_last.windowFrom + g_last.windowSize) {
    // Onward: the read begins inside the window or where it ends (the next lines of a forward read).
    const bool onward = same && from <= g_last.windowFrom + g_last.windowSize;
    const int64_t span = onward ? std::min(2 * g_last.windowSpan, kWindowBytes) : kFirstWindowBytes;
    g_last.windowTable = nullptr;
    const int64_t stop = std::max(to, std::min(from + span, DC::MappedTextByteCount(pt)));
    if (stop - from > g_last.windowCapacity) {
      g_last.window.reset(new char[size_t(stop - from)]);
      g_last.windowCapacity = stop - from;
    }
    if (!CopyOriginalBytes(pt, from, stop - from, g_last.window.get())) return false;
    g_last.windowTable = &pt;
    g_last.windowView = pt.map.viewAddress;
    g_last.windowSerial = pt.contentSerial;
    g_last.windowFrom = from;
    g_last.windowSize = stop - from;
    g_last.windowSpan = span;
  }
  out.assign(g_last.window.get() + (from - g_last.windowFrom), size_t(to - from));
  return true;
}

// The mapped bytes of document units [start, end) when one original piece holds them all.
bool OriginalBytesOf(const DC::PieceTable& pt, int64_t start, int64_t end, size_t* index, int64_t* pieceStart,
                     int64_t* byteFrom, int64_t* byteTo, DC::MappedLocateCache* cache = nullptr) {
  if (!PieceOf(pt, start, end, index, pieceStart)) return false;
  const DC::Piece& piece = pt.pieces[*index];
  if (piece.source != DC::kSourceOriginal) return false;
  const int64_t from = piece.start + (start - *pieceStart);
  return OriginalByteRange(pt, from, from + (end - start), byteFrom, byteTo, cache) && *byteTo >= *byteFrom;
}

}  // namespace

bool MappedRangeSpan(const DC::PieceTable& pt, int64_t from, int64_t to, int64_t* byteFrom, int64_t* byteTo,
                     DC::MappedLocateCache* cache) {
  if (!pt.mapped || from < 0 || to <= from || to > pt.length) return false;
  size_t index = 0;
  int64_t pieceStart = 0;
  return OriginalBytesOf(pt, from, to, &index, &pieceStart, byteFrom, byteTo, cache);
}

bool MappedRangeBytes(const DC::PieceTable& pt, int64_t from, int64_t to, std::string& out,
                      DC::MappedLocateCache* cache) {
  int64_t byteFrom = 0, byteTo = 0;
  if (!MappedRangeSpan(pt, from, to, &byteFrom, &byteTo, cache)) return false;
  out.resize(size_t(byteTo - byteFrom));
  return CopyOriginalBytes(pt, byteFrom, byteTo - byteFrom, out.data());
}

bool CopyOriginalBytes(const DC::PieceTable& pt, int64_t from, int64_t n, char* out) {
  if (n <= 0) return true;
  if (pt.map.mappingHandle == 1 && pt.map.fileHandle >= 0)
    return Platform_Files::PreadUpTo(pt.map.fileHandle, out, size_t(n), off_t(pt.textStart + from)) == n;
  return Platform_Files::CopyMappedBytes(out, DC::MappedTextBytes(pt) + from, n);
}

bool MappedLineBytes(const DC::PieceTable& pt, int64_t line, std::string& out) {
  if (!pt.mapped || line < 0 || !DC::LineIndexHolds(pt, line)) return false;
  const int64_t end = DC::LineIndexHolds(pt, line + 1) ? DC::GetLineStart(pt, line + 1) : DC::GetLength(pt);
  // A lazy index may have given way to the file read in another encoding on the way here (its
  // gate, core/buffer/mapped/lazy_line_index.h): the table holds no mapping then.
  if (!pt.mapped) return false;
  const int64_t start = SameTable(pt) && line == g_last.line + 1 ? g_last.lineEnd : DC::GetLineStart(pt, line);
  if (end <= start) return false;
  size_t index = 0;
  int64_t pieceStart = 0, byteFrom = 0, byteTo = 0;
  if (!OriginalBytesOf(pt, start, end, &index, &pieceStart, &byteFrom, &byteTo)) return false;
  if (!CopyThroughWindow(pt, byteFrom, byteTo, out)) return false;
  g_last.table = &pt;
  g_last.view = pt.map.viewAddress;
  g_last.serial = pt.contentSerial;
  g_last.generation = pt.generation;
  g_last.line = line;
  g_last.lineEnd = end;
  g_last.piece = index;
  g_last.pieceStart = pieceStart;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return true;
}

bool MappedLinesBytes(const DC::PieceTable& pt, int64_t from, int64_t to, std::string& out,
                      DC::MappedLocateCache* cache) {
  if (!pt.mapped) return false;
  const int64_t lines = DC::GetLineCount(pt);
  const int64_t start = DC::GetLineStart(pt, from);
  const int64_t end = to < lines ? DC::GetLineStart(pt, to) : pt.length;
  if (end <= start || !MappedRangeBytes(pt, start, end, out, cache)) return false;
  for (size_t cr = out.find('\r'); cr != std::string::npos; cr = out.find('\r', cr + 1))
    if (cr + 1 >= out.size() || out[cr + 1] != '\n') return false;
  // In ASCII units are bytes, and then the LFs are the breaks. Elsewhere they are counted: every
  // break of the document's among the lines must be an LF of the copy, and no other LF be there.
  if (pt.isAscii) return int64_t(out.size()) == end - start;
  int64_t breaks = 0;
  for (const char *p = out.data(), *stop = p + out.size(); (p = static_cast<const char*>(std::memchr(p, '\n', size_t(stop - p))));
       ++p)
    ++breaks;
  return breaks == (to < lines ? to - from : to - from - 1);
}

}  // namespace EditorHost
