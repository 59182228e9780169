// The value inspector window offscreen: the value it explains (CSV cell, selection, caret
// line), the headless answer, the tabs and buttons it shows, the copies, Esc and the close box,
// and that the program goes on while it is open (other events routed, the main window blocked
// and given back).
#include <gtest/gtest.h>

#include <vector>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/gadgets/ui_tree.h"
#include "platform/ui/windows/ui_windows.h"
#include "search/ui/value_inspector_window.h"
#include "search/inspect/value_inspector.h"
#include "view/state/caret_state.h"

namespace {

const char16_t kJwt[] =
    u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkFubiIsImF1ZCI6WyJhIiwiYiJdLCJleHAiOj"
    u"E3OTQ2ODEwMDB9.sig_abc";

// Every gadget of a window whose kind is `kind`, in number order.
std::vector<int> GadgetsOf(int window, int kind) {
  std::vector<int> out;
  for (int g = 1 << 20; g < (1 << 20) + 200000; ++g)
    if (Ui::IsGadget(g) && Ui::GadgetWindow(g) == window && Ui::GadgetKindOf(g) == kind) out.push_back(g);
  return out;
}

int ButtonLabelled(int window, const std::u16string& label) {
  for (int g : GadgetsOf(window, Ui::Gadget_Button))
    if (Ui::GetGadgetText(g) == label) return g;
  return -1;
}

class InspectorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    G_ActiveTab = &tab_;
    session_ = CreateEditorSession(&tab_);
    tab_.activeSession = session_;
  }
  void TearDown() override {
    G_InspectorOpenedForTest = nullptr;
    G_InspectorWindowSlots = InspectorWindowSlots{};
    DestroyEditorSession(session_);
    G_ActiveTab = nullptr;
    if (Ui::IsWindow(1)) Ui::CloseWindow(1);
    if (Ui::HasGuiContext()) Ui::ClearClipboard();
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
    }
  }
  void Text(const std::u16string& text) { Document_Core::InsertText(session_->text, 0, text); }
  void OpenMain() {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    ASSERT_EQ(Ui::OpenWindow(1, 0, 0, 900, 700, u"Main", 0), 1);
    Ui::ShowWindow(1);
  }
  TabContext tab_;
  EditorSession* session_ = nullptr;
};

TEST_F(InspectorWindow, ChoosesTheCellTheSelectionOrTheCaretLine) {
  Text(u"name,,Country\r\nAnn, x ,de\r\n");
  InspectorResult where;
  CaretOf(session_).caretLine = 1;
  EXPECT_EQ(ChooseInspectorValue(session_, where), u"Ann, x ,de");
  EXPECT_EQ(where.csvCell, 0);
  EXPECT_EQ(where.row, -1);
  CaretOf(session_).selectionAnchor = 2;
  CaretOf(session_).selectionActive = 0;
  CaretOf(session_).hasStreamSelection = 1;
  EXPECT_EQ(ChooseInspectorValue(session_, where), u"na");
  TableModeOf(session_).CsvTableMode = 1;
  TableModeOf(session_).CsvCursorRow = 1;
  TableModeOf(session_).CsvCursorColumn = 1;
  EXPECT_EQ(ChooseInspectorValue(session_, where), u" x ");
  EXPECT_EQ(where.csvCell, 1);
  EXPECT_EQ(where.row, 1);
  EXPECT_EQ(where.column, 1);
  EXPECT_EQ(where.columnName, u"Column 2");  // under an empty header
  TableModeOf(session_).CsvCursorRow = 0;
  TableModeOf(session_).CsvCursorColumn = 2;
  EXPECT_EQ(ChooseInspectorValue(session_, where), u"Country");
  EXPECT_EQ(where.columnName, u"Country");   // the header row names itself
}

TEST_F(InspectorWindow, WithoutAMainWindowItAnswersAfterTheAnalysis) {
  Text(u"  4869  ");
  int opened = 0;
  G_InspectorOpenedForTest = [&](int) { ++opened; };
  EXPECT_EQ(ShowSmartValueInspector(session_), 1);
  EXPECT_EQ(ShowSmartValueInspector(nullptr), 0);
  EXPECT_EQ(opened, 0);
}

TEST_F(InspectorWindow, ShowsATokenAndClosesOnEsc) {
  OpenMain();
  Text(u"x\n  " + std::u16string(kJwt) + u"  \n");
  CaretOf(session_).caretLine = 1;
  int seen = 0;
  G_InspectorOpenedForTest = [&](int window) {
    ++seen;
    Ui::SimulateKey(window, -1, Ui::VK_Escape);  // queued: handled once the checks below are done
    EXPECT_EQ(Ui::GetWindowTitle(window), u"Smart Value Inspector (Text Selection)");
    EXPECT_EQ(Ui::WindowWidth(window), 560);
    EXPECT_EQ(Ui::WindowHeight(window), 480);
    EXPECT_FALSE(Ui::IsWindowEnabled(1));
    const std::vector<int> panels = GadgetsOf(window, Ui::Gadget_Panel);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(Ui::CountGadgetItems(panels[0]), 6);
    EXPECT_EQ(Ui::GetGadgetItemText(panels[0], 1), u"JWT Claims");
    EXPECT_EQ(Ui::GetGadgetState(panels[0]), kInspectorClaims);
    const std::vector<int> lists = GadgetsOf(window, Ui::Gadget_VirtualList);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(Ui::VirtualListRowCount(lists[0]), 4);
    const std::vector<int> trees = GadgetsOf(window, Ui::Gadget_Tree);
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(Ui::TreeItemText(trees[0], 0), u"payload { }");
    EXPECT_EQ(Ui::TreeItemText(trees[0], 1), u"sub: \"1234567890\"");
    EXPECT_EQ(Ui::TreeItemDepth(trees[0], 1), 1);
    EXPECT_NE(ButtonLabelled(window, u"Close (Esc)"), -1);
  };
  EXPECT_EQ(ShowSmartValueInspector(session_), 1);
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(Ui::IsWindowEnabled(1));
}

TEST_F(InspectorWindow, CopiesStayOpenAndTheCloseBoxEnds) {
  OpenMain();
  Text(u"a%20b");
  int inspector = -1;
  G_InspectorOpenedForTest = [&](int window) {
    inspector = window;
    EXPECT_EQ(Ui::GetGadgetState(GadgetsOf(window, Ui::Gadget_Panel)[0]), kInspectorDecoded);
    const int raw = ButtonLabelled(window, u"Copy Raw Value");
    const int decoded = ButtonLabelled(window, u"Copy Decoded Value");
    EXPECT_NE(raw, -1);
    Ui::SimulateMouse(decoded, Ui::Mouse_Click, 5, 5);
    Ui::PostEvent(0x1F001, 1, 0, 7);  // a check point in the queue, after the click
  };
  int routed = 0;
  G_InspectorWindowSlots.routeOtherEvent = [&](const Ui::UiEvent& e) {
    if (e.kind != 0x1F001) return;
    ++routed;
    EXPECT_EQ(Ui::GetClipboardText(), u"a b");
    // Still open: copy the raw value too, then ask to close.
    Ui::SimulateMouse(ButtonLabelled(inspector, u"Copy Raw Value"), Ui::Mouse_Click, 5, 5);
    Ui::SimulateCloseRequest(inspector);
  };
  EXPECT_EQ(ShowSmartValueInspector(session_), 1);
  EXPECT_EQ(routed, 1);
  EXPECT_EQ(Ui::GetClipboardText(), u"a%20b");
}

TEST_F(InspectorWindow, TheMainWindowsCloseRequestEndsItAndWaitsItsTurn) {
  OpenMain();
  Text(u"{\"k\":[1,2,3]}");
  G_InspectorOpenedForTest = [&](int window) {
    Ui::SimulateCloseRequest(1);
    const std::vector<int> panels = GadgetsOf(window, Ui::Gadget_Panel), trees = GadgetsOf(window, Ui::Gadget_Tree);
    ASSERT_EQ(panels.size(), 1u);
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(Ui::GetGadgetState(panels[0]), kInspectorJsonTree);
    EXPECT_EQ(Ui::CountTreeItems(trees[0]), 5);
    EXPECT_EQ(Ui::TreeItemText(trees[0], 1), u"k [ 3 items ]");
  };
  EXPECT_EQ(ShowSmartValueInspector(session_), 1);
  int closes = 0;
  for (int kind; (kind = Ui::WaitWindowEvent(0)) != Ui::Ev_None;)
    if (kind == Ui::Ev_CloseWindow && Ui::EventWindow() == 1) ++closes;
  EXPECT_EQ(closes, 1);
}

}  // namespace
