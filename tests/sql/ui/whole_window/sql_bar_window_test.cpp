// The SQL bar in the real main window: Enter in the query field runs the query; the in-place
// road answers at once, the engine road on a worker while the loop goes on, and every outcome
// shows in the status text in its colour. Only queries that succeeded enter the history.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "core/document/io/document_open.h"
#include "core/text/text_utf.h"
#include "core/work/main_thread_calls.h"
#include "sql/bar/sql_history.h"
#include "sql/bar/sql_history_list.h"
#include "sql/bar/sql_tokenizer.h"
#include "sql/ui/bar/sql_bar_colors.h"
#include "sql/ui/bar/sql_bar_events.h"
#include "sql/ui/bar/sql_bar_run.h"
#include "sql/ui/bar/sql_bar_inplace_run.h"
#include "sql/ui/bar/sql_completion_popup.h"
#include "sql/bar/sql_completion_list.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "search/ui/find_bar.h"
#include "selfcheck/sqlbar/ui/sql_bar_routing_check.h"
#include "selfcheck/sqlbar/ui/sql_query_ux_check.h"
#include "core/document/settings_record.h"
#include "view/rows/row_mappings.h"
#include "view/rows/display_rows.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/startup/session_registry.h"
#include "shell/window/panel_visibility.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/sql/ui/whole_window/sql_bar_keys.h"
#include "tests/sql/engine_test_support.h"
#include "sql/run/sql_run.h"
#include "tabular/fields/csv_cells.h"
#include "tabular/state/table_state.h"
#include "view/state/pane_state.h"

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
    Ui::SetPopupMenuHook(nullptr);
    HideSqlCompletionPopup();
    G_SqlSavedQueries.clear();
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
    QuorvexTest::EnterSqlBarQuery(query);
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
  ASSERT_EQ(TableModeOf(s).CsvTableMode, 1);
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

  const int64_t shown = TableModeOf(s).CsvRowMapRowCount;
  tab_.runningKind = kOpAsyncOpen;  // a file still opening is not queried
  Run(u"SELECT * WHERE score >= 90");
  EXPECT_EQ(Status(), "Query: wait until the file has finished opening.");
  EXPECT_EQ(TableModeOf(s).CsvRowMapRowCount, shown);
  tab_.runningKind = kOpNone;

  Run(u"   ");
  EXPECT_EQ(Status(), "Query cleared.");
  EXPECT_EQ(StatusColor(), kSqlStatusGrey);
  EXPECT_EQ(TableModeOf(s).CsvRowMapActive, 0);

  PromptSaveSqlQuery();  // the field is blank: nothing to ask
  EXPECT_EQ(Status(), "No query to save.");
  EXPECT_EQ(StatusColor(), kSqlStatusOrange);

  // Up recalls the newest query.
  Ui::SimulateKey(1, kField, Ui::VK_Up);
  Pump();
  EXPECT_EQ(Utf16ToUtf8(Ui::GetGadgetText(kField)), "SELECT * WHERE score >= 80");
}

// A query that shows fewer rows than the view was scrolled past brings the view into the rows it
// shows: the grid never stays blank beside "Matched: N rows". Before and after a sort.
TEST_F(SqlBarWindow, AQueryOfFewerRowsBringsTheScrolledViewIntoThem) {
  for (const bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted first" : "unsorted");
    {
      std::ofstream out(path_, std::ios::binary);
      out << "id,city,amount\r\n";
      const char* cities[] = {"Paris", "Oslo", "Lima"};
      for (int i = 0; i < 2000; ++i) out << i << "," << cities[i % 3] << "," << (i * 7) % 100 << "\r\n";
    }
    EditorSession* s = MainWindowFixture::Open(path_);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(TableModeOf(s).CsvTableMode, 1);
    if (sorted) Key(Ui::KeyAlt | Ui::KeyShift | Ui::VK_Down);
    // The sort runs on a worker and the keys wait while it runs: the pages scroll its result.
    for (int i = 0; i < 20000 && IsBackgroundOpRunning(); ++i) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < 80; ++i) Key(Ui::VK_Next);
    ASSERT_GT(PaneStateOf(s).TopLineValue, 700) << "scrolled far down the 2,000 rows";
    SetSqlBarVisible(1);
    Pump();
    Run(u"SELECT * FROM current WHERE city = 'paris'");
    QuorvexTest::WaitForSqlBarQuery();
    ASSERT_EQ(Status(), "Matched: 667 rows");
    const int64_t shown = GetDisplayLineCount(s, 0);
    EXPECT_EQ(shown, 668);  // the header and the matches
    EXPECT_LT(PaneStateOf(s).TopLineValue, shown - 1) << "at least one match is in view";
    SetSqlBarVisible(0);
    SessionManager::CloseTab(&tab_);
    Pump();
  }
}

// A query from the top whose first match lies below the first screen: the view stays on the
// header and the first matches (the caret goes to the first match's row, not to its line), with
// the row map alone and under a sort.
TEST_F(SqlBarWindow, AQueryFromTheTopShowsItsFirstMatchesAtTheTop) {
  for (const bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted first" : "unsorted");
    {
      std::ofstream out(path_, std::ios::binary);
      out << "id,city,amount\r\n";
      for (int i = 0; i < 2000; ++i) out << i << "," << (i < 500 ? "Oslo" : "Paris") << "," << i % 100 << "\r\n";
    }
    EditorSession* s = MainWindowFixture::Open(path_);
    ASSERT_NE(s, nullptr);
    if (sorted) Key(Ui::KeyAlt | Ui::KeyShift | Ui::VK_Up);
    for (int i = 0; i < 20000 && IsBackgroundOpRunning(); ++i) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(PaneStateOf(s).TopLineValue, 0);
    for (int i = 0; i < 9; ++i) Key(Ui::VK_Down);  // the caret on a row of the first screen, as a click puts it
    SetSqlBarVisible(1);
    Pump();
    Run(u"SELECT * FROM current WHERE city = 'paris'");
    QuorvexTest::WaitForSqlBarQuery();
    ASSERT_EQ(Status(), "Matched: 1500 rows");
    EXPECT_EQ(PaneStateOf(s).TopLineValue, 0) << "the header and the first matches are in view";
    SetSqlBarVisible(0);
    SessionManager::CloseTab(&tab_);
    Pump();
  }
}

TEST_F(SqlBarWindow, CtrlQShowsTheBarWithTheQueryFieldFocused) {
  ASSERT_NE(OpenCsv(), nullptr);
  Ui::SetActiveGadget(17);
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | 'Q');
  Pump();
  EXPECT_EQ(G_SqlBarVisible, 1);
  EXPECT_EQ(Ui::GetActiveGadget(), kField) << "typing goes to the query, not to the grid";
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | 'Q');
  Pump();
  EXPECT_EQ(G_SqlBarVisible, 0);
  EXPECT_EQ(Ui::GetActiveGadget(), 17);
}

// Closing the bar from its field (Esc, as the window's shortcut delivers it, or the Close
// button) gives the focus back to the editor: the keys typed next go to the text or the grid.
TEST_F(SqlBarWindow, ClosingTheBarGivesTheFocusBackToTheEditor) {
  ASSERT_NE(OpenCsv(), nullptr);
  Ui::SetActiveGadget(17);
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | 'Q');
  Pump();
  ASSERT_EQ(G_SqlBarVisible, 1);
  ASSERT_EQ(Ui::GetActiveGadget(), kField);
  Ui::SimulateKey(1, kField, Ui::VK_Escape);
  Pump();
  EXPECT_EQ(G_SqlBarVisible, 0);
  EXPECT_EQ(Ui::GetActiveGadget(), 17) << "Esc";

  SetSqlBarVisible(1);
  Pump();
  ASSERT_EQ(Ui::GetActiveGadget(), kField);
  Ui::SimulateMouse(kClose, Ui::Mouse_Click, 4, 4);
  Pump();
  EXPECT_EQ(G_SqlBarVisible, 0);
  EXPECT_EQ(Ui::GetActiveGadget(), 17) << "Close";
}

TEST_F(SqlBarWindow, AnEngineQueryRunsOnAWorkerAndOpensItsResultTab) {
  EngineTest::UseBuiltLibrary();
  EditorSession* s = OpenCsv();
  ASSERT_NE(s, nullptr);
  SetSqlBarVisible(1);
  Pump();
  // The result comes back through the loop: before the loop runs, the query is still running.
  Ui::SetGadgetText(kField, u"SELECT city, count(*) AS n FROM current GROUP BY city ORDER BY city");
  Ui::SetActiveGadget(kField);
  Ui::SimulateKey(1, kField, Ui::VK_Return);
  EXPECT_EQ(Status(), "Running query\u2026");
  EXPECT_EQ(SqlBarQueryRunning(), 1);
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

TEST_F(SqlBarWindow, CtrlSpaceCompletesTheWordAndEnterAcceptsWithoutRunning) {
  EditorSession* s = OpenCsv();
  ASSERT_NE(s, nullptr);
  SetSqlBarVisible(1);
  Pump();
  Ui::SetGadgetText(kField, u"SELECT sc");
  Ui::SetEditorSelection(kField, 9, 9);
  Ui::SetActiveGadget(kField);
  Ui::SimulateKey(1, kField, Ui::VK_Space | Ui::KeyCtrl);
  Pump();
  ASSERT_EQ(SqlCompletionVisible(), 1);
  EXPECT_EQ(SqlCompletionMode(), kSqlPopupComplete);
  ASSERT_FALSE(G_SqlCompletion.shown.empty());
  EXPECT_EQ(G_SqlCompletion.shown[0].label, u"score");  // the column first, ranked by the typed word
  // The panel lies inside the window, below the bar or above it.
  const int panelY = Ui::GadgetY(SqlPopupGadgets::kPanel), panelH = Ui::GadgetHeight(SqlPopupGadgets::kPanel);
  EXPECT_GE(panelY, 0);
  EXPECT_LE(panelY + panelH, Ui::WindowHeight(Ui::GadgetWindow(SqlPopupGadgets::kPanel)));
  EXPECT_GE(Ui::GadgetWidth(SqlPopupGadgets::kPanel), 320);
  EXPECT_TRUE(Ui::IsGadgetVisible(SqlPopupGadgets::kPanel));

  Ui::SimulateKey(1, kField, Ui::VK_Return);
  Pump();
  EXPECT_EQ(Utf16ToUtf8(Ui::GetGadgetText(kField)), "SELECT score");
  EXPECT_EQ(SqlCompletionVisible(), 0);
  EXPECT_EQ(TableModeOf(s).CsvRowMapActive, 0);  // accepting ran nothing
  EXPECT_TRUE(G_SqlHistory.empty());

  // Esc with the popup open closes only the popup.
  Ui::SimulateKey(1, kField, Ui::VK_Space | Ui::KeyCtrl);
  Pump();
  ASSERT_EQ(SqlCompletionVisible(), 1);
  Ui::SimulateKey(1, kField, Ui::VK_Escape);
  Pump();
  EXPECT_EQ(SqlCompletionVisible(), 0);
  EXPECT_EQ(G_SqlBarVisible, 1);
  // Esc again, the popup closed: the bar closes and the in-place filter goes with it.
  Run(u"SELECT * WHERE score >= 80");
  ASSERT_EQ(TableModeOf(s).CsvRowMapActive, 1);
  Ui::SetActiveGadget(kField);
  Ui::SimulateKey(1, kField, Ui::VK_Escape);
  Pump();
  EXPECT_EQ(G_SqlBarVisible, 0);
  EXPECT_EQ(TableModeOf(s).CsvRowMapActive, 0);
}

TEST_F(SqlBarWindow, HistoryAndSavedButtonsListTheirQueriesAndAClickReplacesTheQuery) {
  EditorSession* s = OpenCsv();
  ASSERT_NE(s, nullptr);
  SetSqlBarVisible(1);
  Pump();
  Run(u"SELECT * WHERE score >= 80");
  Ui::SetGadgetText(kField, u"SELECT x");
  Ui::SimulateMouse(kHistory, Ui::Mouse_Click, 5, 5);
  Pump();
  ASSERT_EQ(SqlCompletionMode(), kSqlPopupHistory);
  ASSERT_EQ(G_SqlCompletion.shown.size(), 1u);
  Ui::SimulateMouse(SqlPopupGadgets::kCanvas, Ui::Mouse_Click, 40, 10);
  Pump();
  EXPECT_EQ(Utf16ToUtf8(Ui::GetGadgetText(kField)), "SELECT * WHERE score >= 80");
  EXPECT_EQ(SqlCompletionVisible(), 0);

  // A plain Save lists the saved queries ("No matches" while there are none) and asks nothing;
  // pressed again it closes the list.
  Ui::SimulateMouse(kSave, Ui::Mouse_Click, 5, 5);
  Pump();
  EXPECT_EQ(SqlCompletionMode(), kSqlPopupSaved);
  EXPECT_TRUE(G_SqlCompletion.shown.empty());
  Ui::SimulateMouse(kSave, Ui::Mouse_Click, 5, 5);
  Pump();
  EXPECT_EQ(SqlCompletionVisible(), 0);
  G_SqlSavedQueries = {{u"top", u"SELECT * WHERE score > 85"}};
  Ui::SimulateMouse(kSave, Ui::Mouse_Click, 5, 5);
  Pump();
  ASSERT_EQ(G_SqlCompletion.shown.size(), 1u);
  Ui::SimulateMouse(SqlPopupGadgets::kCanvas, Ui::Mouse_Click, 40, 100);  // below the last item
  Pump();
  EXPECT_EQ(SqlCompletionVisible(), 1);
  Ui::SimulateMouse(SqlPopupGadgets::kCanvas, Ui::Mouse_Click, 40, 10);
  Pump();
  EXPECT_EQ(Utf16ToUtf8(Ui::GetGadgetText(kField)), "SELECT * WHERE score > 85");

  // The expand button gives the field three rows; pressed again, one.
  const int barHeight = Ui::GadgetHeight(kBar);
  Ui::SimulateMouse(108, Ui::Mouse_Click, 5, 5);
  Pump();
  EXPECT_EQ(Ui::GadgetHeight(kBar), 96);
  EXPECT_EQ(Ui::GadgetHeight(kField), 88);
  Ui::SimulateMouse(108, Ui::Mouse_Click, 5, 5);
  Pump();
  EXPECT_EQ(Ui::GadgetHeight(kBar), barHeight);
}

TEST_F(SqlBarWindow, TheFieldMenuPastesOneLineAndCopyCliCopiesTheQuery) {
  EditorSession* s = OpenCsv();
  ASSERT_NE(s, nullptr);
  SetSqlBarVisible(1);
  Pump();
  std::vector<Ui::MenuEntry> shown;
  int choice = 4;  // Paste
  Ui::SetPopupMenuHook([&](const std::vector<Ui::MenuEntry>& entries) {
    shown = entries;
    return choice;
  });
  Ui::SetGadgetText(kField, u"");
  Ui::SetClipboardText(u"SELECT *\n  WHERE score > 80 -- high\n");
  Ui::SimulateMouse(kField, Ui::Mouse_Click, 10, 5, 2);
  Pump();
  std::vector<std::string> labels;
  for (const Ui::MenuEntry& e : shown)
    if (!e.separator) labels.push_back(Utf16ToUtf8(e.text) + (e.enabled ? "" : " (off)"));
  EXPECT_EQ(labels, (std::vector<std::string>{"Undo\tCtrl+Z (off)", "Cut\tCtrl+X (off)", "Copy\tCtrl+C (off)",
                                              "Paste\tCtrl+V", "Delete\tDel (off)", "Select All\tCtrl+A (off)"}));
  EXPECT_EQ(Utf16ToUtf8(Ui::GetGadgetText(kField)), "SELECT * WHERE score > 80 /* high */");
  choice = 6;  // Select All
  Ui::SimulateMouse(kField, Ui::Mouse_Click, 10, 5, 2);
  Pump();
  int64_t start = -1, end = -1;
  Ui::GetEditorSelection(kField, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, int64_t(Ui::GetGadgetText(kField).size()));

  Ui::SimulateMouse(kCopyCli, Ui::Mouse_Click, 5, 5);
  Pump();
  EXPECT_EQ(Status(), "CLI command copied [DuckDB engine]");
  const std::string copied = Utf16ToUtf8(Ui::GetClipboardText());
  EXPECT_NE(copied.find("people.csv"), std::string::npos) << copied;
  EXPECT_NE(copied.find("WHERE score > 80"), std::string::npos) << copied;
}

TEST_F(SqlBarWindow, TheRoutingSelfCheckDrivesTheFieldsOfTheMainWindow) {
  EditorSession* s = OpenCsv();
  ASSERT_NE(s, nullptr);
  SetSqlBarVisible(1);
  Pump();
  FindBar_Show(1, 0);  // the find field takes the focus only while it is shown
  Pump();
  std::string report;
  EXPECT_EQ(RunSqlBarRoutingTests(&report), 1) << report;
  EXPECT_EQ(report.find("SKIP #String_SqlQuery"), std::string::npos) << report;
  for (const char* line : {"test=sqlbar_focused_paste status=PASS", "test=sqlbar_focused_selectall status=PASS",
                           "test=canvas_focused_paste_regression status=PASS"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}

TEST_F(SqlBarWindow, ALargeTabIsFilteredOnAWorkerForTheRequestThatStartedIt) {
  {
    std::ofstream out(path_);
    out << "id,name,city,score\n";
    for (int i = 0; i < 13000; ++i) out << i << ",n" << i << ",c" << i % 7 << "," << i % 100 << "\n";
  }
  EditorSession* s = OpenCsv();
  ASSERT_NE(s, nullptr);
  SetSqlBarVisible(1);
  Pump();
  auto wait = [&] {
    for (int i = 0; i < 1000 && SqlBarQueryRunning(); ++i) {
      MainThreadCalls::Service();
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  Ui::SetGadgetText(kField, u"SELECT * WHERE score >= 90");
  ExecuteSqlBarQuery();
  EXPECT_EQ(Status(), "Running query\u2026");
  EXPECT_EQ(InPlaceSqlRunActive(), 1);
  wait();
  EXPECT_EQ(Status(), "Matched: 1300 rows");
  EXPECT_EQ(TableModeOf(s).CsvRowMapRowCount, 1300);
  ASSERT_EQ(G_SqlHistory.size(), 1u);

  // An edit while the worker runs: its rows are for text that is gone.
  Ui::SetGadgetText(kField, u"SELECT * WHERE score < 10");
  ExecuteSqlBarQuery();
  ASSERT_EQ(InPlaceSqlRunActive(), 1);
  ++s->serials.textRevision;  // what every edit of the document raises
  wait();
  EXPECT_EQ(Status(), "Query canceled.");
  EXPECT_EQ(TableModeOf(s).CsvRowMapRowCount, 1300);  // the earlier filter stays
  EXPECT_EQ(G_SqlHistory.size(), 1u);

  // Esc stops it too.
  ExecuteSqlBarQuery();
  ASSERT_EQ(InPlaceSqlRunActive(), 1);
  CancelSqlBarQuery();
  wait();
  EXPECT_EQ(Status(), "Query canceled.");
  // A small query error still shows at once, before any worker.
  Run(u"SELECT nosuch WHERE score > 1");
  EXPECT_EQ(StatusColor(), kSqlStatusRed);
  EXPECT_EQ(InPlaceSqlRunActive(), 0);
}

TEST_F(SqlBarWindow, TheQueryUxSelfCheckReadsTheFieldsDefaultColour) {
  EngineTest::UseBuiltLibrary();
  EditorSession* s = OpenCsv();
  ASSERT_NE(s, nullptr);
  SetSqlBarVisible(1);
  Pump();
  Ui::SetGadgetText(kField, u"SELECT 1");
  std::string report;
  EXPECT_EQ(RunSqlQueryUxTests(&report), 1) << report;
  EXPECT_EQ(Utf16ToUtf8(Ui::GetGadgetText(kField)), "SELECT 1");  // the field's text is put back
  EXPECT_EQ(SqlCompletionVisible(), 0);
}

// What the in-place filter cannot answer is SQL for the engine, not an error; a table that is
// not the tab is the engine's to find or to refuse; a plain unknown column stays the filter's.
TEST_F(SqlBarWindow, QueriesTheFilterCannotAnswerGoToTheEngine) {
  EngineTest::UseBuiltLibrary();
  EditorSession* s = OpenCsv();
  ASSERT_NE(s, nullptr);
  SetSqlBarVisible(1);
  Pump();
  const struct {
    const char16_t* query;
    const char* status;  // the outcome, or a part of an error when it starts with "..."
  } cases[] = {
      {u"SELECT *, score * 2 AS s2 FROM current", "Query opened as new tab."},
      {u"SELECT name AS n", "Query opened as new tab."},
      {u"SELECT * WHERE score * 2 > 170", "Query opened as new tab."},
      {u"SELECT * WHERE score > id", "Query opened as new tab."},
      {u"SELECT * ORDER BY city, name", "Query opened as new tab."},
      {u"SELECT * FROM other_table WHERE id = 1", "...other_table"},
      {u"SELECT invalid_col FROM current", "Column 'invalid_col' not found."},
      // Spacing between the words of a clause is the engine's to read, as it reads it.
      {u"SELECT city GROUP  BY city", "Query opened as new tab."},
      {u"SELECT city, count(*) AS n FROM current\tGROUP \t BY city  ORDER   BY city", "Query opened as new tab."},
      // A query the engine cannot parse gets its message, not a refusal of several statements.
      {u"SELECT city, count(* FROM current GROUP BY city", "...syntax error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.query));
    tab_.activeSession = s;
    Run(c.query);
    QuorvexTest::WaitForSqlBarQuery();
    const std::string want = c.status;
    if (want.rfind("...", 0) == 0) {
      EXPECT_NE(Status().find(want.substr(3)), std::string::npos) << Status();
      EXPECT_EQ(StatusColor(), kSqlStatusRed);
    } else {
      EXPECT_EQ(Status(), want);
      if (want == "Query opened as new tab.") {
        EXPECT_NE(tab_.activeSession, s) << "the result is the new tab";
      }
    }
  }
}

// "Matched: n rows" counts the row map the tab holds: once a command drops that map (Delete
// Visible Rows takes the rows it counted away), the count goes from the status text.
TEST_F(SqlBarWindow, TheMatchedCountGoesWithItsRowMap) {
  EditorSession* s = OpenCsv();
  ASSERT_NE(s, nullptr);
  SetSqlBarVisible(1);
  Pump();
  Run(u"SELECT * WHERE city = 'boston'");
  ASSERT_EQ(Status(), "Matched: 2 rows");
  ASSERT_EQ(HandleMenuCommand(s, Cmd_DeleteVisibleRows, 0, nullptr), 1);  // CSV: Delete Visible Rows
  Pump();
  EXPECT_EQ(TableModeOf(s).CsvRowMapActive, 0);
  EXPECT_EQ(GetSessionLineCount(s), 4);  // the header, Carol, Dan and the end of the last line
  EXPECT_EQ(Status(), "");
  Run(u"SELECT * WHERE score > 0");
  EXPECT_EQ(Status(), "Matched: 2 rows");
  Pump();
  EXPECT_EQ(Status(), "Matched: 2 rows") << "a row map that stays keeps its count";
}

// An engine error reads for the query as typed: no statement the program made of it (the COPY,
// the file the tab was read from), the table by the name the query gives it.
TEST_F(SqlBarWindow, AnEngineErrorNamesTheQueryAsTyped) {
  EngineTest::UseBuiltLibrary();
  ASSERT_NE(OpenCsv(), nullptr);
  SetSqlBarVisible(1);
  Pump();
  for (const char16_t* query : {u"SELECT nosuch, count(*) AS n FROM current GROUP BY nosuch",
                                u"SELECT city, count(*) AS n FROM current GROUP BY city HAVING n >> 'x'"}) {
    SCOPED_TRACE(Utf16ToUtf8(query));
    Run(query);
    QuorvexTest::WaitForSqlBarQuery();
    EXPECT_EQ(StatusColor(), kSqlStatusRed);
    const std::string error = Status();
    EXPECT_FALSE(error.empty());
    for (const char* made : {"read_csv", "COPY (", "LINE 1:", ".csv", "qv_sql"})
      EXPECT_EQ(error.find(made), std::string::npos) << made << " in: " << error;
  }
}

// A file with line breaks inside quoted fields (LF and CR LF), quotes and commas inside fields and
// short rows, made under a fixed seed: the engine's answer counts the rows, the characters of a
// column and the cells of a column as they were written, whether the file has breaks or not.
TEST_F(SqlBarWindow, AnEngineQueryReadsQuotedLineBreaksAndShortRows) {
  EngineTest::UseBuiltLibrary();
  std::mt19937 random(20261230);
  const char* pieces[] = {"q", "7", ",", "\"\"", " ", ";", "\n", "\r\n"};
  for (const bool breaks : {false, true}) {
    SCOPED_TRACE(breaks ? "quoted breaks" : "no breaks");
    const std::string rowEnd = random() % 2 ? "\n" : "\r\n";
    std::string text = "id,c1,c2" + rowEnd;
    int64_t rows = 0, chars = 0, filled = 0;
    const int count = 20 + int(random() % 30);
    for (int id = 1; id <= count; ++id) {
      std::string c1 = "a", quoted = "a";  // the cell, and its body as written between quotes
      for (unsigned n = random() % 8; n > 0; --n) {
        const std::string piece = pieces[random() % (breaks ? 8 : 6)];
        quoted += piece;
        c1 += piece == "\"\"" ? "\"" : piece;
      }
      text += std::to_string(id) + ",\"" + quoted + "\"";
      ++rows;
      chars += int64_t(c1.size());
      if (id == 1 || random() % 4 != 0) {  // else a short row: c2 is missing
        text += ",b" + std::to_string(id);
        ++filled;
      }
      text += rowEnd;
    }
    path_ = (dir_ / (breaks ? "breaks.csv" : "plain.csv")).string();
    std::ofstream(path_, std::ios::binary) << text;
    EditorSession* s = OpenCsv();
    ASSERT_NE(s, nullptr);
    SetSqlBarVisible(1);
    Pump();
    Run(u"SELECT count(*) AS n, sum(length(c1)) AS chars, count(c2) AS filled FROM current");
    QuorvexTest::WaitForSqlBarQuery();
    EXPECT_EQ(Status(), "Query opened as new tab.");
    EditorSession* result = tab_.activeSession;
    ASSERT_NE(result, s);
    EXPECT_EQ(GetCsvCellText(result, 1, 0), Utf8ToUtf16(std::to_string(rows)));
    EXPECT_EQ(GetCsvCellText(result, 1, 1), Utf8ToUtf16(std::to_string(chars)));
    EXPECT_EQ(GetCsvCellText(result, 1, 2), Utf8ToUtf16(std::to_string(filled)));
    DestroyEditorSession(result);
    tab_.activeSession = s;
  }
}

// In the expanded field a query has lines: Up and Down move the caret instead of recalling the
// history. Pasting one line keeps it as typed, a "--" comment included.
TEST_F(SqlBarWindow, TheExpandedFieldMovesTheCaretAndOneLinePastesAsTyped) {
  ASSERT_NE(OpenCsv(), nullptr);
  SetSqlBarVisible(1);
  Pump();
  AddSqlHistoryEntry(u"SELECT * WHERE score > 1");
  RebuildSqlHistoryArray();
  Ui::SimulateMouse(108, Ui::Mouse_Click, 4, 4);  // the expand button
  Pump();
  ASSERT_EQ(SqlBarExpanded(), 1);
  const std::u16string typed = u"SELECT *\nWHERE score > 80";
  Ui::SetGadgetText(kField, typed);
  Ui::SetEditorSelection(kField, int64_t(typed.size()), int64_t(typed.size()));
  Ui::SetActiveGadget(kField);
  Ui::SimulateKey(1, kField, Ui::VK_Up);
  Pump();
  EXPECT_EQ(Ui::GetGadgetText(kField), typed);
  int64_t start = -1, end = -1;
  Ui::GetEditorSelection(kField, &start, &end);
  EXPECT_LT(start, 9) << "the caret went up to the first line";
  Ui::SimulateKey(1, kField, Ui::VK_Down);
  Pump();
  EXPECT_EQ(Ui::GetGadgetText(kField), typed);
  Ui::GetEditorSelection(kField, &start, &end);
  EXPECT_GE(start, 9) << "and down again";
  Ui::SimulateMouse(108, Ui::Mouse_Click, 4, 4);
  Pump();
  ASSERT_EQ(SqlBarExpanded(), 0);
  Ui::SetGadgetText(kField, u"");
  Ui::SetClipboardText(u"SELECT * WHERE score > 80 -- high");
  PasteSqlAsSingleLine();
  EXPECT_EQ(Utf16ToUtf8(Ui::GetGadgetText(kField)), "SELECT * WHERE score > 80 -- high");
}

}  // namespace
