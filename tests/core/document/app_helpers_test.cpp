// The shared small helpers: the settings folder, hotkey codes, style runs, the NDJSON hooks.
#include "core/document/app_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/test_env.h"

namespace {

// Checks small helpers by direct calls: how the settings path is built from the environment, when
// hotkey codes match, how style runs are queried, and that the line hooks land in a global. The
// environment and the hooks are process-wide, so the tests put them back.
TEST(AppHelpers, SettingsFolderEndsInOneSlash) {
  const std::string config = QuorvexTest::RunDir() + "/config";
  EXPECT_EQ(GetAppDataSubfolder("quorvex"), config + "/quorvex/");
  const std::string saved = std::getenv("XDG_CONFIG_HOME");
  setenv("XDG_CONFIG_HOME", (config + "/").c_str(), 1);
  EXPECT_EQ(GetAppDataSubfolder("quorvex/"), config + "/quorvex/");
  // An empty variable counts as unset, so the path falls back to .config under the home folder.
  setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(GetAppDataSubfolder("quorvex"), QuorvexTest::RunDir() + "/home/.config/quorvex/");
  setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST(AppHelpers, HotkeyCodesAndStyleRuns) {
  EXPECT_EQ(HotkeyKeyCodesMatch('a', 'A'), 1);
  EXPECT_EQ(HotkeyKeyCodesMatch('A', 'a'), 1);
  EXPECT_EQ(HotkeyKeyCodesMatch(0x70, 0x71), 0);
  EXPECT_EQ(HotkeyKeyCodesMatch('[', '{'), 0);  // only letters fold
  const std::vector<StyleRun> runs = {{0, 3, 1}, {4, 5, 2}, {10, 1, 2}};
  EXPECT_EQ(StyleRunsHaveToken(runs, 2, -1, 0), 1);
  // A run with token 2 starts at 10 but is 1 long, so asking for length 2 fails.
  EXPECT_EQ(StyleRunsHaveToken(runs, 2, 10, 2), 0);
  EXPECT_EQ(StyleRunsHaveToken(runs, 2, 4, 5), 1);
  EXPECT_EQ(StyleRunsHaveToken(runs, 3, -1, 0), 0);
}

std::u16string Line(EditorSession*, int64_t) { return u"x"; }
int64_t Count(EditorSession*) { return 7; }

TEST(AppHelpers, NdjsonHooksAreStored) {
  SetNdjsonLineHooks(Line, Count);
  EXPECT_EQ(G_NdjsonLineHooks.getLineCount(nullptr), 7);
  SetNdjsonLineHooks(nullptr, nullptr);
}

}  // namespace
