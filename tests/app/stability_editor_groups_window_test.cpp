// The stability suite's editor groups (find routes, sessions, highlighting, the overview rail and
// menu dispatch) beside the real main window, offscreen, with the preview's web view made: every
// check holds, the two preview-contract checks among them (they are skipped headless), and the
// preview view shows the log-styling probe's page without running its script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/web/ui_webview.h"
#include "selfcheck/stability/find/find_route_checks.h"
#include "selfcheck/stability/highlight/syntax_preview_checks.h"
#include "selfcheck/stability/overview_menu_checks.h"
#include "selfcheck/stability/sessions/session_checks.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "tests/support/window/main_window_fixture.h"
#include "tabular/tabular_slots.h"
#include "tests/support/test_env.h"
#include "view/highlight/grammar_files.h"
#include "view/preview/markdown_render.h"
#include "view/wiring/view_slots.h"

namespace {

constexpr int kPreviewGadget = 19;

class StabilityEditorGroupsWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    savedFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(QUORVEX_SOURCE_DIR);  // its data/grammars: none lie beside the test
    ResetGrammarsForTests();
    G_ViewWindowSlots.ensurePreviewWebView();
  }
  void TearDown() override {
    std::filesystem::current_path(savedFolder_);
    ResetGrammarsForTests();
    MainWindowFixture::TearDown();
  }
  std::filesystem::path savedFolder_;
};

TEST_F(StabilityEditorGroupsWindow, EveryCheckHoldsWithThePreviewView) {
  // What the highlighting group looks for before its two preview-contract checks.
  ASSERT_TRUE(G_HasMainEditorCanvasSlot && G_HasMainEditorCanvasSlot());
  ASSERT_EQ(G_SessionHooks.previewGadgetNumber(), kPreviewGadget);
  StabilitySuiteRun run;
  run.session = Session(u"", 0);
  run.tab = &tab_;
  run.scratchFolder = QuorvexTest::TestDir();
  std::vector<std::string> points;
  run.checkpoint = [&](const std::string& line) { points.push_back(line); };
  RunFindRouteChecks(run);
  RunSessionChecks(run);
  RunSyntaxPreviewChecks(run);
  RunScrollOverviewChecks(run);
  RunMenuDispatchChecks(run);
  EXPECT_EQ(run.failureText, "");
  EXPECT_EQ(run.ok, 1);
  EXPECT_EQ(run.scrollbarOverviewFlag, 1);
  EXPECT_EQ(points.size(), 7u);
  EXPECT_EQ(G_SessionList, std::vector<EditorSession*>{run.session});
  EXPECT_EQ(tab_.activeSession, run.session);
}

// A preview view that is not in safe mode, or a renderer that passes the probe's HTML through
// with its handler live, would follow the handler's navigation.
TEST_F(StabilityEditorGroupsWindow, ThePreviewRunsNoScriptOfTheLogStylingProbe) {
  ASSERT_TRUE(Ui::IsGadget(kPreviewGadget));
  const std::string moved = QuorvexTest::TestDir() + "/moved.html";
  std::ofstream(moved) << "<p>moved</p>";
  const std::string markdown = "* **XSS:** <img src=\"x\" onerror=\"location.href='file://" + moved + "'\">";
  const std::string page = QuorvexTest::TestDir() + "/log_style_case.html";
  std::ofstream(page) << Preview_RenderHtml(markdown.data(), int64_t(markdown.size()), "");
  Ui::SetWebViewUrl(kPreviewGadget, std::u16string(page.begin(), page.end()));
  int loaded = -1;
  for (int i = 0; i < 600 && loaded < 0; ++i) {
    if (Ui::WaitWindowEvent(100) == Ui::Ev_Gadget && Ui::EventGadget() == kPreviewGadget &&
        Ui::EventType() == Ui::TypeChange)
      loaded = static_cast<int>(Ui::EventData());
  }
  ASSERT_EQ(loaded, 1);
  for (int i = 0; i < 5; ++i) Ui::WaitWindowEvent(100);
  const std::u16string url = Ui::GetWebViewUrl(kPreviewGadget);
  EXPECT_NE(url.find(u"log_style_case.html"), std::u16string::npos);
  EXPECT_EQ(url.find(u"moved.html"), std::u16string::npos) << "the page's script ran";
}

}  // namespace
