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

}  // namespace

bool LoadPageRecords(sqlite3* db, std::u16string_view table, const ReportPage& page, PageRecords* out) {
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
  for (size_t first = 0; first < ids.size(); first += kChunk) {
    const size_t n = std::min(kChunk, ids.size() - first);
    std::u16string sql = u"SELECT rowid, * FROM " + QuoteSqlIdent(table) + u" WHERE rowid IN (";
    for (size_t i = 0; i < n; ++i) sql += i ? u",?" : u"?";
    sql += u")";
    sqlite3_stmt* stmt = nullptr;
    if (DbPrepare(db, sql, &stmt) != SQLITE_OK) {
      DbFinalize(stmt);
      out->byRowId.clear();
      return false;
    }
    for (size_t i = 0; i < n; ++i) DbBindInt(stmt, int(i + 1), ids[first + i]);
    const int count = DbColumnCount(stmt);
    if (out->columns.empty()) {
      for (int c = 1; c < count; ++c) out->columns.push_back(Utf16ToLower(DbColumnName(stmt, c)));
    }
    while (DbStep(stmt) == SQLITE_ROW) {
      std::vector<VarEntry>& values = out->byRowId[DbColumnInt(stmt, 0)];
      values.clear();
      for (int c = 1; c < count; ++c) values.push_back(EntryOf(stmt, c));
    }
    DbFinalize(stmt);
  }
  return true;
}

bool BindPageRecord(const PageRecords& records, int64_t rowId, ExprContext* context) {
  auto it = records.byRowId.find(rowId);
  if (it == records.byRowId.end() || !context) return false;
  const std::vector<VarEntry>& values = it->second;
  const size_t n = std::min(records.columns.size(), values.size());
  // The previous record of the page left the same names: only the values change.
  bool same = context->fields.size() == n;
  for (size_t c = 0; same && c < n; ++c) {
    auto field = context->fields.find(records.columns[c]);
    if (field == context->fields.end()) {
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
