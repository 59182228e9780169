// Replacing many spans of a document at once (Replace All over a large text) without copying
// the text: the new piece list is made in one pass over the old one, each replacement becomes a
// piece of the add buffer, the line starts move by what the edits before them changed, and the
// undo step keeps the old piece list and line starts, which undo and redo exchange with the
// table's. The original and the add buffer never change, so the old pieces stay valid and the
// step costs the pieces and the line starts, not the text.
//
// Only edits that neither take away nor bring a line break are made this way (the line starts
// could not follow them by shifting); the caller makes the others as usual.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/buffer/piece_table.h"

namespace Document_Core {

// What a pieces step exchanges with the table (undo_record.h).
struct PieceState {
  PieceList pieces;
  LineStartIndex lineStarts;
  int64_t length = 0;
};

struct SpanEdit {
  int64_t position = 0;  // units, ascending, the spans not overlapping
  int64_t length = 0;
  std::u16string text;
};

// True when every edit keeps the line breaks: no span holds a line start past its first unit
// and no replacement holds CR or LF.
bool EditsKeepLineBreaks(const PieceTable& pt, const std::vector<SpanEdit>& edits);
// Makes the edits (EditsKeepLineBreaks must hold) as one undo step of kind kUndoPieces.
void ReplaceSpansKeepingLines(PieceTable& pt, const std::vector<SpanEdit>& edits);
// Undo and redo of such a step: the table's pieces, line starts and length and the record's
// change places.
void SwapPieceState(PieceTable& pt, UndoRecord& record);

}  // namespace Document_Core
