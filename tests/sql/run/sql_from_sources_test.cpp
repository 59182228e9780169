// The tables of FROM and JOIN clauses: aliases, the tab words and numbers, file names and
// paths of tabs, files on disk, and the messages with the stretch of the query they mark.
#include <gtest/gtest.h>

#include <fstream>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "sql/run/sql_from_sources.h"
#include "tests/support/test_env.h"

namespace {

// Parses FROM and JOIN clauses against a set of open tabs and checks which session each table name
// resolves to, its alias, and the message and stretch given on failure. Tabs live in the global
// G_SessionList in the order they are made, and that order gives tab1, tab2 and so on, so each
// test creates its tabs before it parses. The session passed to Parse is the one the query comes
// from, which decides what words such as current mean. Files that are not open become detached
// sessions, kept in the fixture and outside that list.
class SqlFromSources : public testing::Test {
 protected:
  void SetUp() override {
    Clear();
    dir_ = QuorvexTest::TestDir();
  }
  void TearDown() override { Clear(); }
  // Sessions, active tab and hooks are global, so they are cleared both before and after each
  // test. The loop ends only because destroying a session also takes it out of G_SessionList.
  static void Clear() {
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
    G_ActiveTab = nullptr;
    G_SessionHooks = SessionHooks{};
  }
  // The path is only set, nothing is read, so a tab may name a file that does not exist.
  EditorSession* Tab(const std::string& path = "") {
    EditorSession* s = CreateEditorSession(&tab_);
    s->path = path;
    return s;
  }
  struct Parsed {
    int ok = 0;
    std::vector<SqlTableRef> tables;
    std::string error;
    // -1 can't be a real position, so a failure that forgets to mark its stretch shows up in the
    // checks.
    int start = -1, length = -1;
  };
  Parsed Parse(const std::u16string& query, EditorSession* from) {
    Parsed p;
    std::u16string error;
    p.ok = ParseSqlFromClause(query, from, p.tables, detached_, &error, &p.start, &p.length);
    p.error = Utf16ToUtf8(error);
    return p;
  }

  TabContext tab_;
  DetachedSessions detached_;
  std::string dir_;
};

TEST_F(SqlFromSources, TabNumbersWordsAndAliases) {
  EditorSession* a = Tab();
  EditorSession* b = Tab();
  struct Case {
    const char16_t* query;
    EditorSession* first;
    EditorSession* second;
    const char* aliases;
  };
  // All queries come from the second tab, so current and t1 mean b, even where tab2 names it
  // again. Without an alias the name as written serves, with AS or without. The last query has a
  // JOIN inside a literal, which must not add a third table.
  const Case cases[] = {
      {u"SELECT tab1.id, tab2.amount FROM tab1 JOIN tab2 ON tab1.id = tab2.cust_id ORDER BY tab1.id, tab2.amount", a,
       b, "tab1 tab2"},
      {u"SELECT current.id, tab2.amount FROM current JOIN tab2 ON current.id = tab2.cust_id", b, b, "current tab2"},
      {u"SELECT * FROM tab2 AS c JOIN tab1 o ON c.id = o.id", b, a, "c o"},
      {u"SELECT * FROM\ntab1\tJOIN \"tab2\" ON tab1.k = tab2.k", a, b, "tab1 tab2"},
      {u"SELECT * FROM t1 LEFT JOIN tab1 WHERE x = 'JOIN tab9'", b, a, "t1 tab1"},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.query, b);
    ASSERT_EQ(p.ok, 1) << Utf16ToUtf8(c.query) << ": " << p.error;
    ASSERT_EQ(p.tables.size(), 2u) << Utf16ToUtf8(c.query);
    EXPECT_EQ(p.tables[0].session, c.first) << Utf16ToUtf8(c.query);
    EXPECT_EQ(p.tables[1].session, c.second) << Utf16ToUtf8(c.query);
    EXPECT_EQ(Utf16ToUtf8(p.tables[0].alias + u" " + p.tables[1].alias), c.aliases) << Utf16ToUtf8(c.query);
  }
}

TEST_F(SqlFromSources, FileNamesOfTabsAndFilesOnDisk) {
  const std::string onDisk = dir_ + "/orders.csv";
  std::ofstream(onDisk) << "id\n1\n";
  EditorSession* first = Tab("/data/Customers.csv");
  EditorSession* second = Tab("/other/customers.csv");
  EditorSession* orders = Tab("/data/orders.csv");

  // No session is given, since names of files need none. A tab matches with or without its
  // extension, and the default alias keeps the letter case as typed but turns the dot into an
  // underscore, so that it can stand unquoted in the query.
  Parsed p = Parse(u"SELECT * FROM customers JOIN ORDERS.CSV ON customers.id = orders_csv.id", nullptr);
  ASSERT_EQ(p.ok, 1) << p.error;
  EXPECT_EQ(p.tables[0].session, first);  // the first tab of that name wins, letter case aside
  EXPECT_EQ(p.tables[0].alias, u"customers");
  EXPECT_EQ(p.tables[1].session, orders);
  EXPECT_EQ(p.tables[1].alias, u"ORDERS_CSV");

  // A tab named orders.csv is open too, but under another folder. The full path must pass it by
  // and read the file on disk.
  p = Parse(u"SELECT * FROM \"/other/customers.csv\" c JOIN '" + Utf8ToUtf16(onDisk) + u"' o ON c.id = o.id", nullptr);
  ASSERT_EQ(p.ok, 1) << p.error;
  EXPECT_EQ(p.tables[0].session, second);  // a full path names exactly that file
  EditorSession* file = p.tables[1].session;
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->path, onDisk);  // a detached session, not a tab
  // Still the three tabs made above: reading a file for a query must not open a tab.
  EXPECT_EQ(G_SessionList.size(), 3u);
  EXPECT_EQ(TableModeOf(file).CsvTableMode, 1);
  EXPECT_EQ(TableModeOf(file).CsvDelimiter, u",");

  // Inside a double-quoted name "" stands for one quote.
  const std::string quoted = dir_ + "/say \"hi\".csv";
  std::ofstream(quoted) << "id\n1\n";
  p = Parse(u"SELECT * FROM current AS t1 JOIN \"" + Utf8ToUtf16(dir_) + u"/say \"\"hi\"\".csv\" AS t2 ON a = b", orders);
  ASSERT_EQ(p.ok, 1) << p.error;
  ASSERT_NE(p.tables[1].session, nullptr);
  EXPECT_EQ(p.tables[1].session->path, quoted);
  EXPECT_EQ(p.tables[1].alias, u"t2");

  // A full path compares exactly: the file system tells these apart.
  p = Parse(u"SELECT * FROM \"/DATA/ORDERS.CSV\" JOIN tab1 ON a = b", nullptr);
  EXPECT_EQ(p.ok, 0);
}

TEST_F(SqlFromSources, MessagesAndMarkedStretches) {
  Tab();
  Tab();
  Tab();
  struct Case {
    const char16_t* query;
    const char* error;
    int start, length;
  };
  // Positions count from 1. "SELECT * FROM " is 14 characters, so a bare name starts at 15, and a
  // quoted one at 16 because the mark leaves out the quotes. Where no FROM is found the whole
  // query is marked, for instance 1 and 8 for "SELECT 1"; a FROM at the very start or inside a
  // literal does not count.
  const Case cases[] = {
      {u"SELECT * FROM \"Untitled-1\" JOIN tab2 ON tab1.k = tab2.k",
       "Table 'Untitled-1' not found. For unsaved tabs, use 'tab1', 'tab2', or 'current'.", 16, 10},
      {u"SELECT * FROM tab1 JOIN tab9 ON tab1.k = tab9.k", "Tab index 'tab9' out of range (open tabs: 3)", 25, 4},
      {u"SELECT * FROM tab0 JOIN tab1 ON a = b", "Tab index 'tab0' out of range (open tabs: 3)", 15, 4},
      {u"SELECT * FROM tabx JOIN tab1 ON a = b",
       "Table 'tabx' not found. For unsaved tabs, use 'tab1', 'tab2', or 'current'.", 15, 4},
      {u"SELECT 1", "Query missing FROM clause", 1, 8},
      {u"FROM tab1 JOIN tab2 ON a = b", "Query missing FROM clause", 1, 28},
      {u"SELECT ' FROM tab1 ' AS x JOIN tab2", "Query missing FROM clause", 1, 35},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.query, G_SessionList[0]);
    EXPECT_EQ(p.ok, 0) << Utf16ToUtf8(c.query);
    EXPECT_EQ(p.error, c.error) << Utf16ToUtf8(c.query);
    EXPECT_EQ(p.start, c.start) << Utf16ToUtf8(c.query);
    EXPECT_EQ(p.length, c.length) << Utf16ToUtf8(c.query);
  }
}

TEST_F(SqlFromSources, ResolutionWithoutASession) {
  std::u16string error;
  EXPECT_EQ(ResolveSqlTableName(u"current", nullptr, &error, detached_), nullptr);
  EXPECT_EQ(Utf16ToUtf8(error), "No active tab found for 'current'");
  // Spaces and quotes are taken off before the name is judged, so this one is empty and gets its
  // own message, not "not found".
  EXPECT_EQ(ResolveSqlTableName(u" '' ", nullptr, &error, detached_), nullptr);
  EXPECT_EQ(Utf16ToUtf8(error), "Empty table name in query");
  EditorSession* first = Tab();
  Tab();
  // With no session given the word falls back to the first tab once there is one, and letter case
  // does not matter.
  EXPECT_EQ(ResolveSqlTableName(u"Active", nullptr, &error, detached_), first);
  // t1 and the other words stand for the tab the query came from, not the first tab.
  EXPECT_EQ(ResolveSqlTableName(u"t1", G_SessionList[1], &error, detached_), G_SessionList[1]);
  EXPECT_EQ(ResolveSqlTableName(u"data_table", G_SessionList[1], &error, detached_), G_SessionList[1]);
  // The number is larger than a 64-bit integer can hold. It must be reported as out of range with
  // its digits as typed, not wrap round to some open tab.
  EXPECT_EQ(ResolveSqlTableName(u"tab99999999999999999999", nullptr, &error, detached_), nullptr);
  EXPECT_EQ(Utf16ToUtf8(error), "Tab index 'tab99999999999999999999' out of range (open tabs: 2)");
}

}  // namespace
