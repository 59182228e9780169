// Reading a report's rows in report order, in one pass.
//
// The cursor runs one statement over the table source's found set ("SELECT rowid, <the columns
// the report reads>" with the set's WHERE text and parameters, in the report order) and
// steps it forward into a window of 500 rows, so a report over a large table sorts it once and
// reads it once, never by OFFSET. It records the rowid of every row it passes, by position: the
// page set keeps that list, so drawing a page reads its records by rowid.
//
// Rows are asked for in increasing order; asking for an earlier row than the window holds runs
// the statement again from the start (correct, just slower). GUI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbbuilder/data/foundset/found_set.h"

namespace Dbb {

class DbStatement;
struct DbbTableSource;

constexpr int64_t kReportRowWindow = 500;
constexpr int kReportSortThreads = 4;  // helper threads of SQLite's sorter for the report's one sort

struct ReportRowCursor {
  ReportRowCursor();
  ~ReportRowCursor();
  ReportRowCursor(const ReportRowCursor&) = delete;
  ReportRowCursor& operator=(const ReportRowCursor&) = delete;

  DbbTableSource* source = nullptr;       // the ordered copy; not owned
  std::map<std::u16string, int64_t> columns;  // lower-case column name -> column index of the source
  int64_t window_start = -1000;          // position of the first row in the window

  // The statement and what it selected: column index -> place in the select list (1 ..), 0 when
  // the column is not selected (read by rowid instead).
  std::unique_ptr<DbStatement> statement;
  sqlite3* db = nullptr;
  int saved_sort_threads = -1;  // the connection's sorter threads before the statement ran
  std::vector<SqlParam> params;
  std::vector<int> selected;
  int selected_count = 0;
  int64_t next_position = 0;  // the position of the row the statement gives next
  bool exhausted = false;
  // The window: window_rows rows of selected_count cells each, and their NULL flags.
  int64_t window_rows = 0;
  std::vector<std::u16string> cells;
  std::vector<uint8_t> nulls;
  std::vector<int64_t> row_ids;  // the rowid of every row passed so far, by position
  std::vector<std::pair<std::u16string, int64_t>> lookup;  // a name as asked -> column index, -1 for none
};

// Maps the source's columns and prepares the statement over the columns named in `needed` (names
// as written; unknown ones are skipped), in `orderBy` (without the keyword; program-made SQL,
// never a stored text) or, when that is empty, in the source's own order. 0 when the statement
// cannot be prepared (a table without rowid).
int64_t OpenReportRowCursor(ReportRowCursor* cursor, DbbTableSource* source, std::u16string_view orderBy,
                            const std::vector<std::u16string>& needed);

// The row-value function over a cursor (context = the cursor): the cell's text, the null flag
// set for NULL, empty text, a column the table lacks and a row past the end.
std::u16string ReportRowValue(int64_t row, std::u16string_view column, int64_t* isNull, void* cursor);

// Steps the statement to its end (or to `rows` rows), so row_ids holds every row's rowid.
void FinishReportRowCursor(ReportRowCursor* cursor, int64_t rows);

}  // namespace Dbb
