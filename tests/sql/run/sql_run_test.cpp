// Queries over tabs and files on the analytical engine: what is read (the file itself, or a
// copy of a changed or non-UTF-8 tab), what the result is, what is refused, what is left behind.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "sql/engine/duckdb_api.h"
#include "sql/run/sql_direct_read.h"
#include "sql/run/sql_run.h"
#include "sql/run/sql_temp_files.h"
#include "platform/os/folders.h"
#include "tests/sql/engine_test_support.h"
#include "search/state/line_filter_state.h"

namespace {

using EngineTest::ReadBytes;
using EngineTest::WriteBytes;

class SqlRun : public EngineTest::SessionFixture {
 protected:
  void TearDown() override {
    SessionFixture::TearDown();
    G_SqlRunSlots = SqlRunSlots{};
    EXPECT_EQ(SqlTempFolders(), 0) << "a qv_sql_ folder was left behind";
  }
  static int SqlTempFolders() {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(Platform_Folders::EnsurePrivateTempDir(), ec)) {
      if (e.path().filename().string().starts_with("qv_sql_")) ++n;
    }
    return n;
  }
  // A tab showing the file's text, unmodified, as the open road leaves it.
  EditorSession* FileTab(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    WriteBytes(path, text);
    EditorSession* s = CreateEditorSession(&tab_);
    Document_Core::SetText(s->text, Utf8ToUtf16(text), path, 1);
    s->path = path;
    TableModeOf(s).CsvTableMode = 1;
    return s;
  }
  EditorSession* UntitledTab(const std::string& text) {
    EditorSession* s = CreateEditorSession(&tab_);
    Document_Core::InsertText(s->text, 0, Utf8ToUtf16(text));
    return s;
  }
  // The result file's text ("<error> ..." on failure); the result is removed afterwards.
  std::string Query(EditorSession* s, const std::u16string& sql, int* start = nullptr, int* length = nullptr) {
    std::u16string error, path;
    int st = 0, len = 0;
    if (!RunSqlOnSession(s, sql, &error, nullptr, false, nullptr, 1024, &path, &st, &len)) {
      if (start) *start = st;
      if (length) *length = len;
      return "<error> " + Utf16ToUtf8(error);
    }
    const std::string text = ReadBytes(Utf16ToUtf8(path));
    RemoveSqlResultFile(Utf16ToUtf8(path));
    return text;
  }

  TabContext tab_;
};

TEST_F(SqlRun, ReadsTheTabItsFromClauseNames) {
  EditorSession* one = FileTab("one.csv", "code,amount\n007,1\n7,2\n007,3\n");
  EditorSession* two = FileTab("two.csv", "id,name\n1,ann\n2,bob\n");
  const std::string other = dir_ + "/three.csv";
  WriteBytes(other, "k\nx\ny\nz\n");
  ASSERT_EQ(CanQuerySessionFileDirectly(one), 1);

  // 007 and 7 stay two groups: GROUP BY columns are read as text.
  EXPECT_EQ(Query(one, u"SELECT code, count(*) AS cnt, sum(amount) AS total FROM active_table GROUP BY code ORDER BY code;"),
            "code,cnt,total\n007,2,4\n7,1,2\n");
  EXPECT_EQ(Query(one, u"SELECT name FROM tab2 ORDER BY id"), "name\nann\nbob\n");
  EXPECT_EQ(Query(two, u"SELECT count(*) AS n FROM '" + Utf8ToUtf16(other) + u"'"), "n\n3\n");
  EXPECT_EQ(Query(one, u"SELECT count(*) AS n FROM two.csv"), "n\n2\n");
  // A name that resolves to nothing is an error, never the rows of the tab the query came from.
  EXPECT_EQ(Query(two, u"SELECT count(*) AS n FROM nowhere"),
            "<error> Table 'nowhere' not found. For unsaved tabs, use 'tab1', 'tab2', or 'current'.");
  EXPECT_EQ(Query(one, u"SELECT 'a FROM b' AS x FROM current LIMIT 1"), "x\na FROM b\n");
  EXPECT_EQ(Query(two, u"SELECT n FROM (SELECT count(*) AS n FROM tab1 WHERE amount > 1) s"), "n\n2\n");
  EXPECT_EQ(Query(two, u"SELECT max(id) AS m -- the largest\nFROM current"), "m\n2\n");
  EXPECT_EQ(Query(two, u"SELECT count(*) AS n WHERE id > 1"), "n\n1\n");
}

// A filter, a sort or an in-place SQL row map is a view: a copy would hold the document's lines
// all the same, so the engine reads the file itself and the rows are the document's.
TEST_F(SqlRun, ATabShowingAViewOfItsFileIsReadFromTheFile) {
  EditorSession* s = FileTab("v.csv", "id,v\n1,10\n2,20\n3,30\n");
  const auto views = {&TableState::CsvRowMapActive, &TableState::CsvFilterActive,
                      &TableState::CsvSortActive};
  for (auto view : views) {
    TableModeOf(s).*view = 1;
    EXPECT_EQ(CanQuerySessionFileDirectly(s), 0);
    SqlRunJob job;
    ASSERT_EQ(PrepareSqlRun(s, u"SELECT sum(v) AS total FROM current", 1024, job), 1);
    EXPECT_TRUE(job.sourceFolders.empty()) << "a copy was written";
    EXPECT_NE(job.statement.find(Utf8ToUtf16(s->path)), std::u16string::npos);
    EXPECT_EQ(Query(s, u"SELECT sum(v) AS total FROM current"), "total\n60\n");
    TableModeOf(s).*view = 0;
  }
  LineFilterOf(s).filterText = u"2";
  EXPECT_EQ(Query(s, u"SELECT count(*) AS n FROM current"), "n\n3\n");
  LineFilterOf(s).filterText.clear();
}

TEST_F(SqlRun, ChangedAndNonUtf8TabsAreReadFromACopy) {
  EditorSession* s = FileTab("t.csv", "id,v\n1,999\n");
  Document_Core::InsertText(s->text, Document_Core::GetLength(s->text), u"2,888\n");
  s->text.modified = 1;
  EXPECT_EQ(CanQuerySessionFileDirectly(s), 0);
  EXPECT_EQ(Query(s, u"SELECT v FROM current ORDER BY id"), "v\n999\n888\n");

  // An unmodified CP1252 tab: the engine gets its text as UTF-8, not the file's bytes.
  EditorSession* ansi = CreateEditorSession(&tab_);
  const std::string path = dir_ + "/ansi.csv";
  WriteBytes(path, "name\ncaf\xE9\n");
  Document_Core::SetText(ansi->text, u"name\ncaf\u00E9\n", path, 1);
  ansi->path = path;
  ansi->encoding.decodedEncoding = 4;
  EXPECT_EQ(CanQuerySessionFileDirectly(ansi), 0);
  EXPECT_EQ(Query(ansi, u"SELECT name FROM current"), "name\ncaf\xC3\xA9\n");

  EditorSession* untitled = UntitledTab("a,b\n1,2\n");
  EXPECT_EQ(Query(untitled, u"SELECT a + b AS c"), "c\n3\n");
}

TEST_F(SqlRun, JoinsOfTabsAndFiles) {
  FileTab("customers.csv", "id,name\n007,ann\n7,bob\n");
  EditorSession* orders = UntitledTab("cust_id,amount\n7,10\n007,20\n7,30\n");
  const std::string regions = dir_ + "/regions.csv";
  WriteBytes(regions, "name,region\nann,north\nbob,south\n");
  // Join keys with leading zeros match only their exact text.
  EXPECT_EQ(Query(orders,
                  u"SELECT c.name, sum(o.amount) AS total FROM customers c JOIN tab2 AS o ON c.id = o.cust_id "
                  u"GROUP BY c.name ORDER BY c.name"),
            "name,total\nann,20\nbob,40\n");
  EXPECT_EQ(Query(orders, u"SELECT c.name, r.region FROM current o JOIN tab1 c ON o.cust_id = c.id JOIN '" +
                              Utf8ToUtf16(regions) + u"' r ON r.name = c.name WHERE o.amount > 15 ORDER BY o.amount"),
            "name,region\nann,north\nbob,south\n");
  // A JOIN inside a literal takes no join road.
  EXPECT_EQ(Query(orders, u"SELECT 'x JOIN y' AS t FROM current LIMIT 1"), "t\nx JOIN y\n");
  int start = 0, length = 0;
  EXPECT_EQ(Query(orders, u"SELECT * FROM current JOIN tab9 ON a = b", &start, &length),
            "<error> Tab index 'tab9' out of range (open tabs: 2)");
  EXPECT_EQ(start, 28);
  EXPECT_EQ(length, 4);
}

// GROUP BY names that are not columns of a source (an alias, a column of the other table of a
// join) are left to the engine to bind, not read as text columns the file does not have.
TEST_F(SqlRun, GroupByNamesThatAreNotColumnsOfTheSource) {
  EditorSession* one = FileTab("sales.csv", "Region,amount\nnorth,1\nsouth,2\nnorth,3\n");
  EXPECT_EQ(Query(one, u"SELECT upper(region) AS r, sum(amount) AS s FROM current GROUP BY r ORDER BY r"),
            "r,s\nNORTH,4\nSOUTH,2\n");
  // The column's case differs from the header's: it is still the header's column, read as text.
  EXPECT_EQ(Query(one, u"SELECT region, count(*) AS n FROM current GROUP BY region ORDER BY region"),
            "Region,n\nnorth,2\nsouth,1\n");
  const std::string names = dir_ + "/names.csv";
  WriteBytes(names, "Region,label\nnorth,N\nsouth,S\n");
  EXPECT_EQ(Query(one, u"SELECT label, sum(amount) AS s FROM current c JOIN '" + Utf8ToUtf16(names) +
                           u"' n ON c.Region = n.Region GROUP BY label ORDER BY label"),
            "label,s\nN,4\nS,2\n");
}

TEST_F(SqlRun, OnlyOneStatementRuns) {
  EditorSession* s = FileTab("t.csv", "a\n1\n");
  const std::string outside = dir_ + "/escaped.csv";
  const std::u16string escape = u"SELECT 1) TO '" + Utf8ToUtf16(outside) + u"' (HEADER); COPY (SELECT 2";
  const std::u16string queries[] = {escape, u"SELECT 1; SELECT 2", u"SELECT a FROM current; DROP TABLE x;"};
  for (const std::u16string& sql : queries) {
    EXPECT_EQ(Query(s, sql), "<error> Only one SELECT statement can run here.") << Utf16ToUtf8(sql);
  }
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_EQ(Query(s, u"SELECT a FROM current;;  "), "a\n1\n");
  // The engine's own message, marked where the query has the name it quotes.
  int start = 0, length = 0;
  const std::string error = Query(s, u"SELECT nosuch FROM current", &start, &length);
  EXPECT_TRUE(error.starts_with("<error> Binder Error")) << error;
  EXPECT_EQ(start, 8);
  EXPECT_EQ(length, 6);
}

TEST_F(SqlRun, ResultTabAndTheSplitSteps) {
  EditorSession* s = FileTab("t.csv", "a,b\n1,x\n2,y\n");
  G_ActiveTab = &tab_;
  tab_.activeSession = s;
  EditorSession* activated = nullptr;
  G_SqlRunSlots.windowExists = [] { return true; };
  G_SqlRunSlots.activateResultTab = [&](EditorSession* tab) { activated = tab; };

  std::u16string error;
  EditorSession* result = nullptr;
  ASSERT_EQ(RunSqlOnSession(s, u"SELECT b FROM current ORDER BY a DESC", &error, &result, true, nullptr, 1024, nullptr,
                            nullptr, nullptr),
            1)
      << Utf16ToUtf8(error);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(G_SessionList.back(), result);
  EXPECT_EQ(activated, result);
  EXPECT_TRUE(result->path.empty());
  EXPECT_EQ(Document_Core::GetText(result->text, 0, Document_Core::GetLength(result->text)), u"b\ny\nx\n");
  EXPECT_EQ(TableModeOf(result).CsvTableMode, 1);
  EXPECT_EQ(TableModeOf(result).CsvGridView, 1);
  EXPECT_EQ(TableModeOf(result).CsvFreezeHeader, 1);
  EXPECT_EQ(TableModeOf(result).CsvDelimiter, u",");
  EXPECT_EQ(result->text.modified, 0);

  // Prepared on this thread, run on another, finished here.
  SqlRunJob job;
  ASSERT_EQ(PrepareSqlRun(s, u"SELECT sum(a) AS s FROM current", 256, job), 1) << Utf16ToUtf8(job.error);
  int ran = 0;
  std::thread worker([&] { ran = RunPreparedSql(job); });
  worker.join();
  ASSERT_EQ(ran, 1) << Utf16ToUtf8(job.error);
  std::u16string path;
  ASSERT_EQ(FinishSqlRun(job, false, nullptr, &path), 1);
  EXPECT_EQ(ReadBytes(Utf16ToUtf8(path)), "s\n3\n");
  RemoveSqlResultFile(Utf16ToUtf8(path));

  std::u16string csvResult;
  ASSERT_EQ(RunSqlOnCsvFile(Utf8ToUtf16(s->path), u"SELECT count(*) AS n FROM data", &csvResult, &error), 1);
  EXPECT_EQ(ReadBytes(Utf16ToUtf8(csvResult)), "n\n2\n");
  RemoveSqlResultFile(Utf16ToUtf8(csvResult));
}

// A worker's run writes an edited tab's copy itself, from the text as it was when prepared.
TEST_F(SqlRun, DeferredCopiesAreWrittenByTheRunFromTheTextAsPrepared) {
  EditorSession* s = UntitledTab("a,b\n1,x\n2,y\n");
  TableModeOf(s).CsvTableMode = 1;
  SqlRunJob job;
  job.deferCopies = true;
  ASSERT_EQ(PrepareSqlRun(s, u"SELECT sum(a) AS s FROM current", 256, job), 1) << Utf16ToUtf8(job.error);
  ASSERT_EQ(job.pendingCopies.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(job.pendingCopies[0].path));  // nothing written on this thread
  Document_Core::InsertText(s->text, 0, u"a,b\n40,z\n");           // an edit after preparing
  int ran = 0;
  std::thread worker([&] { ran = RunPreparedSql(job); });
  worker.join();
  ASSERT_EQ(ran, 1) << Utf16ToUtf8(job.error);
  EXPECT_TRUE(job.pendingCopies.empty());
  std::u16string path;
  ASSERT_EQ(FinishSqlRun(job, false, nullptr, &path), 1);
  EXPECT_EQ(ReadBytes(Utf16ToUtf8(path)), "s\n3\n");
  RemoveSqlResultFile(Utf16ToUtf8(path));
}

// An edited tab joined with itself is copied once and read twice; a stop raised before the run
// (Esc while the copy waits) writes no copy, runs no statement and leaves nothing behind.
TEST_F(SqlRun, ASelfJoinCopiesTheTabOnceAndAStopRunsNothing) {
  EditorSession* s = UntitledTab("a,b\n1,x\n2,y\n");
  TableModeOf(s).CsvTableMode = 1;
  const std::u16string selfJoin = u"SELECT count(*) AS n, sum(l.a * r.a) AS s FROM current l CROSS JOIN current r";
  for (const int stopped : {0, 1}) {
    SqlRunJob job;
    job.deferCopies = true;
    std::atomic<int> stop{stopped};
    job.stop = &stop;
    ASSERT_EQ(PrepareSqlRun(s, selfJoin, 256, job), 1) << Utf16ToUtf8(job.error);
    ASSERT_EQ(job.pendingCopies.size(), 1u);
    EXPECT_EQ(job.sourceFolders.size(), 1u);
    const std::string copy = job.pendingCopies[0].path;
    int ran = 0;
    std::thread worker([&] { ran = RunPreparedSql(job); });
    worker.join();
    EXPECT_FALSE(std::filesystem::exists(copy));
    if (stopped) {
      EXPECT_EQ(ran, 0);
      EXPECT_EQ(FinishSqlRun(job, false, nullptr, nullptr), 0);
      continue;
    }
    ASSERT_EQ(ran, 1) << Utf16ToUtf8(job.error);
    std::u16string path;
    ASSERT_EQ(FinishSqlRun(job, false, nullptr, &path), 1);
    EXPECT_EQ(ReadBytes(Utf16ToUtf8(path)), "n,s\n4,9\n");
    RemoveSqlResultFile(Utf16ToUtf8(path));
  }
}

// In a fresh process: a library once loaded stays mapped, where the system's search finds it.
TEST_F(SqlRun, WithoutTheEngineNothingIsLeft) {
  EXPECT_EQ(Query(nullptr, u"SELECT 1"), "<error> No active session for SQL execution");
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        EditorSession* s = UntitledTab("a\n1\n");
        G_DuckDbLibrarySetting = [this] { return dir_ + "/missing.so"; };
        setenv("QUORVEX_DUCKDB_LIB", (dir_ + "/missing").c_str(), 1);
        const bool ok = Query(s, u"SELECT a FROM current") == "<error> DuckDB engine is not available" &&
                        SqlTempFolders() == 0;
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
