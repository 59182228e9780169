// The results panel on a real main window (offscreen): the list shows the rows of the active
// set, Enter on a match row opens its tab at the match, Space on a file row toggles it, and the
// panel's buttons and filter field act on the model.
#include "search/ui/search_panel_window.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "search/editor/results/find_all.h"
#include "shell/window/control_numbers.h"
#include "shell/window/main_window.h"
#include "shell/window/panel_visibility.h"
#include "core/document/document_hooks.h"
#include "view/wiring/view_hooks.h"
#include "tests/search/editor/search_fixture.h"
#include "view/state/caret_state.h"

namespace {

using SearchTest::SearchFixture;

class PanelWindow : public SearchFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    SearchFixture::SetUp();
    saved_ = AppConfig;
    ConfigSetDefaults();
    ASSERT_NE(OpenMainWindow(kMainWindowWidth, kMainWindowHeight), 0);
    CreateSqlBar();  // the results panel comes with it
    RegisterViewHooks();  // selections and carets
    RegisterSearchPanelHooks();
    RegisterSearchPanelWindow();
    InstallSearchPanelControls();
    G_SearchShellSlots.setResultsPanelVisible = [](EditorSession* s, int visible) { SetResultsPanelVisible(s, visible); };
    G_SearchShellSlots.resultsPanelVisible = [] { return G_ResultsPanelVisible; };
  }
  void TearDown() override {
    Ui::CloseWindow(kMainWindow);
    G_ResultsPanelVisible = 0;
    AppConfig = saved_;
    Pump();
    G_SessionHooks = SessionHooks{};
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    SearchFixture::TearDown();
  }
  static void Pump() {
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
    }
  }
  ConfigState saved_;
};

TEST_F(PanelWindow, EnterOpensAMatchAndSpaceTogglesAFile) {
  EditorSession* a = Tab(u"alpha needle");
  EditorSession* b = Tab(u"one\nneedle two\nneedle three");
  Activate(a);
  Find(a, u"needle");
  G_FindScope = kFindInAllTabs;
  ASSERT_EQ(FindAllMatches(a, 1), 1);
  SearchFixture::Pump();
  ASSERT_EQ(G_SearchResults.size(), 3u);
  EXPECT_EQ(G_ResultsPanelVisible, 1);
  EXPECT_TRUE(Ui::IsGadgetVisible(Gadget_ResultsPanel));
  EXPECT_EQ(Ui::VirtualListRowCount(Gadget_SearchResultsList), 5);
  EXPECT_EQ(Ui::GetGadgetText(Gadget_ResultsHeader), u"3 matches in 2 files");
  // Row 4 is the second match of tab 2: Enter opens that tab with the match selected.
  Ui::SetGadgetState(Gadget_SearchResultsList, 4);
  Ui::SimulateKey(kMainWindow, Gadget_SearchResultsList, Ui::VK_Return);
  Pump();
  EXPECT_EQ(tab_.activeSession, b);
  EXPECT_EQ(GetSelectionStart(b), 15);
  EXPECT_EQ(GetSelectionEnd(b), 21);
  // Space on the file row of tab 2 collapses it; on a match row it does nothing here.
  Ui::SetGadgetState(Gadget_SearchResultsList, 2);
  Ui::SimulateKey(kMainWindow, Gadget_SearchResultsList, Ui::VK_Space);
  Pump();
  EXPECT_EQ(Ui::VirtualListRowCount(Gadget_SearchResultsList), 3);
  EXPECT_EQ(SearchPanel_FormatRowText(-1, 2, 0).substr(0, 4), u"[+] ");
  // The filter field and the buttons.
  Ui::SetGadgetText(Gadget_ResultsFilter, u"alpha");
  Pump();
  EXPECT_EQ(Ui::VirtualListRowCount(Gadget_SearchResultsList), 2);
  Ui::SetGadgetText(Gadget_ResultsFilter, u"");
  Ui::SimulateMouse(Gadget_ResultsExpand, Ui::Mouse_Click, 5, 5);
  Pump();
  EXPECT_EQ(Ui::VirtualListRowCount(Gadget_SearchResultsList), 5);
  if (const char* shot = std::getenv("QUORVEX_PANEL_SCREENSHOT")) {
    Ui::ShowWindow(kMainWindow);
    Pump();
    const int image = Ui::GrabWindowImage(kMainWindow, Ui::Any);
    Ui::SaveImagePng(image, Utf8ToUtf16(shot));
    Ui::FreeImage(image);
  }
  Ui::SimulateMouse(Gadget_ResultsClear, Ui::Mouse_Click, 5, 5);
  Pump();
  EXPECT_EQ(Ui::VirtualListRowCount(Gadget_SearchResultsList), 0);
  EXPECT_EQ(G_ResultsPanelVisible, 0);
}

}  // namespace
