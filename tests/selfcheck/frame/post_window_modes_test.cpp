// The post-window dispatcher and the menu walk.
#include "selfcheck/frame/post_window_modes.h"

#include <map>

#include "tests/selfcheck/mode_fixture.h"
#include "tests/support/test_env.h"

namespace {

using PostWindowModes = ModeDispatch;

TEST_F(PostWindowModes, MenuDumpWinsAndAlwaysEndsWithZero) {
  bool coreRan = false;
  // The flag shows whether the second mode ran at all: its result would not reveal that, since the
  // dump comes first.
  SelfCheck_RegisterMode("run-core-tests", [&](const ModeRunArgs&, std::string*) { coreRan = true; return int64_t(1); });
  SelfCheck_RegisterMode("dump-menu-commands", [](const ModeRunArgs&, std::string* text) {
    *text = "mode=dump-menu-commands\r\nmenu_item id=3 label=Save\r\nstatus=PASS\r\n";
    return int64_t(0);
  });
  // A plain file stands where the log's folder should be, so the log cannot be opened; the report
  // must still reach the console.
  const std::string file = QuorvexTest::TempDir() + "/plain";
  std::ofstream(file) << "x";
  CliOptions o = Options({"--dump-menu-commands", "--run-core-tests", "--cli-log=" + file + "/no.log"});
  CliOutputCapture capture;
  // The return value says that a mode was handled, not that it passed; the outcome is in
  // G_ExitCode.
  EXPECT_EQ(RunPostWindowModes(o), 1);
  EXPECT_FALSE(coreRan);
  EXPECT_EQ(G_ExitCode, 0);
  EXPECT_EQ(capture.lines, "mode=dump-menu-commands\nmenu_item id=3 label=Save\nstatus=PASS\n\n");
}

TEST_F(PostWindowModes, CoreTestsReportTheirFailures) {
  const struct {
    int64_t passed;
    const char* report;
    const char* text;
  } cases[] = {
      {1, "", "mode=run-core-tests\r\nstatus=PASS\r\n"},
      {0, "", "mode=run-core-tests\r\nstatus=FAIL\r\n"},
      {0, "case 3: bad", "mode=run-core-tests\r\nstatus=FAIL\r\ndetails:\r\ncase 3: bad\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The stale text must be gone by the time the mode runs, which the handler checks itself.
    // Otherwise an old report would show up under details.
    G_CoreSelfTestReport = "stale";
    SelfCheck_RegisterMode("run-core-tests", [&](const ModeRunArgs&, std::string*) {
      EXPECT_EQ(G_CoreSelfTestReport, "");
      G_CoreSelfTestReport = c.report;
      return c.passed;
    });
    const std::string log = QuorvexTest::TempDir() + "/core.log";
    CliOptions o = Options({"--run-core-tests", "--cli-log", log});
    CliOutputCapture capture;
    RunPostWindowModes(o);
    EXPECT_EQ(QuorvexTest::ReadBytes(log), c.text);
    // The two values run opposite ways: a mode returns 1 for a pass, while the process exit code
    // for a pass is 0.
    EXPECT_EQ(G_ExitCode, c.passed ? 0 : 1);
    EXPECT_NE(capture.lines.find("cli_log=" + log + "\n"), std::string::npos);
  }
}

TEST_F(PostWindowModes, CellEditResultGoesToTheOutPathToo) {
  SelfCheck_RegisterMode("test-csv-cell-edit", [](const ModeRunArgs&, std::string*) { return int64_t(1); });
  const std::string dir = QuorvexTest::TempDir();
  // Both spellings are used on purpose, the log path after an equals sign and the out path as the
  // next argument.
  CliOptions o = Options({"--test-csv-cell-edit", "--cli-log=" + dir + "/a.log", "--out", dir + "/b.txt"});
  CliOutputCapture capture;
  RunPostWindowModes(o);
  EXPECT_EQ(QuorvexTest::ReadBytes(dir + "/a.log"), "mode=test-csv-cell-edit\r\nstatus=PASS\r\n");
  EXPECT_EQ(QuorvexTest::ReadBytes(dir + "/b.txt"), "mode=test-csv-cell-edit\r\nstatus=PASS\r\n");
}

TEST_F(PostWindowModes, NoSwitchNoRunAndUnbuiltRows) {
  CliOptions none = Options({});
  EXPECT_EQ(RunPostWindowModes(none), 0);
  // No mode is registered in this test, so each switch is recognised and handled (1) but ends with
  // exit code 1 and error=not_built.
  for (const char* sw : {"--dump-menu-commands", "--run-core-tests", "--test-csv-cell-edit"}) {
    CliOptions o = Options({sw});
    CliOutputCapture capture;
    EXPECT_EQ(RunPostWindowModes(o), 1);
    EXPECT_EQ(G_ExitCode, 1) << sw;
    EXPECT_NE(capture.lines.find("error=not_built"), std::string::npos);
  }
}

TEST(MenuDump, WalksSubmenusInPlaceAndSkipsSeparators) {
  struct Item {
    int64_t id;
    const char16_t* text;
    int64_t submenu;
  };
  const std::map<int64_t, std::vector<Item>> menus = {
      {1, {{0, u"&File", 2}, {0, u"&Edit", 3}, {55, u"  About  ", 0}}},
      {2, {{3, u"Save\tCtrl+S", 0}, {0, u"", 0}, {0xFFFFFFFF, u"bad", 0}, {9, u"Open...", 0}}},
      {3, {{-1, u"separator", 0}, {23, u" Undo \tCtrl+Z", 0}}},
  };
  MenuDumpSource src;
  // An unknown menu counts as -1. The other three callbacks use at(), which throws for such a
  // menu, so the walk must stop at the failed count.
  src.ItemCount = [&](int64_t m) { auto it = menus.find(m); return it == menus.end() ? -1 : int(it->second.size()); };
  src.SubmenuAt = [&](int64_t m, int p) { return menus.at(m)[size_t(p)].submenu; };
  src.ItemIdAt = [&](int64_t m, int p) { return menus.at(m)[size_t(p)].id; };
  src.ItemTextAt = [&](int64_t m, int p) { return std::u16string(menus.at(m)[size_t(p)].text); };
  std::string text = "mode=dump-menu-commands\r\n";
  // Menu 1 opens menu 2 at once, giving 3 and 9, then menu 3 giving 23, and 55 comes last. Ids 0,
  // -1 and 0xFFFFFFFF (the 32-bit form of -1) give no line. Labels lose the part from the tab on
  // and their outer spaces, so " Undo \tCtrl+Z" becomes Undo. The header already in the text is
  // kept.
  AppendMenuItemsToDump(src, 1, text);
  EXPECT_EQ(text,
            "mode=dump-menu-commands\r\n"
            "menu_item id=3 label=Save\r\n"
            "menu_item id=9 label=Open...\r\n"
            "menu_item id=23 label=Undo\r\n"
            "menu_item id=55 label=About\r\n");
  std::string none;
  AppendMenuItemsToDump(src, 77, none);  // a menu whose count fails
  EXPECT_EQ(none, "");
}

}  // namespace
