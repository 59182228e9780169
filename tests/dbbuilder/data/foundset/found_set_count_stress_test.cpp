// The found-set counts under a busy GUI thread: sets are found, constrained, extended, sorted,
// ordered, omitted from (past the temporary-table limit), paged, cloned and freed, transactions
// are begun and rolled back and the database is closed, all while counts run on their threads.
// Whenever a set is read, its count and its pages must be those of a fresh scan. Run it under
// ThreadSanitizer too (make test SANITIZE=thread).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "core/text/number_text.h"
#include "dbb_test_files.h"
#include "dbbuilder/data/foundset/found_set.h"
#include "dbbuilder/data/foundset/found_set_count.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// Small thresholds, so both count modes and the temporary table come up with a few rows.
struct SmallThresholds {
  SmallThresholds() {
    G_FoundSetRowIdLimit = 1200;
    G_FoundSetSortedRowIdLimit = 1200;
    G_FoundSetAnchorSpacing = 37;
  }
  ~SmallThresholds() {
    G_FoundSetRowIdLimit = kFoundSetRowIdLimit;
    G_FoundSetSortedRowIdLimit = kFoundSetSortedRowIdLimit;
    G_FoundSetAnchorSpacing = kFoundSetAnchorSpacing;
  }
};

const char kTable[] =
    "CREATE TABLE t (id INTEGER PRIMARY KEY, k INTEGER, s TEXT);"
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
    "INSERT INTO t SELECT x, CASE WHEN x % 17 = 0 THEN NULL ELSE (x * 37) % 101 END, 's' || (x % 29) FROM c;"
    "CREATE INDEX t_k ON t (k);";

SqlParam Int(int64_t v) {
  SqlParam p;
  p.kind = 1;
  p.intValue = v;
  return p;
}

std::vector<int64_t> Scan(sqlite3* db, const std::u16string& sql, const std::vector<SqlParam>& params) {
  std::vector<int64_t> out;
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(DbPrepare(db, sql, &s), kDbOk) << U8(sql);
  BindSqlParams(s, params, 1);
  while (DbStep(s) == kDbRow) out.push_back(DbColumnInt(s, 0));
  DbFinalize(s);
  return out;
}

void Check(sqlite3* db, FoundSet* fs, std::mt19937& rng, int step) {
  const FoundSetDefinition& def = fs->Definition();
  const int64_t found = FoundSetFoundCount(fs);
  const std::vector<int64_t> all = Scan(db,
                                        u"SELECT rowid FROM t" + FoundSetWhereClause(fs) +
                                            BuildOrderByClause(def.sortColumn, def.sortDirection, def.orderText) + u";",
                                        def.params);
  ASSERT_EQ(found, int64_t(all.size())) << "step " << step << " where " << U8(FoundSetWhereClause(fs));
  EXPECT_EQ(FoundSetTotalCount(fs), QueryInt(db, "SELECT COUNT(*) FROM t;")) << "step " << step;
  if (all.empty()) return;
  const int64_t start = int64_t(rng() % all.size()), count = 1 + int64_t(rng() % 80);
  std::vector<int64_t> page;
  FoundSetFetchRowIds(fs, start, count, page);
  const int64_t end = std::min<int64_t>(int64_t(all.size()), start + count);
  EXPECT_EQ(page, std::vector<int64_t>(all.begin() + start, all.begin() + end))
      << "step " << step << " page " << start << "+" << count << " order " << U8(FoundSetOrderText(fs));
}

}  // namespace

TEST(FoundSetCountStress, SettledCountsMatchAFreshScan) {
  SmallThresholds small;
  RemoveLogAfterwards log;
  const std::string path = NewFolder() + "/stress.sqlite";
  Exec(path, kTable);
  auto open = [&path] {
    sqlite3* db = nullptr;
    EXPECT_EQ(OpenDbbDatabase(U16(path), false, &db, 0, nullptr), 0);
    return db;
  };
  sqlite3* db = open();
  // A fixed sequence; QUORVEX_STRESS_SEED picks another one when hunting for a fault.
  const char* seed = std::getenv("QUORVEX_STRESS_SEED");
  std::mt19937 rng(seed && *seed ? unsigned(std::strtoul(seed, nullptr, 10)) : 20240506u);
  std::vector<FoundSet*> sets;
  auto pick = [&]() -> FoundSet* { return sets.empty() ? nullptr : sets[rng() % sets.size()]; };
  const std::u16string clauses[] = {u"k < ?", u"k IS NULL OR id > ?", u"s <> 's3' AND id % 3 <> ?", u"k >= ?"};
  const std::u16string columns[] = {u"k", u"s", u"id", u""};
  const std::u16string orders[] = {u"s DESC, k", u"k", u"[s] ASC, id DESC", u"nonsense(1)"};
  int rolledBack = 0, closed = 0, checked = 0;
  for (int step = 0; step < 700; ++step) {
    FoundSet* fs = pick();
    const std::vector<SqlParam> params{Int(int64_t(rng() % 101))};
    switch (rng() % 16) {
      case 0:
        if (sets.size() < 5) sets.push_back(NewFoundSet(db, u"t"));
        break;
      case 1:
        if (fs) {
          sets.erase(std::find(sets.begin(), sets.end(), fs));
          FreeFoundSet(fs);
        }
        break;
      case 2:
        FoundSetFind(fs, clauses[rng() % 4], params);
        break;
      case 3:
        FoundSetConstrain(fs, clauses[rng() % 4], params);
        break;
      case 4:
        FoundSetExtend(fs, clauses[rng() % 4], params);
        break;
      case 5:
        FoundSetShowAll(fs);
        break;
      case 6:
        FoundSetSetSort(fs, columns[rng() % 4], int64_t(rng() % 3), 1);
        break;
      case 7:
        FoundSetSetOrderText(fs, orders[rng() % 4]);
        break;
      case 8:
        FoundSetOmitRecord(fs, int64_t(rng() % 2000));
        break;
      case 9:
        FoundSetOmitRecords(fs, int64_t(rng() % 2000), 1 + int64_t(rng() % 90));
        break;
      case 10: {
        std::vector<int64_t> page;
        FoundSetFetchRowIds(fs, int64_t(rng() % 3000), 50, page);
        break;
      }
      case 11:
        if (fs && sets.size() < 6) sets.push_back(FoundSetClone(fs));
        break;
      case 12:
        // Writes that are undone, while counts read: none of them may stay in a count.
        if (DbBeginImmediate(db) == kDbOk) {
          DbExec(db, u"DELETE FROM t WHERE id % 7 = " + FormatIntU16(int64_t(rng() % 7)) + u";");
          FoundSetRecount(fs, 0);
          // Omissions made meanwhile are the user's and stay; the rollback takes their table rows.
          if (rng() % 2) FoundSetOmitRecords(fs, int64_t(rng() % 500), 1 + int64_t(rng() % 130));
          DbExec(db, u"UPDATE t SET k = NULL WHERE id % 5 = 1;");
          DbRollback(db);
          ++rolledBack;
        }
        break;
      case 13:
        FoundSetRecount(fs, 0);
        break;
      case 14:
        if (rng() % 6 == 0) {
          // Closed under running counts; the sets then hold no connection and are freed.
          for (FoundSet* s : sets) FoundSetRecount(s, 0);
          CloseDbbDatabase(db, U16(path));
          for (FoundSet* s : sets) FreeFoundSet(s);
          sets.clear();
          db = open();
          ++closed;
        }
        break;
      case 15:
        if (fs) {
          Check(db, fs, rng, step);
          ++checked;
        }
        break;
    }
    ASSERT_FALSE(HasFatalFailure());
  }
  for (FoundSet* s : sets) Check(db, s, rng, -1);
  for (FoundSet* s : sets) FreeFoundSet(s);
  CloseDbbDatabase(db, U16(path));
  EXPECT_GT(rolledBack, 10);
  EXPECT_GT(closed, 0);
  EXPECT_GT(checked, 10);
}
