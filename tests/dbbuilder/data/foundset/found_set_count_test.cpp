#include "dbbuilder/data/foundset/found_set_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "core/text/number_text.h"
#include "dbb_test_files.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/foundset/sort_index_offer.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "statement_trace.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

std::string Rows(int64_t n) {
  return "CREATE TABLE t (id INTEGER PRIMARY KEY, k INTEGER, c TEXT);"
         "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < " +
         FormatInt(n) + ") INSERT INTO t SELECT x, x % 97, 'c' || (x % 13) FROM r;";
}

// The windows that were told their count ended, in order.
struct Events {
  std::mutex mutex;
  std::vector<int64_t> windows;
  Events() {
    G_DbbPostWindowEvent = [this](int64_t window, int64_t event, int64_t object, int64_t type) {
      EXPECT_EQ(event, 0x10064);
      EXPECT_EQ(object, 0);
      EXPECT_EQ(type, 110);
      std::lock_guard<std::mutex> guard(mutex);
      windows.push_back(window);
    };
  }
  ~Events() { G_DbbPostWindowEvent = nullptr; }
  std::vector<int64_t> Seen() {
    std::lock_guard<std::mutex> guard(mutex);
    return windows;
  }
};

SqlParam Int(int64_t v) {
  SqlParam p;
  p.kind = 1;
  p.intValue = v;
  return p;
}

int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

// A count started while another of the same set still waits for the connection makes it stale:
// only the second one publishes and tells its window.
TEST(FoundSetCount, QuickRecountsPublishOnlyTheLast) {
  TestDb f(Rows(3000));
  Events events;
  FoundSet* fs = NewFoundSet(f.db, u"t");
  {
    DbLock hold(f.db);  // the count threads wait at their first statement
    FoundSetFind(fs, u"k < ?", {Int(10)});
    FoundSetRecount(fs, 1);
    FoundSetFind(fs, u"k < ?", {Int(20)});
    FoundSetRecount(fs, 2);
    EXPECT_TRUE(FoundSetIsCounting(fs));
    WaitForFoundSetCount(fs, 30);  // runs out: the count still waits
    EXPECT_TRUE(FoundSetIsCounting(fs));
  }
  EXPECT_EQ(FoundSetFoundCount(fs), QueryInt(f.db, "SELECT COUNT(*) FROM t WHERE k < 20;"));
  EXPECT_FALSE(FoundSetIsCounting(fs));
  FreeFoundSet(fs);
  EXPECT_EQ(events.Seen(), std::vector<int64_t>{2});
}

// Generations belong to one set: counting set A leaves the count of set B running.
TEST(FoundSetCount, SetsCountIndependently) {
  TestDb f(Rows(3000));
  Events events;
  FoundSet* a = NewFoundSet(f.db, u"t");
  FoundSet* b = NewFoundSet(f.db, u"t");
  {
    DbLock hold(f.db);
    FoundSetFind(b, u"k = ?", {Int(5)});
    FoundSetRecount(b, 20);
    FoundSetFind(a, u"k > ?", {Int(90)});
    FoundSetRecount(a, 10);
  }
  EXPECT_EQ(FoundSetFoundCount(a), QueryInt(f.db, "SELECT COUNT(*) FROM t WHERE k > 90;"));
  EXPECT_EQ(FoundSetFoundCount(b), QueryInt(f.db, "SELECT COUNT(*) FROM t WHERE k = 5;"));
  FreeFoundSet(a);  // waits for the threads, which tell their windows last
  FreeFoundSet(b);
  std::vector<int64_t> seen = events.Seen();
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<int64_t>{10, 20}));
}

// A count whose statement would run for minutes stops inside it once its set is freed, and the
// database closes without waiting for it to finish.
TEST(FoundSetCount, FreeingStopsALongCount) {
  TestDb f(Rows(20000));
  FoundSet* fs = NewFoundSet(f.db, u"t");
  // Quadratic: every row compares itself with every other one.
  FoundSetFind(fs, u"(SELECT COUNT(*) FROM t AS o WHERE o.c || o.id < t.c || t.id) >= 0", {});
  ASSERT_TRUE(FoundSetIsCounting(fs));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // well inside its statement by now
  const auto start = std::chrono::steady_clock::now();
  FreeFoundSet(fs);
  f.Close();
  EXPECT_LT(ElapsedMs(start), 10000);
}

// A failed step is not a result: the count runs once more, and after a second failure the last
// publication stays.
TEST(FoundSetCount, FailedStepsKeepTheLastPublication) {
  TestDb f(Rows(500));
  static int calls;
  calls = 0;
  // Fails on its first call only.
  ASSERT_EQ(sqlite3_create_function(
                f.db, "flaky", 0, SQLITE_UTF8, nullptr,
                [](sqlite3_context* ctx, int, sqlite3_value**) {
                  if (calls++ == 0) return sqlite3_result_error(ctx, "flaky failed", -1);
                  sqlite3_result_int(ctx, 1);
                },
                nullptr, nullptr),
            SQLITE_OK);
  FoundSet* fs = NewFoundSet(f.db, u"t");
  FoundSetFind(fs, u"flaky() = 1 AND k = ?", {Int(3)});
  EXPECT_EQ(FoundSetFoundCount(fs), QueryInt(f.db, "SELECT COUNT(*) FROM t WHERE k = 3;"));
  const int64_t published = FoundSetFoundCount(fs);
  // Fails every time: nothing new is published, and the count is over.
  FoundSetFind(fs, u"json_extract('not json', '$') IS NULL", {});
  EXPECT_EQ(FoundSetFoundCount(fs), published);
  EXPECT_FALSE(FoundSetIsCounting(fs));
  // A condition naming a column that is not there counts no rows.
  FoundSetFind(fs, u"no_such_column = 1", {});
  EXPECT_EQ(FoundSetFoundCount(fs), 0);
  EXPECT_EQ(FoundSetTotalCount(fs), 500);
  FreeFoundSet(fs);
}

// Closing the database waits for its counts; a set freed afterwards touches nothing.
TEST(FoundSetCount, CloseWhileCounting) {
  TestDb f(Rows(20000));
  FoundSet* fs = NewFoundSet(f.db, u"t");
  FoundSetSetSort(fs, u"c", 2, 3);
  FoundSetOmitRecords(fs, 0, 150);
  FoundSetRecount(fs, 0);
  f.Close();
  // A count that had not reached the connection yet ends without it.
  WaitForFoundSetCount(fs, 30000);
  EXPECT_EQ(FoundSetIsCounting(fs), false);
  EXPECT_EQ(fs->Db(), nullptr);
  FoundSetShowAll(fs);
  FoundSetRecount(fs, 0);
  EXPECT_EQ(StartFoundSetCount(fs, 0, true), 1);
  FreeFoundSet(fs);
}

TEST(FoundSetCount, SlowSortOffersAnIndex) {
  TestDb f(Rows(2000));
  std::atomic<int64_t> now{0};
  G_FoundSetClockForTest = [&now] { return now.fetch_add(150); };  // every count takes 150 ms
  std::vector<std::u16string> asked;
  bool answer = false;
  G_DbbAskYesNo = [&](const std::u16string& title, const std::u16string& text) {
    asked.push_back(title + u"|" + text);
    return answer;
  };
  FoundSet* fs = NewFoundSet(f.db, u"t");
  const std::string key = "SELECT setting_val FROM _dbb_settings WHERE setting_key = ";

  // Window 0 does not ask and records nothing.
  FoundSetSetSort(fs, u"k", 1, 1);
  WaitForFoundSetCount(fs, 30000);
  EXPECT_EQ(QueryText(f.db, key + "'index_offer.t.k';"), "<none>");
  // A window asks; No is recorded and never asked again.
  FoundSetRecount(fs, 7);
  WaitForFoundSetCount(fs, 30000);
  SettleSortIndexDecisions();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(
      U8(asked[0]),
      "DB Builder - Index Recommendation|Sorting 't' by 'k' took 150 ms.\r\n\r\nWould you like to create an index "
      "on this column?\r\n\r\nTrade-offs:\r\n  + Faster repeat sorts and searches (< 10 ms)\r\n  - Slightly "
      "larger database file\r\n  - Marginally slower bulk inserts");
  EXPECT_EQ(QueryText(f.db, key + "'index_offer.t.k';"), "declined");
  FoundSetRecount(fs, 7);
  WaitForFoundSetCount(fs, 30000);
  EXPECT_EQ(asked.size(), 1u);

  // Window -1 is yes without asking: the index on the column exists and "accepted" is recorded.
  FoundSetSetSort(fs, u"c", 2, 3);
  FoundSetRecount(fs, -1);
  WaitForFoundSetCount(fs, 30000);
  SettleSortIndexDecisions();
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(QueryText(f.db, "SELECT sql FROM sqlite_master WHERE name = 'idx_t_c';"),
            "CREATE INDEX \"idx_t_c\" ON \"t\" (\"c\")");
  EXPECT_EQ(QueryText(f.db, key + "'index_offer.t.c';"), "accepted");
  answer = true;
  FoundSetRecount(fs, 7);
  WaitForFoundSetCount(fs, 30000);
  EXPECT_EQ(asked.size(), 1u);

  // An index whose text merely contains the name counts as one; a quick sort is not offered.
  DbExec(f.db, u"CREATE TABLE u (id INTEGER PRIMARY KEY, id_parent INTEGER); CREATE INDEX u_p ON u (id_parent);");
  EXPECT_EQ(OfferSortIndex(f.db, u"u", u"id", 500, -1), 0);
  EXPECT_EQ(OfferSortIndex(f.db, u"u", u"id_parent", 99, -1), 0);
  EXPECT_EQ(OfferSortIndex(f.db, u"u", u"id_parent", 100, -1), 0);
  EXPECT_EQ(OfferSortIndex(f.db, u"t", u"id", 100, -1), 1);
  EXPECT_EQ(U8(SortIndexName(u"my table", u"a b")), "idx_my_table_a_b");
  SettleSortIndexDecisions();
  FreeFoundSet(fs);
  G_FoundSetClockForTest = nullptr;
  G_DbbAskYesNo = nullptr;
}

// The decision waits for the file elsewhere: while another program holds the write lock the offer
// returns at once, the same column is not asked again, and the row (and an accepted index) is
// there once the lock is gone.
TEST(FoundSetCount, AnIndexDecisionIsWrittenWithoutHoldingTheWindow) {
  struct Case {
    bool answer;
    int offered;
    const char* stored;
    const char* index;
  };
  for (const Case& c : {Case{false, 0, "declined", "<none>"}, Case{true, 1, "accepted", "idx_t_k"}}) {
    TestDb f(Rows(200));
    int asked = 0;
    G_DbbAskYesNo = [&asked, &c](const std::u16string&, const std::u16string&) {
      ++asked;
      return c.answer;
    };
    sqlite3* other = f.Other();
    ASSERT_EQ(DbExec(other, u"BEGIN IMMEDIATE;"), 0);
    // On the window's connection the write would wait 5 s for the lock and then fail.
    EXPECT_EQ(OfferSortIndex(f.db, u"t", u"k", 500, 3), c.offered);
    EXPECT_EQ(OfferSortIndex(f.db, u"t", u"k", 500, 3), 0);
    EXPECT_EQ(asked, 1);
    const std::string key = "SELECT setting_val FROM _dbb_settings WHERE setting_key = 'index_offer.t.k';";
    const std::string index = "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 't';";
    EXPECT_EQ(QueryText(f.db, key), "<none>");
    EXPECT_EQ(QueryText(f.db, index), "<none>");
    ASSERT_EQ(DbExec(other, u"COMMIT;"), 0);
    DbClose(other);
    SettleSortIndexDecisions();
    EXPECT_EQ(QueryText(f.db, key), c.stored);
    EXPECT_EQ(QueryText(f.db, index), c.index);
    EXPECT_EQ(OfferSortIndex(f.db, u"t", u"k", 500, 3), 0);
    EXPECT_EQ(asked, 1);
  }
  G_DbbAskYesNo = nullptr;
}

TEST(FoundSetCount, NoIndexOfferOnAReadOnlyFile) {
  const std::string path = NewFolder() + "/ro.sqlite";
  Exec(path, Rows(100) + "CREATE TABLE _dbb_settings (setting_key TEXT PRIMARY KEY, setting_val TEXT);");
  chmod(path.c_str(), 0444);
  sqlite3* db = nullptr;
  ASSERT_EQ(OpenDbbDatabase(U16(path), false, &db, 0, nullptr), 0);
  bool asked = false;
  G_DbbAskYesNo = [&asked](const std::u16string&, const std::u16string&) { return asked = true; };
  EXPECT_EQ(OfferSortIndex(db, u"t", u"k", 500, 3), 0);
  EXPECT_FALSE(asked);
  G_DbbAskYesNo = nullptr;
  CloseDbbDatabase(db, U16(path));
}

// A filtered count keeps the table's total while nothing could have changed it, and counts it
// again after every kind of change: a row of this connection, a commit of another one, a
// transaction still open (and its rollback), a table made again under the same name.
TEST(FoundSetCount, TheTotalIsCountedAgainAfterAnyChange) {
  TestDb f(Rows(300));
  FoundSet* fs = NewFoundSet(f.db, u"t");
  auto find = [fs](int64_t k) {
    FoundSetFind(fs, u"k = ?", {Int(k)});
    return FoundSetTotalCount(fs);
  };
  EXPECT_EQ(find(1), 300);
  EXPECT_EQ(find(2), 300);  // the kept total
  EXPECT_EQ(DbExec(f.db, u"INSERT INTO t (k) VALUES (2);"), 0);
  EXPECT_EQ(find(2), 301);
  EXPECT_EQ(FoundSetFoundCount(fs), QueryInt(f.db, "SELECT COUNT(*) FROM t WHERE k = 2;"));

  sqlite3* other = f.Other();
  EXPECT_EQ(DbExec(other, u"DELETE FROM t WHERE id <= 10;"), 0);
  EXPECT_EQ(find(3), 291);

  EXPECT_EQ(DbExec(f.db, u"BEGIN; INSERT INTO t (k) VALUES (3);"), 0);
  EXPECT_EQ(find(3), 292);
  EXPECT_EQ(DbExec(f.db, u"ROLLBACK;"), 0);
  EXPECT_EQ(find(3), 291);

  EXPECT_EQ(DbExec(other, u"DROP TABLE t; CREATE TABLE t (id INTEGER PRIMARY KEY, k INTEGER, c TEXT);"), 0);
  EXPECT_EQ(find(3), 0);
  DbClose(other);
  FreeFoundSet(fs);
}

// An unfiltered count reads every row, so the find after it takes that as the table's total
// instead of counting the table again; one made while a change could still be rolled back does
// not, and neither does one counted before another connection's commit.
TEST(FoundSetCount, AnUnfilteredCountServesAsTheTotalOfTheNextFind) {
  TestDb f(Rows(300));
  FoundSet* fs = NewFoundSet(f.db, u"t");
  auto find = [&](int64_t k, const char* why) {
    SCOPED_TRACE(why);
    bool countedTheTable = false;
    {
      Trace trace(f.db);
      FoundSetFind(fs, u"k = ?", {Int(k)});
      FoundSetFoundCount(fs);
      countedTheTable = trace.Find("SELECT COUNT(*) FROM \"t\";") != "<none>";
    }
    EXPECT_EQ(FoundSetFoundCount(fs), QueryInt(f.db, "SELECT COUNT(*) FROM t WHERE k = " + FormatInt(k) + ";"));
    return std::make_pair(FoundSetTotalCount(fs), countedTheTable);
  };
  EXPECT_EQ(find(1, "after the unfiltered count of a new set"), std::make_pair(int64_t(300), false));

  EXPECT_EQ(DbExec(f.db, u"BEGIN; INSERT INTO t (k) VALUES (1);"), 0);
  FoundSetShowAll(fs);
  EXPECT_EQ(FoundSetTotalCount(fs), 301);
  EXPECT_EQ(DbExec(f.db, u"ROLLBACK;"), 0);
  EXPECT_EQ(find(1, "after a rolled-back transaction"), std::make_pair(int64_t(300), true));

  // Each show all's count (on a worker) is over before what follows, so that a slow one cannot
  // run inside the next find's trace or after the other connection's commit.
  FoundSetShowAll(fs);
  FoundSetTotalCount(fs);
  sqlite3* other = f.Other();
  EXPECT_EQ(DbExec(other, u"DELETE FROM t WHERE id <= 10;"), 0);
  EXPECT_EQ(find(2, "after another connection's commit"), std::make_pair(int64_t(290), true));
  FoundSetShowAll(fs);
  FoundSetTotalCount(fs);
  EXPECT_EQ(find(3, "after show all"), std::make_pair(int64_t(290), false));
  DbClose(other);
  FreeFoundSet(fs);
}
