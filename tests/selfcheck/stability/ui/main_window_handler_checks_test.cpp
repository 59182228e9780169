// The find bar layout and main window handler groups on the program's own layout and message
// helper, in windows of their own (no main window): both pass, the handler group reports it ran,
// and nothing of theirs is left open.
#include <gtest/gtest.h>

#include "app/program_slots.h"
#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "search/ui/find_bar.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "selfcheck/stability/ui/main_window_handler_checks.h"
#include "selfcheck/stability/ui/window_group_seams.h"
#include "shell/window/control_numbers.h"
#include "shell/window/window_messages.h"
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

// Planted faults: each gives its check's own text and fails the run.
TEST(MainWindowGroups, PlantedFaultsAreCaughtWithTheirTexts) {
  ASSERT_TRUE(Ui::EnsureGuiContext());
  FillProgramSlots();
  TabContext tab;
  const struct {
    const char* name;
    WindowGroupSeams seams;
    const char* expected;
  } cases[] = {
      {"check boxes left on row 1 at 800 px",
       {[](EditorSession*) {
          if (Ui::WindowWidth(1) != 800) return;
          const int row1 = Ui::GadgetY(FindCtl_Label) - 1;  // where the check expects row 1's boxes
          for (int g : {FindCtl_MatchCase, FindCtl_WholeWord, FindCtl_Regex})
            Ui::ResizeGadget(g, -1, row1, -1, -1);
        },
        {}},
       "Find/Replace layout test: Checkboxes not on row 3 at narrow width"},
      {"an editor top that does not move",
       {[](EditorSession*) { Ui::ResizeGadget(Gadget_EditorCanvas, -1, 100, -1, -1); }, {}},
       "Find/Replace layout test: editorTop did not move down by row step at narrow width (expected delta 28, got 0)."},
      {"a size message with width and height swapped",
       {{},
        [](int window, int message, int64_t first, int64_t second, int primary, int secondary) {
          if (message == kMessageSize) second = ((second & 0xFFFF) << 16) | ((second >> 16) & 0xFFFF);
          return HandleWindowSizeAndScroll(window, message, first, second, window, primary, secondary, 0, 1,
                                           TestProbeRecordArgs3, TestProbeRecordArgs2, TestProbeRecordScroll);
        }},
       "MainWindow handler WM_SIZE must pass extracted client width/height to status callback."},
  };
  for (const auto& c : cases) {
    G_WindowGroupSeamsForTest = c.seams;
    StabilitySuiteRun run;
    run.session = CreateEditorSession(&tab);
    RunFindBarLayoutChecks(run);
    RunMainWindowHandlerChecks(run);
    G_WindowGroupSeamsForTest = {};
    EXPECT_EQ(run.ok, 0) << c.name;
    EXPECT_NE(run.failureText.find(c.expected), std::string::npos) << c.name << ": " << run.failureText;
    EXPECT_FALSE(Ui::IsWindow(1)) << c.name;
    DestroyEditorSession(run.session);
  }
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
