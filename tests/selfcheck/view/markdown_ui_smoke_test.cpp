// The Markdown UI smoke check on the main window offscreen (menu bar and toolbar built), and its
// skip without one.
#include "selfcheck/view/markdown_ui_smoke.h"

#include <gtest/gtest.h>

#include "core/document/settings_record.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/commands/command_table.h"
#include "shell/window/control_numbers.h"
#include "shell/bars/main_toolbar.h"
#include "shell/window/main_window.h"

namespace {

TEST(MarkdownUiSmoke, PassesOnTheMainWindowAndRestoresTheFlags) {
  ASSERT_TRUE(Ui::EnsureGuiContext());
  const ConfigState saved = AppConfig;
  ConfigSetDefaults();
  // The message starts as "x" so that the later empty result can only come from the check itself.
  // Without a main window the check is skipped, and a skip counts as a pass.
  std::string message = "x";
  EXPECT_EQ(CheckMarkdownUiSmoke(&message), 1);
  EXPECT_EQ(message, "Markdown UI smoke: skipped (main UI is not initialized).\r\n");

  ASSERT_NE(OpenMainWindow(kMainWindowWidth, kMainWindowHeight), 0);
  BuildMainMenu();
  CreateSqlBar();
  ASSERT_GT(Ui::ToolbarHeight(kMainWindow), 0);
  RegisterCommands();
  // Switched off before the run, so a check that left this entry enabled would be caught below.
  CommandTable[87].enabled = 0;
  EXPECT_EQ(CheckMarkdownUiSmoke(&message), 1) << message;
  EXPECT_EQ(message, "");
  EXPECT_EQ(CommandTable[87].enabled, 0) << "the saved flag is put back";
  EXPECT_FALSE(Ui::IsToolbarButtonEnabled(kMainWindow, Cmd_MarkdownSplit)) << "no active document: the commands are off again";

  Ui::CloseWindow(kMainWindow);
  // These globals described the window just closed, so they are cleared by hand.
  G_MainMenuBar = 0;
  G_ToolbarHeightCache = 0;
  // Empties the event queue so that events from this window do not reach a later test.
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
  }
  ClearCommandTable();
  AppConfig = saved;
}

}  // namespace
