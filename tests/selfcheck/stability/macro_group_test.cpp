// The stability suite's macro group on the program's own wiring and main window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/text/hotkey_text.h"
#include "scripting/macros/macro_state.h"
#include "selfcheck/stability/macros/macro_checks.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/test_env.h"

namespace {

// Runs the macro recording checks on the main window with macro state that is cleared before and
// after each test. The checks change the shared macro hotkey, so tear-down puts its text and key
// back and sets it up again before the window goes.
class MacroGroup : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ResetMacroState();
    run_.session = Session(u"", 0);
    run_.tab = G_ActiveTab;
    run_.scratchFolder = QuorvexTest::TestDir();
    run_.DeriveFixturePaths();
  }
  void TearDown() override {
    ResetMacroState();
    G_MacroHotkeyText = u"Ctrl+Shift+M";
    G_MacroHotkeyKey = 0;
    InitMacroHotkey();
    MainWindowFixture::TearDown();
  }
  StabilitySuiteRun run_;
};

TEST_F(MacroGroup, EveryCheckPassesAndLeavesTheLastMacro) {
  RunMacroRecordingChecks(run_);
  EXPECT_EQ(run_.ok, 1) << run_.failureText;
  EXPECT_EQ(run_.failureText, "");
  EXPECT_EQ(MacroSteps.size(), 2u);  // the word-selection macro
  EXPECT_EQ(MacroRepeatCount, 3);
  EXPECT_EQ(MacroHotkeyText(), u"Ctrl+Shift+F12");
  EXPECT_TRUE(std::filesystem::exists(run_.fixtures.macro));
}

TEST_F(MacroGroup, AnUnwritableScratchFolderFailsOnlyTheFileChecks) {
  // Replaced after SetUp derived the paths, so the new value stays. Comparing the whole failure
  // text also proves that no other check added a sentence.
  run_.fixtures.macro = "/nonexistent-folder-of-the-suite/macro_v2.tmacro";
  RunMacroRecordingChecks(run_);
  EXPECT_EQ(run_.failureText, "SaveMacroToFile failed.\r\n");
}

}  // namespace
