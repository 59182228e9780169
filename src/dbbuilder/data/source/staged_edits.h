// The staged-edit store's own steps, shared by the staging operations, the new records and the
// record commit (the operations themselves are members of DbbTableSource).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Dbb {

struct DbbTableSource;

// Removes a row's cells from StagedValues, FieldErrors and OriginalValues, then its DirtyRows
// entry.
void DbbDropRowEntries(DbbTableSource* ts, int64_t rowid);
// The columns of a row that have staged values, in column order.
std::vector<int64_t> DbbStagedColumns(const DbbTableSource* ts, int64_t rowid);
// The row an operation means: a position's rowid; for a row below 0 the last edited row, else
// the pending new row (-1), else (firstDirtyRow) the first dirty row, else 0.
int64_t DbbResolveRowId(DbbTableSource* ts, int64_t row, bool firstDirtyRow);
// Stages a value, recording the cell's prior value (NULL for the pending new row) the first time.
void DbbStage(DbbTableSource* ts, int64_t rowid, int64_t column, const std::u16string& value);
// The pending new row is gone: its flag, position and preset cleared.
void DbbEndPendingRow(DbbTableSource* ts);
// When the last edited row is this one, no row is being edited any more.
void DbbForgetEditRow(DbbTableSource* ts, int64_t rowid);
// The bytes a duplicated row copies into the column while its staged text is still the one the
// copy staged; null once the user typed over it (or the column copied no BLOB).
const std::string* DbbPendingBlob(const DbbTableSource* ts, int64_t column, const std::u16string& staged);

}  // namespace Dbb
