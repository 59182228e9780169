// The SQL bar over the record grids in the real main window: an in-place query over a Parquet, an
// NDJSON or a JSON array grid runs on a worker ("Running query…" while the window goes on; Esc stops it), the
// grid then draws the matched rows under its header, and a plain column name is the column (a
// Parquet header cell adds the type to the name).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/text/text_utf.h"
#include "core/work/main_thread_calls.h"
#include "sql/bar/sql_history.h"
#include "sql/bar/sql_history_list.h"
#include "sql/engine/duckdb_memory.h"
#include "sql/ui/bar/sql_bar_events.h"
#include "sql/ui/bar/sql_bar_run.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "shell/window/panel_visibility.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/sql/ui/whole_window/sql_bar_keys.h"
#include "tests/sql/engine_test_support.h"
#include "view/paint/draw_list.h"
#include "view/paint/row_renderer.h"
#include "view/rows/display_rows.h"
#include "tabular/state/table_state.h"

namespace {

using namespace SqlBarGadgets;

constexpr int kRecords = 20000;  // enough for the worker road

class RecordGridSqlWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    EngineTest::UseBuiltLibrary();
    MainWindowFixture::SetUp();
    MainThreadCalls::EndShutdown();
    MainThreadCalls::SetMainThread();
    G_SqlHistory.clear();
    RebuildSqlHistoryArray();
    dir_ = EngineTest::TestFolder();
  }
  void TearDown() override {
    for (int i = 0; i < 500 && SqlBarQueryRunning(); ++i) Wait();
    SetSqlBarVisible(0);
    G_SqlHistory.clear();
    RebuildSqlHistoryArray();
    MainWindowFixture::TearDown();
  }
  static void Wait() {
    MainThreadCalls::Service();
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Records id 0 .. kRecords - 1 with score (id % 1000) / 10 and name n<id>.
  std::string WriteParquet() {
    const std::string path = dir_ + "/scores.parquet";
    std::u16string error;
    EXPECT_EQ(DuckDbExecuteInMemory(u"COPY (SELECT i AS id, (i % 1000) / 10.0 AS score, 'n' || i AS name FROM "
                                    u"range(" + Utf8ToUtf16(std::to_string(kRecords)) + u") t(i)) TO '" +
                                        EngineTest::Lit(path) + u"' (FORMAT PARQUET);",
                                    &error, nullptr, 0),
              1)
        << Utf16ToUtf8(error);
    return path;
  }
  std::string WriteNdjson() {
    const std::string path = dir_ + "/scores.ndjson";
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kRecords; ++i)
      out << "{\"id\":" << i << ",\"score\":" << (i % 1000) / 10.0 << ",\"name\":\"n" << i << "\"}\n";
    return path;
  }
  std::string WriteJsonArray() {
    const std::string path = dir_ + "/scores.json";
    std::ofstream out(path, std::ios::binary);
    out << "[";
    for (int i = 0; i < kRecords; ++i)
      out << (i ? ",\n" : "") << "{\"id\":" << i << ",\"score\":" << (i % 1000) / 10.0 << ",\"name\":\"n" << i << "\"}";
    out << "]\n";
    return path;
  }
  static void Enter(const std::u16string& query) { QuorvexTest::EnterSqlBarQuery(query); }
  static std::string Status() { return Utf16ToUtf8(Ui::GetGadgetText(kStatus)); }
  // The texts the grid draws on its view row (its number in the gutter, then the cells), once
  // the row's page is in (a Parquet page is read on the grid's own worker).
  std::vector<std::string> Drawn(EditorSession* s, int64_t row) {
    std::vector<std::string> texts;
    for (int i = 0; i < 500; ++i) {
      DrawList list;
      LayoutTextRow(s, row, 0, 1000, list);
      texts.clear();
      for (const DrawItem& item : list.items)
        if (item.kind == DrawItem::kText) texts.push_back(Utf16ToUtf8(item.text));
      if (texts.size() > 1) break;  // the row number and the cells
      Wait();
    }
    return texts;
  }
  static bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  std::string dir_;
};

TEST_F(RecordGridSqlWindow, AQueryRunsOnAWorkerAndTheGridDrawsTheMatches) {
  struct Case {
    const char* kind;
    std::string path;
    const char* scoreShown;  // how the grid writes score 99.6
  } cases[] = {{"parquet", WriteParquet(), "99.6"}, {"ndjson", WriteNdjson(), "99.6"},
               {"json array", WriteJsonArray(), "99.6"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EditorSession* s = Open(c.path);
    ASSERT_NE(s, nullptr);
    if (std::string(c.kind) == "json array") {  // JSON: Open as Grid
      Ui::SimulateKey(1, -1, Ui::KeyCtrl | Ui::KeyShift | (Ui::VK_A + 9));
      Pump();
    }
    ASSERT_TRUE(TableModeOf(s).ParquetGridMode || TableModeOf(s).NdjsonGridMode || TableModeOf(s).JsonGridMode);
    SetSqlBarVisible(1);
    Pump();
    const int64_t allRows = GetDisplayLineCount(s, 0);

    // score is the column, though a Parquet header cell reads "score [DOUBLE]".
    Enter(u"SELECT * WHERE score > 99.5 AND id >= 1000 ORDER BY id DESC");
    EXPECT_EQ(Status(), "Running query\u2026");
    EXPECT_EQ(SqlBarQueryRunning(), 1);
    for (int i = 0; i < 3000 && SqlBarQueryRunning(); ++i) Wait();
    ASSERT_EQ(SqlBarQueryRunning(), 0);
    // 4 of each 1,000 ids (996 .. 999) from id 1,000 on.
    const int matched = (kRecords - 1000) / 1000 * 4;
    EXPECT_EQ(Status(), "Matched: " + std::to_string(matched) + " rows");
    EXPECT_EQ(GetDisplayLineCount(s, 0), matched + 1);
    // Every match is drawn at once, though they lie on pages of their own in the file.
    for (int64_t row = 1; row <= 40; ++row) {
      DrawList list;
      LayoutTextRow(s, row, 0, 1000, list);
      int texts = 0;
      for (const DrawItem& item : list.items) texts += item.kind == DrawItem::kText ? 1 : 0;
      EXPECT_GT(texts, 1) << "view row " << row << " drew no cells";
    }
    // The header, then the matches from the highest id down.
    const std::vector<std::string> header = Drawn(s, 0);
    EXPECT_TRUE(std::any_of(header.begin(), header.end(), [](const std::string& t) { return t.rfind("id", 0) == 0; }))
        << ::testing::PrintToString(header);
    const std::vector<std::string> first = Drawn(s, 1);
    EXPECT_TRUE(Has(first, std::to_string(kRecords - 1))) << ::testing::PrintToString(first);
    EXPECT_TRUE(Has(first, "99.9"));
    const std::vector<std::string> fourth = Drawn(s, 4);
    EXPECT_TRUE(Has(fourth, std::to_string(kRecords - 4)));
    EXPECT_TRUE(Has(fourth, c.scoreShown));
    const std::vector<std::string> fifth = Drawn(s, 5);
    EXPECT_TRUE(Has(fifth, std::to_string(kRecords - 1001)));  // the next thousand's 999

    // Esc stops a running query: the matches shown stay.
    Enter(u"SELECT * WHERE score < 1");
    ASSERT_EQ(SqlBarQueryRunning(), 1);
    Ui::SimulateKey(1, kField, Ui::VK_Escape);
    for (int i = 0; i < 3000 && SqlBarQueryRunning(); ++i) Wait();
    EXPECT_EQ(Status(), "Query canceled.");
    EXPECT_EQ(GetDisplayLineCount(s, 0), matched + 1);

    Enter(u"");
    Pump();
    EXPECT_EQ(Status(), "Query cleared.");
    EXPECT_EQ(GetDisplayLineCount(s, 0), allRows);
    DestroyEditorSession(s);
  }
}

}  // namespace

namespace {

// A final line break ends the last record of a JSON Lines file, as in the CSV grid: three objects
// are three rows, and no empty fourth one answers IS NULL on either road of the bar.
TEST_F(RecordGridSqlWindow, AFinalLineBreakEndsTheLastNdjsonRecord) {
  for (const char* ending : {"\n", "\r\n"}) {
    SCOPED_TRACE(ending[0] == '\r' ? "CR LF" : "LF");
    const std::string path = dir_ + "/three.ndjson";
    {
      std::ofstream out(path, std::ios::binary);
      for (int i = 1; i <= 3; ++i) out << "{\"id\":" << i << ",\"name\":\"n" << i << "\"}" << ending;
    }
    EditorSession* s = Open(path);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(TableModeOf(s).NdjsonGridMode, 1);
    EXPECT_EQ(GetDisplayLineCount(s, 0), 4) << "the header and three records";
    EXPECT_EQ(Drawn(s, 3), (std::vector<std::string>{"4", "3", "n3"}));  // its line number, then its cells
    SetSqlBarVisible(1);
    Pump();
    for (const char16_t* query : {u"SELECT * WHERE id IS NULL", u"SELECT *, 1 AS one FROM current WHERE id IS NULL"}) {
      SCOPED_TRACE(Utf16ToUtf8(query));
      tab_.activeSession = s;
      Enter(query);
      QuorvexTest::WaitForSqlBarQuery();
      if (tab_.activeSession == s) {
        EXPECT_EQ(Status(), "Matched: 0 rows");
      } else {
        EXPECT_EQ(Status(), "Query opened as new tab.");
        EXPECT_EQ(GetSessionLineCount(tab_.activeSession), 2) << "the header alone (and its line break)";
        DestroyEditorSession(tab_.activeSession);
        tab_.activeSession = s;
      }
    }
    Enter(u"");
    Pump();
    DestroyEditorSession(s);
  }
}

}  // namespace

namespace {

// A zero written with its sign matches the zeros of a Parquet file whose pages also hold NaN and
// infinities, on both roads of the bar: in place, and through the engine (a query the filter
// does not take opens its result as a new tab: the header, the rows, the final line break).
TEST_F(RecordGridSqlWindow, ANegativeZeroMatchesTheZerosBesideNaNOnBothRoads) {
  const std::string path = dir_ + "/prices.parquet";
  std::u16string error;
  ASSERT_EQ(DuckDbExecuteInMemory(u"COPY (SELECT i AS id, [0.1, 2.5, -0.0, 1e20, 'nan'::DOUBLE, 'inf'::DOUBLE, "
                                  u"'-inf'::DOUBLE, 99.5, 1234567.125, 3.0, 1.5e-7][i % 11 + 1] AS price FROM range(" +
                                      Utf8ToUtf16(std::to_string(kRecords)) + u") t(i)) TO '" + EngineTest::Lit(path) +
                                      u"' (FORMAT PARQUET, ROW_GROUP_SIZE 4096);",
                                  &error, nullptr, 0),
            1)
      << Utf16ToUtf8(error);
  const int zeros = (kRecords - 1 - 2) / 11 + 1;  // i % 11 == 2
  EditorSession* s = Open(path);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(TableModeOf(s).ParquetGridMode, 1);
  SetSqlBarVisible(1);
  Pump();
  for (const char16_t* zero : {u"-0", u"-0.0", u"0", u"0.0"}) {
    SCOPED_TRACE(Utf16ToUtf8(zero));
    tab_.activeSession = s;
    Enter(u"SELECT * WHERE price = " + std::u16string(zero));
    QuorvexTest::WaitForSqlBarQuery();
    EXPECT_EQ(Status(), "Matched: " + std::to_string(zeros) + " rows");
    Enter(u"SELECT *, 1 AS one FROM current WHERE price = " + std::u16string(zero));
    QuorvexTest::WaitForSqlBarQuery();
    ASSERT_EQ(Status(), "Query opened as new tab.");
    ASSERT_NE(tab_.activeSession, s);
    EXPECT_EQ(GetSessionLineCount(tab_.activeSession), zeros + 2);
    DestroyEditorSession(tab_.activeSession);
    tab_.activeSession = s;
  }
  Enter(u"");
  Pump();
  DestroyEditorSession(s);
}

}  // namespace
