// Edit shortcuts reach the focused input field instead of the document.
#include "shell/commands/edit_shortcut_routing.h"

#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/bars/find_bar_sync.h"
#include "tests/shell/shell_fixture.h"
#include "tabular/state/table_state.h"

namespace {

// The fixture opens window 1 with one gadget for each focus case: string field 3, canvas 17, and
// editor 89 inside container 88. Each test focuses a gadget, calls the router with a command, and
// reads the answer: 1 when the field took the command, 0 when it was left alone.
class EditRoutingTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // A fatal failure here also skips the test body, so no test runs against gadgets that have no
    // window.
    ASSERT_EQ(Ui::OpenWindow(1, 0, 0, 600, 400, u"Quorvex", 0), 1);
    Ui::StringGadget(3, Ui::Place{1, -1, 0, 0, 200, 24}, u"abc");
    Ui::CanvasGadget(17, Ui::Place{1, -1, 0, 40, 300, 200}, Ui::Canvas_Keyboard);
    Ui::ContainerGadget(88, Ui::Place{1, -1, 0, 250, 500, 32});
    // The second value of Place names the parent, so container 88 has to exist before this line;
    // gadgets placed straight on the window pass -1.
    Ui::EditorGadget(89, Ui::Place{1, 88, 0, 0, 300, 24});
    Ui::FlushToolkit();
  }
  void TearDown() override {
    Ui::CloseWindow(1);
    ShellFixture::TearDown();
  }
};

TEST_F(EditRoutingTest, PasteInTheFindFieldLeavesTheDocument) {
  EditorSession* s = NewTab();
  int documentPastes = 0;
  // The handler stands in for the document: a count still at 0 afterwards shows that the command
  // never got through to it.
  RegisterCommandHandler(Cmd_Paste, {[&](EditorSession*, int) { return ++documentPastes; }});
  Ui::SetClipboardText(u"XYZ");
  Ui::SetActiveGadget(3);
  Ui::FlushToolkit();
  ASSERT_EQ(Ui::GetActiveGadget(), 3);
  // With "abc" selected, the paste replaces the text; with a bare caret the result would be a mix
  // of "abc" and "XYZ".
  Ui::GadgetEditRequest(3, Ui::EditRequest_SelectAll);
  EXPECT_EQ(RouteEditShortcutToFocusedField(Cmd_Paste), 1);
  EXPECT_EQ(Ui::GetGadgetText(3), u"XYZ");
  EXPECT_EQ(documentPastes, 0);
  EXPECT_EQ(RouteEditShortcutToFocusedField(Cmd_Undo), 1);  // the field's own undo
  EXPECT_EQ(Ui::GetGadgetText(3), u"abc");
  // Field 3 still has the focus, so this 0 comes from the command and not from the gadget.
  EXPECT_EQ(RouteEditShortcutToFocusedField(Cmd_Find), 0);   // not an edit shortcut
  (void)s;
}

TEST_F(EditRoutingTest, SelectAllInTheResultsFilterSelectsTheFilterText) {
  EditorSession* s = NewTab();
  int documentSelectAlls = 0;
  RegisterCommandHandler(Cmd_SelectAll, {[&](EditorSession*, int) { return ++documentSelectAlls; }});
  Ui::StringGadget(95, Ui::Place{1, -1, 220, 0, 150, 24}, u"ERROR");
  Ui::SetActiveGadget(95);
  Ui::FlushToolkit();
  EXPECT_EQ(RouteEditShortcutToFocusedField(Cmd_SelectAll), 1);
  // The selection is not read directly. Copying it and finding the whole of "ERROR" on the
  // clipboard proves what SelectAll covered.
  EXPECT_EQ(RouteEditShortcutToFocusedField(Cmd_Copy), 1);
  EXPECT_EQ(Ui::GetClipboardText(), u"ERROR");
  EXPECT_EQ(documentSelectAlls, 0);
  (void)s;
}

TEST_F(EditRoutingTest, TheCanvasLeavesTheShortcutToTheDocument) {
  Ui::SetActiveGadget(17);
  Ui::FlushToolkit();
  EXPECT_EQ(RouteEditShortcutToFocusedField(Cmd_Undo), 0);
  EXPECT_EQ(RouteEditShortcutToFocusedField(Cmd_Paste), 0);
}

TEST_F(EditRoutingTest, AMultiLinePasteIntoTheSqlFieldIsOneLine) {
  int recolored = 0;
  G_CommandServices.recolorSqlBar = [&](int) { ++recolored; };
  // The text holds both kinds of line break and ends with one: each inner break becomes a single
  // space, and the last one leaves nothing behind.
  Ui::SetClipboardText(u"SELECT *\r\nFROM data\nWHERE a > 1\n");
  Ui::SetActiveGadget(89);
  Ui::FlushToolkit();
  EXPECT_EQ(RouteEditShortcutToFocusedField(Cmd_Paste), 1);
  EXPECT_EQ(Ui::GetGadgetText(89), u"SELECT * FROM data WHERE a > 1");
  // One paste gives one recolouring, although the pasted text had three line breaks.
  EXPECT_EQ(recolored, 1);
  // Breaks at either end vanish and the run of two between a and b shrinks to one space.
  EXPECT_EQ(FlattenToOneLine(u"\n\na\r\n\r\nb\n"), u"a b");
}

TEST_F(EditRoutingTest, SelectAllInTheCellEditor) {
  EditorSession* s = NewTab();
  Ui::StringGadget(300, Ui::Place{1, -1, 0, 300, 100, 24}, u"cell text");
  // Gadget 300 is not one of the fixture's fields; these two values tell the session that it is
  // the open cell editor.
  TableModeOf(s).CsvEditModeActive = 1;
  TableModeOf(s).CsvEditGadgetID = 300;
  Ui::SetActiveGadget(300);
  Ui::FlushToolkit();
  EXPECT_EQ(RouteEditShortcutToFocusedField(Cmd_SelectAll), 1);
  EXPECT_EQ(RouteEditShortcutToFocusedField(Cmd_Cut), 1);  // cut what was selected
  EXPECT_EQ(Ui::GetGadgetText(300), u"");
  EXPECT_EQ(Ui::GetClipboardText(), u"cell text");
}

}  // namespace
