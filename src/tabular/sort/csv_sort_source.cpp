// The sort's private copies of what it reads; see csv_sort_source.h.
#include "tabular/sort/csv_sort_source.h"

#include <algorithm>

#include "core/buffer/piece_table.h"
#include "platform/os/files/mapped_file.h"

// Gives a sort its row lookups and its hold on the file's bytes. A view row is clamped, then read
// from viewToDoc or, when that is empty, taken as the document row. ShareMappedFile makes the
// mapping the bytes road reads, and IsWholeMappedOriginal tells whether a text store still equals
// its file.
int64_t CsvSortSourceDocRow(const CsvSortSource& s, int64_t viewRow) {
  const int64_t lines = std::max<int64_t>(1, s.lineCount);
  if (s.viewToDoc.empty()) return std::clamp<int64_t>(viewRow, 0, lines - 1);
  const int64_t last = int64_t(s.viewToDoc.size()) - 1;
  return std::max<int64_t>(0, s.viewToDoc[size_t(std::clamp<int64_t>(viewRow, 0, last))]);
}

std::shared_ptr<const Platform_Files::MappedFileView> ShareMappedFile(const Platform_Files::MappedFileView& view) {
  // The deleter unmaps before it deletes, so the last holder to let go, on whichever thread, ends
  // the mapping.
  auto copy = std::shared_ptr<Platform_Files::MappedFileView>(new Platform_Files::MappedFileView,
                                                              [](Platform_Files::MappedFileView* v) {
                                                                Platform_Files::UnmapFileView(*v);
                                                                delete v;
                                                              });
  if (!Platform_Files::DuplicateFileView(view, *copy)) return nullptr;
  return copy;
}

bool IsWholeMappedOriginal(const Document_Core::PieceTable& pt) {
  if (!pt.mapped || !pt.map.viewAddress) return false;
  if (pt.pieces.size() != 1) return pt.pieces.empty() && pt.length == 0;
  const Document_Core::Piece& piece = pt.pieces.front();
  // A single piece from 0 could also be a text whose end was cut off; the comparison with
  // charTotal rules that out.
  return piece.source == Document_Core::kSourceOriginal && piece.start == 0 && piece.length == pt.length &&
         pt.length == pt.charTotal;
}

