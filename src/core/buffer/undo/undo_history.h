// Undo and redo of a piece table: typing runs, groups and bulk-rewrite snapshots.
//
// Edits record small records holding the inserted or removed text; undo and redo replay them
// through the ordinary edit operations (with recording switched off). Consecutive typed
// characters, and consecutive single-character deletions in one direction, merge into one
// record. A group brackets many edits into one step; its records live in the program-wide group
// store and the undo list holds one group record that names it. Bulk rewrites record snapshot
// files instead of text (undo_snapshots.h). GUI thread only, like the tables.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_record.h"

namespace Document_Core {

struct UndoGroup {
  int64_t groupId = 0;
  std::vector<UndoRecord> records;  // in the order the edits were made
};

// The group store. A group stays while a record of some table's lists names it; clearing those
// lists (a new edit dropping the redo list, a reset, a free) releases it.
// Never destroyed: tables that outlive main() (static sessions) may still release groups.
inline std::unordered_map<int64_t, UndoGroup>& G_UndoGroupStore = *new std::unordered_map<int64_t, UndoGroup>();
inline int64_t G_NextUndoGroupId = 1;

void RecordEdit(PieceTable& pt, int64_t kind, int64_t pos, const std::u16string& text,
                std::vector<int64_t> crBreaks = {});
// The undo record of InsertPrepared: one step holding the shared text.
void RecordSharedInsert(PieceTable& pt, int64_t pos, std::shared_ptr<const std::u16string> text);
int IsTypedChar(const std::u16string& text);
void BreakTypingRun(PieceTable& pt);
void BeginUndoGroup(PieceTable& pt);
void EndUndoGroup(PieceTable& pt);
// One undo step for the edits made while it lives (an edit of several rows at once); inside a
// group that is open already the edits simply join that group.
class UndoStepScope {
 public:
  explicit UndoStepScope(PieceTable& pt) : pt_(pt), own_(!pt.groupOpen) {
    if (own_) BeginUndoGroup(pt_);
  }
  ~UndoStepScope() {
    if (own_) EndUndoGroup(pt_);
  }
  UndoStepScope(const UndoStepScope&) = delete;
  UndoStepScope& operator=(const UndoStepScope&) = delete;

 private:
  PieceTable& pt_;
  bool own_;
};
// Marks the last undo step as one made in the CSV grid (UndoRecord::madeInGrid).
void MarkLastStepMadeInGrid(PieceTable& pt);
int Undo(PieceTable& pt);
int Redo(PieceTable& pt);
// The first offset an undo or redo of the record changes: every unit before it stays where it
// is, in the text before and after the step (0 for a snapshot, the lowest position of a group's
// records).
int64_t FirstChangedPosition(const UndoRecord& record);

// Files the records of the open group under a new id (taking them: the group is left empty).
int64_t StoreUndoGroup(PieceTable& pt);
int SelectUndoGroup(int64_t id);
// Undo and redo of one record; an undone prepared insert keeps its line starts in the record.
void ApplyUndoRecord(PieceTable& pt, UndoRecord& record);
void ApplyRedoRecord(PieceTable& pt, UndoRecord& record);

// Drops the redo list (after deleting the after files of its snapshot records) and the groups
// it named.
void ClearRedoHistory(PieceTable& pt);
// Empties the undo, redo and pending lists and releases their groups (no file is deleted).
void ClearUndoHistory(PieceTable& pt);
void ReleaseRecordGroups(std::vector<UndoRecord>& records);
// The text now in the table cannot be undone: both histories go (redo's files with them), the
// table is unmodified and records edits from now on when `record` is 1 (0 while a loader is
// still filling it).
void StartFreshHistory(PieceTable& pt, int64_t record);

}  // namespace Document_Core
