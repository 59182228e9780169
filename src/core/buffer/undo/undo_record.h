// The records of the undo history (the operations are in undo_history.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/buffer/line_start_index.h"

namespace Document_Core {

struct SnapshotTextIndex;  // core/buffer/undo/undo_snapshots.h

enum UndoKind : int64_t {
  kUndoInsert = 1,
  kUndoDelete = 2,
  kUndoReplace = 3,
  kUndoGroup = 4,
  kUndoSnapshot = 5,
  kUndoPieces = 6,  // many spans replaced at once: the step swaps the whole piece list (span_replace.h)
};

struct PieceState;  // core/buffer/span_replace.h

struct UndoRecord {
  int64_t kind = 0;        // UndoKind
  int64_t position = 0;    // offset of the edit (UTF-16 units); snapshot: document length before the change
  std::u16string text;     // insert: inserted text; delete: removed text; replace: old text; snapshot: before file
  std::u16string secondText;  // replace: new text; snapshot: after file (UTF-16 of the UTF-8 path)
  int64_t groupId = 0;     // group: id in the group store
  // 1: made in the CSV grid (a cell's edit), so the grid takes it back with Undo and Redo too.
  int64_t madeInGrid = 0;
  // Insert of a prepared text (InsertPrepared): the inserted text, shared with the add buffer
  // instead of copied; `text` is then empty. RecordedLength says how long the insert was.
  std::shared_ptr<const std::u16string> sharedText;
  // Such an insert undone: its line starts as they left the index (relative to the insert), taken
  // back by the redo, so that neither scans the text.
  std::shared_ptr<LineStartIndex> redoLineStarts;
  // Line breaks inside `text` that were lone CRs of a mapped original (offsets into `text` of the
  // unit after each such CR). Edits never make such breaks, so undoing a deletion must put them
  // back itself to restore the line index exactly.
  std::vector<int64_t> crBreaks;
  // Snapshot: the exact paths of the before and after files (text and secondText show them).
  std::string beforeFile;
  std::string afterFile;
  // Snapshot: the tables of each file's text as the step found them (null: the file is scanned).
  std::shared_ptr<const SnapshotTextIndex> beforeIndex;
  std::shared_ptr<const SnapshotTextIndex> afterIndex;
  // Pieces: the pieces, line starts and length the step puts in place (the other side's state,
  // exchanged with the table's at each undo and redo). `position` is the first changed offset.
  std::shared_ptr<PieceState> swapState;
};

// The length of the text a record holds (`text`, or the shared text of a prepared insert).
inline int64_t RecordedLength(const UndoRecord& r) {
  return r.sharedText ? int64_t(r.sharedText->size()) : int64_t(r.text.size());
}

}  // namespace Document_Core
