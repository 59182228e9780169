// Two windows, two processes, one settings file with a full SQL history: each window runs a query
// through the SQL bar's Enter key and then closes; whichever closes last merges what the other
// wrote, and both queries lead the history in the file, the newest first.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/text/text_utf.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "shell/settings/settings_file.h"
#include "shell/window/panel_visibility.h"
#include "sql/bar/sql_history.h"
#include "sql/ui/bar/sql_bar_run.h"
#include "tests/support/window/editor_child_run.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& path) { return fs::exists(path); }

bool WaitFor(const std::function<bool()>& done, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// One window: the editor's whole run over a CSV file with the settings of the shared folder. It
// runs its query once the bar shows, says so with a file, and closes its window once the
// parent's file says go.
TEST(SqlHistoryTwoWindows, ChildWindow) {
  const char* folder = std::getenv("QUORVEX_HISTORY_CHILD");
  if (!folder) GTEST_SKIP() << "run by BothWindowsQueriesLeadTheHistoryInTheFile";
  const std::string dir = folder, name = std::getenv("QUORVEX_HISTORY_NAME");
  const std::u16string query = Utf8ToUtf16(std::getenv("QUORVEX_HISTORY_QUERY"));
  setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  int step = 0;
  const auto drive = [&] {
    using namespace SqlBarGadgets;
    if (step == 0) {
      step = 1;
      SetSqlBarVisible(1);
      Ui::SetGadgetText(kField, query);
      Ui::SetActiveGadget(kField);
      Ui::SimulateKey(1, kField, Ui::VK_Return);
    } else if (step == 1 && !G_SqlHistory.empty() && G_SqlHistory.front() == query) {
      step = 2;
      std::ofstream(dir + "/" + name + ".ran") << "ran";
    } else if (step == 2 && Exists(dir + "/" + name + ".go")) {
      step = 3;
      Ui::SimulateCloseRequest(1);  // the close box
    }
  };
  EXPECT_EQ(QuorvexTest::RunEditorOverFile(dir + "/table.csv", dir + "/" + name + ".log", drive), 0);
  EXPECT_EQ(step, 3) << "the window closed before its query ran";
}

TEST(SqlHistoryTwoWindows, BothWindowsQueriesLeadTheHistoryInTheFile) {
  if (std::getenv("QUORVEX_HISTORY_CHILD")) GTEST_SKIP() << "the child run";
  const std::string dir = QuorvexTest::TestDir();
  std::ofstream(dir + "/table.csv") << "id,name\n1,alpha\n2,beta\n3,gamma\n";
  // The settings file both windows read: a full history of older queries.
  const char* ownConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string kept = ownConfig ? ownConfig : "";
  setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  const std::string settings = AppDataSettingsPath();
  setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
  fs::create_directories(fs::path(settings).parent_path());
  nlohmann::json old = nlohmann::json::array();
  for (int i = 0; i < 100; ++i) old.push_back("SELECT * WHERE id = " + std::to_string(1000 + i));
  std::ofstream(settings) << nlohmann::json{{"sql_history", old}}.dump();

  const auto start = [&](const std::string& name, const std::string& query) {
    return QuorvexTest::StartChildTest("SqlHistoryTwoWindows.ChildWindow", {{"QUORVEX_HISTORY_CHILD", dir},
                                                                           {"QUORVEX_HISTORY_NAME", name},
                                                                           {"QUORVEX_HISTORY_QUERY", query}});
  };
  const auto finish = QuorvexTest::WaitForChildTest;
  // The first window runs its query and stays open while the second runs one and closes.
  const pid_t first = start("first", "SELECT * WHERE id = 1");
  ASSERT_GT(first, 0);
  const bool ran = WaitFor([&] { return Exists(dir + "/first.ran"); }, 120);
  std::ofstream(dir + "/second.go") << "go";
  const pid_t second = start("second", "SELECT * WHERE id = 2");
  ASSERT_GT(second, 0);
  const int secondExit = finish(second);
  std::ofstream(dir + "/first.go") << "go";
  const int firstExit = finish(first);
  ASSERT_TRUE(ran) << "the first window never ran its query";
  ASSERT_EQ(secondExit, 0) << "the second window's run failed (its output is above)";
  ASSERT_EQ(firstExit, 0) << "the first window's run failed (its output is above)";

  std::ifstream in(settings);
  const nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(file.is_object());
  const nlohmann::json& history = file["sql_history"];
  ASSERT_EQ(history.size(), 100u);
  EXPECT_EQ(history[0], "SELECT * WHERE id = 2");
  EXPECT_EQ(history[1], "SELECT * WHERE id = 1");
  EXPECT_EQ(history[2], "SELECT * WHERE id = 1000");
  EXPECT_EQ(history[99], "SELECT * WHERE id = 1097");  // the two oldest made room
  ASSERT_EQ(file["sql_history_ran_at"].size(), 100u);
  EXPECT_GE(file["sql_history_ran_at"][0].get<int64_t>(), file["sql_history_ran_at"][1].get<int64_t>());
}

}  // namespace
