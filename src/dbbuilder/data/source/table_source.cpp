// The table source object (see table_source.h): construction, switching the table, reload,
// counts, the operations it hands to its found set, the column layout, clone and free. Paging
// and cells are in paging.cpp, columns in column_metadata.cpp, editing in staged_edits.cpp,
// new_records.cpp, record_commit.cpp and field_options.cpp.
#include "dbbuilder/data/source/table_source.h"

#include <sqlite3.h>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/sql/db_access.h"

namespace Dbb {

namespace {

// Field references of expressions read a record of a table source through this slot.
void FillExprSourceAccess() {
  ExprSourceAccess& access = G_ExprSourceAccess;
  // The slot is global, so the first source fills it and later calls return here; all three
  // members are tested, because a half-filled slot would leave a reader calling an empty one.
  if (access.columnCount && access.column && access.cellValue) return;
  access.columnCount = [](DbbTableSource* ts) { return Dbb::DbbTableSource_ColumnCount(ts); };
  access.column = [](DbbTableSource* ts, int64_t col, std::u16string& name, std::u16string& declType) {
    // A null source or an index outside the columns answers false and leaves name and declType as
    // the caller passed them.
    if (!ts || col < 0 || col >= ts->ColumnCount) return false;
    name = ts->Columns[size_t(col)].Name;
    declType = ts->Columns[size_t(col)].DeclType;
    return true;
  };
  access.cellValue = [](DbbTableSource* ts, int64_t row, int64_t col) {
    return Dbb::DbbTableSource_CellValue(ts, row, col);
  };
}

bool ValidColumn(const DbbTableSource* ts, int64_t column) { return column >= 0 && column < ts->ColumnCount; }

// The key kind a found set binds a sort column's anchors with.
int64_t SortKeyKind(const DbbColumn& c) {
  // INT is looked for first, as SQLite does when it derives a column's affinity: "BIGINT" gives 1,
  // and so does "FLOATING POINT", whose last word contains INT. Changing the order of the tests
  // would change such columns' kind.
  const std::u16string d = AsciiUpperCopy(c.DeclType);
  if (d.find(u"INT") != std::u16string::npos) return 1;
  if (d.find(u"REAL") != std::u16string::npos || d.find(u"FLOA") != std::u16string::npos ||
      d.find(u"DOUB") != std::u16string::npos)
    return 2;
  return 3;
}

// Whether the table holds more rows than the first page: only then is its count worth a thread
// (a smaller one is counted at once, and its window shows the count with the rows).
bool OutgrowsFirstPage(sqlite3* db, const std::u16string& table) {
  // The inner LIMIT stops the scan at 501 rows, so the cost stays bounded however big the table
  // is: 500 rows give 500 and false, a million give 501 and true.
  return DbQueryInt(db, u"SELECT count(*) FROM (SELECT 1 FROM " + QuoteSqlIdent(table) + u" LIMIT " +
                            FormatIntU16(kDbbFirstPageRows + 1) + u");",
                    0) > kDbbFirstPageRows;
}

}  // namespace

DbbTableSource* DbbTableSource_New(sqlite3* db, const std::u16string& table, int64_t countWindow) {
  if (!db) return nullptr;
  FillExprSourceAccess();
  auto* ts = new DbbTableSource(db, table);
  ts->CountWindow = countWindow;
  if (!table.empty()) {
    // A table that fits the first page is given window 0 here; the next line still sets the real
    // window, so that later sorts and finds can report to it.
    ts->Found = NewFoundSet(db, table, countWindow > 0 && OutgrowsFirstPage(db, table) ? countWindow : 0);
    if (ts->Found) ts->Found->SetNotifyWindow(countWindow);
    DbbTableSource_LoadColumns(ts);
  }
  return ts;
}

DbbTableSource* DbbTableSource_NewRelated(sqlite3* db, const std::u16string& table) {
  if (!db) return nullptr;
  FillExprSourceAccess();
  auto* ts = new DbbTableSource(db, table);
  if (!table.empty()) {
    // CountWindow stays 0 for such a source, so IsCounting is false and CountRows takes the found
    // set's counts directly after each find.
    ts->Found = NewRelatedFoundSet(db, table);
    DbbTableSource_LoadColumns(ts);
  }
  return ts;
}

// Runs no query and leaves Found null; the New functions and Clone attach the found set and the
// columns afterwards.
DbbTableSource::DbbTableSource(sqlite3* db, const std::u16string& table) : Db(db), TableName(table) {}

// Does not release Found: a source is ended through DbbTableSource_Free, which frees the found set
// first.
DbbTableSource::~DbbTableSource() = default;

void DbbTableSource::SetCountWindow(int64_t window) {
  CountWindow = window;
  // Both copies of the window must change together: IsCounting tests CountWindow, while the found
  // set notifies the window it was given itself.
  if (Found) Found->SetNotifyWindow(window);
}

// Without a count window this is false even if the found set is still at work, so CountRows then
// asks for the counts instead of keeping the old ones.
bool DbbTableSource::IsCounting() const { return Found && CountWindow > 0 && FoundSetIsCounting(Found); }

bool DbbTableSource::CountArrived() {
  if (IsCounting()) return false;
  CountRows();
  return true;
}

void DbbTableSource::CountRows() {
  if (ColumnCount == 0) {
    // A table whose columns were not loaded (or that was refused) shows no rows to act on.
    RowCount = TotalCount = 0;
  } else if (Found) {
    // While a count runs, both numbers keep their previous values; CountArrived calls this method
    // again once the count has settled.
    if (!IsCounting()) {
      RowCount = FoundSetFoundCount(Found);
      TotalCount = FoundSetTotalCount(Found);
    }
  } else {
    int code = SQLITE_OK;
    const int64_t n = DbQueryInt(Db, u"SELECT COUNT(*) FROM " + QuoteSqlIdent(TableName) + u";", -1, &code);
    // A failed COUNT keeps the previous RowCount rather than showing an empty table.
    if (code == SQLITE_OK && n >= 0) RowCount = n;
  }
  // Needed even when the counts did not change or are not known yet: after a sort or a find the
  // same position can hold another row.
  DbbTableSource_InvalidateCache();
}

// With 10 rows and a pending new row this answers 11, and the pending row is at position 10.
int64_t DbbTableSource::DbbTableSource_RowCount() { return RowCount + (NewRowPending ? 1 : 0); }

int64_t DbbTableSource::DbbTableSource_ColumnCount() { return ColumnCount; }

int64_t DbbTableSource::DbbTableSource_GetColumn(int64_t column, DbbColumn* out) {
  if (!ValidColumn(this, column) || !out) return 0;
  *out = Columns[size_t(column)];
  return 1;
}

int64_t DbbTableSource::DbbTableSource_ColumnAtDisplay(int64_t position) {
  // A position outside the layout comes back unchanged, so -1 stays -1.
  return position >= 0 && position < ColumnCount ? DisplayOrder[size_t(position)] : position;
}

void DbbTableSource::DbbTableSource_MoveColumn(int64_t from, int64_t to) {
  if (from < 0 || from >= ColumnCount || to < 0 || to >= ColumnCount) return;
  const int64_t c = DisplayOrder[size_t(from)];
  // After the erase, "to" is the column's final position: in the order 0 1 2 3, moving from 0 to 2
  // leaves 1 2 3 and then gives 1 2 0 3. The largest "to" equals the shortened size, which is a
  // valid insert at the end.
  DisplayOrder.erase(DisplayOrder.begin() + from);
  DisplayOrder.insert(DisplayOrder.begin() + to, c);
  ++ViewVersion;
}

void DbbTableSource::DbbTableSource_SetColumnWidth(int64_t column, int64_t width) {
  // Unlike moving or hiding a column, a new width does not raise ViewVersion.
  if (ValidColumn(this, column)) Columns[size_t(column)].Width = width < 20 ? 20 : width;
}

void DbbTableSource::DbbTableSource_SetColumnHidden(int64_t column, int64_t hidden) {
  if (!ValidColumn(this, column)) return;
  // GetColumn hands out the flag while the next and previous lookups read the map, so both are
  // written together.
  Columns[size_t(column)].Hidden = hidden ? 1 : 0;
  if (hidden) {
    HiddenColumns[column] = 1;
  } else {
    HiddenColumns.erase(column);
  }
  ++ViewVersion;
}

int64_t DbbTableSource::DbbTableSource_NextVisibleColumn(int64_t column) {
  // After column -1 comes the first visible column: the views' "first column" asks this way.
  int64_t at = -1;
  for (int64_t p = 0; p < ColumnCount && at < 0; ++p)
    if (DisplayOrder[size_t(p)] == column) at = p;
  // An unknown column ends the search here, but -1 goes on with at = -1 and starts at display
  // position 0. With the order 2 0 1 and column 0 hidden, -1 gives 2, 2 gives 1, and 1 gives -1.
  if (at < 0 && column != -1) return -1;
  for (int64_t p = at + 1; p < ColumnCount; ++p)
    if (!HiddenColumns.count(DisplayOrder[size_t(p)])) return DisplayOrder[size_t(p)];
  return -1;
}

int64_t DbbTableSource::DbbTableSource_PrevVisibleColumn(int64_t column) {
  int64_t at = -1;
  for (int64_t p = 0; p < ColumnCount && at < 0; ++p)
    if (DisplayOrder[size_t(p)] == column) at = p;
  // An unknown column, -1 included, leaves at = -1, so the loop starts at -2 and never runs: there
  // is no way to ask for the last column here.
  for (int64_t p = at - 1; p >= 0; --p)
    if (!HiddenColumns.count(DisplayOrder[size_t(p)])) return DisplayOrder[size_t(p)];
  return -1;
}

int64_t DbbTableSource::DbbTableSource_ViewVersion() { return ViewVersion; }

void DbbTableSource::DbbTableSource_InvalidateCache() {
  // The provisional first page lives in RowCache, so its row count must be forgotten together with
  // the rows.
  FirstPageRows = -1;
  RowCache.clear();
  CacheStart = -1;
  CacheCount = 0;
  ++ViewVersion;
}

int64_t DbbTableSource::DbbTableSource_IsCellEditable(int64_t, int64_t column) {
  if (!ValidColumn(this, column)) return 0;
  const DbbColumn& c = Columns[size_t(column)];
  // The same two flags make SetCell refuse a value, so the two tests must stay in step; the row
  // plays no part.
  return c.IsGenerated == 0 && c.CrossTableCalc == 0 ? 1 : 0;
}

void DbbTableSource::DbbTableSource_RevertRow(int64_t row) { DbbTableSource_DiscardRow(row); }

int64_t DbbTableSource::DbbTableSource_RowHasEdits(int64_t row) { return DbbTableSource_IsRowDirty(row); }

int64_t DbbTableSource::DbbTableSource_EditRow() { return EditRow; }

int64_t DbbTableSource::DbbTableSource_EditRowId() { return EditRowId; }

int64_t DbbTableSource::DbbTableSource_SortColumn() { return SortColumn; }

int64_t DbbTableSource::DbbTableSource_SortDirection() { return SortDirection; }

void DbbTableSource::DbbTableSource_SortByColumn(int64_t column, int64_t direction) {
  // Column -1 removes the sort; any other invalid index is ignored and the current order stays.
  if (column != -1 && !ValidColumn(this, column)) return;
  // An order text and a sort column exclude each other; SetOrderText clears the other side.
  OrderText.clear();
  SortColumn = column;
  SortDirection = direction;
  if (Found) {
    if (column < 0) {
      FoundSetSetSort(Found, u"", direction, 3);
    } else {
      const DbbColumn& c = Columns[size_t(column)];
      FoundSetSetSort(Found, c.Name, direction, SortKeyKind(c));
    }
    CountRows();
    return;
  }
  DbbTableSource_InvalidateCache();
}

std::u16string DbbTableSource::DbbTableSource_TableName() { return TableName; }

int64_t DbbTableSource::DbbTableSource_SetTable(const std::u16string& table) {
  // Staged edits are keyed by rowid: kept across a switch they would be written into the other
  // table's rows of the same rowids.
  if (!StagedValues.empty() || NewRowPending) {
    // TableName is still the old table here, the one whose edits are waiting.
    LastErrorText = u"Save or discard the changes to table " + TableName + u" first.";
    return 0;
  }
  TableName = table;
  SortColumn = -1;
  SortDirection = 0;
  if (Found) {
    // The found set switches first, so that IsCounting below speaks of the new table's count.
    FoundSetSetTable(Found, table);
    // A window hears of a big table's count by its event (the rows of the previous table are gone
    // now); a small table's count is waited for.
    if (IsCounting() && OutgrowsFirstPage(Db, table)) {
      RowCount = TotalCount = 0;
    } else {
      RowCount = FoundSetFoundCount(Found);
      TotalCount = FoundSetTotalCount(Found);
    }
  }
  return DbbTableSource_LoadColumns(this);
}

void DbbTableSource::DbbTableSource_Free() {
  FreeFoundSet(Found);
  Found = nullptr;
  // The object is gone after this line, so no member may be touched; it also requires a source
  // made with new, as the New functions and Clone make it.
  delete this;
}

void DbbTableSource::DbbTableSource_Find(const std::u16string& condition, const std::vector<SqlParam>& params) {
  if (!Found) return;
  FoundSetFind(Found, condition, params);
  // With a count window the new counts may still be running here; the cache is emptied now and the
  // numbers follow through CountArrived.
  CountRows();
}

void DbbTableSource::DbbTableSource_Constrain(const std::u16string& condition, const std::vector<SqlParam>& params) {
  if (!Found) return;
  FoundSetConstrain(Found, condition, params);
  CountRows();
}

void DbbTableSource::DbbTableSource_Extend(const std::u16string& condition, const std::vector<SqlParam>& params) {
  if (!Found) return;
  FoundSetExtend(Found, condition, params);
  CountRows();
}

void DbbTableSource::DbbTableSource_ShowAll() {
  if (!Found) return;
  FoundSetShowAll(Found);
  CountRows();
}

void DbbTableSource::DbbTableSource_OmitRow(int64_t row) {
  if (!Found) return;
  FoundSetOmitRecord(Found, row);
  // The rows behind the omitted one move up a position, so the cached positions must be dropped
  // along with the recount.
  CountRows();
}

void DbbTableSource::DbbTableSource_OmitRows(int64_t firstRow, int64_t count) {
  if (!Found) return;
  FoundSetOmitRecords(Found, firstRow, count);
  CountRows();
}

int64_t DbbTableSource::DbbTableSource_IsFiltered() { return FoundSetIsFiltered(Found) ? 1 : 0; }

int64_t DbbTableSource::DbbTableSource_TotalRowCount() {
  // During a count told to a window the last settled total is answered instead of asking the found
  // set. Without a found set RowCount already counts the whole table.
  const int64_t total = !Found ? RowCount : IsCounting() ? TotalCount : FoundSetTotalCount(Found);
  return total + (NewRowPending ? 1 : 0);
}

FoundSet* DbbTableSource::DbbTableSource_FoundSet() { return Found; }

sqlite3* DbbTableSource::DbbTableSource_Database() { return Db; }

void DbbTableSource::DbbTableSource_Reload() {
  // Columns come first: CountRows sets both counts to 0 while ColumnCount is 0.
  DbbTableSource_LoadColumns(this);
  DbbTableSource_Recount();
}

int64_t DbbTableSource::DbbTableSource_LastErrorKind() { return LastErrorKind; }

int64_t DbbTableSource::DbbTableSource_ReloadColumns() {
  return TableName.empty() ? 0 : DbbTableSource_LoadColumns(this);
}

void DbbTableSource::DbbTableSource_InvalidateRows() { DbbTableSource_InvalidateCache(); }

void DbbTableSource::DbbTableSource_Recount() {
  if (Found) {
    FoundSetRecount(Found, 0);
    // The wait is limited. If a count told to a window is still running afterwards, CountRows
    // keeps the old numbers until its event.
    WaitForFoundSetCount(Found, kFoundSetWaitMs);
  }
  CountRows();
}

std::u16string DbbTableSource::DbbTableSource_LastErrorText() { return LastErrorText; }

void DbbTableSource::DbbTableSource_SetQuiet(int64_t quiet) { Quiet = quiet; }

int64_t DbbTableSource::DbbTableSource_IsNewRowPending() { return NewRowPending; }

void DbbTableSource::DbbTableSource_SetOrderText(const std::u16string& text) {
  // Kept here as well because a source without a found set answers OrderText from this member.
  OrderText = text;
  SortColumn = -1;
  SortDirection = 0;
  if (Found) {
    FoundSetSetOrderText(Found, text);
    // TotalCount is left alone, since an order does not change how many rows the table holds.
    RowCount = FoundSetFoundCount(Found);
  }
  DbbTableSource_InvalidateCache();
}

std::u16string DbbTableSource::DbbTableSource_OrderText() { return Found ? FoundSetOrderText(Found) : OrderText; }

DbbTableSource* DbbTableSource::DbbTableSource_Clone() {
  if (!Db) return nullptr;
  // The clone starts without staged edits, pending new row, cached rows or count window, and the
  // caller must free it on its own.
  auto* clone = new DbbTableSource(Db, TableName);
  clone->SortColumn = SortColumn;
  clone->SortDirection = SortDirection;
  clone->OrderText = OrderText;
  if (Found) {
    clone->Found = FoundSetClone(Found);
    clone->RowCount = FoundSetFoundCount(clone->Found);
  } else {
    clone->RowCount = RowCount;
  }
  clone->ColumnCount = ColumnCount;
  // Columns, order and hidden set are copied by value, so later layout changes in one source do
  // not reach the other.
  clone->Columns = Columns;
  clone->DisplayOrder = DisplayOrder;
  clone->HiddenColumns = HiddenColumns;
  return clone;
}

}  // namespace Dbb
