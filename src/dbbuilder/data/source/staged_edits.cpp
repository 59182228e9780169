// Staged edits of a table source: a cell's new value waits in memory, validated for the moment a
// field is left, until its row is committed (record_commit.cpp), discarded or cleared.
//
// Invariants:
//   1. A row is in DirtyRows from its first staged cell until it is committed, discarded or
//      cleared.
//   2. OriginalValues holds a cell's stored value (with its storage class, NULL included) from
//      the first time the cell is staged until the row's entries are dropped: later edits of the
//      cell never replace it, so the commit compares with what the row held when editing began.
//      The pending new row's prior values are NULL.
//   3. A staged value shows at once: the cached row takes it, and the cell lookups read the store
//      before the cache.
#include "dbbuilder/data/source/staged_edits.h"

#include "core/text/number_text.h"
#include "dbbuilder/data/source/field_types.h"
#include "dbbuilder/data/source/table_source.h"

namespace Dbb {

void DbbDropRowEntries(DbbTableSource* ts, int64_t rowid) {
  const DbbCellKey first{rowid, INT64_MIN}, last{rowid, INT64_MAX};
  auto dropRange = [&](auto& map) { map.erase(map.lower_bound(first), map.upper_bound(last)); };
  dropRange(ts->StagedValues);
  dropRange(ts->FieldErrors);
  dropRange(ts->OriginalValues);
  ts->DirtyRows.erase(rowid);
}

std::vector<int64_t> DbbStagedColumns(const DbbTableSource* ts, int64_t rowid) {
  std::vector<int64_t> columns;
  for (auto it = ts->StagedValues.lower_bound({rowid, INT64_MIN});
       it != ts->StagedValues.end() && it->first.first == rowid; ++it)
    columns.push_back(it->first.second);
  return columns;
}

int64_t DbbResolveRowId(DbbTableSource* ts, int64_t row, bool firstDirtyRow) {
  if (row >= 0) return ts->DbbTableSource_RowIdAt(row);
  if (ts->EditRow >= 0) return ts->EditRowId != 0 ? ts->EditRowId : ts->DbbTableSource_RowIdAt(ts->EditRow);
  if (ts->NewRowPending) return -1;
  if (firstDirtyRow && !ts->DirtyRows.empty()) return ts->DirtyRows.begin()->first;
  return 0;
}

void DbbEndPendingRow(DbbTableSource* ts) {
  ts->NewRowPending = 0;
  ts->NewRowPosition = -1;
  ts->NewRowPresetColumn.clear();
  ts->NewRowPresetValue.clear();
  ts->NewRowPresetFlag = 0;
  ts->PendingBlobs.clear();
}

const std::string* DbbPendingBlob(const DbbTableSource* ts, int64_t column, const std::u16string& staged) {
  auto it = ts->PendingBlobs.find(column);
  return it != ts->PendingBlobs.end() && it->second.first == staged ? &it->second.second : nullptr;
}

void DbbForgetEditRow(DbbTableSource* ts, int64_t rowid) {
  if (ts->EditRowId != rowid) return;
  ts->EditRow = -1;
  ts->EditRowId = 0;
  ts->LastErrorColumn = -1;
}

void DbbStage(DbbTableSource* ts, int64_t rowid, int64_t column, const std::u16string& value) {
  const DbbCellKey key{rowid, column};
  if (!ts->OriginalValues.count(key)) {
    DbbStoredValue prior;  // NULL for the pending new row
    if (rowid > 0) DbbTableSource_ReadStoredValue(ts, rowid, column, &prior);
    ts->OriginalValues[key] = std::move(prior);
  }
  ts->StagedValues[key] = value;
}

int64_t DbbTableSource::DbbTableSource_SetCell(int64_t row, int64_t column, const std::u16string& value,
                                               std::u16string* message) {
  auto fail = [message](const std::u16string& text) {
    if (message) *message = text;
    return int64_t(0);
  };
  if (column < 0 || column >= ColumnCount || row < 0 || row >= DbbTableSource_RowCount())
    return fail(u"Invalid cell index");
  const int64_t rowid = DbbTableSource_RowIdAt(row);
  if (rowid == 0) return fail(u"Row ID not found for row " + FormatIntU16(row));
  const DbbColumn& c = Columns[size_t(column)];
  if (c.IsGenerated || c.CrossTableCalc) return fail(u"Cannot edit generated column '" + c.Name + u"'.");
  std::u16string problem;
  const int64_t valid = Dbb::DbbTableSource_ValidateValue(this, column, value, rowid, u"exit", &problem);
  EditRow = row;
  EditRowId = rowid;
  DbbStage(this, rowid, column, value);
  DirtyRows[rowid] = row;
  if (valid) {
    FieldErrors.erase({rowid, column});
  } else {
    FieldErrors[{rowid, column}] = problem;
    if (message) *message = problem;
  }
  auto cached = RowCache.find(row);
  if (cached != RowCache.end()) {
    cached->second.Values[size_t(column)] = value;
    cached->second.Display[size_t(column)] = Dbb::DbbTableSource_DisplayText(this, column, value);
  }
  ++ViewVersion;
  return valid;
}

int64_t DbbTableSource::DbbTableSource_IsRowDirty(int64_t row) {
  if (NewRowPending && (row < 0 || row == RowCount)) return 1;
  if (StagedValues.empty()) return 0;
  if (row < 0) return 1;
  const int64_t rowid = DbbTableSource_RowIdAt(row);
  if (rowid == 0) return 0;
  return rowid == -1 || DirtyRows.count(rowid) ? 1 : 0;
}

int64_t DbbTableSource::DbbTableSource_FirstErrorColumn(int64_t row) {
  const int64_t rowid = row >= 0 ? DbbTableSource_RowIdAt(row) : EditRow >= 0 ? EditRowId : 0;
  if (rowid > 0) {
    auto it = FieldErrors.lower_bound({rowid, INT64_MIN});
    if (it != FieldErrors.end() && it->first.first == rowid) return it->first.second;
  }
  if (LastErrorColumn >= 0) return LastErrorColumn;
  return FieldErrors.empty() ? -1 : FieldErrors.begin()->first.second;
}

void DbbTableSource::DbbTableSource_DiscardRow(int64_t row) {
  const int64_t rowid = DbbResolveRowId(this, row, false);
  if (rowid == -1 || (NewRowPending && (row == -1 || row == RowCount))) {
    DbbDropRowEntries(this, -1);
    DbbEndPendingRow(this);
    DbbForgetEditRow(this, -1);
    DbbTableSource_InvalidateCache();
    return;
  }
  if (rowid <= 0) {
    StagedValues.clear();
    FieldErrors.clear();
    OriginalValues.clear();
    DirtyRows.clear();
    EditRow = -1;
    EditRowId = 0;
    LastErrorColumn = -1;
  } else {
    DbbDropRowEntries(this, rowid);
    DbbForgetEditRow(this, rowid);
  }
  DbbTableSource_InvalidateCache();
}

void DbbTableSource::DbbTableSource_ClearRowEdits(int64_t row) {
  const int64_t rowid = DbbResolveRowId(this, row, true);
  DbbDropRowEntries(this, rowid);
  if (rowid == -1) DbbEndPendingRow(this);
  DbbForgetEditRow(this, rowid);
  ++ViewVersion;
  DbbTableSource_Reload();
}

}  // namespace Dbb
