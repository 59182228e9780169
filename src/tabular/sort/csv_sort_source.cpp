// The sort's private copies of what it reads; see csv_sort_source.h.
#include "tabular/sort/csv_sort_source.h"

#include <algorithm>

#include "core/buffer/piece_table.h"
#include "platform/os/mapped_file.h"

int64_t CsvSortSourceDocRow(const CsvSortSource& s, int64_t viewRow) {
  const int64_t lines = std::max<int64_t>(1, s.lineCount);
  if (s.viewToDoc.empty()) return std::clamp<int64_t>(viewRow, 0, lines - 1);
  const int64_t last = int64_t(s.viewToDoc.size()) - 1;
  return std::max<int64_t>(0, s.viewToDoc[size_t(std::clamp<int64_t>(viewRow, 0, last))]);
}

std::shared_ptr<const Platform_Files::MappedFileView> ShareMappedFile(const Platform_Files::MappedFileView& view) {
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
  return piece.source == Document_Core::kSourceOriginal && piece.start == 0 && piece.length == pt.length &&
         pt.length == pt.charTotal;
}

std::shared_ptr<const Document_Core::PieceTable> CopyTextStoreForReading(const Document_Core::PieceTable& from) {
  auto to = std::make_shared<Document_Core::PieceTable>();
  if (from.mapped) {
    if (!Platform_Files::DuplicateFileView(from.map, to->map)) return nullptr;
    to->mapped = 1;
  } else {
    to->originalText = from.originalText;
  }
  to->textStart = from.textStart;
  to->checkpoints = from.checkpoints;
  to->checkpointCount = from.checkpointCount;
  to->charTotal = from.charTotal;
  to->addBuffer = from.addBuffer;
  to->pieces = from.pieces;
  to->lineStarts = from.lineStarts;
  to->lineCount = from.lineCount;
  to->length = from.length;
  to->generation = from.generation;
  to->contentSerial = from.contentSerial;
  to->lineEndingKind = from.lineEndingKind;
  to->isAscii = from.isAscii;
  to->sourcePath = from.sourcePath;
  to->undoEnabled = 0;
  return to;
}
