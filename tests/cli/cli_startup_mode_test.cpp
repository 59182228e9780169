// Start-up mode selection: the argument scan, the executable's name, the database test.
#include "cli/cli_startup_mode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/console/cli_console.h"
#include "cli/cli_process.h"
#include "tests/support/test_env.h"

namespace {

// Checks how a start-up mode is picked and what acting on it does. StartupModeFromProgramName
// looks at the executable's name alone, while ChooseStartupMode weighs the arguments, that name
// and the database hook into a StartupModeChoice. RunStartupModeChoice then returns 1 when the
// start was dealt with and 0 for the editor, with the exit code left in G_ExitCode. The hooks in
// G_StartupApplications are process-wide, so the tests that set them clear them again.
TEST(StartupMode, ExecutableNames) {
  const struct {
    const char* path;
    int mode;
  } cases[] = {
      {"/usr/bin/quorvex", StartupMode_Editor},
      {"quorvex", StartupMode_Editor},
      {"/opt/q/quorvex-fm", StartupMode_FileManager},
      {"./quorvex_fm", StartupMode_FileManager},
      {"/opt/q/quorvex-db", StartupMode_DbBuilder},
      {"quorvex_DB", StartupMode_DbBuilder},
      {"fm.exe", StartupMode_FileManager},
      {"FM-tools.exe", StartupMode_FileManager},
      {"tools_fm.exe", StartupMode_FileManager},
      {"my-fm-copy.exe", StartupMode_FileManager},
      {"/x/FileManager", StartupMode_FileManager},
      {"DbBuilder2.exe", StartupMode_DbBuilder},
      {"/home/fm-user/bin/quorvex", StartupMode_Editor},  // only the last component counts
      {"farm", StartupMode_Editor},
      {"helm-fmt", StartupMode_Editor},
  };
  // Case is ignored, and "fm" counts only as a separate word: "my-fm-copy.exe" matches, but "farm"
  // and "helm-fmt" stay with the editor.
  for (const auto& c : cases) EXPECT_EQ(StartupModeFromProgramName(c.path), c.mode) << c.path;
}

// No database hook is set here, so a path such as /data/shop.db fills startPath without changing
// the mode.
TEST(StartupMode, ArgumentScan) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* program;
    int mode;
    const char* startPath;
    const char* logPath;
  } cases[] = {
      {"no arguments", {}, "quorvex", StartupMode_Editor, "", ""},
      {"later switch wins", {"--mode=db", "--mode=fm"}, "quorvex", StartupMode_FileManager, "", ""},
      {"editor stops the scan", {"--mode=editor", "--mode=db"}, "quorvex", StartupMode_Editor, "", ""},
      {"the name rule runs after --mode=editor", {"--mode=editor"}, "dbbuilder", StartupMode_DbBuilder, "", ""},
      {"auto keeps the editor", {"--mode=auto"}, "filemanager", StartupMode_Editor, "", ""},
      {"mixed case", {"--MODE=DB"}, "quorvex", StartupMode_DbBuilder, "", ""},
      {"demo fills the start path", {"--demo"}, "quorvex", StartupMode_DbBuilder, "templates/bundled/demo.sqlite", ""},
      {"demo after a path keeps the path", {"shop.sqlite", "--demo"}, "quorvex", StartupMode_DbBuilder, "shop.sqlite", ""},
      {"path after demo", {"--demo", "shop.sqlite"}, "quorvex", StartupMode_DbBuilder, "templates/bundled/demo.sqlite", ""},
      {"the log value is consumed", {"--mode=db", "--cli-log", "run.log"}, "quorvex", StartupMode_DbBuilder, "", "run.log"},
      {"equals log keeps its case", {"--CLI-LOG=/Logs/X.log"}, "quorvex", StartupMode_Editor, "", "/Logs/X.log"},
      {"a slash path is a start path", {"/data/shop.db"}, "quorvex", StartupMode_Editor, "/data/shop.db", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The two editor switches differ: --mode=editor ends the scan but still lets the name decide,
    // so "dbbuilder" gives DbBuilder, while --mode=auto overrides the name "filemanager" and gives
    // Editor.
    const StartupModeChoice choice = ChooseStartupMode(c.args, c.program);
    EXPECT_EQ(choice.mode, c.mode);
    EXPECT_EQ(choice.startPath, c.startPath);
    EXPECT_EQ(choice.logPath, c.logPath);
  }
}

TEST(StartupMode, DatabaseFilesChooseDbBuilder) {
  // The stub goes by the name alone, so no database file has to exist.
  G_StartupApplications.IsDbbDatabaseFile = [](const std::string& p) { return p == "shop.sqlite"; };
  EXPECT_EQ(ChooseStartupMode({"shop.sqlite"}, "quorvex").mode, StartupMode_DbBuilder);
  EXPECT_EQ(ChooseStartupMode({"notes.txt"}, "quorvex").mode, StartupMode_Editor);
  // Although --mode=auto sets the name rule aside, the database test still applies.
  EXPECT_EQ(ChooseStartupMode({"--mode=auto", "shop.sqlite"}, "quorvex").mode, StartupMode_DbBuilder);
  // Clearing the hooks before the last check shows that the hook, not the .sqlite ending, chose
  // DbBuilder above.
  G_StartupApplications = {};
  EXPECT_EQ(ChooseStartupMode({"shop.sqlite"}, "quorvex").mode, StartupMode_Editor);
}

TEST(StartupMode, ModeSelfCheckPrintsAndLogs) {
  // The test does not create deep/er, so reading the log back below also proves that the run made
  // the folders.
  const std::string log = QuorvexTest::TempDir() + "/deep/er/m.log";
  CliOutputCapture capture;
  StartupModeChoice choice = ChooseStartupMode({"--test-mode-select", "--mode=fm", "--cli-log=" + log}, "quorvex");
  // A nonzero start value makes the 0 expected below proof that the run set it.
  G_ExitCode = 9;
  EXPECT_EQ(RunStartupModeChoice(choice), 1);
  EXPECT_EQ(G_ExitCode, 0);
  EXPECT_EQ(capture.lines, "mode=fm\n");
  // Binary mode keeps the line ending as written: the log ends its line with CR LF, the console
  // with LF alone.
  std::ifstream in(log, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "mode=fm\r\n");
}

TEST(StartupMode, ApplicationsRunOrSayTheyAreMissing) {
  StartupModeChoice choice;
  choice.mode = StartupMode_FileManager;
  choice.startPath = "/srv";
  {
    CliOutputCapture capture;
    EXPECT_EQ(RunStartupModeChoice(choice), 1);
    EXPECT_EQ(G_ExitCode, 1);
    EXPECT_EQ(capture.lines, "The file manager is not available in this build.\n");
  }
  std::string ranWith;
  // The lambda holds a reference to the local ranWith, so the hook has to be cleared before this
  // test returns.
  G_StartupApplications.RunFileManager = [&](const std::string& p) { ranWith = p; return 5; };
  // The hook's 5 does not become the return value, which stays 1; it goes to G_ExitCode.
  EXPECT_EQ(RunStartupModeChoice(choice), 1);
  EXPECT_EQ(G_ExitCode, 5);  // the file manager's own code (1 when its window cannot open)
  EXPECT_EQ(ranWith, "/srv");
  G_StartupApplications = {};

  choice.mode = StartupMode_Editor;
  EXPECT_EQ(RunStartupModeChoice(choice), 0);
}

}  // namespace
