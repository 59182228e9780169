// Lines of a mapped original as its bytes (see mapped_line_bytes.h).
#include "scripting/editor_host/mapped_line_bytes.h"

#include <algorithm>

#include "core/buffer/mapped_text.h"
#include "core/buffer/piece_table.h"
#include "platform/os/mapped_file.h"

namespace EditorHost {

namespace DC = Document_Core;

namespace {

// Units [from, to) of the original as the bytes that hold them, when both ends are sequence
// boundaries (not inside a surrogate pair). False when the pages went away.
bool OriginalByteRange(const DC::PieceTable& pt, int64_t from, int64_t to, int64_t* byteFrom, int64_t* byteTo) {
  const unsigned char* bytes = DC::MappedTextBytes(pt);
  const int64_t count = DC::MappedTextByteCount(pt);
  if (pt.isAscii) {
    *byteFrom = std::min(from, count);
    *byteTo = std::min(to, count);
    return true;
  }
  DC::MappedUnitPos a, z;
  const bool read = Platform_Files::GuardedMappedRead([&] {
    a = DC::LocateMappedUnit(bytes, count, pt.checkpoints, false, from, &pt.locateCache);
    z = DC::LocateMappedUnit(bytes, count, pt.checkpoints, false, to, &pt.locateCache);
  });
  if (!read || a.second || z.second) return false;
  *byteFrom = a.byte;
  *byteTo = z.byte;
  return true;
}

}  // namespace

bool MappedLineBytes(const DC::PieceTable& pt, int64_t line, std::string& out) {
  if (!pt.mapped || line < 0 || line >= DC::GetLineCount(pt)) return false;
  const int64_t start = DC::GetLineStart(pt, line);
  const int64_t end = line + 1 < DC::GetLineCount(pt) ? DC::GetLineStart(pt, line + 1) : pt.length;
  if (end <= start) return false;
  // The piece that holds the line's first unit.
  int64_t pieceStart = 0;
  size_t index = pt.pieces.FindEndingAtOrAfter(start, pieceStart);
  if (index >= pt.pieces.size()) return false;
  const DC::Piece* piece = &pt.pieces[index];
  if (pieceStart + piece->length == start) {  // it ends where the line begins
    pieceStart += piece->length;
    if (++index >= pt.pieces.size()) return false;
    piece = &pt.pieces[index];
  }
  if (piece->source != DC::kSourceOriginal || start < pieceStart || end > pieceStart + piece->length) return false;
  const int64_t from = piece->start + (start - pieceStart);
  int64_t byteFrom = 0, byteTo = 0;
  if (!OriginalByteRange(pt, from, from + (end - start), &byteFrom, &byteTo) || byteTo < byteFrom) return false;
  out.resize(size_t(byteTo - byteFrom));
  if (!Platform_Files::CopyMappedBytes(out.data(), DC::MappedTextBytes(pt) + byteFrom, byteTo - byteFrom)) return false;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return true;
}

}  // namespace EditorHost
