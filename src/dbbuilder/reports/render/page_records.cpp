// Reading a page's records by rowid: see page_records.h.
#include "dbbuilder/reports/render/page_records.h"

#include <sqlite3.h>

#include <algorithm>

#include "core/text/text_case.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/reports/layout/report_pages.h"
#include "dbbuilder/reports/model/report_definition.h"

namespace Dbb {

namespace {

// Fetches the records that a page's detail items name and puts one of them at a time into an
// expression context. LoadPageRecords gathers the rowids, queries them in groups and keeps the
// column names once beside a value list per row; BindPageRecord pairs names and values by
// position. Statements come from the caller's PageRecordStatements, which keeps them, or are
// prepared and finalized for each group.
VarEntry EntryOf(sqlite3_stmt* stmt, int column) {
  VarEntry e;
  switch (DbColumnType(stmt, column)) {
    case SQLITE_INTEGER:
      e.kind = Value_Integer;
      e.intValue = DbColumnInt(stmt, column);
      break;
    case SQLITE_FLOAT:
      e.kind = Value_Real;
      e.realValue = DbColumnDouble(stmt, column);
      break;
    case SQLITE_NULL:
      e.isNull = 1;
      break;
    default:  // text, and a blob, whose field text is what SQLite gives as text
      e.kind = Value_Text;
      e.text = DbColumnText(stmt, column);
      break;
  }
  return e;
}

// The rowid is selected first, so it is column 0 and the table's own columns start at 1. Only the
// number of rowids shapes the text: 3 gives "IN (?,?,?)".
std::u16string PageRecordsSql(std::u16string_view table, size_t count) {
  std::u16string sql = u"SELECT rowid, * FROM " + QuoteSqlIdent(table) + u" WHERE rowid IN (";
  for (size_t i = 0; i < count; ++i) sql += i ? u",?" : u"?";
  return sql + u")";
}

}  // namespace

sqlite3_stmt* PageRecordStatements::Get(sqlite3* db, std::u16string_view table, size_t count) {
  // The kept statements fit one connection and one table; a change of either drops them all.
  if (db != db_ || table != table_) {
    Clear();
    db_ = db;
    table_ = std::u16string(table);
  }
  auto it = byCount_.find(count);
  if (it != byCount_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (DbPrepare(db, PageRecordsSql(table, count), &stmt) != SQLITE_OK) {
    // A failure is not remembered, so the next call with this count tries again.
    DbFinalize(stmt);
    return nullptr;
  }
  byCount_.emplace(count, stmt);
  return stmt;
}

void PageRecordStatements::Clear() {
  for (auto& [count, stmt] : byCount_) DbFinalize(stmt);
  byCount_.clear();
  db_ = nullptr;
  table_.clear();
}

bool LoadPageRecords(sqlite3* db, std::u16string_view table, const ReportPage& page, PageRecords* out,
                     PageRecordStatements* statements) {
  out->columns.clear();
  out->byRowId.clear();
  if (!db || table.empty()) return false;
  std::vector<int64_t> ids;
  for (const ReportPageItem& item : page.items) {
    if (item.kind == kBandDetail && item.row_id >= 0) ids.push_back(item.row_id);
  }
  if (ids.empty()) return false;
  // Bound parameters in groups SQLite always accepts.
  constexpr size_t kChunk = 500;
  // 1200 rowids are read as 500, 500 and 200, which needs only two kept statements.
  for (size_t first = 0; first < ids.size(); first += kChunk) {
    const size_t n = std::min(kChunk, ids.size() - first);
    sqlite3_stmt* stmt = nullptr;
    if (statements) {
      stmt = statements->Get(db, table, n);
    } else if (DbPrepare(db, PageRecordsSql(table, n), &stmt) != SQLITE_OK) {
      DbFinalize(stmt);
      stmt = nullptr;
    }
    if (!stmt) {
      // Rows of earlier groups are dropped too, so a failure leaves no partial page behind.
      out->byRowId.clear();
      return false;
    }
    // SQLite numbers parameters from 1.
    for (size_t i = 0; i < n; ++i) DbBindInt(stmt, int(i + 1), ids[first + i]);
    const int count = DbColumnCount(stmt);
    if (out->columns.empty()) {
      for (int c = 1; c < count; ++c) out->columns.push_back(Utf16ToLower(DbColumnName(stmt, c)));
    }
    // The rows may come in any order, so they are stored by rowid. A record deleted since
    // pagination has no entry.
    while (DbStep(stmt) == SQLITE_ROW) {
      std::vector<VarEntry>& values = out->byRowId[DbColumnInt(stmt, 0)];
      values.clear();
      for (int c = 1; c < count; ++c) values.push_back(EntryOf(stmt, c));
    }
    if (statements) {
      // The reset ends the read and makes the statement ready for new rowids.
      DbReset(stmt);
    } else {
      DbFinalize(stmt);
    }
  }
  return true;
}

bool BindPageRecord(const PageRecords& records, int64_t rowId, ExprContext* context) {
  auto it = records.byRowId.find(rowId);
  // The context keeps its previous fields in this case.
  if (it == records.byRowId.end() || !context) return false;
  const std::vector<VarEntry>& values = it->second;
  const size_t n = std::min(records.columns.size(), values.size());
  // The previous record of the page left the same names: only the values change.
  bool same = context->fields.size() == n;
  for (size_t c = 0; same && c < n; ++c) {
    auto field = context->fields.find(records.columns[c]);
    if (field == context->fields.end()) {
      // One unknown name means another set of columns; the values already overwritten do not
      // matter, as the fields are rebuilt below.
      same = false;
    } else {
      field->second = values[c];
    }
  }
  if (!same) {
    context->fields.clear();
    for (size_t c = 0; c < n; ++c) context->fields.emplace(records.columns[c], values[c]);
  }
  return true;
}

}  // namespace Dbb
