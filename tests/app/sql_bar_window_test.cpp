// The SQL bar in the real main window: Enter in the query field runs the query; the in-place
// road answers at once, the engine road on a worker while the loop goes on, and every outcome
// shows in the status text in its colour. Only queries that succeeded enter the history.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/document/document_open.h"
#include "core/text/text_utf.h"
#include "core/work/main_thread_calls.h"
#include "logtools/sql_history.h"
#include "logtools/sqlbar/sql_history_list.h"
#include "logtools/sqlbar/sql_tokenizer.h"
#include "logtools/ui/sqlbar/sql_bar_colors.h"
#include "logtools/ui/sqlbar/sql_bar_events.h"
#include "logtools/ui/sqlbar/sql_bar_run.h"
#include "core/document/settings_record.h"
#include "view/rows/row_mappings.h"
#include "platform/ui/ui_editor.h"
#include "platform/ui/ui_gadgets.h"
#include "platform/ui/ui_keys.h"
#include "platform/ui/ui_simulate.h"
#include "shell/startup/session_registry.h"
#include "shell/window/panel_visibility.h"
#include "tests/app/main_window_fixture.h"
#include "tests/logtools/engine_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace SqlBarGadgets;

class SqlBarWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The worker hands its result to this thread, as at start-up (and an earlier run's shutdown
    // would make it give up).
    MainThreadCalls::EndShutdown();
    MainThreadCalls::SetMainThread();
    G_SqlHistory.clear();
    RebuildSqlHistoryArray();
    dir_ = fs::path(testing::TempDir()) / "sql_bar_window";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "people.csv").string();
    std::ofstream(path_) << "id,name,city,score\n1,Alice,Boston,90\n2,Bob,Boston,80\n3,Carol,LA,70\n4,Dan,Austin,85\n";
  }
  void TearDown() override {
    SetSqlBarVisible(0);
    G_SqlHistory.clear();
    RebuildSqlHistoryArray();
    MainWindowFixture::TearDown();
    fs::remove_all(dir_);
  }
  EditorSession* OpenCsv() {
    EditorSession* blank = Session(u"", 0);
    if (Document_Core::OpenFileInNewSession(blank, path_) != 1) return nullptr;
    Pump();
    return tab_.activeSession;
  }
  void Run(const std::u16string& query) {
    Ui::SetGadgetText(kField, query);
    Ui::SetActiveGadget(kField);
    Ui::SimulateKey(1, kField, Ui::VK_Return);
    Pump();
  }
  static std::string Status() { return Utf16ToUtf8(Ui::GetGadgetText(kStatus)); }
  static int StatusColor() { return Ui::GetGadgetColor(kStatus, Ui::Color_Front); }
  fs::path dir_;
  std::string path_;
};

TEST_F(SqlBarWindow, EnterRunsTheQueryInPlaceAndShowsEachOutcome) {
  EditorSession* s = OpenCsv();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->table.CsvTableMode, 1);
  SetSqlBarVisible(1);
  Pump();
  Run(u"SELECT * WHERE score >= 80");
  EXPECT_EQ(Status(), "Matched: 3 rows");
  EXPECT_EQ(StatusColor(), kSqlStatusGreen);
  EXPECT_EQ(Utf16ToUtf8(Ui::GetGadgetText(kField)), "SELECT * WHERE score >= 80");  // Enter broke no line
  ASSERT_EQ(G_SqlHistory.size(), 1u);
  // The query is coloured: SELECT as a keyword, the number as a number.
  const int keyword = SqlTokenColor(kSqlTokenKeyword, AppConfig.Theme);
  EXPECT_EQ(Ui::EditorColorAt(kField, 0), keyword);
  EXPECT_EQ(Ui::EditorColorAt(kField, 24), SqlTokenColor(kSqlTokenNumber, AppConfig.Theme));
  ApplySqlBarTheme();  // a theme switch keeps the token colours
  EXPECT_EQ(Ui::EditorColorAt(kField, 0), keyword);
  // The first match is not under the frozen header: the grid shows the header, then Alice.
  EXPECT_EQ(DocLineToGridRow(s, 0), 0);
  EXPECT_EQ(DocLineToGridRow(s, 1), 1);

  Run(u"SELECT invalid_col FROM active_table");
  EXPECT_EQ(StatusColor(), kSqlStatusRed);
  int64_t start = -1, end = -1;
  Ui::GetEditorSelection(kField, &start, &end);
  EXPECT_EQ(start, 7);
  EXPECT_EQ(end, 18);
  EXPECT_EQ(G_SqlHistory.size(), 1u);  // a failed query is not remembered

  Run(u"   ");
  EXPECT_EQ(Status(), "Query cleared.");
  EXPECT_EQ(StatusColor(), kSqlStatusGrey);
  EXPECT_EQ(s->table.CsvRowMapActive, 0);

  PromptSaveSqlQuery();  // the field is blank: nothing to ask
  EXPECT_EQ(Status(), "No query to save.");
  EXPECT_EQ(StatusColor(), kSqlStatusOrange);

  // Up recalls the newest query.
  Ui::SimulateKey(1, kField, Ui::VK_Up);
  Pump();
  EXPECT_EQ(Utf16ToUtf8(Ui::GetGadgetText(kField)), "SELECT * WHERE score >= 80");
}

TEST_F(SqlBarWindow, AnEngineQueryRunsOnAWorkerAndOpensItsResultTab) {
  EngineTest::UseBuiltLibrary();
  EditorSession* s = OpenCsv();
  ASSERT_NE(s, nullptr);
  SetSqlBarVisible(1);
  Pump();
  Run(u"SELECT city, count(*) AS n FROM current GROUP BY city ORDER BY city");
  EXPECT_EQ(Status(), "Running query\u2026");
  for (int i = 0; i < 1000 && SqlBarQueryRunning(); ++i) {
    MainThreadCalls::Service();
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(SqlBarQueryRunning(), 0);
  EXPECT_EQ(Status(), "Query opened as new tab.");
  EXPECT_EQ(StatusColor(), kSqlStatusGreen);
  EXPECT_NE(tab_.activeSession, s);
  ASSERT_EQ(G_SqlHistory.size(), 1u);
}

TEST_F(SqlBarWindow, EscInterruptsTheEngineAndTheWindowGoesOn) {
  EngineTest::UseBuiltLibrary();
  {
    std::ofstream out(path_);
    out << "id,name,city,score\n";
    for (int i = 0; i < 3000; ++i) out << i << ",n" << i << ",c" << i % 7 << "," << i % 100 << "\n";
  }
  EditorSession* s = OpenCsv();
  ASSERT_NE(s, nullptr);
  SetSqlBarVisible(1);
  Pump();
  // Minutes of work for the engine: a sum over 27 billion rows of a cross join.
  Run(u"SELECT sum(a.score * b.score + c.score) AS n FROM current a CROSS JOIN current b CROSS JOIN current c");
  ASSERT_EQ(Status(), "Running query\u2026");
  for (int i = 0; i < 10; ++i) {
    MainThreadCalls::Service();
    Pump();  // the loop goes on while the engine works
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(SqlBarQueryRunning(), 1);
  Ui::SimulateKey(1, kField, Ui::VK_Escape);
  const auto asked = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000 && SqlBarQueryRunning(); ++i) {
    MainThreadCalls::Service();
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(SqlBarQueryRunning(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
  EXPECT_EQ(Status(), "Query canceled.");
  EXPECT_EQ(tab_.activeSession, s);  // no result tab
  EXPECT_TRUE(G_SqlHistory.empty());
  EXPECT_EQ(G_SqlBarVisible, 1);  // Esc stopped the query; it did not close the bar
}

}  // namespace
