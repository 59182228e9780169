// A table source: one table of a DB Builder database as rows, columns and cells, the one way the
// grid, list layouts, forms, reports and scripts read and edit table data.
//
// It owns the table's found set (foundset/found_set.h), which decides which rows it shows and in
// what order; a row is a 0-based position in that order, a rowid is SQLite's. Around it the
// source keeps the columns (column_metadata.cpp), a cache of one window of rows converted to
// text (paging.cpp), the field types that decide display and accepted input (field_types.h), and
// the editing state: staged cell values, the pending new row and the outcome of the last commit.
//
// Invariants:
//   1. DisplayOrder is a permutation of 0 .. ColumnCount - 1.
//   2. A column is hidden exactly when its Hidden is 1 and its index is in HiddenColumns.
//   3. The pending new row, while there is one, has the position RowCount and the rowid -1.
//   4. A staged value always shows: the cell lookups read StagedValues before the cache.
//
// Each operation is a virtual member in slot order (the operations table); the free functions of
// the same names accept a null source and answer the neutral value. GUI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dbbuilder/data/foundset/found_set.h"
#include "dbbuilder/data/sql/db_statement_cache.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Dbb {

class FoundSet;

// One column of a table source.
struct DbbColumn {
  int64_t Index = 0;         // position in Columns
  std::u16string Name;       // as SQLite reports it
  std::u16string DeclType;   // declared type, upper-cased; "REAL" for an appended calculation
  std::u16string FieldType;  // field_types.h vocabulary
  std::u16string Label;      // display_label; "" = show Name
  int64_t FieldOrder = 0;    // display_order when above 0
  std::u16string FieldId;    // field_id of _dbb_fields
  int64_t Width = 140;       // pixels, at least 20
  int64_t Hidden = 0;
  int64_t PrimaryKey = 0;  // 1-based position in the primary key; 0 = not part of it
  int64_t NotNull = 0;
  int64_t IsForeignKey = 0;
  std::u16string FkTable, FkColumn;  // the referenced table and column ("" when unnamed)
  std::u16string CheckExpr;          // CHECK texts of the column, joined by "; "
  int64_t HasSqlDefault = 0;
  int64_t HasMetaDefault = 0;
  std::u16string DefaultValue;  // the metadata default, else the schema's DEFAULT text
  std::u16string AutoEnterCreate, AutoEnterModify;
  std::u16string ValidationKind, ValidationParams, ValidationMessage, ValidationWhen;
  int64_t IsGenerated = 0;  // generated or calculated: never edited
  std::u16string CalcExpr;
  std::u16string GenerationType;  // "VIRTUAL", "STORED", "CALC" or generation_type
  int64_t CrossTableCalc = 0;     // computed when rows are read, not stored
  std::u16string RelId;
};

// One cached row: its stored values as text (or the staged value where one existed when the row
// was read) and their display texts, indexed by column.
struct CachedRow {
  int64_t RowId = 0;
  int64_t Position = 0;
  std::vector<std::u16string> Values;
  std::vector<std::u16string> Display;
};

// A cell of the staged-edit store: the rowid (-1 for the pending new row) and the column index.
// Ordered by rowid, then column, so one row's cells lie together.
using DbbCellKey = std::pair<int64_t, int64_t>;

// A stored value with its storage class (1 integer, 2 real, 3 text, 4 blob, 5 NULL), the prior
// value an edited cell had when it was first staged.
struct DbbStoredValue {
  int64_t type = 5;
  int64_t intValue = 0;
  double realValue = 0;
  std::u16string text;
  std::string blob;
};

struct DbbTableSource {
  DbbTableSource(sqlite3* db, const std::u16string& table);
  virtual ~DbbTableSource();
  DbbTableSource(const DbbTableSource&) = delete;
  DbbTableSource& operator=(const DbbTableSource&) = delete;

  // The operations, in slot order.
  virtual int64_t DbbTableSource_RowCount();
  virtual int64_t DbbTableSource_ColumnCount();
  virtual int64_t DbbTableSource_GetColumn(int64_t column, DbbColumn* out);
  virtual int64_t DbbTableSource_ColumnAtDisplay(int64_t position);
  virtual void DbbTableSource_MoveColumn(int64_t from, int64_t to);
  virtual void DbbTableSource_SetColumnWidth(int64_t column, int64_t width);
  virtual void DbbTableSource_SetColumnHidden(int64_t column, int64_t hidden);
  virtual int64_t DbbTableSource_NextVisibleColumn(int64_t column);
  virtual int64_t DbbTableSource_PrevVisibleColumn(int64_t column);
  virtual void DbbTableSource_FetchPage(int64_t first, int64_t count);
  virtual std::u16string DbbTableSource_CellText(int64_t row, int64_t column);
  virtual std::u16string DbbTableSource_CellValue(int64_t row, int64_t column);
  virtual int64_t DbbTableSource_RowIdAt(int64_t row);
  virtual std::u16string DbbTableSource_RangeAsText(int64_t firstRow, int64_t lastRow, int64_t firstPosition,
                                                    int64_t lastPosition, const std::u16string& fieldSeparator,
                                                    const std::u16string& rowSeparator);
  virtual int64_t DbbTableSource_ViewVersion();
  virtual void DbbTableSource_InvalidateCache();
  virtual int64_t DbbTableSource_IsCellEditable(int64_t row, int64_t column);
  virtual int64_t DbbTableSource_SetCell(int64_t row, int64_t column, const std::u16string& value,
                                         std::u16string* message);
  virtual void DbbTableSource_DiscardRow(int64_t row);
  virtual int64_t DbbTableSource_Commit(int64_t row, std::u16string* errorText, int64_t showMessages, int64_t force,
                                        int64_t window, int64_t nested);
  virtual void DbbTableSource_ClearRowEdits(int64_t row);
  virtual void DbbTableSource_RevertRow(int64_t row);
  virtual int64_t DbbTableSource_IsRowDirty(int64_t row);
  virtual int64_t DbbTableSource_RowHasEdits(int64_t row);
  virtual int64_t DbbTableSource_FirstErrorColumn(int64_t row);
  virtual int64_t DbbTableSource_EditRow();
  virtual int64_t DbbTableSource_EditRowId();
  virtual int64_t DbbTableSource_SortColumn();
  virtual int64_t DbbTableSource_SortDirection();
  virtual void DbbTableSource_SortByColumn(int64_t column, int64_t direction);
  virtual std::u16string DbbTableSource_TableName();
  virtual int64_t DbbTableSource_SetTable(const std::u16string& table);
  virtual void DbbTableSource_Free();
  virtual void DbbTableSource_Find(const std::u16string& condition, const std::vector<SqlParam>& params);
  virtual void DbbTableSource_Constrain(const std::u16string& condition, const std::vector<SqlParam>& params);
  virtual void DbbTableSource_Extend(const std::u16string& condition, const std::vector<SqlParam>& params);
  virtual void DbbTableSource_ShowAll();
  virtual void DbbTableSource_OmitRow(int64_t row);
  virtual void DbbTableSource_OmitRows(int64_t firstRow, int64_t count);
  virtual int64_t DbbTableSource_IsFiltered();
  virtual int64_t DbbTableSource_TotalRowCount();
  virtual FoundSet* DbbTableSource_FoundSet();
  virtual sqlite3* DbbTableSource_Database();
  virtual void DbbTableSource_Reload();
  virtual int64_t DbbTableSource_LastErrorKind();
  virtual int64_t DbbTableSource_SaveAsNew(int64_t rowid, int64_t* newRowId, std::u16string* errorText);
  virtual int64_t DbbTableSource_ReloadColumns();
  virtual void DbbTableSource_InvalidateRows();
  virtual void DbbTableSource_Recount();
  virtual int64_t DbbTableSource_SetFieldOptions(int64_t column, const std::u16string& autoEnterCreate,
                                                 const std::u16string& autoEnterModify,
                                                 const std::u16string& validationKind,
                                                 const std::u16string& validationParams,
                                                 const std::u16string& validationMessage,
                                                 const std::u16string& validationWhen,
                                                 const std::u16string& defaultValue);
  virtual std::u16string DbbTableSource_SerialPreview(int64_t column);
  virtual std::u16string DbbTableSource_LastErrorText();
  virtual void DbbTableSource_SetQuiet(int64_t quiet);
  virtual int64_t DbbTableSource_NewRecord(const std::u16string& presetColumn, const std::u16string& presetValue,
                                           int64_t presetFlag, int64_t showMessages);
  virtual int64_t DbbTableSource_DuplicateRecord(int64_t sourceRow, int64_t showMessages);
  virtual int64_t DbbTableSource_IsNewRowPending();
  virtual void DbbTableSource_SetOrderText(const std::u16string& text);
  virtual std::u16string DbbTableSource_OrderText();
  virtual DbbTableSource* DbbTableSource_Clone();

  // The record, owned by the source.
  sqlite3* Db = nullptr;
  std::u16string TableName;
  int64_t RowCount = 0;  // rows of the found set, without the pending new row
  int64_t ColumnCount = 0;
  std::vector<DbbColumn> Columns;
  std::vector<int64_t> DisplayOrder;         // display position -> column index
  std::map<int64_t, int64_t> HiddenColumns;  // column index -> 1
  int64_t SortColumn = -1;
  int64_t SortDirection = 0;
  int64_t CacheStart = -1;
  int64_t CacheCount = 0;
  int64_t ViewVersion = 1;
  std::map<int64_t, CachedRow> RowCache;  // row position -> row
  FoundSet* Found = nullptr;
  int64_t EditRow = -1;
  int64_t EditRowId = 0;
  std::map<DbbCellKey, std::u16string> StagedValues;
  std::map<DbbCellKey, std::u16string> FieldErrors;
  std::map<int64_t, int64_t> DirtyRows;                 // rowid -> row position
  std::map<DbbCellKey, DbbStoredValue> OriginalValues;  // prior value, NULL included
  int64_t LastErrorKind = 0;
  int64_t LastErrorColumn = -1;
  std::u16string LastErrorText;
  int64_t Quiet = 0;
  int64_t NewRowPending = 0;
  int64_t NewRowPosition = 0;
  std::u16string NewRowPresetColumn;
  std::u16string NewRowPresetValue;
  int64_t NewRowPresetFlag = 0;
  // The bytes of the BLOB cells a duplicated row copies, by column, with the text staged for
  // each ("[BLOB n bytes]"): the staged-edit store holds texts only.
  std::map<int64_t, std::pair<std::u16string, std::string>> PendingBlobs;
  int64_t LastNewRowId = 0;  // rowid of the last new row a commit wrote (0 none yet)
  std::u16string OrderText;
  std::u16string SelectListCache;  // DbbTableSource_SelectList of the loaded columns; "" = not made
  // The page queries, one per window size, parsed once; emptied when the columns load again.
  DbStatementCache PageStatements{2};

  // Counts told to a window: with one set, a sort or a find does not wait for the found set's
  // count; until its event 0x10064 reaches the window, RowCount and TotalCount keep the values
  // of the previous count, IsCounting answers true and a view draws no rows.
  int64_t CountWindow = 0;
  int64_t TotalCount = 0;  // the table's rows at the last settled count (found set only)
  void SetCountWindow(int64_t window);
  bool IsCounting() const;
  // The window's count event: takes the finished count; false while one still runs.
  bool CountArrived();
  // While a count told to a window runs over a set of every row in rowid order (a table just
  // opened, a Show All), the top of that set is known without it: up to kDbbFirstPageRows rows,
  // read with one bounded query into the page cache, which the views draw until the count's
  // event. -1 when no such count runs.
  int64_t ProvisionalRowCount();
  int64_t FirstPageRows = -1;  // rows that query read; -1 = not read since the cache was emptied

 private:
  // Sets RowCount from the found set (or a COUNT without one) and empties the cache; with a
  // count window and a count running, only empties the cache.
  void CountRows();
};

inline void DbbTableSource_SetCountWindow(DbbTableSource* ts, int64_t window) {
  if (ts) ts->SetCountWindow(window);
}
inline bool DbbTableSource_IsCounting(const DbbTableSource* ts) { return ts && ts->IsCounting(); }
inline bool DbbTableSource_CountArrived(DbbTableSource* ts) { return ts && ts->CountArrived(); }

inline constexpr int64_t kDbbFirstPageRows = 500;

// Null without a connection; a table that does not exist gives a source without columns. With a
// count window the source returns before its table is counted: the count runs on its own thread
// and its event reaches that window (see CountWindow).
DbbTableSource* DbbTableSource_New(sqlite3* db, const std::u16string& table, int64_t countWindow = 0);
// A source of the rows of one parent record (a portal, the related-records panel) or of a table's
// columns alone: no rows and nothing counted until its first find, which is counted on the
// calling thread without the table's total (NewRelatedFoundSet). Null without a connection.
DbbTableSource* DbbTableSource_NewRelated(sqlite3* db, const std::u16string& table);
inline int64_t DbbTableSource_ProvisionalRowCount(DbbTableSource* ts) { return ts ? ts->ProvisionalRowCount() : -1; }

// Not in the operations table.
int64_t DbbTableSource_LoadColumns(DbbTableSource* ts);
std::u16string DbbTableSource_SelectList(DbbTableSource* ts);
// One item of the page query's select list: the quoted name, or a computed column's SQL.
std::u16string DbbColumnSelectExpr(const std::u16string& name, int64_t computed, const std::u16string& calcExpr,
                                   const std::u16string& table, sqlite3* db);
// 1 when the row exists (text and NULL flag written when given), else 0.
int64_t DbbTableSource_ReadStoredCell(DbbTableSource* ts, int64_t rowid, int64_t column, std::u16string* text,
                                      int64_t* isNull);
// The same cell with its storage class.
int64_t DbbTableSource_ReadStoredValue(DbbTableSource* ts, int64_t rowid, int64_t column, DbbStoredValue* out);

// The operations by name, for a source that may be null.
inline int64_t DbbTableSource_RowCount(DbbTableSource* ts) { return ts ? ts->DbbTableSource_RowCount() : 0; }
// The rows a view draws and takes clicks and keys on: while a count runs over a table just
// opened, the rows of its first page; otherwise the row count.
inline int64_t DbbTableSource_ShownRowCount(DbbTableSource* ts) {
  const int64_t provisional = DbbTableSource_ProvisionalRowCount(ts);
  return provisional >= 0 ? provisional : DbbTableSource_RowCount(ts);
}
inline int64_t DbbTableSource_ColumnCount(DbbTableSource* ts) { return ts ? ts->DbbTableSource_ColumnCount() : 0; }
inline int64_t DbbTableSource_GetColumn(DbbTableSource* ts, int64_t column, DbbColumn* out) {
  return ts ? ts->DbbTableSource_GetColumn(column, out) : 0;
}
inline int64_t DbbTableSource_ColumnAtDisplay(DbbTableSource* ts, int64_t position) {
  return ts ? ts->DbbTableSource_ColumnAtDisplay(position) : position;
}
inline void DbbTableSource_MoveColumn(DbbTableSource* ts, int64_t from, int64_t to) {
  if (ts) ts->DbbTableSource_MoveColumn(from, to);
}
inline void DbbTableSource_SetColumnWidth(DbbTableSource* ts, int64_t column, int64_t width) {
  if (ts) ts->DbbTableSource_SetColumnWidth(column, width);
}
inline void DbbTableSource_SetColumnHidden(DbbTableSource* ts, int64_t column, int64_t hidden) {
  if (ts) ts->DbbTableSource_SetColumnHidden(column, hidden);
}
inline int64_t DbbTableSource_NextVisibleColumn(DbbTableSource* ts, int64_t column) {
  return ts ? ts->DbbTableSource_NextVisibleColumn(column) : -1;
}
inline int64_t DbbTableSource_PrevVisibleColumn(DbbTableSource* ts, int64_t column) {
  return ts ? ts->DbbTableSource_PrevVisibleColumn(column) : -1;
}
inline void DbbTableSource_FetchPage(DbbTableSource* ts, int64_t first, int64_t count) {
  if (ts) ts->DbbTableSource_FetchPage(first, count);
}
inline std::u16string DbbTableSource_CellText(DbbTableSource* ts, int64_t row, int64_t column) {
  return ts ? ts->DbbTableSource_CellText(row, column) : u"";
}
inline std::u16string DbbTableSource_CellValue(DbbTableSource* ts, int64_t row, int64_t column) {
  return ts ? ts->DbbTableSource_CellValue(row, column) : u"";
}
inline int64_t DbbTableSource_RowIdAt(DbbTableSource* ts, int64_t row) {
  return ts ? ts->DbbTableSource_RowIdAt(row) : 0;
}
inline std::u16string DbbTableSource_RangeAsText(DbbTableSource* ts, int64_t firstRow, int64_t lastRow,
                                                 int64_t firstPosition, int64_t lastPosition,
                                                 const std::u16string& fieldSeparator,
                                                 const std::u16string& rowSeparator) {
  return ts ? ts->DbbTableSource_RangeAsText(firstRow, lastRow, firstPosition, lastPosition, fieldSeparator,
                                             rowSeparator)
            : u"";
}
inline int64_t DbbTableSource_ViewVersion(DbbTableSource* ts) { return ts ? ts->DbbTableSource_ViewVersion() : 0; }
inline void DbbTableSource_InvalidateCache(DbbTableSource* ts) {
  if (ts) ts->DbbTableSource_InvalidateCache();
}
inline int64_t DbbTableSource_IsCellEditable(DbbTableSource* ts, int64_t row, int64_t column) {
  return ts ? ts->DbbTableSource_IsCellEditable(row, column) : 0;
}
inline int64_t DbbTableSource_SetCell(DbbTableSource* ts, int64_t row, int64_t column, const std::u16string& value,
                                      std::u16string* message) {
  if (!ts) {
    if (message) *message = u"Invalid cell index";
    return 0;
  }
  return ts->DbbTableSource_SetCell(row, column, value, message);
}
inline void DbbTableSource_DiscardRow(DbbTableSource* ts, int64_t row) {
  if (ts) ts->DbbTableSource_DiscardRow(row);
}
inline int64_t DbbTableSource_Commit(DbbTableSource* ts, int64_t row, std::u16string* errorText, int64_t showMessages,
                                     int64_t force, int64_t window, int64_t nested) {
  return ts ? ts->DbbTableSource_Commit(row, errorText, showMessages, force, window, nested) : 1;
}
inline void DbbTableSource_ClearRowEdits(DbbTableSource* ts, int64_t row) {
  if (ts) ts->DbbTableSource_ClearRowEdits(row);
}
inline void DbbTableSource_RevertRow(DbbTableSource* ts, int64_t row) {
  if (ts) ts->DbbTableSource_RevertRow(row);
}
inline int64_t DbbTableSource_IsRowDirty(DbbTableSource* ts, int64_t row) {
  return ts ? ts->DbbTableSource_IsRowDirty(row) : 0;
}
inline int64_t DbbTableSource_RowHasEdits(DbbTableSource* ts, int64_t row) {
  return ts ? ts->DbbTableSource_RowHasEdits(row) : 0;
}
inline int64_t DbbTableSource_FirstErrorColumn(DbbTableSource* ts, int64_t row) {
  return ts ? ts->DbbTableSource_FirstErrorColumn(row) : -1;
}
inline int64_t DbbTableSource_EditRow(DbbTableSource* ts) { return ts ? ts->DbbTableSource_EditRow() : -1; }
inline int64_t DbbTableSource_EditRowId(DbbTableSource* ts) { return ts ? ts->DbbTableSource_EditRowId() : 0; }
inline int64_t DbbTableSource_SortColumn(DbbTableSource* ts) { return ts ? ts->DbbTableSource_SortColumn() : -1; }
inline int64_t DbbTableSource_SortDirection(DbbTableSource* ts) { return ts ? ts->DbbTableSource_SortDirection() : 0; }
inline void DbbTableSource_SortByColumn(DbbTableSource* ts, int64_t column, int64_t direction) {
  if (ts) ts->DbbTableSource_SortByColumn(column, direction);
}
inline std::u16string DbbTableSource_TableName(DbbTableSource* ts) { return ts ? ts->DbbTableSource_TableName() : u""; }
inline int64_t DbbTableSource_SetTable(DbbTableSource* ts, const std::u16string& table) {
  return ts ? ts->DbbTableSource_SetTable(table) : 0;
}
inline void DbbTableSource_Free(DbbTableSource* ts) {
  if (ts) ts->DbbTableSource_Free();
}
inline void DbbTableSource_Find(DbbTableSource* ts, const std::u16string& condition,
                                const std::vector<SqlParam>& params) {
  if (ts) ts->DbbTableSource_Find(condition, params);
}
inline void DbbTableSource_Constrain(DbbTableSource* ts, const std::u16string& condition,
                                     const std::vector<SqlParam>& params) {
  if (ts) ts->DbbTableSource_Constrain(condition, params);
}
inline void DbbTableSource_Extend(DbbTableSource* ts, const std::u16string& condition,
                                  const std::vector<SqlParam>& params) {
  if (ts) ts->DbbTableSource_Extend(condition, params);
}
inline void DbbTableSource_ShowAll(DbbTableSource* ts) {
  if (ts) ts->DbbTableSource_ShowAll();
}
inline void DbbTableSource_OmitRow(DbbTableSource* ts, int64_t row) {
  if (ts) ts->DbbTableSource_OmitRow(row);
}
inline void DbbTableSource_OmitRows(DbbTableSource* ts, int64_t firstRow, int64_t count) {
  if (ts) ts->DbbTableSource_OmitRows(firstRow, count);
}
inline int64_t DbbTableSource_IsFiltered(DbbTableSource* ts) { return ts ? ts->DbbTableSource_IsFiltered() : 0; }
inline int64_t DbbTableSource_TotalRowCount(DbbTableSource* ts) { return ts ? ts->DbbTableSource_TotalRowCount() : 0; }
inline FoundSet* DbbTableSource_FoundSet(DbbTableSource* ts) { return ts ? ts->DbbTableSource_FoundSet() : nullptr; }
inline sqlite3* DbbTableSource_Database(DbbTableSource* ts) { return ts ? ts->DbbTableSource_Database() : nullptr; }
inline void DbbTableSource_Reload(DbbTableSource* ts) {
  if (ts) ts->DbbTableSource_Reload();
}
inline int64_t DbbTableSource_LastErrorKind(DbbTableSource* ts) { return ts ? ts->DbbTableSource_LastErrorKind() : 0; }
inline int64_t DbbTableSource_SaveAsNew(DbbTableSource* ts, int64_t rowid, int64_t* newRowId,
                                        std::u16string* errorText) {
  return ts ? ts->DbbTableSource_SaveAsNew(rowid, newRowId, errorText) : 0;
}
inline int64_t DbbTableSource_ReloadColumns(DbbTableSource* ts) { return ts ? ts->DbbTableSource_ReloadColumns() : 0; }
inline void DbbTableSource_InvalidateRows(DbbTableSource* ts) {
  if (ts) ts->DbbTableSource_InvalidateRows();
}
inline void DbbTableSource_Recount(DbbTableSource* ts) {
  if (ts) ts->DbbTableSource_Recount();
}
inline int64_t DbbTableSource_SetFieldOptions(
    DbbTableSource* ts, int64_t column, const std::u16string& autoEnterCreate, const std::u16string& autoEnterModify,
    const std::u16string& validationKind, const std::u16string& validationParams,
    const std::u16string& validationMessage, const std::u16string& validationWhen, const std::u16string& defaultValue) {
  return ts ? ts->DbbTableSource_SetFieldOptions(column, autoEnterCreate, autoEnterModify, validationKind,
                                                 validationParams, validationMessage, validationWhen, defaultValue)
            : 0;
}
inline std::u16string DbbTableSource_SerialPreview(DbbTableSource* ts, int64_t column) {
  return ts ? ts->DbbTableSource_SerialPreview(column) : u"";
}
inline std::u16string DbbTableSource_LastErrorText(DbbTableSource* ts) {
  return ts ? ts->DbbTableSource_LastErrorText() : u"";
}
inline void DbbTableSource_SetQuiet(DbbTableSource* ts, int64_t quiet) {
  if (ts) ts->DbbTableSource_SetQuiet(quiet);
}
inline int64_t DbbTableSource_NewRecord(DbbTableSource* ts, const std::u16string& presetColumn,
                                        const std::u16string& presetValue, int64_t presetFlag, int64_t showMessages) {
  return ts ? ts->DbbTableSource_NewRecord(presetColumn, presetValue, presetFlag, showMessages) : -1;
}
inline int64_t DbbTableSource_DuplicateRecord(DbbTableSource* ts, int64_t sourceRow, int64_t showMessages) {
  return ts ? ts->DbbTableSource_DuplicateRecord(sourceRow, showMessages) : -1;
}
inline int64_t DbbTableSource_IsNewRowPending(DbbTableSource* ts) {
  return ts ? ts->DbbTableSource_IsNewRowPending() : 0;
}
inline void DbbTableSource_SetOrderText(DbbTableSource* ts, const std::u16string& text) {
  if (ts) ts->DbbTableSource_SetOrderText(text);
}
inline std::u16string DbbTableSource_OrderText(DbbTableSource* ts) { return ts ? ts->DbbTableSource_OrderText() : u""; }
inline DbbTableSource* DbbTableSource_Clone(DbbTableSource* ts) { return ts ? ts->DbbTableSource_Clone() : nullptr; }

}  // namespace Dbb
