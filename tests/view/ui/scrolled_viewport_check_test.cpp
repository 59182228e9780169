// The scrolled-viewport check on the offscreen editor canvas: its six subcases pass with the
// view's painters, the edit queue and the tab switch in place; without a window it opens its own.
#include "selfcheck/view/scrolled_viewport_check.h"

#include "core/document/document_hooks.h"
#include "core/document/search_result_open.h"
#include "view/editing/edit_queue.h"
#include "shell/startup/session_registry.h"
#include "tests/view/ui/canvas_paint_fixture.h"
#include "view/chrome/tab_strip.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_hooks.h"

namespace {

class ScrolledViewportCheck : public CanvasPaint {
 protected:
  void SetUp() override {
    CanvasPaint::SetUp();
    RegisterViewHooks();  // the text area's width, as at start-up
    RegisterEditorSessionHooks();
    G_ViewShellSlots.setActiveSession = [](EditorSession* s, TabContext* t) { SetActiveSession(s, t); };
    EditQueue_Clear();
    RegisterEditQueue();
  }
  void TearDown() override {
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
    EditQueue_Clear();
    G_ViewSearchSlots = ViewSearchSlots{};
    G_ViewShellSlots = ViewShellSlots{};
    G_BackgroundStepSlots = BackgroundStepSlots{};
    G_SessionManagerHooks = SessionManagerHooks{};
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    Document_Core::G_SearchResultHooks = Document_Core::SearchResultHooks{};
    G_BackgroundStepSlots = BackgroundStepSlots{};
    CanvasPaint::TearDown();
  }
};

TEST_F(ScrolledViewportCheck, EverySubcasePassesOnTheCanvas) {
  std::string failures;
  EXPECT_EQ(CheckScrolledViewportIntegrity(&failures), 1) << failures;
  EXPECT_EQ(failures, "");
  EXPECT_EQ(G_VisibleRows, 20);  // put back
}

TEST_F(ScrolledViewportCheck, WithoutAWindowItOpensAHiddenOneAndClosesIt) {
  Ui::CloseWindow(kEditorMainWindow);
  ASSERT_FALSE(Ui::IsWindow(kEditorMainWindow));
  std::string failures;
  EXPECT_EQ(CheckScrolledViewportIntegrity(&failures), 1) << failures;
  EXPECT_EQ(failures, "");
  EXPECT_FALSE(Ui::IsWindow(kEditorMainWindow));  // what it opened is gone
}

}  // namespace
