// The command palette's list rules, its ellipsis fitting and the command categories.
#include "shell/palette/palette_list.h"

#include <gtest/gtest.h>

#include "core/document/recent_files.h"
#include "core/document/settings_record.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/palette/command_palette.h"
#include "shell/window/control_numbers.h"
#include "view/wiring/view_settings.h"

namespace {

// Works on the list's globals and one canvas in an invisible window, without the main window or
// the palette's input field.
class PaletteList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    ASSERT_EQ(Ui::OpenWindow(41, 0, 0, 400, 300, u"Palette", Ui::Window_Invisible), 41);
    ASSERT_EQ(Ui::CanvasGadget(kPaletteListGadget, {41, -1, 0, 0, 300, 150}), kPaletteListGadget);  // 5 rows
    Reset();
  }
  void TearDown() override {
    Ui::CloseWindow(41);
    Reset();
    // Drops a background operation that a test left running when an assertion ended it early; it
    // would block commands in later tests.
    ClearBackgroundOpState();
  }
  static void Reset() {
    G_PaletteItemIds.clear();
    G_PaletteItemCount = 0;
    G_PaletteSelected = -1;
    G_PaletteTop = 0;
    G_PaletteHover = -1;
    G_PaletteVisible = 0;
  }
  // Sets the ids and the count together, since the list functions rely on both agreeing.
  static void Items(std::vector<int64_t> ids) {
    G_PaletteItemIds = std::move(ids);
    G_PaletteItemCount = int64_t(G_PaletteItemIds.size());
  }
};

// Covers the clamping and the scrolling, which work purely on the globals and the canvas height:
// 150 pixels at 30 a row are 5 rows.
TEST_F(PaletteList, StateStaysInRangeAndScrollsToTheSelection) {
  EXPECT_EQ(PaletteVisibleRows(), 5);
  Items({1, 2, 3});
  EXPECT_EQ(PaletteMaxTop(), 0);
  G_PaletteSelected = 7;
  G_PaletteTop = 4;
  G_PaletteHover = 3;
  ClampPaletteState();
  EXPECT_EQ(G_PaletteSelected, 2);
  EXPECT_EQ(G_PaletteTop, 0);
  // A selection past the end is pulled back to the last item, but a hover past the end is dropped,
  // as the mouse is over no item.
  EXPECT_EQ(G_PaletteHover, -1);

  Items({});
  G_PaletteSelected = 0;
  ClampPaletteState();
  EXPECT_EQ(G_PaletteSelected, -1);

  Items({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // 12 items less 5 visible rows leave 7 as the highest first row.
  EXPECT_EQ(PaletteMaxTop(), 7);
  G_PaletteSelected = 9;
  ScrollCommandPaletteToSelection();
  // The list moves no further than needed. Item 9 becomes the bottom row, so the top is 9 - 5 + 1
  // = 5; item 2 lies above that and becomes the top row itself.
  EXPECT_EQ(G_PaletteTop, 5);
  G_PaletteSelected = 2;
  ScrollCommandPaletteToSelection();
  EXPECT_EQ(G_PaletteTop, 2);
  G_PaletteTop = -3;
  ClampPaletteState();
  EXPECT_EQ(G_PaletteTop, 0);
}

// The index is the top row plus y / 30 rounded down: y = 149 gives 2 + 4 = 6. The right and bottom
// edges lie outside, so x = 300 and y = 150 miss.
TEST_F(PaletteList, HitTestCountsThirtyPixelRowsFromTheTop) {
  Items({1, 2, 3, 4, 5, 6, 7});
  G_PaletteTop = 2;
  EXPECT_EQ(CommandPaletteHitTest(10, 0), 2);
  EXPECT_EQ(CommandPaletteHitTest(10, 29), 2);
  EXPECT_EQ(CommandPaletteHitTest(10, 30), 3);
  EXPECT_EQ(CommandPaletteHitTest(10, 149), 6);
  EXPECT_EQ(CommandPaletteHitTest(-1, 10), -1);
  EXPECT_EQ(CommandPaletteHitTest(300, 10), -1);
  EXPECT_EQ(CommandPaletteHitTest(10, 150), -1);
  G_PaletteTop = 5;
  // y = 90 is the fourth row, which gives 5 + 3 = 8, but the last index is 6.
  EXPECT_EQ(CommandPaletteHitTest(10, 90), -1) << "past the last item";
  Ui::FreeGadget(kPaletteListGadget);
  EXPECT_EQ(CommandPaletteHitTest(10, 10), -1);
  // Without the gadget there is no height to divide, and the answer is one row, not zero.
  EXPECT_EQ(PaletteVisibleRows(), 1);
}

// Goes through the outcomes in order on one list: no selection, the palette's own command, a
// normal command, and then both kinds of command during a background operation.
TEST_F(PaletteList, RunningTheSelectionHidesThePaletteAndRunsOrCancels) {
  // The toggle that runs below changes the settings, so they are kept here and put back at the
  // end.
  const ConfigState config = AppConfig;
  G_ShowIndentGuides = 0;
  ASSERT_EQ(Ui::ContainerGadget(Gadget_PaletteContainer, {41, -1, 0, 0, 300, 200}), int(Gadget_PaletteContainer));
  G_PaletteVisible = 1;  // the palette is up
  TabContext tab;
  G_ActiveTab = &tab;

  Items({Cmd_CommandPalette, Cmd_ToggleIndentGuides, Cmd_Exit});
  EXPECT_EQ(RunPaletteSelection(nullptr), 0) << "no selection";
  G_PaletteSelected = 0;
  EXPECT_EQ(RunPaletteSelection(nullptr), 0) << "the palette never runs itself";
  EXPECT_EQ(G_PaletteVisible, 1) << "still shown";
  G_PaletteSelected = 1;
  EXPECT_EQ(RunPaletteSelection(nullptr), 1);
  EXPECT_EQ(G_ShowIndentGuides, 1) << "Toggle Indent Guides ran";
  EXPECT_EQ(G_PaletteVisible, 0) << "the palette was hidden first";

  const int64_t token = BeginBackgroundOp(kOpFind);
  EXPECT_EQ(RunPaletteSelection(nullptr), 0) << "other commands wait while an operation runs";
  // Still 1: a second toggle would have set it back to 0, so this shows the command really did not
  // run.
  EXPECT_EQ(G_ShowIndentGuides, 1);
  G_PaletteSelected = 2;
  int quit = 0;
  EXPECT_EQ(RunPaletteSelection(&quit), 1) << "Exit cancels instead of quitting";
  // The request goes to the active tab, which is why the test made one; quit stays 0, so the
  // caller's loop goes on.
  EXPECT_EQ(tab.cancelRequested.load(), 1);
  EXPECT_EQ(quit, 0);
  EndBackgroundOp(token);
  // tab is a local, so the global pointer must be cleared before it goes.
  G_ActiveTab = nullptr;
  G_ShowIndentGuides = 0;
  AppConfig = config;
  G_PreferencesDraft = config;
  Document_Core::G_ConfigDirty = 0;
}

TEST_F(PaletteList, EllipsisFitsTheRowOrGivesNothing) {
  ASSERT_NE(Ui::CreateImage(4101, 400, 40), -1);
  // Text can be measured only while a drawing is open, so the small image exists just to give
  // FitTextWithEllipsis a font to measure with.
  ASSERT_TRUE(Ui::StartDrawingImage(4101));
  Ui::DrawingFont(-1);
  const std::u16string text = u"Filter Column / Filter-as-you-type";
  const int full = Ui::TextWidth(text);
  EXPECT_EQ(FitTextWithEllipsis(text, full), text);
  // At the full width the text comes back whole; one pixel less is enough to force a cut.
  const std::u16string cut = FitTextWithEllipsis(text, full - 1);
  // Three dots and at least one character of the text.
  ASSERT_GE(cut.size(), 4u);
  EXPECT_EQ(cut.substr(cut.size() - 3), u"...");
  EXPECT_LE(Ui::TextWidth(cut), full - 1);
  EXPECT_EQ(text.substr(0, cut.size() - 3), cut.substr(0, cut.size() - 3));
  // The longest start that fits: one more character would not.
  EXPECT_GT(Ui::TextWidth(text.substr(0, cut.size() - 2) + u"..."), full - 1);
  // When even the dots do not fit, the result is empty rather than a part of them.
  EXPECT_EQ(FitTextWithEllipsis(text, Ui::TextWidth(u"...") - 1), u"");
  EXPECT_EQ(FitTextWithEllipsis(text, 0), u"");
  Ui::StopDrawing();
  Ui::FreeImage(4101);
}

// Ids that no rule claims fall through to "Command", as 0 and Preferences do. The script rule
// covers the range of script rows as well as Cmd_RunScript, so Cmd_FirstScript + 6 is a "Script"
// too.
TEST(CommandCategory, FirstMatchingRuleWins) {
  const struct {
    int64_t id;
    const char16_t* category;
  } cases[] = {{Cmd_CheckForUpdates, u"Help"}, {Cmd_New, u"File"},      {Cmd_Exit, u"File"},    {Cmd_Undo, u"Edit"},   {Cmd_TitleCase, u"Edit"},
               {Cmd_Find, u"Search"}, {Cmd_GoToLine, u"Search"}, {Cmd_ToggleBookmark, u"Bookmarks"}, {Cmd_NoWrap, u"View"}, {Cmd_MarkdownPreviewOnly, u"View"},
               {Cmd_NextFile, u"Window"}, {Cmd_PlayLastMacro, u"Tools"},   {Cmd_JsonOpenAsGrid, u"JSON"},   {Cmd_RunScript, u"Script"}, {Cmd_FirstScript + 6, u"Script"},
               {Cmd_About, u"Help"},  {Cmd_DocumentStart, u"Caret"},    {Cmd_ResetFontSize, u"Caret"},  {Cmd_Preferences, u"Command"}, {Cmd_HelpContents, u"Command"},
               {Cmd_DbBuilder, u"Command"}, {0, u"Command"}};
  for (const auto& k : cases) EXPECT_EQ(CommandCategoryName(k.id), k.category) << k.id;
}

}  // namespace
