// The find bar layout and main window handler groups on the program's own layout and message
// helper, in windows of their own (no main window): both pass, the handler group reports it ran,
// and nothing of theirs is left open.
#include <gtest/gtest.h>

#include "app/program_slots.h"
#include "core/document/editor_session.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_gadgets.h"
#include "platform/ui/ui_windows.h"
#include "search/ui/find_bar.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "selfcheck/stability/ui/main_window_handler_checks.h"
#include "shell/window/panel_visibility.h"

namespace {

TEST(MainWindowGroups, PassInWindowsOfTheirOwn) {
  ASSERT_TRUE(Ui::EnsureGuiContext());
  FillProgramSlots();  // the layout reads the bars' state through the program's wiring
  ASSERT_FALSE(Ui::IsWindow(1));
  const int sqlBar = G_SqlBarVisible;
  TabContext tab;
  StabilitySuiteRun run;
  run.session = CreateEditorSession(&tab);
  RunFindBarLayoutChecks(run);
  RunMainWindowHandlerChecks(run);
  EXPECT_EQ(run.failureText, "");
  EXPECT_EQ(run.ok, 1);
  EXPECT_EQ(run.mainWindowHandlerFlag, 1);
  EXPECT_FALSE(Ui::IsWindow(1));
  EXPECT_FALSE(Ui::IsGadget(FindCtl_Field));
  EXPECT_EQ(G_SqlBarVisible, sqlBar);
  DestroyEditorSession(run.session);
}

TEST(MainWindowGroups, AWindowWithoutTheFindBarIsLeftAlone) {
  ASSERT_TRUE(Ui::EnsureGuiContext());
  ASSERT_EQ(Ui::OpenWindow(1, 0, 0, 640, 480, u"main", Ui::Window_Invisible), 1);
  StabilitySuiteRun run;
  RunFindBarLayoutChecks(run);
  EXPECT_EQ(run.failureText, "");
  EXPECT_TRUE(Ui::IsWindow(1));  // not the group's window: it stays
  Ui::CloseWindow(1);
}

}  // namespace
