// The toolbar's icon sets on the main window offscreen: the four sets in their state colours,
// rebuilt once per theme change, and every button grabbed from the window showing its state's
// image pixel for pixel on its state's face, at device pixel ratios 1, 1.5 and 2 (the larger
// ratios in a child run of this program under QT_SCALE_FACTOR); the toggle buttons' checks.
#include "shell/bars/toolbar_icon_sets.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/settings_record.h"
#include "icons/icon_shapes.h"
#include "icons/toolbar_icons.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/commands/command_services.h"
#include "shell/window/control_numbers.h"
#include "shell/bars/main_toolbar.h"
#include "shell/window/main_window.h"
#include "shell/window/main_window_slots.h"
#include "shell/window/panel_visibility.h"
#include "shell/startup/session_registry.h"
#include "scripting/macros/macro_state.h"
#include "logs/levels/session_log_levels.h"
#include "view/state/pane_state.h"

namespace {

// These tests compare the pixels of the grabbed window with the images ToolbarStateIconImage
// returns, for states 0 normal, 1 hot, 2 pressed and 3 disabled. ExpectEveryStateDrawnCrisply puts
// two buttons through those states, and ShowsStateImage searches the button's area for the image.
// The larger ratios need a fresh process, because Qt reads the scale factor when the application
// object is made; the child selects ScaledChildRun and reports through its exit status. TearDown
// closes the window before it frees the icon sets the buttons draw from, then resets the globals
// that toggle buttons follow.
class ToolbarIconSets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    saved_ = AppConfig;
    ConfigSetDefaults();
    G_MainWindowSlots = MainWindowSlots{};
    G_CommandServices = CommandServiceSlots{};
    ASSERT_NE(OpenMainWindow(kMainWindowWidth, kMainWindowHeight), 0);
    CreateSqlBar();
    Ui::ShowWindow(kMainWindow);
    Ui::ProcessPendingEvents();
  }
  void TearDown() override {
    Ui::CloseWindow(kMainWindow);
    FreeToolbarStateIcons();
    FreeToolbarIcons();
    G_MainWindowSlots = MainWindowSlots{};
    G_CommandServices = CommandServiceSlots{};
    G_MainMenuBar = 0;
    G_ToolbarHeightCache = 0;
    G_SqlBarVisible = 0;
    MacroIsRecording = 0;
    AppConfig = saved_;
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
    }
  }
  ConfigState saved_;
};

// Buttons are known by command id, but their rectangles are asked for by position. Returns -1 when
// the toolbar has no such button.
int IndexOfButton(int id) {
  for (int i = 0; i < Ui::ToolbarButtonCount(kMainWindow); ++i)
    if (Ui::ToolbarButtonId(kMainWindow, i) == id) return i;
  return -1;
}

// Whether the window, grabbed, shows the state's image of the button's icon pixel for pixel
// somewhere inside the button, with the state's face on the pixels around it.
::testing::AssertionResult ShowsStateImage(int id, int state) {
  // The command leads to an icon number, and state and icon together to the image; a missing image
  // fails here, before anything is grabbed.
  const int icon = ToolbarIconForCommand(id);
  const int image = ToolbarStateIconImage(state, icon);
  if (image < 0) return ::testing::AssertionFailure() << "no image for state " << state;
  const int size = Ui::ImageWidth(image);
  // The top byte is dropped, because pixels are compared by colour alone.
  const int face = int(ToolbarIconStateColor(state) & 0xFFFFFF);
  const int grab = Ui::GrabWindowImage(kMainWindow, Ui::Any);
  int ox = 0, oy = 0, bx = 0, by = 0, bw = 0, bh = 0;
  if (grab < 0 || !Ui::ToolbarOrigin(kMainWindow, &ox, &oy) ||
      !Ui::ToolbarButtonRect(kMainWindow, IndexOfButton(id), &bx, &by, &bw, &bh))
    return ::testing::AssertionFailure() << "no grab or no button";
  // The image is in device pixels for an icon of 16 logical ones, so its width reveals the ratio:
  // 24 / 16 = 1.5.
  const double ratio = double(size) / 16.0;
  // The button's rectangle is in logical units. Rounding the start down and the end up keeps
  // partly covered edge pixels in the search: at ratio 1.5 a left edge of 5 gives 7.5 and so 7,
  // and a right edge of 29 gives 43.5 and so 44.
  const int x0 = int(std::floor((ox + bx) * ratio)), y0 = int(std::floor((oy + by) * ratio));
  const int x1 = int(std::ceil((ox + bx + bw) * ratio)), y1 = int(std::ceil((oy + by + bh) * ratio));
  auto pixel = [&](int x, int y) { return Ui::GetImagePixel(grab, x, y) & 0xFFFFFF; };
  bool found = false;
  // Tries each position where the whole image fits, so the test does not depend on how the button
  // centres its icon.
  for (int y = y0; y + size <= y1 && !found; ++y)
    for (int x = x0; x + size <= x1 && !found; ++x) {
      // Compares for exact equality and stops at the first difference; an image that was scaled or
      // blended on the way to the screen does not match.
      bool same = true;
      for (int j = 0; j < size && same; ++j)
        for (int i = 0; i < size && same; ++i) same = pixel(x + i, y + j) == (Ui::GetImagePixel(image, i, j) & 0xFFFFFF);
      // The face shows on the device pixel left of the image and the one below it.
      found = same && pixel(x - 1, y + size / 2) == face && pixel(x + size / 2, y + size) == face;
    }
  // Freed before the result is chosen, so a match and a mismatch both release the grab.
  Ui::FreeImage(grab);
  if (found) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "button " << id << " does not show the state " << state << " image ("
                                       << size << " pixels) on its face";
}

// Button 57 (a toggle) and 29 (a push button) through every state the drawing picks from.
void ExpectEveryStateDrawnCrisply() {
  // Sets enabled, checked and hover explicitly, so the function may be called whatever state the
  // buttons were left in.
  Ui::EnableToolbarButton(kMainWindow, Cmd_Find, true);
  Ui::EnableToolbarButton(kMainWindow, Cmd_SplitVertical, true);
  Ui::SetToolbarButtonChecked(kMainWindow, Cmd_SplitVertical, false);
  // Button id 0 means that the pointer is over none of them.
  Ui::SimulateToolbarHover(kMainWindow, 0);
  // The repaint has to be carried out before the grab; this is repeated after each change below.
  Ui::FlushToolkit();
  EXPECT_EQ(Ui::ToolbarButtonDrawState(kMainWindow, Cmd_Find), Ui::Toolbar_Normal);
  EXPECT_TRUE(ShowsStateImage(29, 0));
  EXPECT_TRUE(ShowsStateImage(57, 0));

  Ui::SimulateToolbarHover(kMainWindow, 29);
  Ui::FlushToolkit();
  EXPECT_EQ(Ui::ToolbarButtonDrawState(kMainWindow, Cmd_Find), Ui::Toolbar_Hot);
  EXPECT_TRUE(ShowsStateImage(29, 1));
  EXPECT_TRUE(ShowsStateImage(57, 0)) << "only the button under the pointer is hot";

  // Checked wins over hot: button 57 is both here and takes the pressed image.
  Ui::SetToolbarButtonChecked(kMainWindow, Cmd_SplitVertical, true);
  Ui::SimulateToolbarHover(kMainWindow, 57);
  Ui::FlushToolkit();
  EXPECT_EQ(Ui::ToolbarButtonDrawState(kMainWindow, Cmd_SplitVertical), Ui::Toolbar_Pressed) << "checked and hot";
  EXPECT_TRUE(ShowsStateImage(57, 2));
  EXPECT_TRUE(ShowsStateImage(29, 0));

  // Disabled wins over the other two, with the check and the pointer left as they were.
  Ui::EnableToolbarButton(kMainWindow, Cmd_SplitVertical, false);
  Ui::FlushToolkit();
  EXPECT_EQ(Ui::ToolbarButtonDrawState(kMainWindow, Cmd_SplitVertical), Ui::Toolbar_Disabled) << "disabled, checked and hot";
  EXPECT_TRUE(ShowsStateImage(57, 3));
  // Takes the pointer off again, so the state checks of a later caller do not start with a hot
  // button.
  Ui::SimulateToolbarHover(kMainWindow, 0);
}

TEST_F(ToolbarIconSets, TheFourSetsWearTheirStateColoursAndAThemeChangeRebuildsThemOnce) {
  for (int state = 0; state < 4; ++state)
    for (int icon : {0, 17, 34}) {
      // Icons 0, 17 and 34 are the first, the middle and the last of the 35.
      const int image = ToolbarStateIconImage(state, icon);
      ASSERT_GE(image, 0) << state << "/" << icon;
      // The corner pixel belongs to the face, not the drawing. It must be fully opaque, or the
      // toolbar behind would show through.
      EXPECT_EQ(Ui::GetImagePixel(image, 0, 0), int(ToolbarIconStateColor(state) | 0xFF000000)) << "opaque face";
      EXPECT_EQ(Ui::ImageWidth(image), ToolbarIconSize());
    }
  // One past the last icon and one past the last state both give -1.
  EXPECT_EQ(ToolbarStateIconImage(1, 35), -1);
  EXPECT_EQ(ToolbarStateIconImage(4, 0), -1);

  const int64_t before = G_ToolbarThemeCounter;
  // Remembered so that the old image can be shown to be gone after the rebuild.
  const int oldHot = ToolbarStateIconImage(1, 3);
  AppConfig.Theme.BgColor = ConfigRgb(240, 240, 240);
  RefreshToolbarTheme(0);
  // The counter rises by exactly 1, so one refresh rebuilds the sets one time.
  EXPECT_EQ(G_ToolbarThemeCounter, before + 1);
  EXPECT_FALSE(Ui::IsImage(oldHot)) << "the replaced image is freed";
  for (int state = 0; state < 4; ++state) {
    const int image = ToolbarStateIconImage(state, 3);
    EXPECT_EQ(Ui::GetImagePixel(image, 0, 0) & 0xFFFFFF, int(ToolbarIconStateColor(state)));
  }
  // On the 240 base the hot face is 16 lower in each channel, which gives 224.
  EXPECT_EQ(ToolbarIconStateColor(1), ConfigRgb(224, 224, 224)) << "a light base darkens";
  // The drawing is checked again after the change, since buttons still holding freed images would
  // show up here.
  ExpectEveryStateDrawnCrisply();

  // A background of 0 falls back to the dark base of 30, on which the normal face is lighter: 43,
  // or 13 more.
  AppConfig.Theme.BgColor = 0;
  RefreshToolbarTheme(0);
  EXPECT_EQ(ToolbarBackgroundColor(), int(ConfigRgb(30, 30, 30)));
  EXPECT_EQ(ToolbarIconStateColor(0), ConfigRgb(43, 43, 43));
}

TEST_F(ToolbarIconSets, AFailedBuildOrAWrongIndexKeepsTheSet) {
  const int kept = ToolbarStateIconImage(2, 5);
  // Both ends of the index range are refused with 0, 35 being one too many.
  EXPECT_EQ(BuildPressedToolbarIcon(35, -1), 0);
  EXPECT_EQ(BuildPressedToolbarIcon(-1, -1), 0);
  EXPECT_EQ(BuildToolbarStateIcon(0, 5, -1), 0) << "the normal set is the icons module's";
  // None of the refused builds may have touched the image already in place.
  EXPECT_EQ(ToolbarStateIconImage(2, 5), kept);
  EXPECT_EQ(BuildDisabledToolbarIcon(5, 0xFFFFFF), 1);
  const int image = ToolbarStateIconImage(3, 5);
  EXPECT_NE(image, kept);
  // A second build for the same icon replaces the first one's image and has to free it, or each
  // rebuild would leave one behind.
  EXPECT_EQ(BuildDisabledToolbarIcon(5, 0xFFFFFF), 1);
  EXPECT_FALSE(Ui::IsImage(image)) << "building twice leaves one live image";
}

TEST_F(ToolbarIconSets, ButtonsShowTheirStateImagePixelForPixel) { ExpectEveryStateDrawnCrisply(); }

// The child run of the test above at a larger device pixel ratio.
TEST_F(ToolbarIconSets, ScaledChildRun) {
  // The variable is set by the parent test below; in an ordinary run it is absent and this test
  // skips.
  const char* scale = std::getenv("QUORVEX_TOOLBAR_CHILD_SCALE");
  if (!scale) GTEST_SKIP() << "run by ButtonsStayCrispAtLargerPixelRatios";
  // Confirms that the scale reached the toolkit. Without this the child could pass at ratio 1 and
  // prove nothing about the larger ones.
  EXPECT_EQ(ToolbarIconSize(), ToolbarIconSizeForScale(std::atof(scale)));
  ExpectEveryStateDrawnCrisply();
}

TEST(ToolbarIconSetsScaled, ButtonsStayCrispAtLargerPixelRatios) {
  // Keeps a child from starting children of its own.
  if (std::getenv("QUORVEX_TOOLBAR_CHILD_SCALE")) GTEST_SKIP() << "the child run";
  for (const char* scale : {"1.5", "2"}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // Between fork and exec the child does no more than set its environment; it must not use the
    // window system state copied from the parent.
    if (pid == 0) {
      setenv("QT_SCALE_FACTOR", scale, 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      setenv("QUORVEX_TOOLBAR_CHILD_SCALE", scale, 1);
      // Starts the running program again, with the filter narrowed to the one test meant for the
      // child.
      execl("/proc/self/exe", "toolbar-child", "--gtest_filter=ToolbarIconSets.ScaledChildRun", nullptr);
      // Reached only when exec fails. It leaves without the parent's exit handlers, and the
      // non-zero status makes the parent's check fail.
      _exit(127);
    }
    int status = 0;
    // Waits for one child before starting the next, so they do not run at the same time.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status means something only after a normal exit; a child killed by a signal fails
    // here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the run at ratio " << scale << " failed (its output is above)";
  }
}

TEST_F(ToolbarIconSets, ToggleButtonsFollowTheActiveSession) {
  // Set before any session exists, because recording belongs to the program and not to a document.
  MacroIsRecording = 1;
  TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);
  ASSERT_NE(s, nullptr);
  // Split mode 2 checks button 58 and leaves 57 unchecked.
  PaneStateOf(s).splitMode = 2;
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvFreezeHeader = 1;
  SessionLogLevelsOf(s).levelFilterCommand = Cmd_LogFilterErrorsOnly;
  G_SqlBarVisible = 1;
  UpdateToolbarToggleStates(s);
  auto checked = [](int id) { return Ui::IsToolbarButtonChecked(kMainWindow, id); };
  auto enabled = [](int id) { return Ui::IsToolbarButtonEnabled(kMainWindow, id); };
  EXPECT_FALSE(checked(57));
  EXPECT_TRUE(checked(58));
  EXPECT_TRUE(checked(44));
  EXPECT_TRUE(checked(101));
  EXPECT_TRUE(checked(91));
  EXPECT_FALSE(checked(94));
  EXPECT_TRUE(checked(123));
  // Button 135 depends on two things: table mode enables it, and the visible SQL bar checks it.
  EXPECT_TRUE(enabled(135));
  EXPECT_TRUE(checked(135)) << "checked while the SQL bar shows";
  EXPECT_FALSE(enabled(63)) << "no projection and no line filter";

  // G_SqlBarVisible is still 1 here, so this shows that leaving table mode is enough to clear both
  // the enabling and the check.
  TableModeOf(s).CsvTableMode = 0;
  UpdateToolbarToggleStates(s);
  EXPECT_FALSE(enabled(135));
  EXPECT_FALSE(checked(135));
  EXPECT_FALSE(enabled(63));

  // Without a session the document toggles are cleared, not left as the last session had them.
  // Button 123 follows the global flag and stays checked until that is cleared.
  UpdateToolbarToggleStates(nullptr);
  for (int id : {43, 122, 57, 58, 44, 139, 101, 91, 94, 45, 135}) EXPECT_FALSE(checked(id)) << id;
  EXPECT_TRUE(checked(123)) << "the recording flag without a session";
  MacroIsRecording = 0;
  UpdateToolbarToggleStates(nullptr);
  EXPECT_FALSE(checked(123));
  DestroyEditorSession(s);
}

}  // namespace
