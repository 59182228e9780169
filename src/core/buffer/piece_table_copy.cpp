// A private copy of a text store; see piece_table_copy.h.
#include "core/buffer/piece_table_copy.h"

#include "core/buffer/piece_table.h"
#include "platform/os/files/mapped_file.h"

namespace Document_Core {

// Fills a second table field by field and hands it out as const. No undo or redo records are
// carried over, and recording is off in the copy.
std::shared_ptr<const PieceTable> CopyTextStoreForReading(PieceTable& from) {
  auto to = std::make_shared<PieceTable>();
  if (from.mapped) {
    // Tried before the source is touched: a failure returns while its open chunk is still
    // unsealed.
    if (!Platform_Files::DuplicateFileView(from.map, to->map)) return nullptr;
    to->mapped = 1;
  } else {
    to->originalText = from.originalText;
  }
  to->textStart = from.textStart;
  to->checkpoints = from.checkpoints;
  to->checkpointCount = from.checkpointCount;
  to->charTotal = from.charTotal;
  // Must precede the assignment below, so that the chunks being shared are already closed to
  // further typing.
  from.addBuffer.SealOpenChunk();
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

}  // namespace Document_Core
