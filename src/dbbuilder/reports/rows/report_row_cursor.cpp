// Reading a report's rows in one pass; see report_row_cursor.h.
#include "dbbuilder/reports/rows/report_row_cursor.h"

#include <sqlite3.h>

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

// The column index of a name, remembered as asked: a report reads a handful of names per row,
// so a short list compared as written beats lower-casing and hashing on every read.
int64_t ColumnOf(ReportRowCursor* c, std::u16string_view name) {
  for (const auto& [asked, index] : c->lookup) {
    if (asked == name) return index;
  }
  auto column = c->columns.find(AsciiLowerCopy(name));
  const int64_t index = column == c->columns.end() ? -1 : column->second;
  c->lookup.emplace_back(std::u16string(name), index);
  return index;
}

// The cell's text into `out` (empty for NULL, whose text SQLite gives as no pointer), reusing its
// storage: most cells are ASCII, whose bytes widen one to one. Each library call takes the
// connection's lock, so a cell costs two.
void ReadCell(sqlite3_stmt* s, int place, std::u16string* out) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, place));
  const size_t size = size_t(sqlite3_column_bytes(s, place));
  if (!bytes) {
    out->clear();
    return;
  }
  for (size_t i = 0; i < size; ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
      *out = Utf8ToUtf16(std::string_view(bytes, size));
      return;
    }
  }
  out->assign(bytes, bytes + size);
}

// One step: the row's rowid recorded when it is a new one. False at the end or on failure.
bool StepRow(ReportRowCursor* c) {
  if (c->exhausted || !c->statement || c->statement->Step() != SQLITE_ROW) {
    c->exhausted = true;
    return false;
  }
  if (c->next_position == int64_t(c->row_ids.size())) c->row_ids.push_back(DbColumnInt(c->statement->get(), 0));
  ++c->next_position;
  return true;
}

void Restart(ReportRowCursor* c) {
  c->statement->Reset();
  BindSqlParams(c->statement->get(), c->params, 1);
  c->next_position = 0;
  c->exhausted = false;
}

// Makes the window hold `row`; false when the rows end before it.
bool Load(ReportRowCursor* c, int64_t row) {
  if (row >= c->window_start && row < c->window_start + c->window_rows) return true;
  if (!c->statement || row < 0) return false;
  if (row < c->next_position) Restart(c);
  while (c->next_position < row) {
    if (!StepRow(c)) return false;
  }
  c->window_start = row;
  c->window_rows = 0;
  const size_t width = size_t(c->selected_count);
  sqlite3_stmt* s = c->statement->get();
  while (c->window_rows < kReportRowWindow && StepRow(c)) {
    const size_t base = size_t(c->window_rows) * width;
    for (size_t i = 0; i < width; ++i) {
      const int place = int(i) + 1;
      std::u16string& cell = c->cells[base + i];
      ReadCell(s, place, &cell);
      c->nulls[base + i] = cell.empty();
    }
    ++c->window_rows;
  }
  return c->window_rows > 0;
}

}  // namespace

ReportRowCursor::ReportRowCursor() = default;

ReportRowCursor::~ReportRowCursor() {
  statement.reset();
  if (db && saved_sort_threads >= 0) sqlite3_limit(db, SQLITE_LIMIT_WORKER_THREADS, saved_sort_threads);
}

int64_t OpenReportRowCursor(ReportRowCursor* cursor, DbbTableSource* source, std::u16string_view orderBy,
                            const std::vector<std::u16string>& needed) {
  if (!cursor || !source) return 0;
  ReportRowCursor& c = *cursor;
  c.source = source;
  c.window_start = -1000;
  c.columns.clear();
  c.lookup.clear();
  const int64_t count = DbbTableSource_ColumnCount(source);
  std::vector<DbbColumn> records(size_t(std::max<int64_t>(count, 0)));
  for (int64_t i = 0; i < count; ++i) {
    if (DbbTableSource_GetColumn(source, i, &records[size_t(i)])) c.columns[AsciiLowerCopy(records[size_t(i)].Name)] = i;
  }
  sqlite3* db = DbbTableSource_Database(source);
  const std::u16string table = DbbTableSource_TableName(source);
  c.selected.assign(records.size(), 0);
  std::u16string list = u"rowid";
  int place = 0;
  for (const std::u16string& name : needed) {
    const int64_t index = ColumnOf(&c, name);
    if (index < 0 || c.selected[size_t(index)]) continue;
    const DbbColumn& r = records[size_t(index)];
    list += u", " + DbbColumnSelectExpr(r.Name, r.CrossTableCalc, r.CalcExpr, table, db);
    c.selected[size_t(index)] = ++place;
  }
  c.selected_count = place;
  c.cells.assign(size_t(kReportRowWindow) * size_t(place), std::u16string());
  c.nulls.assign(c.cells.size(), 1);

  FoundSet* found = DbbTableSource_FoundSet(source);
  if (found) found->EnsureOmitTable();
  c.params = found ? found->Definition().params : std::vector<SqlParam>();
  // Without an order of its own the source's order, so that positions are its row positions.
  const FoundSetDefinition* def = found ? &found->Definition() : nullptr;
  std::u16string order = u" ORDER BY " + std::u16string(orderBy);
  if (orderBy.empty())
    order = def ? BuildOrderByClause(def->sortColumn, def->sortDirection, def->orderText) : u" ORDER BY rowid ASC";
  // The one sort of the report may use helper threads of SQLite's sorter while it runs (the
  // connection's own setting comes back when the cursor ends).
  if (!c.db && db) {
    c.db = db;
    c.saved_sort_threads = sqlite3_limit(db, SQLITE_LIMIT_WORKER_THREADS, kReportSortThreads);
  }
  c.statement = std::make_unique<DbStatement>(
      db, u"SELECT " + list + u" FROM " + QuoteSqlIdent(table) + FoundSetWhereClause(found) + order + u";");
  if (!c.statement->ok()) {
    c.statement.reset();
    return 0;
  }
  BindSqlParams(c.statement->get(), c.params, 1);
  c.next_position = 0;
  c.exhausted = false;
  c.window_rows = 0;
  c.row_ids.clear();
  return 1;
}

std::u16string ReportRowValue(int64_t row, std::u16string_view column, int64_t* isNull, void* cursor) {
  auto* c = static_cast<ReportRowCursor*>(cursor);
  int64_t nullFlag = 1;
  std::u16string text;
  const int64_t index = c ? ColumnOf(c, column) : -1;
  if (index >= 0 && Load(c, row)) {
    const int place = c->selected[size_t(index)];
    if (place > 0) {
      const size_t cell = size_t(row - c->window_start) * size_t(c->selected_count) + size_t(place - 1);
      text = c->cells[cell];
      nullFlag = c->nulls[cell];
    } else if (size_t(row) < c->row_ids.size()) {
      // A column the statement does not carry: read from the record itself.
      DbbTableSource_ReadStoredCell(c->source, c->row_ids[size_t(row)], index, &text, &nullFlag);
      nullFlag = nullFlag || text.empty();
    }
  }
  if (isNull) *isNull = nullFlag ? 1 : 0;
  return text;
}

void FinishReportRowCursor(ReportRowCursor* cursor, int64_t rows) {
  if (!cursor || !cursor->statement) return;
  while (cursor->next_position < rows && StepRow(cursor)) {
  }
}

}  // namespace Dbb
