// The preview's web view: made once on the main window in safe mode, and the answer to a followed
// link (local files open in the preview; anything else is only offered to the desktop).
#include <gtest/gtest.h>

#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "view/ui/preview_window.h"
#include "view/wiring/view_slots.h"

namespace {

TEST(PreviewWindow, TheWebViewIsMadeOnceAndLinksElsewhereAreOnlyOffered) {
  ASSERT_TRUE(Ui::EnsureGuiContext());
  EnsurePreviewWebView();
  EXPECT_FALSE(Ui::IsGadget(19)) << "no main window yet";
  ASSERT_EQ(Ui::OpenWindow(1, 0, 0, 800, 600, u"Main", Ui::Window_Invisible), 1);
  int layouts = 0;
  G_ViewShellSlots.layoutMainWindow = [&layouts](EditorSession*) { ++layouts; };
  EnsurePreviewWebView();
  ASSERT_TRUE(Ui::IsGadget(19));
  EXPECT_FALSE(Ui::IsGadgetVisible(19));
  EnsurePreviewWebView();
  EXPECT_EQ(layouts, 1) << "made once";

  std::vector<Ui::RequesterCall> asked;
  Ui::SetRequesterHook([&asked](const Ui::RequesterCall& call) {
    asked.push_back(call);
    Ui::RequesterAnswer a;
    a.answer = Ui::Answer_No;
    return a;
  });
  EXPECT_TRUE(AllowPreviewNavigation(u"file:///tmp/other.md"));
  EXPECT_TRUE(AllowPreviewNavigation(u"FILE:///tmp/x.html#a"));
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(AllowPreviewNavigation(u"https://example.com/"));
  EXPECT_FALSE(AllowPreviewNavigation(u"javascript:alert(1)"));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].flags & Ui::Msg_YesNo, Ui::Msg_YesNo);
  EXPECT_NE(asked[0].text.find(u"https://example.com/"), std::u16string::npos);

  Ui::SetRequesterHook(nullptr);
  G_ViewShellSlots = ViewShellSlots{};
  Ui::CloseWindow(1);
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
  }
}

}  // namespace
