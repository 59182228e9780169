// The editor's whole run in this process with the program's own registrations: a file named on
// the command line opens in the first tab, the loop runs with the window's title, SIGTERM ends it
// through the shutdown with exit code 0, the missing settings file is written with the file among
// the recent ones, the recovery folder is left empty and every session is freed.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/program_slots.h"
#include "cli/cli_options.h"
#include "cli/cli_process.h"
#include "core/document/crash_recovery.h"
#include "core/document/session/editor_session.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/windows/ui_windows.h"
#include "scripting/host/js_host.h"
#include "shell/startup/editor_startup.h"
#include "shell/startup/main_loop.h"
#include "shell/settings/settings_file.h"
#include "tests/support/window/main_loop_driver.h"

namespace {

namespace fs = std::filesystem;

TEST(EditorRun, AFileOpensTheLoopRunsAndSigtermEndsItCleanly) {
  FillProgramSlots();
  const fs::path dir = fs::path(testing::TempDir()) / "editor_run";
  fs::create_directories(dir);
  const std::string notes = (dir / "notes.txt").string();
  std::ofstream(notes) << "first line\nsecond line\n";
  const std::string settings = GetSettingsPath();
  fs::remove(settings);

  std::u16string title;
  int steps = 0;
  QuorvexTest::MainLoopDriver driver([&] {
    if (++steps == 1) {
      title = Ui::GetWindowTitle(1);
      std::raise(SIGTERM);  // as `kill` would: the pipe turns it into the close request
    }
  });
  CliOptions options;
  options.OpenPath = notes;
  options.CliLogPath = (dir / "run.log").string();  // no hotkey notice
  PrepareEditorSettings(options);
  G_ExitCode = 0;
  EXPECT_EQ(RunEditor(options, EditorStartupChecks{}), 0);
  G_MainLoopSlots = MainLoopSlots{};
  G_QuitRequested = 0;  // the run ends with it set; a later test's main loop must run
  Ui::ClearProgramEndRequest();  // the signal ended every dialog for good; a later test's must run
  G_KeepRecoveryAtExit = 0;
  JsHostAllowEngineRestartForTests();  // the shutdown ended the script engine

  EXPECT_EQ(title, u"Quorvex - notes.txt  [1/1]");
  EXPECT_TRUE(G_SessionList.empty());
  std::ifstream in(settings, std::ios::binary);
  ASSERT_TRUE(in.good()) << settings;
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\"ConfigVersion\": 9"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("notes.txt"), std::string::npos) << text.str();
  const std::string recovery = GetRecoveryFolder();
  EXPECT_TRUE(!fs::exists(recovery) || fs::is_empty(recovery));
  fs::remove_all(dir);
}

}  // namespace
