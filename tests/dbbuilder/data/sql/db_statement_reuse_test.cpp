#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <thread>

#include "dbb_test_files.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

int LiveStatements(sqlite3* db) {
  int n = 0;
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) ++n;
  return n;
}

const char kRows[] = "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO t VALUES (1, 'a'), (2, 'b');";
constexpr char16_t kByName[] = u"SELECT id FROM t WHERE name = ?;";

}  // namespace

// Inside a scope a statement of the same text is parsed once and comes back from its start with
// no bindings left; two alive at once are two statements; the scope's end finalizes them all.
TEST(DbStatementReuse, KeepsStatementsByTextForTheScopeOnly) {
  TestDb f(kRows, false);
  const int before = LiveStatements(f.db);
  sqlite3_stmt* first = nullptr;
  {
    DbStatementReuse reuse(f.db);
    {
      DbStatement s(f.db, kByName, {u"b"});
      ASSERT_TRUE(s.Row());  // left in the middle of its rows
      EXPECT_EQ(DbColumnInt(s.get(), 0), 2);
      first = s.get();
    }
    {
      DbStatement again(f.db, kByName);
      EXPECT_EQ(again.get(), first);
      EXPECT_FALSE(again.Row());  // NULL bound: the old "b" is gone
      DbStatement both(f.db, kByName, {u"a"});
      EXPECT_NE(both.get(), first);
      ASSERT_TRUE(both.Row());
      EXPECT_EQ(DbColumnInt(both.get(), 0), 1);
    }
    {
      DbStatement a(f.db, kByName, {u"a"});
      ASSERT_TRUE(a.Row());
      EXPECT_EQ(DbColumnInt(a.get(), 0), 1);
    }
    EXPECT_EQ(LiveStatements(f.db), before + 2);
    EXPECT_EQ(sqlite3_get_autocommit(f.db), 1);
    EXPECT_EQ(DbExec(f.db, u"INSERT INTO t VALUES (3, 'c');"), SQLITE_OK);  // no read left open blocks a write
  }
  EXPECT_EQ(LiveStatements(f.db), before);
  {
    DbStatement after(f.db, kByName, {u"c"});  // no scope: finalized at once
    ASSERT_TRUE(after.Row());
    EXPECT_EQ(DbColumnInt(after.get(), 0), 3);
  }
  EXPECT_EQ(LiveStatements(f.db), before);
}

// A statement that failed is not kept, one that outlives its scope finalizes itself, another
// thread's statements and another connection's are never served, and an inner scope serves.
TEST(DbStatementReuse, ServesOnlyItsThreadAndConnectionAndDropsFailures) {
  TestDb f(kRows, false);
  TestDb other(kRows, false);
  const int before = LiveStatements(f.db);
  std::optional<DbStatement> outliving;
  {
    DbStatementReuse reuse(f.db);
    {
      DbStatement bad(f.db, u"INSERT INTO t VALUES (1, 'again');");
      EXPECT_FALSE(bad.Run());
      EXPECT_EQ(bad.code(), SQLITE_CONSTRAINT);
    }
    EXPECT_EQ(LiveStatements(f.db), before);
    sqlite3_stmt* mine = nullptr;
    {
      DbStatement s(f.db, kByName);
      mine = s.get();
    }
    std::thread([&] {
      DbStatement theirs(f.db, kByName);
      EXPECT_NE(theirs.get(), mine);
    }).join();
    {
      DbStatement s(other.db, kByName);
      EXPECT_NE(s.get(), mine);
    }
    {
      DbStatementReuse inner(f.db);
      DbStatement s(f.db, kByName);
      EXPECT_NE(s.get(), mine);  // the inner scope keeps its own
    }
    outliving.emplace(f.db, u"SELECT 1;");
  }
  EXPECT_EQ(LiveStatements(f.db), before + 1);
  ASSERT_TRUE(outliving->Row());
  outliving.reset();
  EXPECT_EQ(LiveStatements(f.db), before);
}

// A PRAGMA is not kept: inside a scope it is finalized at once, and the same text read after a
// schema change lists the table as it is now.
TEST(DbStatementReuse, RunsEveryPragmaAfresh) {
  TestDb f(kRows, false);
  const int before = LiveStatements(f.db);
  DbStatementReuse reuse(f.db);
  const auto columns = [&f] {
    DbStatement s(f.db, u"PRAGMA table_info(t);");
    int n = 0;
    while (s.Row()) ++n;
    return n;
  };
  EXPECT_EQ(columns(), 2);
  EXPECT_EQ(LiveStatements(f.db), before);
  ASSERT_EQ(DbExec(f.db, u"ALTER TABLE t ADD COLUMN extra TEXT;"), SQLITE_OK);
  EXPECT_EQ(columns(), 3);
  {
    DbStatement lower(f.db, u"pragma table_info(t);");
    EXPECT_TRUE(lower.Row());
  }
  EXPECT_EQ(LiveStatements(f.db), before);
}
