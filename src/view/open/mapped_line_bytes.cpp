// Lines of mapped ASCII documents in place; see mapped_line_bytes.h.
#include "view/open/mapped_line_bytes.h"

#include <algorithm>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "platform/os/files/mapped_file.h"

int GetMappedLineBytes(EditorSession* s, int64_t line, const unsigned char** bytes, int64_t* length) {
  if (!s) return 0;
  const Document_Core::PieceTable& pt = s->text;
  const unsigned char* base = pt.map.viewAddress;
  const int64_t starts = int64_t(pt.lineStarts.size());
  if (!pt.mapped || !pt.isAscii || !base || starts < 1) return 0;
  if (line < 0 || line >= Document_Core::GetLineCount(pt) || line >= starts) return 0;
  const int64_t start = pt.lineStarts[size_t(line)];
  const int64_t end = std::max(start, line + 1 < starts ? pt.lineStarts[size_t(line + 1)] : pt.length);
  int64_t len = end - start;
  // Where the line's own bytes lie, and whether its break is in them (read in the guard: the
  // file may have been cut short under the mapping).
  Document_Core::Piece home{-1, 0, 0};
  int64_t homeStart = 0;
  int64_t p = 0;
  for (const Document_Core::Piece& piece : pt.pieces) {
    if (piece.length <= 0) continue;
    if (start >= p && end <= p + piece.length) {
      home = piece;
      homeStart = p;
      break;
    }
    if (start >= p && start < p + piece.length) return 0;  // split across pieces
    p += piece.length;
    if (p > end) return 0;
  }
  if (home.source != Document_Core::kSourceOriginal) return 0;
  const int64_t at = pt.textStart + home.start + (start - homeStart);
  if (at < pt.textStart || at > pt.map.size || at + len > pt.map.size) return 0;
  const bool read = Platform_Files::GuardedMappedRead([&] {
    if (len > 0 && base[at + len - 1] == '\n') --len;
    if (len > 0 && base[at + len - 1] == '\r') --len;
  });
  if (!read) return 0;
  if (bytes) *bytes = base + at;
  if (length) *length = std::min<int64_t>(len, 0x7FFFFFFF);
  return 1;
}
