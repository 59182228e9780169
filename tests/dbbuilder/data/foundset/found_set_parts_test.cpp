#include "dbbuilder/data/foundset/found_set_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/number_text.h"
#include "dbb_test_files.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/data/sql/db_workers.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// Rows with gaps in their rowids, negative ones and one near the top of the range: equal rowid
// ranges then hold unequal numbers of rows.
std::string Rows() {
  return "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, qty INT);"
         "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 6000) "
         "INSERT INTO t SELECT CASE WHEN x % 7 = 0 THEN -x ELSE x * 3 END, 'n' || x, x % 50 FROM r;"
         "INSERT INTO t VALUES (9223372036854775000, 'n4711', 1);";
}

// The split settings for one test, put back at its end.
struct Parts {
  int64_t parts = G_FoundSetCountParts.load(), minRows = G_FoundSetPartMinRows.load();
  Parts(int64_t n, int64_t rows) {
    G_FoundSetCountParts = n;
    G_FoundSetPartMinRows = rows;
  }
  ~Parts() {
    G_FoundSetCountParts = parts;
    G_FoundSetPartMinRows = minRows;
  }
};

SqlParam Text(const std::u16string& t) {
  SqlParam p;
  p.text = t;
  return p;
}

FoundSetCountRequest Request(sqlite3* db, const std::u16string& where, std::vector<SqlParam> params) {
  FoundSetCountRequest r;
  r.state = std::make_shared<FoundSetCountState>();
  r.life = DbConnectionLifeOf(db);
  r.db = db;
  r.table = u"t";
  r.whereText = where;
  r.params = std::move(params);
  return r;
}

std::vector<int64_t> OneScan(sqlite3* db, const std::string& where) {
  std::vector<int64_t> ids;
  DbStatement s(db, Utf8ToUtf16("SELECT rowid FROM t WHERE " + where + " ORDER BY rowid;"));
  while (s.Row()) ids.push_back(DbColumnInt(s.get(), 0));
  return ids;
}

}  // namespace

// Split into ranges, in the write-ahead log and in the rollback journal, the rows found are
// those of the one scan, in its order.
TEST(FoundSetParts, RangesFindWhatOneScanFinds) {
  Parts split(4, 100);
  for (const char16_t* journal : {u"PRAGMA journal_mode = WAL;", u"PRAGMA journal_mode = DELETE;"}) {
    TestDb f(Rows());
    ASSERT_EQ(DbExec(f.db, journal), SQLITE_OK);
    struct Case {
      std::u16string where;
      std::vector<SqlParam> params;
      std::string sql;
    } cases[] = {
        {u" WHERE (\"name\" LIKE ? ESCAPE '\\')", {Text(u"%47%")}, "name LIKE '%47%'"},
        {u" WHERE (qty = 3 OR qty = 7) AND rowid NOT IN (21, -14)", {}, "(qty = 3 OR qty = 7) AND rowid NOT IN (21, -14)"},
        {u" WHERE (\"name\" LIKE ? ESCAPE '\\')", {Text(u"%none%")}, "name LIKE '%none%'"},
    };
    for (const Case& c : cases) {
      const FoundSetCountRequest r = Request(f.db, c.where, c.params);
      DbWorkerScope scope(r.life, {});
      std::vector<int64_t> ids;
      ASSERT_EQ(CountInRowidParts(r, scope, 6001, kFoundSetRowIdLimit, ids), PartedCount::Done) << c.sql;
      EXPECT_EQ(ids, OneScan(f.db, c.sql)) << c.sql;
    }
  }
}

// Where the ranges could not give what the one scan gives, they leave the count to it.
TEST(FoundSetParts, LeavesToTheOneScanWhatItCannotSplit) {
  Parts split(4, 100);
  TestDb f(Rows());
  const std::u16string find = u" WHERE (\"name\" LIKE ? ESCAPE '\\')";
  const auto outcome = [&](FoundSetCountRequest r, int64_t rows = 6001, int64_t limit = kFoundSetRowIdLimit) {
    DbWorkerScope scope(r.life, {});
    std::vector<int64_t> ids;
    return CountInRowidParts(r, scope, rows, limit, ids);
  };
  FoundSetCountRequest r = Request(f.db, find, {Text(u"%1%")});
  EXPECT_EQ(outcome(r), PartedCount::Done);
  EXPECT_EQ(outcome(r, 150), PartedCount::NotRun);       // fewer rows than two parts
  EXPECT_EQ(outcome(r, 6001, 100), PartedCount::NotRun);  // more found than kept as rowids: anchors
  FoundSetCountRequest sorted = r;
  sorted.sortColumn = u"qty";
  sorted.sortDirection = 1;
  EXPECT_EQ(outcome(sorted), PartedCount::NotRun);
  FoundSetCountRequest ordered = r;
  ordered.orderText = u"\"qty\" DESC";
  EXPECT_EQ(outcome(ordered), PartedCount::NotRun);
  FoundSetCountRequest omitted = r;
  omitted.omitTable = u"_dbb_omit_1";
  EXPECT_EQ(outcome(omitted), PartedCount::NotRun);
  EXPECT_EQ(outcome(Request(f.db, u"", {})), PartedCount::NotRun);
  // Rows not committed yet are seen by the shared connection alone.
  ASSERT_EQ(DbExec(f.db, u"BEGIN; INSERT INTO t VALUES (5, 'n1', 0);"), SQLITE_OK);
  EXPECT_EQ(outcome(r), PartedCount::NotRun);
  ASSERT_EQ(DbExec(f.db, u"COMMIT;"), SQLITE_OK);
  // A stopped count stops its parts.
  FoundSetCountRequest stale = r;
  stale.generation = -1;
  DbWorkerScope scope(stale.life, [&stale] { return FoundSetIsStaleCount(stale); });
  std::vector<int64_t> ids;
  ASSERT_TRUE(scope.Stopped());
  EXPECT_EQ(CountInRowidParts(stale, scope, 6001, kFoundSetRowIdLimit, ids), PartedCount::Stale);
}

// The found set's count takes the split road and counts what the one scan counts, the total and
// the rowids of the positions included.
TEST(FoundSetParts, AFindCountsTheSameSplitOrNot) {
  TestDb f(Rows());
  const auto find = [&](int64_t parts) {
    Parts split(parts, 100);
    FoundSet* fs = NewFoundSet(f.db, u"t");
    FoundSetFind(fs, u"\"name\" LIKE ? ESCAPE '\\'", {Text(u"%47%")});
    FoundSetRecount(fs, 0);
    WaitForFoundSetCount(fs, 30000);
    std::vector<int64_t> ids;
    FoundSetFetchRowIds(fs, 0, 1000, ids);
    const std::vector<int64_t> seen = {FoundSetFoundCount(fs), FoundSetTotalCount(fs), FoundSetCountMode(fs)};
    FreeFoundSet(fs);
    ids.insert(ids.begin(), seen.begin(), seen.end());
    return ids;
  };
  const std::vector<int64_t> split = find(4), one = find(1);
  EXPECT_EQ(split, one);
  ASSERT_GT(split.size(), 10u);
  EXPECT_EQ(split[0], int64_t(OneScan(f.db, "name LIKE '%47%'").size()));
  EXPECT_EQ(split[1], 6001);
}
