// The text tools on the real main window, offscreen, reached by their keys and menu commands:
// Shift+F2 opens the value inspector on the caret line (a token opens on its JWT Claims tab) and
// Esc closes it; Ctrl+G asks for a line; Ctrl+F2 sets a bookmark and Alt+F2, Alt+Shift+F2 jump
// between them; the Edit commands change case and drop duplicate lines.
#include <gtest/gtest.h>

#include "core/buffer/undo/undo_history.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_requesters.h"
#include "search/ui/value_inspector_window.h"
#include "shell/commands/command_dispatcher.h"
#include "tests/support/window/main_window_fixture.h"
#include "search/state/find_marks_state.h"
#include "view/state/caret_state.h"

namespace {

using TextToolsWindow = QuorvexTest::MainWindowFixture;

const char16_t kJwt[] =
    u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkFubiIsImF1ZCI6WyJhIiwiYiJdLCJleHAiOj"
    u"E3OTQ2ODEwMDB9.sig_abc";

TEST_F(TextToolsWindow, ShiftF2OpensTheInspectorOnATokenAndEscClosesIt) {
  EditorSession* s = Session(u"first\n" + std::u16string(kJwt) + u"\n", 0);
  CaretOf(s).caretLine = 1;
  int shownTab = -1, open = 0;
  std::u16string title;
  G_InspectorOpenedForTest = [&](int window) {
    ++open;
    title = Ui::GetWindowTitle(window);
    for (int g = 1 << 20; g < (1 << 20) + 200000; ++g)
      if (Ui::IsGadget(g) && Ui::GadgetWindow(g) == window && Ui::GadgetKindOf(g) == Ui::Gadget_Panel)
        shownTab = int(Ui::GetGadgetState(g));
    Ui::SimulateKey(window, -1, Ui::VK_Escape);
  };
  Ui::SimulateKey(1, -1, Ui::KeyShift | (Ui::VK_F1 + 1));
  Pump();
  G_InspectorOpenedForTest = nullptr;
  EXPECT_EQ(open, 1);
  EXPECT_EQ(title, u"Smart Value Inspector (Text Selection)");
  EXPECT_EQ(shownTab, kInspectorClaims);
  EXPECT_TRUE(Ui::IsWindowEnabled(1));
}

TEST_F(TextToolsWindow, GotoLineBookmarksAndEditCommands) {
  EditorSession* s = Session(u"b\na\nb\nA\n\na\n", 0);
  GoToLine(4);
  EXPECT_EQ(CaretOf(s).caretLine, 3);
  FindMarksOf(s).bookmarks = {{1, 1}};
  CaretOf(s).caretLine = 5;
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | (Ui::VK_F1 + 1));  // Toggle Bookmark on line 6
  Pump();
  EXPECT_EQ(FindMarksOf(s).bookmarks.count(5), 1u);
  CaretOf(s).caretLine = 3;
  Ui::SimulateKey(1, -1, Ui::KeyAlt | (Ui::VK_F1 + 1));
  Pump();
  EXPECT_EQ(CaretOf(s).caretLine, 5);
  Ui::SimulateKey(1, -1, Ui::KeyAlt | Ui::KeyShift | (Ui::VK_F1 + 1));
  Pump();
  EXPECT_EQ(CaretOf(s).caretLine, 1);
  EXPECT_EQ(ExecuteCommand(Cmd_RemoveDuplicateLines, nullptr), 1);
  EXPECT_EQ(Document_Core::GetText(s->text, 0, Document_Core::GetLength(s->text)), u"b\na\nA\n\n");
  CaretOf(s).selectionAnchor = 0;
  CaretOf(s).selectionActive = 3;
  CaretOf(s).hasStreamSelection = 1;
  EXPECT_EQ(ExecuteCommand(Cmd_Uppercase, nullptr), 1);
  EXPECT_EQ(Document_Core::GetText(s->text, 0, Document_Core::GetLength(s->text)), u"B\nA\nA\n\n");
}

}  // namespace
