// The report's row cursor: one ordered statement read in windows, earlier rows, columns it does
// not carry, NULLs and rows past the end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/reports/rows/report_row_cursor.h"
#include "tests/dbbuilder/data/dbb_test_files.h"

namespace {

using namespace Dbb;
using DbbTest::U8;

struct SourceFree {
  void operator()(DbbTableSource* s) const { DbbTableSource_Free(s); }
};

std::string Cell(ReportRowCursor* cursor, int64_t row, const char16_t* column, int64_t* isNull) {
  return U8(ReportRowValue(row, column, isNull, cursor));
}

TEST(ReportRowCursor, ReadsInOrderThroughWindowsAndBack) {
  // 1,200 rows, k descending by rowid; every 100th name NULL, every 50th empty.
  DbbTest::TestDb file(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, k INTEGER, name TEXT, note TEXT);"
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1200)"
      " INSERT INTO t SELECT x, 2000 - x, CASE WHEN x % 100 = 0 THEN NULL WHEN x % 50 = 0 THEN '' ELSE"
      " 'n\u00e9' || x END, 'note' || x FROM c;");
  std::unique_ptr<DbbTableSource, SourceFree> source(DbbTableSource_New(file.db, u"t"));
  ReportRowCursor cursor;
  ASSERT_EQ(OpenReportRowCursor(&cursor, source.get(), u"\"k\" ASC, rowid ASC", {u"NAME", u"k", u"nosuch"}), 1);
  int64_t isNull = 0;
  EXPECT_EQ(Cell(&cursor, 0, u"k", &isNull), "800");  // row 0 is rowid 1200
  EXPECT_EQ(isNull, 0);
  EXPECT_EQ(Cell(&cursor, 0, u"name", &isNull), "");
  EXPECT_EQ(isNull, 1);  // 1200 % 100 = 0: NULL
  EXPECT_EQ(Cell(&cursor, 1, u"Name", &isNull), "n\u00e91199");
  EXPECT_EQ(Cell(&cursor, 150, u"name", &isNull), "");
  EXPECT_EQ(isNull, 1);  // rowid 1050: empty text reads as null
  EXPECT_EQ(Cell(&cursor, 1150, u"k", &isNull), "1950");  // a later window, rows skipped
  EXPECT_EQ(Cell(&cursor, 3, u"k", &isNull), "803");      // back again: read from the start
  // A column the statement does not carry is read from the record by its rowid.
  EXPECT_EQ(Cell(&cursor, 3, u"note", &isNull), "note1197");
  EXPECT_EQ(isNull, 0);
  EXPECT_EQ(Cell(&cursor, 3, u"nosuch", &isNull), "");
  EXPECT_EQ(isNull, 1);
  EXPECT_EQ(Cell(&cursor, 1200, u"k", &isNull), "");  // past the end
  EXPECT_EQ(isNull, 1);
  EXPECT_EQ(ReportRowValue(0, u"k", &isNull, nullptr), u"");
  FinishReportRowCursor(&cursor, 1200);
  ASSERT_EQ(cursor.row_ids.size(), 1200u);
  EXPECT_EQ(cursor.row_ids.front(), 1200);
  EXPECT_EQ(cursor.row_ids.back(), 1);
}

TEST(ReportRowCursor, FollowsTheSourceOrderWhenGivenNone) {
  DbbTest::TestDb file("CREATE TABLE t (id INTEGER PRIMARY KEY, k INTEGER); INSERT INTO t VALUES (1, 3), (2, 1), (3, 2);"
                       "CREATE TABLE bare (k TEXT PRIMARY KEY) WITHOUT ROWID;");
  std::unique_ptr<DbbTableSource, SourceFree> source(DbbTableSource_New(file.db, u"t"));
  DbbTableSource_SortByColumn(source.get(), 1, 2);
  ReportRowCursor cursor;
  ASSERT_EQ(OpenReportRowCursor(&cursor, source.get(), u"", {u"k"}), 1);
  FinishReportRowCursor(&cursor, 3);
  EXPECT_EQ(cursor.row_ids, (std::vector<int64_t>{1, 3, 2}));
  // A table without rowids cannot be read this way.
  std::unique_ptr<DbbTableSource, SourceFree> bare(DbbTableSource_New(file.db, u"bare"));
  ReportRowCursor none;
  EXPECT_EQ(OpenReportRowCursor(&none, bare.get(), u"rowid ASC", {u"k"}), 0);
  EXPECT_EQ(OpenReportRowCursor(&none, nullptr, u"rowid ASC", {}), 0);
}

}  // namespace
