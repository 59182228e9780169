// Undo and redo; see undo_history.h.
#include "core/buffer/undo/undo_history.h"

#include "core/buffer/span_replace.h"
#include "core/buffer/undo/undo_snapshots.h"

namespace Document_Core {
namespace {

// Records edits as undo steps and plays them back in both directions. RecordEdit and
// RecordSharedInsert add to the undo list, or to pendingGroup while a group is open; outside a
// group, single characters can merge into the top record, with typingRun telling which kind of run
// is going on. Undo and Redo pop a record, apply it with recording switched off and push it onto
// the other list. A group's records live in G_UndoGroupStore and the list holds only their id, so
// the store entry has to be released with the list entry.
bool IsSingleDeletion(const std::u16string& text) {
  return text.size() == 1 && text[0] != u'\n' && text[0] != u'\r';
}

void RecordInsert(PieceTable& pt, int64_t pos, const std::u16string& text) {
  const bool typed = IsTypedChar(text) != 0;
  UndoRecord* top = pt.undoList.empty() ? nullptr : &pt.undoList.back();
  // Typing extends the top record only where that record ends: with "ab" recorded at 10, a
  // character at 12 joins it, while one at 5 starts a new record.
  if (typed && pt.typingRun == 1 && top && top->kind == kUndoInsert &&
      pos == top->position + int64_t(top->text.size())) {
    top->text += text;
  } else {
    UndoRecord r;
    r.kind = kUndoInsert;
    r.position = pos;
    r.text = text;
    pt.undoList.push_back(std::move(r));
  }
  pt.typingRun = typed ? 1 : 0;
}

void RecordDelete(PieceTable& pt, int64_t pos, const std::u16string& text, std::vector<int64_t> crBreaks) {
  const bool single = IsSingleDeletion(text);
  bool merged = false;
  UndoRecord* top = pt.undoList.empty() ? nullptr : &pt.undoList.back();
  if (single && top && top->kind == kUndoDelete) {
    auto forward = [&] {
      top->text += text;
      merged = true;
    };
    auto backward = [&] {
      top->position = pos;
      top->text = text + top->text;
      merged = true;
    };
    // typingRun is 2 after one single deletion, when the direction is still open, then 3 for
    // backward or 4 for forward. After deleting the unit at 3, a deletion at 2 is backward
    // (position becomes 2, text is prepended) and another at 3 is forward (text is appended). A
    // change of direction starts a new record.
    if (pt.typingRun == 4 && pos == top->position) {
      forward();
    } else if (pt.typingRun == 3 && pos + 1 == top->position) {
      backward();
    } else if (pt.typingRun == 2) {
      if (pos + 1 == top->position) {
        backward();
        pt.typingRun = 3;
      } else if (pos == top->position) {
        forward();
        pt.typingRun = 4;
      }
    }
  }
  if (!merged) {
    UndoRecord r;
    r.kind = kUndoDelete;
    r.position = pos;
    r.text = text;
    r.crBreaks = std::move(crBreaks);
    pt.undoList.push_back(std::move(r));
  }
  if (!single) pt.typingRun = 0;
  else if (!merged) pt.typingRun = 2;
}

}  // namespace

// Counts UTF-16 units, so a character stored as a surrogate pair is not a typed one and gets its
// own record.
int IsTypedChar(const std::u16string& text) {
  return text.size() == 1 && text[0] != u'\r' && text[0] != u'\n' ? 1 : 0;
}

void BreakTypingRun(PieceTable& pt) { pt.typingRun = 0; }

// Call it before the list is cleared, as the ids in the records are what leads to the stored
// groups.
void ReleaseRecordGroups(std::vector<UndoRecord>& records) {
  for (const UndoRecord& r : records)
    if (r.kind == kUndoGroup) G_UndoGroupStore.erase(r.groupId);
}

void ClearRedoHistory(PieceTable& pt) {
  if (pt.redoList.empty()) return;
  DiscardRedoSnapshots(pt);
  ReleaseRecordGroups(pt.redoList);
  pt.redoList.clear();
}

void ClearUndoHistory(PieceTable& pt) {
  ReleaseRecordGroups(pt.undoList);
  ReleaseRecordGroups(pt.redoList);
  pt.undoList.clear();
  pt.redoList.clear();
  pt.pendingGroup.clear();
}

void RecordEdit(PieceTable& pt, int64_t kind, int64_t pos, const std::u16string& text, std::vector<int64_t> crBreaks) {
  if (!pt.undoEnabled || text.empty()) return;
  // The redo records were made for the text before this edit, and their positions no longer fit
  // it.
  ClearRedoHistory(pt);
  if (kind != kUndoInsert && kind != kUndoDelete) return;
  if (pt.groupOpen) {
    UndoRecord r;
    r.kind = kind;
    r.position = pos;
    r.text = text;
    r.crBreaks = std::move(crBreaks);
    // Edits in a group are kept one by one, unmerged and in order, because undo walks them
    // backwards.
    pt.pendingGroup.push_back(std::move(r));
    pt.typingRun = 0;
    return;
  }
  if (kind == kUndoInsert) RecordInsert(pt, pos, text);
  else RecordDelete(pt, pos, text, std::move(crBreaks));
}

void RecordSharedInsert(PieceTable& pt, int64_t pos, std::shared_ptr<const std::u16string> text) {
  if (!pt.undoEnabled || !text || text->empty()) return;
  ClearRedoHistory(pt);
  UndoRecord r;
  r.kind = kUndoInsert;
  r.position = pos;
  r.sharedText = std::move(text);
  (pt.groupOpen ? pt.pendingGroup : pt.undoList).push_back(std::move(r));
  // Keeps a following typed character from merging into this record, whose own text is empty.
  pt.typingRun = 0;
}

// Groups do not nest: beginning another drops what the open one has collected.
void BeginUndoGroup(PieceTable& pt) {
  pt.groupOpen = 1;
  pt.typingRun = 0;
  pt.pendingGroup.clear();
}

int64_t StoreUndoGroup(PieceTable& pt) {
  UndoGroup g;
  g.groupId = G_NextUndoGroupId++;
  g.records = std::move(pt.pendingGroup);
  const int64_t id = g.groupId;
  G_UndoGroupStore.emplace(id, std::move(g));
  return id;
}

// Marks the top of the undo list, so a group must be ended first; until then the top is a step
// from before it.
void MarkLastStepMadeInGrid(PieceTable& pt) {
  if (!pt.undoList.empty()) pt.undoList.back().madeInGrid = 1;
}

int SelectUndoGroup(int64_t id) { return G_UndoGroupStore.count(id) ? 1 : 0; }

void EndUndoGroup(PieceTable& pt) {
  if (!pt.groupOpen) return;
  pt.groupOpen = 0;
  // A group that collected nothing adds no step and leaves the redo list alone.
  if (!pt.pendingGroup.empty()) {
    const int64_t id = StoreUndoGroup(pt);
    if (id > 0) {
      ClearRedoHistory(pt);
      UndoRecord r;
      r.kind = kUndoGroup;
      r.groupId = id;
      pt.undoList.push_back(std::move(r));
    }
  }
  pt.pendingGroup.clear();
  pt.typingRun = 0;
}

void ApplyUndoRecord(PieceTable& pt, UndoRecord& r) {
  const int64_t n = RecordedLength(r), m = int64_t(r.secondText.size());
  switch (r.kind) {
    case kUndoInsert:
      // The line starts that come back from the removal are kept, so that a redo need not scan the
      // text for them.
      if (r.sharedText) r.redoLineStarts = std::make_shared<LineStartIndex>(RemovePrepared(pt, r.position, n));
      else if (n > 0) DeleteRange(pt, r.position, n);
      break;
    case kUndoDelete:
      InsertText(pt, r.position, r.text);
      RestoreCrBreaks(pt, r.position, r.crBreaks);
      break;
    case kUndoReplace:
      // Here text is the old content and secondText the new: for "abc" replaced by "xy" at 5, undo
      // deletes 2 units at 5 and inserts "abc", and redo deletes 3 and inserts "xy".
      if (m > 0) DeleteRange(pt, r.position, m);
      if (n > 0) InsertText(pt, r.position, r.text);
      RestoreCrBreaks(pt, r.position, r.crBreaks);
      break;
    case kUndoSnapshot:
      RestoreSnapshot(pt, r.beforeFile, r.beforeIndex.get());
      break;
    case kUndoPieces:
      // The exchange is its own inverse, so redo makes the same call.
      SwapPieceState(pt, r);
      break;
    default:
      break;
  }
}

namespace {

// The prepared text of an undone shared insert: its line starts as the undo kept them, else found
// again.
PreparedText PreparedForRedo(UndoRecord& r) {
  if (!r.redoLineStarts) return PrepareFinalText(r.sharedText);
  PreparedText p;
  p.text = r.sharedText;
  // Moved out, not copied: the record is left without line starts until the next undo stores them
  // again.
  p.lineStarts = std::move(*r.redoLineStarts);
  r.redoLineStarts.reset();
  p.breaks = int64_t(p.lineStarts.size());
  return p;
}

}  // namespace

void ApplyRedoRecord(PieceTable& pt, UndoRecord& r) {
  const int64_t n = int64_t(r.text.size());
  switch (r.kind) {
    case kUndoInsert:
      if (r.sharedText) InsertPrepared(pt, r.position, PreparedForRedo(r));
      else InsertText(pt, r.position, r.text);
      break;
    case kUndoDelete:
      if (n > 0) DeleteRange(pt, r.position, n);
      break;
    case kUndoReplace:
      if (n > 0) DeleteRange(pt, r.position, n);
      if (!r.secondText.empty()) InsertText(pt, r.position, r.secondText);
      break;
    case kUndoSnapshot:
      RestoreSnapshot(pt, r.afterFile, r.afterIndex.get());
      break;
    case kUndoPieces:
      SwapPieceState(pt, r);
      break;
    default:
      break;
  }
}

// The lowest position a step touches: for group records at 40, 12 and 30 it is 12. A snapshot, or
// a group that is gone or empty, answers 0, the start of the document.
int64_t FirstChangedPosition(const UndoRecord& r) {
  if (r.kind == kUndoSnapshot) return 0;
  if (r.kind != kUndoGroup) return std::max<int64_t>(0, r.position);
  const auto it = G_UndoGroupStore.find(r.groupId);
  if (it == G_UndoGroupStore.end() || it->second.records.empty()) return 0;
  int64_t first = INT64_MAX;
  for (const UndoRecord& rec : it->second.records) first = std::min(first, FirstChangedPosition(rec));
  return first;
}

int Undo(PieceTable& pt) {
  if (pt.undoList.empty()) return 0;
  UndoRecord r = std::move(pt.undoList.back());
  pt.undoList.pop_back();
  pt.groupOpen = 0;  // an open group ends here; what it collected is never recorded
  pt.pendingGroup.clear();
  // While this is 0, RecordEdit returns at once; otherwise an edit made by applying the record
  // could clear the redo list and add a step of its own.
  pt.undoEnabled = 0;
  if (r.kind == kUndoGroup) {
    // The records are undone last to first, since each position refers to the text as the earlier
    // edits of the group left it.
    auto it = G_UndoGroupStore.find(r.groupId);
    if (it != G_UndoGroupStore.end())
      for (auto rec = it->second.records.rbegin(); rec != it->second.records.rend(); ++rec) ApplyUndoRecord(pt, *rec);
  } else {
    ApplyUndoRecord(pt, r);
  }
  pt.undoEnabled = 1;
  // Pushed after it is applied, because applying may change the record: it can gain line starts or
  // swap its piece state.
  pt.redoList.push_back(std::move(r));
  pt.modified = 1;
  pt.typingRun = 0;
  return 1;
}

int Redo(PieceTable& pt) {
  if (pt.redoList.empty()) return 0;
  UndoRecord r = std::move(pt.redoList.back());
  pt.redoList.pop_back();
  pt.groupOpen = 0;
  pt.pendingGroup.clear();
  pt.undoEnabled = 0;
  if (r.kind == kUndoGroup) {
    // Replayed in the order they were made, the reverse of Undo.
    auto it = G_UndoGroupStore.find(r.groupId);
    if (it != G_UndoGroupStore.end())
      for (UndoRecord& rec : it->second.records) ApplyRedoRecord(pt, rec);
  } else {
    ApplyRedoRecord(pt, r);
  }
  pt.undoEnabled = 1;
  pt.undoList.push_back(std::move(r));
  pt.modified = 1;
  pt.typingRun = 0;
  return 1;
}

void StartFreshHistory(PieceTable& pt, int64_t record) {
  // Goes first because it also discards the redo snapshots, which it skips once the redo list is
  // empty.
  ClearRedoHistory(pt);
  ClearUndoHistory(pt);
  pt.pendingGroup.clear();
  pt.modified = 0;
  pt.undoEnabled = record ? 1 : 0;
}

}  // namespace Document_Core
