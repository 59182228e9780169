// The command palette: fuzzy scores, the candidate list, ranking and the 100-item cap, the
// panel's geometry, the list's selection, hover and wheel, and the palette on the main window
// offscreen (typing reaches it through the main loop; the list is painted with a scroll bar).
#include "shell/palette/command_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/document/settings_record.h"
#include "platform/ui/ui_context.h"
#include "scripting/runs/script_files.h"
#include "scripting/runs/script_runs.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_table.h"
#include "shell/window/control_numbers.h"
#include "shell/startup/main_loop.h"
#include "shell/bars/main_toolbar.h"
#include "shell/window/main_window.h"
#include "shell/window/main_window_slots.h"
#include "shell/palette/palette_list.h"
#include "view/paint/draw_list.h"
#include "tests/support/test_env.h"

namespace {

// The width is 65 percent of the window, kept from 460 to 900 and then cut to what the window
// allows. A 1000 wide window gives 650 and x = (1000 - 650) / 2 = 175; at 2000 the 1300 is cut to
// 900, so x is 550. In a 200 wide window the panel is wider than the window, and x stays at 0
// instead of going negative.
TEST(CommandPaletteGeometry, KeepsThePanelBetweenItsBoundsAndCentred) {
  const struct {
    int w, h, x, y, width, height;
  } cases[] = {
      {283, 700, 11, 44, 260, 360},    // narrow: never below 260 wide
      {1000, 700, 175, 44, 650, 360},  // 65 percent
      {2000, 900, 550, 44, 900, 360},  // at most 900
      {600, 300, 70, 44, 460, 216},    // at least 460, the height what is left
      {600, 150, 70, 44, 460, 142},    // at least 180, but inside the window
      {200, 90, 0, 44, 260, 100},      // never below 100 high
  };
  for (const auto& c : cases) {
    const PaletteGeometry g = CommandPaletteGeometry(c.w, c.h, 0);
    EXPECT_EQ(g.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(g.y, c.y) << c.w << "x" << c.h;
    EXPECT_EQ(g.width, c.width) << c.w << "x" << c.h;
    EXPECT_EQ(g.height, c.height) << c.w << "x" << c.h;
  }
  // The third argument pushes the panel down: 44 + 30 = 74.
  EXPECT_EQ(CommandPaletteGeometry(1000, 700, 30).y, 74);
}

// A large value is in raw units, 120 to a notch, so 240 is two notches; a small one such as 2 is
// already a count of notches, and both give -6. The sign flips, because a positive turn moves the
// list towards its start.
TEST(PaletteWheelRows, CountsRawUnitsOrNotchesThreeRowsEach) {
  EXPECT_EQ(PaletteWheelRows(120), -3);
  EXPECT_EQ(PaletteWheelRows(240), -6);
  EXPECT_EQ(PaletteWheelRows(-120), 3);
  EXPECT_EQ(PaletteWheelRows(-1), 3);
  EXPECT_EQ(PaletteWheelRows(2), -6);
  EXPECT_EQ(PaletteWheelRows(0), 0);
}

// Runs the palette on a real main window of 1000 by 700 that is drawn offscreen. The palette's
// state lives in globals, so they are put back to their start values both before and after each
// test.
class CommandPalette : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    saved_ = AppConfig;
    ConfigSetDefaults();
    Reset();
    ClearCommandTable();
    dir_ = QuorvexTest::TestDir();
    // Scripts are looked for under the test's own folder, so the rows do not depend on what the
    // user has installed.
    SetScriptFolders(dir_ + "/Scripts", dir_ + "/none");
    ASSERT_NE(OpenMainWindow(1000, 700), 0);
    CreateSqlBar();
    Ui::ShowWindow(kMainWindow);
    Ui::ProcessPendingEvents();
  }
  void TearDown() override {
    Ui::CloseWindow(kMainWindow);
    Reset();
    ClearCommandTable();
    G_MainMenuBar = 0;
    G_ToolbarHeightCache = 0;
    AppConfig = saved_;
    // Drains the events still queued, or the next test's main loop would receive them.
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
    }
  }
  // Empties the slots, the script list and the palette's lists together. For the selection and the
  // hover, -1 means none, since 0 is the first row.
  static void Reset() {
    G_CommandServices = CommandServiceSlots{};
    G_MainWindowSlots = MainWindowSlots{};
    G_MainLoopSlots = MainLoopSlots{};
    SetScriptFolders("", "");
    G_UserScripts.clear();
    G_PaletteEntries.clear();
    G_PaletteItemIds.clear();
    G_PaletteItemLabels.clear();
    G_PaletteItemShortcuts.clear();
    G_PaletteItemCount = G_PaletteTop = 0;
    G_PaletteSelected = G_PaletteHover = -1;
    G_PaletteVisible = 0;
  }
  // n entries that all match "x", labelled so that their order is known.
  static void FakeEntries(int n) {
    G_PaletteEntries.clear();
    for (int i = 0; i < n; ++i) {
      // Item 0 is "xa", 25 is "xz", 26 is "xza" and 52 is "xzza". A longer label sorts after the
      // shorter ones, so label order is the same as index order.
      const std::u16string label = u"x" + std::u16string(size_t(i / 26), u'z') + char16_t(u'a' + i % 26);
      G_PaletteEntries.push_back({int64_t(200 + i), label, u"", label});
    }
  }
  ConfigState saved_;
  std::string dir_;
};

// Builds the candidate list straight from the command table and the script folder, without opening
// the palette.
TEST_F(CommandPalette, TheCandidatesAreThePaletteCommandsThenTheFirst51Scripts) {
  RegisterCommands();
  for (int64_t id : {0, 22, 30, 601}) EXPECT_EQ(IsPaletteCommand(id), 0) << id;
  EXPECT_EQ(IsPaletteCommand(Cmd_Save), 1);
  const std::string scripts = GetScriptsFolder();
  // Writes tool52.js down to tool00.js. Sorted by name, the first 51 are tool00 to tool50, so
  // tool51 and tool52 get no row.
  for (int i = 0; i < 53; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "tool%02d.js", 52 - i);  // written out of order: listed by name
    std::ofstream(scripts + name) << "// " << i << "\n";
  }
  BuildScriptCommandList();
  int scriptRows = 0;
  // Points into G_PaletteEntries, so it stays valid only while that vector is not changed.
  const PaletteEntry* save = nullptr;
  for (const PaletteEntry& e : G_PaletteEntries) {
    EXPECT_NE(e.id, Cmd_Exit);
    EXPECT_NE(e.id, Cmd_CommandPalette);
    // A script row is known by three things together: its label's prefix, an empty shortcut and an
    // id in the script range.
    if (e.label.rfind(u"Script: ", 0) == 0 && e.shortcut.empty() && e.id >= Cmd_FirstScript) ++scriptRows;
    if (e.id == Cmd_Save) save = &e;
  }
  EXPECT_EQ(scriptRows, 51) << "scripts beyond the 51st get no row";
  EXPECT_EQ(G_PaletteEntries.back().label, u"Script: tool50.js");
  EXPECT_EQ(G_PaletteEntries.back().id, Cmd_LastScript);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->label, u"File: Save");
  EXPECT_EQ(save->shortcut, u"Ctrl+S");
  // The search text is the label and the shortcut in lower case with a space between, which is how
  // typing a shortcut finds its command.
  EXPECT_EQ(save->search, u"file: save ctrl+s");
}

// ShowCommandPalette fills the candidates itself from the command table, so the table has to be
// ready before the call.
TEST_F(CommandPalette, OpensWithEveryRunnableCommandAndFindsOneByItsShortcut) {
  RegisterCommands();
  CommandTable[5].enabled = 0;  // a disabled command is left out
  ShowCommandPalette();
  EXPECT_EQ(G_PaletteVisible, 1);
  EXPECT_TRUE(Ui::IsGadgetVisible(Gadget_PaletteContainer));
  EXPECT_EQ(Ui::GetActiveGadget(), int(Gadget_PaletteInput));
  EXPECT_EQ(G_PaletteItemCount, 100) << "every candidate matches the empty text; 100 are shown";
  // With the empty text no candidate scores above another, so the order comes from the labels
  // alone. Equal labels are allowed.
  for (size_t i = 1; i < G_PaletteItemLabels.size(); ++i) EXPECT_LE(G_PaletteItemLabels[i - 1], G_PaletteItemLabels[i]);
  for (int64_t id : G_PaletteItemIds) EXPECT_NE(id, Cmd_Print);

  // Typing goes through the main loop to the palette.
  Ui::SetActiveGadget(Gadget_PaletteInput);
  // One key event for each character, as a user would type them. They wait in the queue until the
  // MainLoopPass calls below deliver them.
  for (char16_t c : std::u16string(u"ctrl+s")) Ui::SimulateKey(kMainWindow, Gadget_PaletteInput, 0, std::u16string(1, c));
  while (MainLoopPass(0) != Ui::Ev_None) {
  }
  EXPECT_EQ(Ui::GetGadgetText(Gadget_PaletteInput), u"ctrl+s");
  ASSERT_GT(G_PaletteItemCount, 0);
  // Id 3 is Save and id 2 is Open. The typed characters must occur in the search text in their
  // order, and "file: save ctrl+s" has them all.
  EXPECT_NE(std::find(G_PaletteItemIds.begin(), G_PaletteItemIds.end(), 3), G_PaletteItemIds.end())
      << "Save, found by its shortcut text";
  EXPECT_EQ(std::find(G_PaletteItemIds.begin(), G_PaletteItemIds.end(), 2), G_PaletteItemIds.end())
      << "Open (Ctrl+O) has no s after its o";
  EXPECT_EQ(G_PaletteSelected, 0);

  // Without a match the selection has to be -1; row 0 would name an item that is not there.
  PopulateCommandPalette(u"qqqqzzzz");
  EXPECT_EQ(G_PaletteItemCount, 0);
  EXPECT_EQ(G_PaletteSelected, -1);

  G_PaletteVisible = 1;
  // With 1 the focus goes back to the editor canvas; hiding would otherwise leave it on an
  // invisible field.
  HideCommandPalette(1);
  EXPECT_EQ(G_PaletteVisible, 0);
  EXPECT_FALSE(Ui::IsGadgetVisible(Gadget_PaletteContainer));
  EXPECT_EQ(Ui::GetActiveGadget(), int(Gadget_EditorCanvas));
}

TEST_F(CommandPalette, RanksByScoreThenLabelAndCapsAt100WithAScrollBar) {
  ShowCommandPalette();
  // Replaced only after ShowCommandPalette, which builds its own candidates and would overwrite
  // these.
  G_PaletteEntries = {{200, u"b: open", u"", u"b: open"},
                      {201, u"a: open", u"", u"a: open"},
                      {202, u"open", u"", u"open"},
                      {203, u"close", u"", u"close"}};
  PopulateCommandPalette(u"op");
  // "open" begins with the typed text and scores best. "a: open" and "b: open" score the same, so
  // the label puts 201 before 200. "close" has an o but no p after it and is dropped.
  EXPECT_EQ(G_PaletteItemIds, (std::vector<int64_t>{202, 201, 200}));

  FakeEntries(150);
  PopulateCommandPalette(u"x");
  EXPECT_EQ(G_PaletteItemCount, 100);
  EXPECT_EQ(G_PaletteItemLabels[0], u"xa");
  // The list shows fewer rows than items: a thumb is drawn 6 pixels from the right at the top.
  const int list = Ui::GrabGadgetImage(Gadget_PaletteList, Ui::Any);
  ASSERT_GE(list, 0);
  const ThemeConfig& t = AppConfig.Theme;
  const int thumb = int(MixColors(t.CommandPaletteListBgColor, 52, t.CaretColor, 48));
  const int w = Ui::GadgetWidth(Gadget_PaletteList);
  // The grabbed image can have more pixels than the gadget has units, so the probe point is scaled
  // before the pixel is read.
  const double ratio = double(Ui::ImageWidth(list)) / w;
  // The mask drops the alpha byte, which the mixed theme colour is not compared on.
  EXPECT_EQ(Ui::GetImagePixel(list, int((w - 5) * ratio), int(10 * ratio)) & 0xFFFFFF, thumb);
  Ui::FreeImage(list);

  // The selection stops at both ends and stays in view; the wheel scrolls and clears the hover.
  const int64_t rows = PaletteVisibleRows();
  CommandPaletteMoveSelection(-1);
  EXPECT_EQ(G_PaletteSelected, 0);
  // 120 steps are more than the 99 there are, so the surplus ones must leave the selection on the
  // last item.
  for (int i = 0; i < 120; ++i) CommandPaletteMoveSelection(1);
  EXPECT_EQ(G_PaletteSelected, 99);
  // The last item then sits in the bottom visible row: with 10 visible rows the top would be 90.
  EXPECT_EQ(G_PaletteTop, 100 - rows);
  CommandPaletteHover(20, 5);
  // y = 5 lies in the first visible row, so the hovered index equals G_PaletteTop.
  EXPECT_EQ(G_PaletteHover, 100 - rows);
  ScrollCommandPalette(PaletteWheelRows(120));
  // One notch of 120 units is -3 rows, hence three less than before.
  EXPECT_EQ(G_PaletteTop, 100 - rows - 3);
  EXPECT_EQ(G_PaletteHover, -1);
  EXPECT_EQ(CommandPaletteClick(20, kPaletteRowHeight + 5), 1);
  // The click lands in the second visible row: top 100 - rows - 3, plus 1.
  EXPECT_EQ(G_PaletteSelected, 100 - rows - 2);
  EXPECT_EQ(CommandPaletteClick(-1, 5), 0) << "outside the list";
}

// Frees the container first and then calls the palette's operations. They must return quietly and
// leave the state as it was: hidden, no items and no selection.
TEST_F(CommandPalette, WithoutItsControlsEveryOperationIsANoOp) {
  Ui::FreeGadget(Gadget_PaletteContainer);
  ShowCommandPalette();
  EXPECT_EQ(G_PaletteVisible, 0);
  EXPECT_EQ(LayoutCommandPalette(), 1);
  FakeEntries(3);
  PopulateCommandPalette(u"x");
  // Three entries match "x", yet none is listed, because there is no list gadget to show them.
  EXPECT_EQ(G_PaletteItemCount, 0);
  CommandPaletteMoveSelection(1);
  EXPECT_EQ(G_PaletteSelected, -1);
}

}  // namespace
