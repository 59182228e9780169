// Paging and cells of a table source: the row cache, the page query, stored values as text, the
// cell and rowid lookups, a block of cells as delimited text, and one stored cell by rowid.
//
// A request for rows first .. first + count - 1 loads the window from first - 100 to
// first + count + 99 (cut to the set) in one query that names the window's rowids, so the found
// set's order and omissions cost nothing here (rows of the new window already cached at the same
// place are kept, and the query names only the others); a later request is answered from the
// cache when its own widened window lies inside the cached one. Values become text once, at load: integers
// in decimal, reals with six decimals, BLOBs as "[BLOB n bytes]", NULL as "".
#include <sqlite3.h>

#include <map>
#include <memory>
#include <unordered_map>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/data/expr/expr_parser.h"
#include "dbbuilder/data/expr/expr_sql.h"
#include "dbbuilder/data/source/field_types.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

constexpr int64_t kWindowBefore = 100;
constexpr int64_t kWindowAfter = 100;
// Windows up to this many rows use the prepared query (one parameter per rowid); larger ones,
// which only a caller asking for thousands of rows makes, name their rowids in the text.
constexpr int64_t kPreparedWindowLimit = 2000;

std::u16string StoredText(sqlite3_value* v, int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return FormatIntU16(DbValueInt(v));
    case SQLITE_FLOAT:
      return FormatDoubleU16(DbValueDouble(v), 6);
    case SQLITE_BLOB:
      return u"[BLOB " + FormatIntU16(DbValueBytes(v)) + u" bytes]";
    case SQLITE_NULL:
      return u"";
    default:
      return DbValueText(v);
  }
}

// The cached row at a position, fetching its window on a miss; null when there is none.
const CachedRow* CachedAt(DbbTableSource* ts, int64_t row) {
  auto it = ts->RowCache.find(row);
  if (it != ts->RowCache.end()) return &it->second;
  ts->DbbTableSource_FetchPage(row - 10, 60);
  it = ts->RowCache.find(row);
  return it == ts->RowCache.end() ? nullptr : &it->second;
}

// The staged text of a cell, or null.
const std::u16string* Staged(DbbTableSource* ts, int64_t rowid, int64_t column) {
  auto it = ts->StagedValues.find({rowid, column});
  return it == ts->StagedValues.end() ? nullptr : &it->second;
}

std::u16string Quoted(const std::u16string& text, const std::u16string& fieldSeparator) {
  const bool quote = (!fieldSeparator.empty() && text.find(fieldSeparator) != std::u16string::npos) ||
                     text.find_first_of(u"\"\n\r") != std::u16string::npos;
  if (!quote) return text;
  std::u16string out = u"\"";
  for (char16_t c : text) {
    if (c == u'"') out += u'"';
    out += c;
  }
  return out + u"\"";
}

// The rows a page query steps through into the cache: at positions from `start` on, or, with
// positionOf, at the position of each row's rowid (rows it does not name are skipped).
void LoadRows(DbbTableSource* ts, sqlite3_stmt* st, int64_t start,
              const std::unordered_map<int64_t, int64_t>* positionOf) {
  std::vector<DbbDisplayRule> rules;
  for (const DbbColumn& c : ts->Columns) rules.push_back(DbbDisplayRuleOf(c));
  // The connection's mutex for the whole read: the value readers below take none of their own.
  DbLock lock(ts->Db);
  const int64_t columns = ts->ColumnCount;
  int64_t read = 0;
  while (st && DbStep(st) == SQLITE_ROW) {
    const int64_t rowid = DbColumnInt(st, 0);
    int64_t position = start + read++;
    if (positionOf) {
      auto it = positionOf->find(rowid);
      if (it == positionOf->end()) continue;
      position = it->second;
    }
    CachedRow& row = ts->RowCache[position];
    row.RowId = rowid;
    row.Position = position;
    row.Values.resize(size_t(columns));
    row.Display.resize(size_t(columns));
    for (int64_t c = 0; c < columns; ++c) {
      if (const std::u16string* staged = Staged(ts, rowid, c)) {
        row.Values[size_t(c)] = *staged;
        row.Display[size_t(c)] = DbbFormatDisplay(rules[size_t(c)], *staged);
      } else {
        sqlite3_value* v = DbColumnValue(st, int(c) + 1);
        const int type = DbValueType(v);
        row.Values[size_t(c)] = StoredText(v, type);
        row.Display[size_t(c)] = DbbFormatStoredDisplay(rules[size_t(c)], type, row.Values[size_t(c)]);
      }
    }
  }
}

}  // namespace

std::u16string DbbColumnSelectExpr(const std::u16string& name, int64_t computed, const std::u16string& calcExpr,
                                   const std::u16string& table, sqlite3* db) {
  const std::u16string column = QuoteSqlIdent(name);
  if (!computed || calcExpr.empty()) return column;
  std::u16string sql;
  if (calcExpr[0] == u'(' || AsciiUpperCopy(calcExpr.substr(0, 9)) == u"COALESCE(") {
    // SQL written into the file: taken only when it is one read-only expression, so no text of a
    // file can add a statement to the page query.
    if (DbIsSingleReadOnlyStatement(db, u"SELECT (" + calcExpr + u") FROM " + QuoteSqlIdent(table))) sql = calcExpr;
  } else {
    ExprPtr expr(ExprCompile(calcExpr));
    std::u16string error;
    if (expr && !ExprCompiledToSql(expr.get(), table, {}, sql, &error, db)) sql.clear();
  }
  return sql.empty() ? u"NULL AS " + column : sql + u" AS " + column;
}

std::u16string DbbTableSource_SelectList(DbbTableSource* ts) {
  if (!ts) return u"rowid";
  if (ts->SelectListCache.empty()) {
    std::u16string list = u"rowid";
    for (const DbbColumn& c : ts->Columns)
      list += u", " + DbbColumnSelectExpr(c.Name, c.CrossTableCalc, c.CalcExpr, ts->TableName, ts->Db);
    ts->SelectListCache = list;
  }
  return ts->SelectListCache;
}

int64_t DbbTableSource::ProvisionalRowCount() {
  if (!IsCounting() || ColumnCount < 1 || FoundSetIsFiltered(Found)) return -1;
  const FoundSetDefinition& def = Found->Definition();
  if (!def.orderText.empty() || (!def.sortColumn.empty() && def.sortDirection != 0)) return -1;
  if (FirstPageRows >= 0) return FirstPageRows;
  RowCache.clear();
  DbStatement first(Db, u"SELECT " + Dbb::DbbTableSource_SelectList(this) + u" FROM " + QuoteSqlIdent(TableName) +
                            u" ORDER BY rowid LIMIT ?;");
  DbBindInt(first.get(), 1, kDbbFirstPageRows);
  LoadRows(this, first.get(), 0, nullptr);
  FirstPageRows = int64_t(RowCache.size());
  CacheStart = 0;
  CacheCount = FirstPageRows;
  ++ViewVersion;
  return FirstPageRows;
}

void DbbTableSource::DbbTableSource_FetchPage(int64_t first, int64_t count) {
  if (TableName.empty() || ColumnCount < 1) return;
  // The rows before the count came are the first page's; nothing else is read until then.
  if (ProvisionalRowCount() >= 0) return;
  if (first < 0) first = 0;
  if (count < 1) count = 1;
  if (first >= RowCount) return;
  const int64_t start = std::max<int64_t>(0, first - kWindowBefore);
  int64_t n = count + kWindowBefore + kWindowAfter;
  if (RowCount >= 1 && start + n > RowCount) n = RowCount - start;
  if (n <= 0) return;
  if (CacheStart >= 0 && start >= CacheStart && start + n <= CacheStart + CacheCount) return;
  std::map<int64_t, CachedRow> previous;
  previous.swap(RowCache);
  CacheStart = start;
  CacheCount = n;

  // With a found set, the window's rows that are cached already (the same rowid at the same
  // position) stay and only the others are read: a page down reads a page of rows, not the whole
  // window again.
  std::vector<int64_t> rowids;                      // the rowids to read
  std::unordered_map<int64_t, int64_t> positionOf;  // rowid -> position, of those
  if (Found) {
    std::vector<int64_t> window;
    n = FoundSetFetchRowIds(Found, start, n, window);
    CacheCount = n;
    positionOf.reserve(window.size());
    for (size_t i = 0; i < window.size(); ++i) {
      const int64_t position = start + int64_t(i);
      const auto it = previous.find(position);
      if (it != previous.end() && it->second.RowId == window[i]) {
        RowCache.insert(previous.extract(it));
      } else {
        rowids.push_back(window[i]);
        positionOf.emplace(window[i], position);
      }
    }
  }
  const int64_t reads = Found ? int64_t(rowids.size()) : n;
  if (reads > 0) {
    const std::u16string head =
        u"SELECT " + Dbb::DbbTableSource_SelectList(this) + u" FROM " + QuoteSqlIdent(TableName);
    std::unique_ptr<DbStatement> once;
    sqlite3_stmt* st = nullptr;
    if (Found) {
      if (reads <= kPreparedWindowLimit) {
        // The same query for every count of rows read: parsed once, the rowids bound.
        std::u16string sql = head + u" WHERE rowid IN (?";
        for (int64_t i = 1; i < reads; ++i) sql += u", ?";
        st = PageStatements.Get(Db, sql + u");");
        for (int64_t i = 0; i < reads; ++i) DbBindInt(st, int(i + 1), rowids[size_t(i)]);
      } else {
        std::u16string sql = head + u" WHERE rowid IN (";
        for (size_t i = 0; i < rowids.size(); ++i) sql += (i ? u", " : u"") + FormatIntU16(rowids[i]);
        once = std::make_unique<DbStatement>(Db, sql + u");");
        st = once->get();
      }
      if (!st) RowCache.clear();  // a query that does not prepare leaves the window empty
    } else {
      once = std::make_unique<DbStatement>(Db, head + u" LIMIT ? OFFSET ?;");
      st = once->get();
      DbBindInt(st, 1, n);
      DbBindInt(st, 2, start);
    }
    LoadRows(this, st, start, Found ? &positionOf : nullptr);
    if (!once) DbStatementCache::Done(st);  // no read transaction left open between pages
  }
  ++ViewVersion;
}

// A cached row names its rowid already: lookups ask the found set only for rows not cached.
int64_t DbbTableSource::DbbTableSource_RowIdAt(int64_t row) {
  if (NewRowPending && row == RowCount) return -1;
  auto it = RowCache.find(row);
  if (it != RowCache.end()) return it->second.RowId;
  if (ProvisionalRowCount() >= 0) return 0;  // past the first page, nothing is known before the count
  if (Found) return FoundSetRowIdAt(Found, row);
  const CachedRow* cached = CachedAt(this, row);
  return cached ? cached->RowId : 0;
}

std::u16string DbbTableSource::DbbTableSource_CellText(int64_t row, int64_t column) {
  if (column < 0 || column >= ColumnCount) return u"";
  const bool pendingRow = NewRowPending && row == RowCount;
  const CachedRow* cached = pendingRow ? nullptr : CachedAt(this, row);
  const int64_t rowid = pendingRow ? -1 : cached ? cached->RowId : DbbTableSource_RowIdAt(row);
  if (rowid != 0)
    if (const std::u16string* staged = Staged(this, rowid, column))
      return Dbb::DbbTableSource_DisplayText(this, column, *staged);
  return cached ? cached->Display[size_t(column)] : u"";
}

std::u16string DbbTableSource::DbbTableSource_CellValue(int64_t row, int64_t column) {
  if (column < 0 || column >= ColumnCount) return u"";
  const bool pendingRow = NewRowPending && row == RowCount;
  const CachedRow* cached = pendingRow ? nullptr : CachedAt(this, row);
  const int64_t rowid = pendingRow ? -1 : cached ? cached->RowId : DbbTableSource_RowIdAt(row);
  if (rowid != 0)
    if (const std::u16string* staged = Staged(this, rowid, column)) return *staged;
  return cached ? cached->Values[size_t(column)] : u"";
}

std::u16string DbbTableSource::DbbTableSource_RangeAsText(int64_t firstRow, int64_t lastRow, int64_t firstPosition,
                                                          int64_t lastPosition, const std::u16string& fieldSeparator,
                                                          const std::u16string& rowSeparator) {
  if (ColumnCount < 1) return u"";
  if (lastRow < firstRow) std::swap(firstRow, lastRow);
  if (lastPosition < firstPosition) std::swap(firstPosition, lastPosition);
  firstRow = std::max<int64_t>(0, firstRow);
  lastRow = std::min<int64_t>(RowCount - 1, lastRow);  // the pending new row is never copied
  firstPosition = std::max<int64_t>(0, firstPosition);
  lastPosition = std::min<int64_t>(ColumnCount - 1, lastPosition);
  std::u16string out;
  for (int64_t r = firstRow; r <= lastRow; ++r) {
    if (r > firstRow) out += rowSeparator;
    bool firstField = true;
    for (int64_t p = firstPosition; p <= lastPosition; ++p) {
      const int64_t c = DbbTableSource_ColumnAtDisplay(p);
      if (HiddenColumns.count(c)) continue;
      if (!firstField) out += fieldSeparator;
      firstField = false;
      out += Quoted(DbbTableSource_CellText(r, c), fieldSeparator);
    }
  }
  return out;
}

int64_t DbbTableSource_ReadStoredValue(DbbTableSource* ts, int64_t rowid, int64_t column, DbbStoredValue* out) {
  if (!ts || rowid < 1 || column < 0 || column >= ts->ColumnCount) return 0;
  DbStatement s(ts->Db, u"SELECT " + QuoteSqlIdent(ts->Columns[size_t(column)].Name) + u" FROM " +
                            QuoteSqlIdent(ts->TableName) + u" WHERE rowid = ?;");
  DbBindInt(s.get(), 1, rowid);
  if (!s.Row()) return 0;
  if (out) {
    sqlite3_stmt* st = s.get();
    *out = DbbStoredValue{};
    out->type = DbColumnType(st, 0);
    switch (out->type) {
      case SQLITE_INTEGER:
        out->intValue = DbColumnInt(st, 0);
        out->text = FormatIntU16(out->intValue);
        break;
      case SQLITE_FLOAT:
        out->realValue = DbColumnDouble(st, 0);
        out->text = DbColumnText(st, 0);
        break;
      case SQLITE_BLOB: {
        const char* bytes = static_cast<const char*>(DbColumnBlob(st, 0));
        out->blob.assign(bytes ? bytes : "", size_t(DbColumnBytes(st, 0)));
        break;
      }
      case SQLITE_NULL:
        break;
      default:
        out->text = DbColumnText(st, 0);
    }
  }
  return 1;
}

int64_t DbbTableSource_ReadStoredCell(DbbTableSource* ts, int64_t rowid, int64_t column, std::u16string* text,
                                      int64_t* isNull) {
  DbbStoredValue value;
  if (!DbbTableSource_ReadStoredValue(ts, rowid, column, &value)) return 0;
  if (isNull) *isNull = value.type == SQLITE_NULL ? 1 : 0;
  if (text) *text = value.type == SQLITE_BLOB ? std::u16string() : value.text;
  return 1;
}

}  // namespace Dbb
