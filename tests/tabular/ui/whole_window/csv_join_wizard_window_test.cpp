// The Join Files wizard in the real main window: opened from the palette over a CSV tab read from
// disk, its right file chosen with Browse, walked page by page with its buttons and run; the
// result tab holds the rows `quorvex --join` writes for the same files and keys (the same
// engine's statement), under the wizard's own suffixed header, for every join type; a cancel
// while the engine runs closes it without a tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/ui_requesters.h"
#include "shell/palette/command_palette.h"
#include "shell/window/control_numbers.h"
#include "tabular/ui/join/csv_join_wizard.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/command_output.h"
#include "tests/sql/engine_test_support.h"
#include "tests/support/test_env.h"
#include "tabular/state/table_state.h"

#include <chrono>
#include <thread>

namespace {

class CsvJoinWizardWindowTest : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (const char* lib = std::getenv("QUORVEX_DUCKDB_LIB")) savedLibrary_ = lib;
    EngineTest::UseBuiltLibrary();
    dir_ = QuorvexTest::TestDir();
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      Ui::RequesterAnswer a;
      if (call.kind == Ui::Request_OpenFile) a.texts = {Utf8ToUtf16(chosen_)};
      else messages_.push_back(call.text);
      a.answer = Ui::Answer_Ok;
      return a;
    });
  }
  void TearDown() override {
    while (ReapFinishedWorkers() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SetCsvJoinWizardProbe(nullptr);
    Ui::SetRequesterHook(nullptr);
    if (savedLibrary_.empty()) unsetenv("QUORVEX_DUCKDB_LIB");
    else setenv("QUORVEX_DUCKDB_LIB", savedLibrary_.c_str(), 1);
    MainWindowFixture::TearDown();
  }

  std::string File(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static void Click(int gadget) { Ui::SimulateMouse(gadget, Ui::Mouse_Click, 5, 5); }
  static const CsvJoinWizardControls& C() { return CsvJoinWizardDialogControls(); }

  // Opens the wizard from the palette and walks it: Browse for the right file, the keys as they
  // come (the first column of each side), the join type's option, Run. Turns the wizard's loop
  // was idle while the join ran are counted in *idleWhileRunning.
  void RunWizard(int CsvJoinWizardControls::*typeOption, int* idleWhileRunning, bool cancel = false) {
    int step = 0, turn = 0;
    SetCsvJoinWizardProbe([&, typeOption](int window) {
      if (window < 0) return;
      if (++turn > 200000) {
        ADD_FAILURE() << "the wizard did not finish, step " << step << ": " << Utf16ToUtf8(Ui::GetGadgetText(C().status));
        return Ui::SimulateCloseRequest(window);
      }
      const int64_t page = Ui::GetGadgetState(C().panel);
      switch (step) {
        case 0: Click(C().rightBrowse); step = 1; break;
        case 1:
          if (Ui::GetGadgetText(C().rightSummary).empty()) break;
          Click(C().next);
          step = 2;
          break;
        case 2: if (page == 1) { Click(C().next); step = 3; } break;
        case 3:
          if (page != 2) break;
          Click(C().*typeOption);
          Click(C().next);
          step = 4;
          break;
        case 4: if (page == 3) { Click(C().run); step = 5; } break;
        case 5:
          if (cancel) Click(C().cancel);
          step = 6;
          break;
        default: ++*idleWhileRunning; std::this_thread::sleep_for(std::chrono::milliseconds(1)); break;
      }
    });
    RunFromPalette(u"join files");  // the wizard's own loop runs in here
    ASSERT_EQ(step, 6) << "the wizard closed before it ran";
  }

  // The data lines of a CSV text in order of their text (the engine's order is its own).
  static std::vector<std::string> SortedRows(const std::string& text, std::string* header) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, *header);
    std::vector<std::string> rows;
    while (std::getline(in, line))
      if (!line.empty()) rows.push_back(line);
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  std::string dir_, chosen_, savedLibrary_;
  std::vector<std::u16string> messages_;
};

// Keys the wizard's own join reads otherwise than the engine (leading zeros, blanks), quoted
// fields with the delimiter, keys on one side only, repeated right keys, and a colliding column.
TEST_F(CsvJoinWizardWindowTest, EveryJoinTypeGivesTheRowsOfTheCommandLine) {
  std::mt19937 random(156);
  std::string left = "id,name,region\r\n";
  for (int i = 0; i < 400; ++i) {
    const int key = int(random() % 90);
    const std::string id = key == 0 ? "" : key < 5 ? "00" + std::to_string(key) : std::to_string(key);
    left += id + ",\"name " + std::to_string(i) + ", jr\",r" + std::to_string(random() % 7) + "\r\n";
  }
  std::string right = "cust_id,city,region\n";
  for (int i = 0; i < 120; ++i) {
    const int key = int(random() % 110);
    right += (key == 0 || i % 40 == 0 ? std::string() : std::to_string(key)) + ",City " + std::to_string(i % 30) + ",R" +
             std::to_string(i % 5) + "\n";
  }
  const std::string leftPath = File("orders.csv", left);
  chosen_ = File("customers.csv", right);

  struct Case {
    const char* word;
    int CsvJoinWizardControls::*option;
  };
  const Case cases[] = {{"inner", &CsvJoinWizardControls::inner},
                        {"left", &CsvJoinWizardControls::left},
                        {"right", &CsvJoinWizardControls::right},
                        {"full", &CsvJoinWizardControls::full}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EditorSession* source = Open(leftPath);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(TableModeOf(source).CsvTableMode, 1);
    int idle = 0;
    RunWizard(c.option, &idle);
    EXPECT_GT(idle, 0) << "the wizard's loop went on while the join ran";
    EXPECT_TRUE(messages_.empty()) << Utf16ToUtf8(messages_.empty() ? u"" : messages_[0]);
    EditorSession* result = tab_.activeSession;
    ASSERT_NE(result, source);
    EXPECT_EQ(TableModeOf(result).CsvTableMode, 1);
    EXPECT_EQ(result->stamp.modified, 0);
    std::string header, cliHeader;
    const std::vector<std::string> rows =
        SortedRows(Utf16ToUtf8(Document_Core::GetText(result->text, 0, Document_Core::GetLength(result->text))), &header);

    const std::string out = dir_ + "/cli_" + c.word + ".csv";
    const std::string printed = QuorvexTest::CommandOutput(
        "'" + std::string(QUORVEX_BIN_DIR) + "/quorvex' --join --in '" + leftPath + "' --file2 '" + chosen_ +
        "' --on id=cust_id --type " + c.word + " --out '" + out + "' 2>&1");
    std::ifstream cliFile(out, std::ios::binary);
    const std::string cliText((std::istreambuf_iterator<char>(cliFile)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(cliText.empty()) << printed;
    const std::vector<std::string> cliRows = SortedRows(cliText, &cliHeader);
    EXPECT_EQ(header, "id,name,region_left,cust_id,city,region_right");
    EXPECT_EQ(cliHeader, "id,name,region,cust_id,city,region_1");
    EXPECT_GT(rows.size(), 50u);
    EXPECT_EQ(rows, cliRows);
  }
}

// Cancel while the engine runs a join of many rows (every left row matches every right row) closes
// the wizard at once, without a result tab.
TEST_F(CsvJoinWizardWindowTest, CancelWhileTheEngineJoinsClosesWithoutATab) {
  std::string left = "id,name\n", right = "cust_id,city\n";
  for (int i = 0; i < 20000; ++i) left += "1,name " + std::to_string(i) + "\n";
  for (int i = 0; i < 2000; ++i) right += "1,city " + std::to_string(i) + "\n";
  const std::string leftPath = File("orders.csv", left);
  chosen_ = File("customers.csv", right);
  EditorSession* source = Open(leftPath);
  ASSERT_NE(source, nullptr);
  const size_t tabs = G_SessionList.size();
  int idle = 0;
  RunWizard(&CsvJoinWizardControls::inner, &idle, true);
  EXPECT_EQ(G_SessionList.size(), tabs) << "a canceled join opened a tab";
  EXPECT_EQ(tab_.activeSession, source);
  EXPECT_FALSE(Ui::IsWindow(C().window));
}

}  // namespace
