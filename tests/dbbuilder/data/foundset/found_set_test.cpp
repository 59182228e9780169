/*
 * Drives a found set through its free functions against SQLite databases built per test, and
 * checks which rows it holds, in what order, and how counts and pages come back. A set is a table,
 * a condition with parameters, a sort and a list of omitted rowids; a test changes these and
 * compares the result with numbers worked out by hand or with a plain full scan on the same
 * connection. In count mode 1 the set holds the rowid of each row, in mode 2 only anchors 1000
 * positions apart, from which a page is read. Each set must be freed before its connection closes.
 */
#include "dbbuilder/data/foundset/found_set.h"

#include <gtest/gtest.h>

#include <random>

#include "core/text/number_text.h"
#include "dbb_test_files.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/foundset/found_set_count.h"
#include "tests/dbbuilder/data/statement_trace.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// Rows 1..n of table t: k = the rowid, g = rowid % 10.
std::string Rows(int64_t n, const std::string& table = "t") {
  // The recursive query counts from 1 up to n, so Rows(100) gives ids 1 to 100 and row 23 is k =
  // 23, g = 3, name 'n23'. Since id equals k, a test can work out the rowid at a position by
  // arithmetic.
  return "CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, k INTEGER, g INTEGER, name TEXT);" +
         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + FormatInt(n) + ") INSERT INTO " +
         table + " (id, k, g, name) SELECT x, x, x % 10, 'n' || x FROM c;";
}

// Owns a found set for one scope. Declared after its TestDb it is destroyed first, so the set goes
// while the connection it uses is still open. A null set is allowed, as FreeFoundSet takes one.
struct Set {
  FoundSet* fs;
  explicit Set(FoundSet* f) : fs(f) {}
  ~Set() { FreeFoundSet(fs); }
  FoundSet* operator->() const { return fs; }
};

// Kind 1 marks an integer parameter, whose value is read from intValue.
SqlParam Int(int64_t v) {
  SqlParam p;
  p.kind = 1;
  p.intValue = v;
  return p;
}

// Leaves kind at its default, the one these tests use for text.
SqlParam Text(const std::u16string& v) {
  SqlParam p;
  p.text = v;
  return p;
}

// The rowids a full scan gives, in the order the set claims.
std::vector<int64_t> FullScan(sqlite3* db, const std::u16string& sql, const std::vector<SqlParam>& params = {}) {
  // This is the reference the paged reads are measured against. Parameters are bound from index 1,
  // SQLite's first. The loop stops at whatever is not a row, so a scan that breaks off shows up as
  // a list that is too short.
  std::vector<int64_t> out;
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(DbPrepare(db, sql, &s), kDbOk) << U8(sql) << ": " << U8(DbErrorMessage(db));
  BindSqlParams(s, params, 1);
  while (DbStep(s) == kDbRow) out.push_back(DbColumnInt(s, 0));
  DbFinalize(s);
  return out;
}

// Sorted sets past the rowid limit page from anchors, as unsorted ones do.
struct SortedSetsUseAnchors {
  // The limit is a global that every set in the process reads, so the destructor puts the usual
  // value back for the tests that follow. Declare this before the first sort of a set that should
  // end up in mode 2.
  SortedSetsUseAnchors() { G_FoundSetSortedRowIdLimit = kFoundSetRowIdLimit; }
  ~SortedSetsUseAnchors() { G_FoundSetSortedRowIdLimit = kFoundSetSortedRowIdLimit; }
};

// Drops the count the fetch returns: a start outside the set or a count of 0 shows as an empty
// list.
std::vector<int64_t> Page(FoundSet* fs, int64_t start, int64_t count) {
  std::vector<int64_t> out;
  FoundSetFetchRowIds(fs, start, count, out);
  return out;
}

}  // namespace

// A null set is a legal argument to the calls made here: counts are 0, texts are empty and a clone
// is null.
TEST(FoundSet, WithoutConnectionOrTable) {
  EXPECT_EQ(NewFoundSet(nullptr, u"t"), nullptr);
  EXPECT_EQ(FoundSetFoundCount(nullptr), 0);
  EXPECT_EQ(FoundSetOrderText(nullptr), u"");
  EXPECT_EQ(FoundSetClone(nullptr), nullptr);
  // Starts with an element so that the check below shows the fetch empties the list even when it
  // has no set to read.
  std::vector<int64_t> out{7};
  EXPECT_EQ(FoundSetFetchRowIds(nullptr, 0, 5, out), 0);
  EXPECT_TRUE(out.empty());
  FoundSetFind(nullptr, u"1", {});
  EXPECT_EQ(FreeFoundSet(nullptr), 0);

  TestDb f(Rows(5));
  // An empty table name still gives a set, one without rows; naming the table later fills it.
  Set none(NewFoundSet(f.db, u""));
  ASSERT_TRUE(none.fs);
  EXPECT_EQ(FoundSetFoundCount(none.fs), 0);
  EXPECT_EQ(FoundSetTotalCount(none.fs), 0);
  EXPECT_FALSE(FoundSetIsCounting(none.fs));
  // rfind with position 0 can match only at the start, so this asks whether the name begins with
  // the prefix.
  EXPECT_EQ(U8(FoundSetOmitTableName(none.fs)).rfind("_dbb_omitted_", 0), 0u);
  FoundSetSetTable(none.fs, u"t");
  EXPECT_EQ(FoundSetFoundCount(none.fs), 5);
  Set missing(NewFoundSet(f.db, u"no_such_table"));
  EXPECT_EQ(FoundSetFoundCount(missing.fs), 0);
  // Rowid 0 is the answer for a position that holds no row.
  EXPECT_EQ(FoundSetRowIdAt(missing.fs, 0), 0);
}

TEST(FoundSet, FindConstrainExtendBuildOneCondition) {
  TestDb f(Rows(100));
  Set s(NewFoundSet(f.db, u"t"));
  EXPECT_EQ(FoundSetFoundCount(s.fs), 100);
  EXPECT_FALSE(FoundSetIsFiltered(s.fs));

  FoundSetExtend(s.fs, u"k = ?", {Int(1)});  // all rows are found already
  EXPECT_EQ(FoundSetWhereText(s.fs), u"");
  FoundSetConstrain(s.fs, u"k > ?", {Int(10)});  // on a set without a condition: a find
  EXPECT_EQ(U8(FoundSetWhereText(s.fs)), "k > ?");
  FoundSetConstrain(s.fs, u"g = ?", {Int(3)});
  FoundSetConstrain(s.fs, u"name <> ?", {Text(u"n13")});
  // Both sides of each AND get parentheses, so a part that contains an OR keeps its meaning: a OR
  // b AND c would be read as a OR (b AND c).
  EXPECT_EQ(U8(FoundSetWhereText(s.fs)), "((k > ?) AND (g = ?)) AND (name <> ?)");
  EXPECT_EQ(U8(FoundSetWhereClause(s.fs)), " WHERE (((k > ?) AND (g = ?)) AND (name <> ?))");
  // Parameters are bound by position, so their order must follow the question marks: 10, then 3,
  // then n13.
  ASSERT_EQ(s->Definition().params.size(), 3u);
  EXPECT_EQ(s->Definition().params[0].intValue, 10);
  EXPECT_EQ(s->Definition().params[1].intValue, 3);
  EXPECT_EQ(s->Definition().params[2].text, u"n13");
  // k > 10 with g = 3 leaves nine rows, 13 to 93; the name condition takes out 13.
  EXPECT_EQ(FoundSetFoundCount(s.fs), 8);  // 23, 33, ..., 93
  EXPECT_EQ(FoundSetTotalCount(s.fs), 100);
  EXPECT_TRUE(FoundSetIsFiltered(s.fs));
  EXPECT_EQ(Page(s.fs, 0, 3), (std::vector<int64_t>{23, 33, 43}));

  // Row 1 fails the old condition and meets the new one, so 8 rows become 9, and in rowid order it
  // comes first.
  FoundSetExtend(s.fs, u"k = ?", {Int(1)});
  EXPECT_EQ(FoundSetFoundCount(s.fs), 9);
  EXPECT_EQ(FoundSetRowIdAt(s.fs, 0), 1);
  FoundSetConstrain(s.fs, u"", {});  // narrows nothing
  EXPECT_EQ(FoundSetFoundCount(s.fs), 9);
  FoundSetExtend(s.fs, u"", {});  // widens to every row
  EXPECT_EQ(FoundSetWhereText(s.fs), u"");
  EXPECT_EQ(FoundSetFoundCount(s.fs), 100);

  FoundSetFind(s.fs, u"k <= ?", {Int(12)});
  EXPECT_EQ(FoundSetFoundCount(s.fs), 12);
  // Twelve rows fill positions 0 to 11, so of the five asked for from position 10 only two exist.
  EXPECT_EQ(Page(s.fs, 10, 5), (std::vector<int64_t>{11, 12}));  // cut to the set
  EXPECT_TRUE(Page(s.fs, 12, 5).empty());
  EXPECT_TRUE(Page(s.fs, -1, 5).empty());
  EXPECT_TRUE(Page(s.fs, 0, 0).empty());
  FoundSetShowAll(s.fs);
  EXPECT_EQ(FoundSetFoundCount(s.fs), 100);
}

// Up to 100 omitted rowids are written into the WHERE clause as a list; the 101st moves them all
// into a temporary table that the clause selects from. The numbers below follow that change from
// 5000 rows down.
TEST(FoundSet, OmissionsMoveFromTheListToATemporaryTable) {
  TestDb f(Rows(5000));
  Set s(NewFoundSet(f.db, u"t"));
  ASSERT_EQ(FoundSetCountMode(s.fs), 1);
  // Mode 1 edits the list in place: the last row goes without a recount; past the end nothing.
  FoundSetOmitRecord(s.fs, 4999);
  EXPECT_FALSE(FoundSetIsCounting(s.fs));
  EXPECT_EQ(FoundSetFoundCount(s.fs), 4999);
  // Positions now run from 0 to 4998, so the same call names no row and the omitted count stays 1.
  FoundSetOmitRecord(s.fs, 4999);
  EXPECT_EQ(FoundSetOmittedCount(s.fs), 1);
  EXPECT_EQ(U8(FoundSetWhereClause(s.fs)), " WHERE rowid NOT IN (5000)");
  // The rows below move up after each omission, so position 0 is a new row each time: rowids 1 to
  // 99 go, which with 5000 makes 100.
  for (int i = 0; i < 99; ++i) FoundSetOmitRecord(s.fs, 0);
  EXPECT_EQ(FoundSetOmittedCount(s.fs), 100);
  EXPECT_FALSE(s->Definition().omitTableCreated);
  EXPECT_EQ(U8(FoundSetWhereClause(s.fs)).substr(0, 33), " WHERE rowid NOT IN (5000, 1, 2, ");
  FoundSetOmitRecord(s.fs, 0);  // the 101st
  ASSERT_TRUE(s->Definition().omitTableCreated);
  const std::u16string table = FoundSetOmitTableName(s.fs);
  EXPECT_EQ(FoundSetWhereClause(s.fs), u" WHERE rowid NOT IN (SELECT rowid FROM " + QuoteSqlIdent(table) + u")");
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM \"" + U8(table) + "\";"), 101);
  // Rowids 1 to 100 and 5000 are out, so the first row left is 101 and 5000 - 101 = 4899 remain.
  EXPECT_EQ(FoundSetRowIdAt(s.fs, 0), 101);
  EXPECT_EQ(FoundSetFoundCount(s.fs), 4899);
  // The counts so far came from the list edited in place; a recount goes through the temporary
  // table and must arrive at the same rows.
  FoundSetRecount(s.fs, 0);
  EXPECT_EQ(FoundSetFoundCount(s.fs), 4899);
  EXPECT_EQ(FoundSetRowIdAt(s.fs, 0), 101);

  // Several at once; a count past the end stops there.
  FoundSetOmitRecords(s.fs, 4890, 50);
  // Only positions 4890 to 4898 exist, so 9 rows go instead of 50: 4899 - 9 = 4890 are left and
  // 101 + 9 = 110 are omitted.
  EXPECT_EQ(FoundSetFoundCount(s.fs), 4890);
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM \"" + U8(table) + "\";"), 110);

  // Inside the caller's transaction the omissions commit nothing of it; a rollback keeps them.
  ASSERT_EQ(DbBeginImmediate(f.db), kDbOk);
  // This change stands for the caller's own work: it must still be undone by the rollback after
  // the set has written its omission.
  DbExec(f.db, u"UPDATE t SET name = 'changed' WHERE id = 200;");
  FoundSetOmitRecord(s.fs, 0);
  // Autocommit 0 means the caller's transaction is still open.
  EXPECT_EQ(sqlite3_get_autocommit(f.db), 0);
  ASSERT_EQ(DbRollback(f.db), kDbOk);
  EXPECT_EQ(QueryText(f.db, "SELECT name FROM t WHERE id = 200;"), "n200");
  // The rollback took the table's newest row along; the set fills it again before it reads it.
  const int64_t omitted = FoundSetOmittedCount(s.fs);
  // The count comes from the set's own record, not from the table: 110 + 1 = 111, although the
  // rollback left the table one row short.
  EXPECT_EQ(omitted, 111);
  FoundSetRecount(s.fs, 0);
  EXPECT_EQ(FoundSetFoundCount(s.fs), 5000 - omitted);
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM \"" + U8(table) + "\";"), omitted);

  FoundSetShowAll(s.fs);
  EXPECT_EQ(FoundSetOmittedCount(s.fs), 0);
  // sqlite_temp_master lists the temporary tables, so 0 shows that the table is dropped, not just
  // emptied.
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM sqlite_temp_master WHERE name = '" + U8(table) + "';"), 0);
  EXPECT_EQ(FoundSetFoundCount(s.fs), 5000);
}

// The omitted-rows table lives in the temporary schema, which a read-only file still has.
// A table made inside a transaction that is rolled back is gone afterwards; the set makes it
// again, so the omissions hold.
TEST(FoundSet, OmittedRowsTableOfARolledBackTransaction) {
  TestDb f(Rows(3000));
  Set s(NewFoundSet(f.db, u"t"));
  ASSERT_EQ(DbBeginImmediate(f.db), kDbOk);
  // 150 is more than the list takes, so the table is created inside the open transaction.
  FoundSetOmitRecords(s.fs, 0, 150);
  ASSERT_TRUE(s->Definition().omitTableCreated);
  ASSERT_EQ(DbRollback(f.db), kDbOk);
  const std::string table = U8(FoundSetOmitTableName(s.fs));
  // SQLite rolls back CREATE TABLE like any other change, in the temporary schema too, while the
  // set still counts its table as made.
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM sqlite_temp_master WHERE name = '" + table + "';"), 0);
  FoundSetRecount(s.fs, 0);
  // The recount has to build the table again from the omissions the set remembers: 3000 - 150 =
  // 2850 rows, the first of them 151.
  EXPECT_EQ(FoundSetFoundCount(s.fs), 2850);
  EXPECT_EQ(FoundSetRowIdAt(s.fs, 0), 151);
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM \"" + table + "\";"), 150);
}

TEST(FoundSet, OmissionsOnAReadOnlyFile) {
  const std::string path = NewFolder() + "/ro.sqlite";
  Exec(path, Rows(300));
  // Has to come after Exec, which still needs to write the rows.
  chmod(path.c_str(), 0444);
  sqlite3* db = nullptr;
  std::u16string message;
  ASSERT_EQ(OpenDbbDatabase(U16(path), false, &db, 0, &message), 0);
  ASSERT_TRUE(DbIsReadOnly(db, u"main"));
  {
    // The inner block frees the set, and its temporary table with it, before the connection is
    // closed.
    Set s(NewFoundSet(db, u"t"));
    FoundSetOmitRecords(s.fs, 0, 150);
    EXPECT_TRUE(s->Definition().omitTableCreated);
    EXPECT_EQ(FoundSetFoundCount(s.fs), 150);
    FoundSetRecount(s.fs, 0);
    EXPECT_EQ(FoundSetFoundCount(s.fs), 150);
    EXPECT_EQ(FoundSetRowIdAt(s.fs, 0), 151);
  }
  CloseDbbDatabase(db, U16(path));
}

// The limit for an unsorted set is 100000 rows: at 100001 it keeps anchors, and one omission
// brings it back to a full rowid list.
TEST(FoundSet, CountModesAtTheLimit) {
  TestDb f(Rows(100001));
  Set s(NewFoundSet(f.db, u"t"));
  EXPECT_EQ(FoundSetCountMode(s.fs), 2);
  EXPECT_EQ(FoundSetFoundCount(s.fs), 100001);
  const FoundSetCounts counts = s->Published();
  // Anchors sit at positions 0, 1000, 2000 and so on up to 100000, which makes 101. Positions
  // count from 0, so the last one is rowid 100001.
  ASSERT_EQ(counts.anchors.size(), 101u);
  EXPECT_EQ(counts.anchors[100].position, 100000);
  EXPECT_EQ(counts.anchors[100].rowId, 100001);
  EXPECT_TRUE(counts.rowIds.empty());
  EXPECT_EQ(FoundSetRowIdAt(s.fs, 100000), 100001);
  EXPECT_EQ(FoundSetRowIdAt(s.fs, 100001), 0);
  // 100000 rows are within the limit, so the set changes to mode 1 and its rowid list is filled.
  FoundSetOmitRecord(s.fs, 0);
  EXPECT_EQ(FoundSetCountMode(s.fs), 1);
  EXPECT_EQ(FoundSetFoundCount(s.fs), 100000);
  EXPECT_EQ(s->Published().rowIds.size(), 100000u);
  EXPECT_EQ(FoundSetRowIdAt(s.fs, 99999), 100001);
}

TEST(FoundSet, DescendingPageStartsAtItsAnchor) {
  SortedSetsUseAnchors anchors;
  TestDb f(Rows(250000));
  DbExec(f.db, u"CREATE INDEX t_k ON t (k);");
  Set s(NewFoundSet(f.db, u"t"));
  FoundSetSetSort(s.fs, u"k", 2, 1);
  ASSERT_EQ(FoundSetCountMode(s.fs), 2);
  std::vector<std::string> statements;
  std::vector<int64_t> page;
  {
    // The trace lives only for the fetch, so statements from the sort and the count stay out; they
    // are copied before it ends.
    Trace trace(f.db);
    FoundSetFetchRowIds(s.fs, 123456, 3, page);
    statements = trace.statements;
  }
  // In descending order position p holds k = 250000 - p, so position 123456 is 126544.
  EXPECT_EQ(page, (std::vector<int64_t>{126544, 126543, 126542}));
  // One statement is enough: the start is rounded down to the anchor at 123000 and the remaining
  // 456 rows are skipped by OFFSET, however deep the page lies.
  ASSERT_EQ(statements.size(), 1u);
  // The anchor of position 123000 is the row k = 127000.
  EXPECT_EQ(statements[0],
            "SELECT rowid FROM \"t\" WHERE (\"k\", rowid) <= (127000, 127000) ORDER BY \"k\" DESC, rowid DESC LIMIT 3 "
            "OFFSET 456;");
  EXPECT_EQ(U8(FoundSetOrderText(s.fs)), "\"k\" DESC, rowid DESC");
}

// A sort of a column no index serves keeps its order once, as rowids, past the limit of an
// unsorted set: a page far down reads no statement (each would sort the table again), and the
// pages are the slices of one full scan in that order.
TEST(FoundSet, ASortedSetKeepsItsOrderAsRowidsSoAPageSortsNothing) {
  TestDb f(Rows(100001));
  // 100003 is prime and larger than any id here, so the names are all different and their order
  // has nothing to do with rowid order.
  DbExec(f.db, u"UPDATE t SET name = 'n' || ((id * 7919) % 100003);");
  Set s(NewFoundSet(f.db, u"t"));
  ASSERT_EQ(FoundSetCountMode(s.fs), 2) << "unsorted: anchors";
  for (int64_t direction : {1, 2}) {
    FoundSetSetSort(s.fs, u"name", direction, 3);
    // The same 100001 rows that needed anchors unsorted are held as a full rowid list once sorted,
    // as the limit for sorted sets is higher.
    ASSERT_EQ(FoundSetCountMode(s.fs), 1);
    EXPECT_EQ(FoundSetFoundCount(s.fs), 100001);
    const std::vector<int64_t> all =
        FullScan(f.db, u"SELECT rowid FROM \"t\"" + BuildOrderByClause(u"name", direction, u"") + u";");
    std::vector<std::string> statements;
    std::vector<int64_t> page;
    {
      Trace trace(f.db);
      page = Page(s.fs, 90000, 40);
      statements = trace.statements;
    }
    // The message is evaluated only when the check fails, and then the list has a first element.
    EXPECT_TRUE(statements.empty()) << statements.front();
    EXPECT_EQ(page, std::vector<int64_t>(all.begin() + 90000, all.begin() + 90040)) << "direction " << direction;
  }
}

// Pages in anchor mode are exactly slices of one full ORDER BY scan, for integer, real and text
// keys with ties and NULLs, both directions, with a condition and with omissions.
TEST(FoundSet, KeysetPagesEqualOneFullScan) {
  SortedSetsUseAnchors anchors;
  TestDb f(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, i INTEGER, r REAL, s TEXT);"
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 104000) "
      "INSERT INTO t SELECT x, CASE WHEN x % 9 = 0 THEN NULL ELSE (x * 7919) % 503 END, "
      "CASE WHEN x % 11 = 0 THEN NULL ELSE ((x * 104729) % 997) / 4.0 END, "
      "CASE WHEN x % 13 = 0 THEN NULL ELSE 'k' || ((x * 31) % 211) END FROM c;"
      "CREATE INDEX t_i ON t (i); CREATE INDEX t_r ON t (r); CREATE INDEX t_s ON t (s);");
  // A fixed seed draws the same pages on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  // The kind tells the set how to treat the key values: 1 for the integer column, 2 for the real
  // one, 3 for text. The empty column name stands for plain rowid order.
  struct Key {
    const char16_t* column;
    int64_t kind;
  } keys[] = {{u"i", 1}, {u"r", 2}, {u"s", 3}, {u"", 3}};
  for (int filtered = 0; filtered < 2; ++filtered) {
    Set s(NewFoundSet(f.db, u"t"));
    if (filtered) {
      // 104000 - 1500 - 131 = 102369 rows remain, still above 100000, so the filtered set stays in
      // anchor mode as well.
      FoundSetFind(s.fs, u"id > ?", {Int(1500)});
      FoundSetOmitRecords(s.fs, 5000, 130);  // into the temporary table
      FoundSetOmitRecord(s.fs, 0);
    }
    for (const Key& key : keys) {
      for (int64_t direction : {1, 2}) {
        FoundSetSetSort(s.fs, key.column, direction, key.kind);
        ASSERT_EQ(FoundSetCountMode(s.fs), 2);
        // The scan takes its condition and parameters from the set, omissions included, so a
        // difference can only come from order or paging.
        const std::vector<int64_t> all = FullScan(f.db,
                                                  u"SELECT rowid FROM \"t\"" + FoundSetWhereClause(s.fs) +
                                                      BuildOrderByClause(key.column, direction, u"") + u";",
                                                  s->Definition().params);
        ASSERT_EQ(int64_t(all.size()), FoundSetFoundCount(s.fs));
        const int64_t n = int64_t(all.size());
        // The first page, the last, one that runs past the end, one across the anchor at position
        // 1000 and one that starts right on it.
        std::vector<std::pair<int64_t, int64_t>> pages = {{0, 50}, {n - 50, 50}, {n - 10, 100}, {999, 3}, {1000, 1}};
        // Across each border between the NULL run and the values.
        const int64_t nulls = s->Published().nullKeys;
        // SQLite puts NULLs first in ascending and last in descending order, so the border is at
        // nulls or at n - nulls; both are tried for each direction. The test for more than 5 keeps
        // the start above 0, also for a key without NULLs.
        for (int64_t border : {nulls, n - nulls})
          if (border > 5) pages.push_back({border - 5, 10});
        for (int i = 0; i < 12; ++i) pages.push_back({int64_t(rng() % uint32_t(n)), 1 + int64_t(rng() % 300)});
        for (const auto& [start, count] : pages) {
          // The set cuts a page at its end, so the expected slice is cut the same way.
          const int64_t end = std::min(n, start + count);
          const std::vector<int64_t> expected(all.begin() + start, all.begin() + end);
          EXPECT_EQ(Page(s.fs, start, count), expected)
              << "key '" << U8(key.column) << "' direction " << direction << " filtered " << filtered << " page "
              << start << "+" << count;
        }
      }
    }
  }
}

TEST(FoundSet, OrderTextIsReadAsColumnsOfTheTable) {
  RemoveLogAfterwards log;
  SortedSetsUseAnchors anchors;
  // Every second row shares one name, so half the set is a single tie that the next sort key has
  // to put in order.
  TestDb f(Rows(120000) + "UPDATE t SET name = 'same' WHERE id % 2 = 0;");
  Set s(NewFoundSet(f.db, u"t"));
  EXPECT_EQ(U8(FoundSetOrderText(s.fs)), "rowid ASC");
  FoundSetSetSort(s.fs, u"name", 2, 3);
  EXPECT_EQ(U8(FoundSetOrderText(s.fs)), "\"name\" DESC, rowid DESC");
  FoundSetSetSort(s.fs, u"name", 0, 3);  // a column without a direction is rowid order
  EXPECT_EQ(U8(FoundSetOrderText(s.fs)), "rowid ASC");
  EXPECT_EQ(FoundSetRowIdAt(s.fs, 0), 1);

  FoundSetSetOrderText(s.fs, u" NAME desc ,\t[k]");
  // The text is parsed and written anew: names take the table's spelling and quotes, and a missing
  // direction becomes ASC.
  EXPECT_EQ(U8(FoundSetOrderText(s.fs)), "\"name\" DESC, \"k\" ASC");
  // An order text replaces the sort by column, so no sort column is reported.
  EXPECT_EQ(FoundSetSortColumn(s.fs), u"");
  ASSERT_EQ(FoundSetCountMode(s.fs), 2);
  const std::vector<int64_t> all = FullScan(f.db, u"SELECT rowid FROM t ORDER BY name DESC, k ASC, rowid ASC;");
  // 'same' sorts after 'n...', so in descending order the 60000 tied rows come first; the page
  // from 59990 crosses from them into the distinct names.
  for (int64_t start : {0, 59990, 119950})
    EXPECT_EQ(Page(s.fs, start, 40), std::vector<int64_t>(all.begin() + start, all.begin() + start + 40)) << start;

  // Anything but columns and directions is refused: rowid order, and a line in the log.
  const struct {
    const char16_t* text;
  } refused[] = {{u"name; DROP TABLE t"}, {u"missing"}, {u"name DESC, (SELECT 1)"}, {u"rowid("}, {u"k ASC,"},
                 {u"name COLLATE NOCASE"}};
  for (const auto& r : refused) {
    // Sets a valid order first, so that rowid order afterwards shows the refused text reset it and
    // did not just leave it alone.
    FoundSetSetOrderText(s.fs, u"k DESC");
    FoundSetSetOrderText(s.fs, r.text);
    EXPECT_EQ(U8(FoundSetOrderText(s.fs)), "rowid ASC") << U8(r.text);
  }
  EXPECT_NE(ReadAll(DbbLogPath()).find("ignored the sort order 'name; DROP TABLE t'"), std::string::npos);
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM t;"), 120000);
}

TEST(FoundSet, OrderTextTakesTheRowIdUnlessAColumnOrTheTableHidesIt) {
  RemoveLogAfterwards log;
  TestDb f(Rows(50) + "UPDATE t SET g = 0 WHERE id > 25;"
           "CREATE TABLE hides (oid TEXT, v INTEGER); INSERT INTO hides VALUES ('b', 1), ('a', 2);"
           "CREATE TABLE bare (k TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID; INSERT INTO bare VALUES ('x', 1);");
  Set s(NewFoundSet(f.db, u"t"));
  FoundSetSetOrderText(s.fs, u"\"g\" ASC, rowid DESC");
  EXPECT_EQ(U8(FoundSetOrderText(s.fs)), "\"g\" ASC, rowid DESC");
  // Rows 26 to 50 all have g = 0, the lowest value, and the highest rowid among them comes first.
  EXPECT_EQ(FoundSetRowIdAt(s.fs, 0), 50);
  // _ROWID_ is one of SQLite's names for the rowid; it is accepted in any case and written back as
  // rowid.
  FoundSetSetOrderText(s.fs, u"g, _ROWID_");
  EXPECT_EQ(U8(FoundSetOrderText(s.fs)), "\"g\" ASC, rowid ASC");
  // A column named oid is that column, not the rowid.
  Set hides(NewFoundSet(f.db, u"hides"));
  FoundSetSetOrderText(hides.fs, u"oid");
  EXPECT_EQ(U8(FoundSetOrderText(hides.fs)), "\"oid\" ASC");
  // Row 2 holds 'a' and row 1 holds 'b', so rowid 2 in front shows the column was sorted, not the
  // rowid.
  EXPECT_EQ(FoundSetRowIdAt(hides.fs, 0), 2);
  Set bare(NewFoundSet(f.db, u"bare"));
  // A WITHOUT ROWID table has no rowid to sort by, so the whole text is refused although k is a
  // column.
  FoundSetSetOrderText(bare.fs, u"k, rowid");
  EXPECT_EQ(U8(FoundSetOrderText(bare.fs)), "rowid ASC");
}

TEST(FoundSet, CloneKeepsTheDefinitionAndOutlivesItsSource) {
  TestDb f(Rows(5000));
  // A plain pointer and not a Set, because the source is freed halfway through while the clone
  // lives on.
  FoundSet* source = NewFoundSet(f.db, u"t");
  FoundSetFind(source, u"g = ?", {Int(1)});  // 500 rows
  FoundSetSetSort(source, u"k", 2, 1);
  FoundSetOmitRecords(source, 0, 3);
  for (int i = 0; i < 99; ++i) FoundSetOmitRecord(source, 0);  // 102 omitted: a table
  ASSERT_TRUE(source->Definition().omitTableCreated);
  Set clone(FoundSetClone(source));
  ASSERT_TRUE(clone.fs);
  // Each set needs a table name of its own, or freeing the source would drop the clone's
  // omissions.
  EXPECT_NE(FoundSetOmitTableName(clone.fs), FoundSetOmitTableName(source));
  EXPECT_EQ(FoundSetFoundCount(source), 398);
  EXPECT_EQ(FoundSetFoundCount(clone.fs), 398);
  // The found rows run 4991, 4981, 4971 and so on downwards; after 102 omissions the first is 4991
  // - 1020 = 3971, and 500 - 102 = 398 are left.
  EXPECT_EQ(FoundSetRowIdAt(clone.fs, 0), 3971);
  EXPECT_EQ(FoundSetRowIdAt(clone.fs, 0), FoundSetRowIdAt(source, 0));
  EXPECT_EQ(FoundSetOrderText(clone.fs), FoundSetOrderText(source));
  const std::string sourceTable = U8(FoundSetOmitTableName(source));
  FreeFoundSet(source);
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM sqlite_temp_master WHERE name = '" + sourceTable + "';"), 0);
  // Makes the clone count again through its own table now that the source and its table are gone.
  FoundSetRecount(clone.fs, 0);
  EXPECT_EQ(FoundSetFoundCount(clone.fs), 398);
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM \"" + U8(FoundSetOmitTableName(clone.fs)) + "\";"), 102);
}

// The index counts from 0 and is shown plus 1. The short form appears when found equals total, and
// an empty set shows position 0 whatever the index, as with index 2 in the last case.
TEST(FoundSet, CounterText) {
  struct Case {
    int64_t index, found, total;
    const char* text;
  } cases[] = {{4, 10, 10, "5 of 10"},
               {0, 3, 10, "1 of 3 (found) / 10 (total)"},
               {-1, 0, 10, "0 of 0 (found) / 10 (total)"},
               {2, 0, 0, "0 of 0"}};
  for (const Case& c : cases) EXPECT_EQ(U8(FormatFoundSetCounter(c.index, c.found, c.total)), c.text);
}
