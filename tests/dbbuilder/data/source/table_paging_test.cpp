/*
 * Reads records through a table source and checks which rows it loads, what text their cells give
 * and how other code sees them. A request loads a window of rows around itself into the cache, and
 * later reads are answered from there until a row falls outside it. Positions count from 0 in the
 * current order, while staged edits and direct reads of stored cells go by rowid, so both kinds of
 * number occur side by side. Larger sets, here 120000 rows, are paged in another count mode that
 * must still give each position its right row.
 */
#include <gtest/gtest.h>

#include "core/text/number_text.h"
#include "dbbuilder/data/expr/expr_eval.h"
#include "dbbuilder/data/source/field_types.h"
#include "dbbuilder/data/source/table_source.h"
#include "table_source_fixture.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// SQL for a table with ids 1 to n without gaps and v holding "v" and the id, so that in rowid
// order position p shows v(p + 1). The recursion starts with one row before it tests the limit, so
// n must be at least 1.
std::string Rows(int64_t n) {
  return "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);"
         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
         FormatInt(n) + ") INSERT INTO t SELECT x, 'v' || x FROM c;";
}

}  // namespace

TEST_F(TableSourceTest, PageWindowsAroundTheRequest) {
  Open(Rows(1000));
  DbbTableSource* ts = Source(u"t");
  ASSERT_EQ(DbbTableSource_RowCount(ts), 1000);
  // A window reaches 100 rows to either side: 500+20 loads 400 to 619, which is 220 rows. 510 lies
  // well inside and loads nothing, while 450 is cached too but just 50 rows from the edge, and
  // loads anew. At the end the window is cut to the last row (890 to 999); at the start it begins
  // at 0 and keeps its full length. The cases build on each other, so their order matters.
  struct Case {
    int64_t first, count, start, n;
    bool loads;
  } cases[] = {{500, 20, 400, 220, true}, {510, 10, 400, 220, false}, {450, 30, 350, 230, true},
               {650, 10, 550, 210, true}, {990, 50, 890, 110, true},  {30, 10, 0, 210, true},
               {40, 5, 0, 210, false}};
  for (const Case& c : cases) {
    // The version changes when a page is loaded and stays when the cache answers, which makes a
    // load visible from outside.
    const int64_t version = DbbTableSource_ViewVersion(ts);
    DbbTableSource_FetchPage(ts, c.first, c.count);
    EXPECT_EQ(ts->CacheStart, c.start) << c.first << "+" << c.count;
    EXPECT_EQ(ts->CacheCount, c.n) << c.first << "+" << c.count;
    EXPECT_EQ(DbbTableSource_ViewVersion(ts) != version, c.loads) << c.first << "+" << c.count;
    EXPECT_EQ(int64_t(ts->RowCache.size()), c.n);
  }
  // Past the end nothing loads; a miss fetches around the row.
  DbbTableSource_FetchPage(ts, 1000, 5);
  EXPECT_EQ(ts->CacheStart, 0);
  EXPECT_EQ(U8(DbbTableSource_CellText(ts, 1000, 1)), "");
  // Position 1000 is one past the last row, and rowid 0 stands for no row.
  EXPECT_EQ(DbbTableSource_RowIdAt(ts, 1000), 0);
  EXPECT_EQ(U8(DbbTableSource_CellText(ts, 700, 1)), "v701");
  // A cell read outside the cache loads a window by itself, here rows 590 to 849, so that
  // neighbouring cells are then at hand.
  EXPECT_EQ(ts->CacheStart, 590);
  EXPECT_EQ(ts->CacheCount, 260);
}

TEST_F(TableSourceTest, StoredValuesAsText) {
  // Set first, because the display texts below depend on the decimal separator.
  SetLocaleSeparators(u".", u",");
  sqlite3* db = Open(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, r REAL, i INTEGER, b BLOB, x TEXT, f DOUBLE, d DATE, ok BOOLEAN);"
      "INSERT INTO t VALUES (1, 0.1, 42, zeroblob(2048), NULL, 2.5, '2024-01-02T03:04:05Z', 'yes'),"
      "(2, NULL, NULL, NULL, '', NULL, NULL, NULL);");
  DbbTableSource* ts = Source(u"t");
  // Each cell has two texts. The value keeps six decimals and the stored date as written; the
  // display drops trailing zeros, shows the date without T and Z and turns yes into 1. A blob is
  // shown by its size, and NULL and an empty string look alike in both.
  struct Case {
    int64_t row, column;
    const char *value, *display;
  } cases[] = {{0, 1, "0.100000", "0.1"},
               {0, 2, "42", "42"},
               {0, 3, "[BLOB 2048 bytes]", "[BLOB 2048 bytes]"},
               {0, 4, "", ""},
               {0, 5, "2.500000", "2.5"},
               {0, 6, "2024-01-02T03:04:05Z", "2024-01-02 03:04:05"},
               {0, 7, "yes", "1"},
               {1, 1, "", ""},
               {1, 4, "", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(U8(DbbTableSource_CellValue(ts, c.row, c.column)), c.value) << c.row << "," << c.column;
    EXPECT_EQ(U8(DbbTableSource_CellText(ts, c.row, c.column)), c.display) << c.row << "," << c.column;
  }
  // A staged value shows at once, formatted by the column's type, without a fetch.
  DbbTableSource_FetchPage(ts, 0, 2);
  const int64_t version = DbbTableSource_ViewVersion(ts);
  // Put straight into the map, keyed by rowid 2 and column 5; the reads below use position 1 for
  // the same row.
  ts->StagedValues[{2, 5}] = u"7.2500";
  EXPECT_EQ(U8(DbbTableSource_CellText(ts, 1, 5)), "7.25");
  EXPECT_EQ(U8(DbbTableSource_CellValue(ts, 1, 5)), "7.2500");
  EXPECT_EQ(DbbTableSource_ViewVersion(ts), version);

  std::u16string text = u"kept";
  // Neither 7 nor "kept" is something a read would give, so both show whether a failed read
  // touched its outputs.
  int64_t isNull = 7;
  // These reads take rowids: 0 and 3 do not exist, although position 0 does. A NULL cell counts as
  // a successful read with isNull set.
  EXPECT_EQ(DbbTableSource_ReadStoredCell(ts, 0, 1, &text, &isNull), 0);
  EXPECT_EQ(DbbTableSource_ReadStoredCell(ts, 3, 1, &text, &isNull), 0);
  EXPECT_EQ(U8(text), "kept");
  EXPECT_EQ(DbbTableSource_ReadStoredCell(ts, 2, 1, &text, &isNull), 1);
  EXPECT_EQ(isNull, 1);
  EXPECT_EQ(DbbTableSource_ReadStoredCell(ts, 1, 2, &text, &isNull), 1);
  EXPECT_EQ(U8(text), "42");
  EXPECT_EQ(isNull, 0);
  DbbStoredValue value;
  EXPECT_EQ(DbbTableSource_ReadStoredValue(ts, 1, 1, &value), 1);
  EXPECT_EQ(value.type, SQLITE_FLOAT);
  // The double comes back exactly as stored, so plain equality holds; the text form with its six
  // decimals could not promise that.
  EXPECT_EQ(value.realValue, 0.1);
  EXPECT_EQ(DbbTableSource_ReadStoredValue(ts, 1, 3, &value), 1);
  EXPECT_EQ(value.blob.size(), 2048u);
  (void)db;
}

TEST_F(TableSourceTest, BlocksOfCellsAsDelimitedText) {
  Open(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b TEXT, c TEXT);"
      "INSERT INTO t VALUES (1, '', 'hidden', 'x\ty'), (2, 'say \"hi\"', 'h', 'two\nlines'), (3, 'a', 'b', 'c');");
  DbbTableSource* ts = Source(u"t");
  DbbTableSource_SetColumnHidden(ts, 2, 1);
  // Rows 0..1, display positions 1..3 (a, hidden b, c), given in reverse order.
  EXPECT_EQ(U8(DbbTableSource_RangeAsText(ts, 1, 0, 3, 1, u"\t", u"\r\n")),
            "\t\"x\ty\"\r\n\"say \"\"hi\"\"\"\t\"two\nlines\"");
  // The row range is cut to the rows there are, 0 to 2. An empty cell still gets its separator
  // ("1,"), quotes inside a cell are doubled, and no line end follows the last row.
  EXPECT_EQ(U8(DbbTableSource_RangeAsText(ts, -5, 99, 0, 1, u",", u"\n")), "1,\n2,\"say \"\"hi\"\"\"\n3,a");
  // The flag adds a pending row at position 3, which the range 2 to 3 then includes; only the
  // stored row comes out.
  ts->NewRowPending = 1;  // never copied
  EXPECT_EQ(U8(DbbTableSource_RangeAsText(ts, 2, 3, 1, 1, u",", u"|")), "a");
  ts->NewRowPending = 0;
}

// A calculation written as SQL in the file is used only when it is one expression that reads.
TEST_F(TableSourceTest, ComputedColumnsInThePageQuery) {
  sqlite3* db = Open(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, price REAL, qty INTEGER);"
      "CREATE TABLE lines (id INTEGER PRIMARY KEY, t_id INTEGER REFERENCES t (id), amount REAL);"
      "INSERT INTO t VALUES (1, 2.5, 4), (2, 1.0, 3); INSERT INTO lines (t_id, amount) VALUES (1, 5), (1, 7);");
  // row0 is what the first record must show, with an empty text for an expression that is not
  // used: 2.5 * 4 = 10, 2.5 + 1 = 3.5, and 5 + 7 = 12 over the lines that belong to record 1.
  struct Calc {
    const char16_t *name, *expr;
    const char* row0;
  } calcs[] = {
      {u"total", u"(price * qty)", "10.000000"},
      {u"fallback", u"COALESCE(price, 0) + 1", "3.500000"},
      {u"evil", u"(1) AS x FROM t; DROP TABLE t; --", ""},
      {u"writer", u"(SELECT 1) FROM t; DELETE FROM lines", ""},
      {u"sum_lines", u"SUM(lines::amount)", "12.000000"},
      {u"own_field", u"price * 2", ""},  // the translation has no columns of its own table
      {u"broken", u"1 +", ""},
  };
  for (const Calc& c : calcs) {
    // The expressions are bound as parameters, so they reach the table character by character,
    // semicolons and comment marks included.
    sqlite3_stmt* s = nullptr;
    DbPrepare(db,
              u"INSERT INTO _dbb_fields (field_id, table_name, column_name, widget_type, calculation_expr, "
              u"is_cross_table_calc) VALUES (?, 't', ?, 'calculation', ?, 1);",
              &s);
    DbBindText(s, 1, std::u16string(u"fld_") + c.name);
    DbBindText(s, 2, c.name);
    DbBindText(s, 3, c.expr);
    ASSERT_EQ(DbStep(s), kDbDone);
    DbFinalize(s);
  }
  DbbTableSource* ts = Source(u"t");
  // Calculations follow the three columns of the table, so calculation i is column 3 + i. One that
  // cannot be used leaves its own cell empty and the others still work.
  ASSERT_EQ(DbbTableSource_ColumnCount(ts), 3 + int64_t(std::size(calcs)));
  for (size_t i = 0; i < std::size(calcs); ++i)
    EXPECT_EQ(U8(DbbTableSource_CellValue(ts, 0, 3 + int64_t(i))), calcs[i].row0) << U8(calcs[i].name);
  // A refused expression becomes NULL under its own name, which keeps the later columns of the
  // query in place.
  EXPECT_EQ(U8(DbbColumnSelectExpr(u"evil", 1, calcs[2].expr, u"t", db)), "NULL AS \"evil\"");
  EXPECT_EQ(U8(DbbColumnSelectExpr(u"total", 1, u"(price * qty)", u"t", db)), "(price * qty) AS \"total\"");
  EXPECT_EQ(U8(DbbColumnSelectExpr(u"plain", 0, u"(x)", u"t", db)), "\"plain\"");
  // Both tables still have their two rows, so neither the DROP nor the DELETE inside the
  // expressions was run.
  EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM lines;"), 2);
  EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM t;"), 2);
  EXPECT_EQ(U8(DbbTableSource_SelectList(nullptr)), "rowid");
}

// Field references of an expression read the record of a table source.
TEST_F(TableSourceTest, ExpressionsReadTheRecord) {
  Open("CREATE TABLE t (id INTEGER PRIMARY KEY, Qty INTEGER, Price REAL); INSERT INTO t VALUES (1, 21, 1.5);");
  DbbTableSource* ts = Source(u"t");
  ExprContext ctx;
  // The context refers to the source and position 0 and holds no copy of the values: the edit
  // staged further down shows in the next evaluation without setting the record again.
  ExprContextSetRecord(&ctx, ts, 0);
  ExprValue value;
  ASSERT_EQ(ExprCompileAndEvaluate(u"[Qty] * 2", &ctx, &value), 1) << U8(value.errorMessage);
  EXPECT_EQ(value.kind, Value_Integer);
  EXPECT_EQ(value.intValue, 42);
  // Field names work without brackets and in any case: 1.5 * 21 = 31.5, which a double holds
  // exactly.
  ASSERT_EQ(ExprCompileAndEvaluate(u"price * qty", &ctx, &value), 1) << U8(value.errorMessage);
  EXPECT_EQ(value.realValue, 31.5);
  ts->StagedValues[{1, 1}] = u"10";  // a staged value is what the record holds now
  ASSERT_EQ(ExprCompileAndEvaluate(u"[Qty] * 2", &ctx, &value), 1);
  EXPECT_EQ(value.intValue, 20);
  // An unknown field makes the evaluation fail instead of counting as empty.
  EXPECT_EQ(ExprCompileAndEvaluate(u"[Missing]", &ctx, &value), 0);
}

TEST_F(TableSourceTest, AnchorModePagesThroughTheFoundSet) {
  Open(Rows(120000));
  DbbTableSource* ts = Source(u"t");
  // Mode 2 is what this test is about; a smaller table could end up in another mode and the checks
  // would pass without reaching it.
  ASSERT_EQ(FoundSetCountMode(ts->Found), 2);
  // Sorts by id downwards, so position p holds id 120000 - p: 60000 sits in the middle and the
  // last position holds 1.
  DbbTableSource_SortByColumn(ts, 0, 2);
  DbbTableSource_FetchPage(ts, 60000, 50);
  EXPECT_EQ(ts->CacheStart, 59900);
  EXPECT_EQ(ts->CacheCount, 250);
  EXPECT_EQ(DbbTableSource_RowIdAt(ts, 60000), 60000);
  EXPECT_EQ(U8(DbbTableSource_CellText(ts, 60000, 1)), "v60000");
  EXPECT_EQ(U8(DbbTableSource_CellText(ts, 119999, 1)), "v1");
}

// Paging on and back through a filtered set in anchor mode, a page at a time, in rowid order (a
// page that starts inside the one before takes the rows they share from it and reads the rest):
// every visible row is the one at its position, after a jump, and once the set changed.
TEST_F(TableSourceTest, PagingThroughAnAnchorModeSetShowsTheRowOfEachPosition) {
  Open(Rows(120000));
  DbbTableSource* ts = Source(u"t");
  // idAt works out the id expected at a position without asking the source. With each seventh id
  // left out, six remain per block of seven: position 5 is id 5 + 1 = 6, and position 6 is 6 / 6 *
  // 7 + 0 + 1 = 8. 120000 / 7 is 17142 in whole numbers, which leaves 102858 rows.
  struct Set {
    const char16_t* condition;
    int64_t (*idAt)(int64_t position);
    int64_t rows;
  } sets[] = {
      {u"id % 7 <> 0", [](int64_t p) { return p / 6 * 7 + p % 6 + 1; }, 120000 - 120000 / 7},
      {u"", [](int64_t p) { return p + 1; }, 120000},
  };
  for (const Set& set : sets) {
    SCOPED_TRACE(U8(set.condition));
    if (*set.condition) DbbTableSource_Find(ts, set.condition, {});
    else DbbTableSource_ShowAll(ts);
    ASSERT_EQ(DbbTableSource_RowCount(ts), set.rows);
    ASSERT_EQ(FoundSetCountMode(ts->Found), 2);
    // Loads a page of 33 rows and compares the id and text of each. It returns false at the first
    // wrong row, which ends the loop that called it, so one error does not bring hundreds more.
    const auto pageShows = [&](int64_t top) {
      DbbTableSource_FetchPage(ts, top, 33);
      for (int64_t r = top; r < std::min(top + 33, set.rows); ++r) {
        const int64_t id = set.idAt(r);
        if (DbbTableSource_RowIdAt(ts, r) != id || U8(DbbTableSource_CellText(ts, r, 1)) != "v" + FormatInt(id)) {
          ADD_FAILURE() << "row " << r << " of the page at " << top;
          return false;
        }
      }
      return true;
    };
    int64_t top = 0;
    // Going down ends at row 120 * 33 = 3960, and the 40 pages back reach 2673, so top stays above
    // 0.
    for (int i = 0; i < 120 && pageShows(top); ++i) top += 33;   // Page Down
    for (int i = 0; i < 40 && pageShows(top); ++i) top -= 33;    // Page Up
    // The jumps land near the end, in the middle, near the start and in the middle again, each
    // followed by the next four pages. After the first one those pages begin past the last row,
    // and the row loop has nothing to compare.
    for (const int64_t jump : {set.rows - 20, set.rows / 2, int64_t(5), set.rows / 2 + 1000})
      for (int i = 0; i < 5 && pageShows(jump + 33 * i); ++i) {
      }
  }
}
