// The web view: HTML in, script results out, load events through the queue.
#include "platform/ui/web/ui_webview.h"
#include "tests/ui/ui_fixture.h"

namespace {

TEST_F(UiTest, AWebViewLoadsHtmlAndRunsScript) {
  ASSERT_EQ(Ui::WebViewGadget(19, {1, -1, 0, 0, 300, 200}), 19);
  Ui::SetWebViewHtml(19, u"<html><head><title>Préview</title></head><body><h1 id='a'>Hi</h1></body></html>");
  int loaded = -1;
  // The load is reported by an event, so the queue must be pumped; the bound makes a load that
  // never reports fail the assertion below instead of hanging.
  for (int i = 0; i < 600 && loaded < 0; ++i) {
    if (Ui::WaitWindowEvent(100) == Ui::Ev_Gadget && Ui::EventGadget() == 19 && Ui::EventType() == Ui::TypeChange)
      loaded = static_cast<int>(Ui::EventData());
  }
  ASSERT_EQ(loaded, 1);
  std::u16string result;
  bool done = false;
  // The callback writes to locals by reference, so the test must wait for it before leaving.
  Ui::RunWebViewScript(19, u"document.title + '/' + document.getElementById('a').textContent",
                       [&](const std::u16string& r) {
                         result = r;
                         done = true;
                       });
  for (int i = 0; i < 600 && !done; ++i) Ui::WaitWindowEvent(100);
  ASSERT_TRUE(done);
  // The é shows that non-ASCII text survives both ways.
  EXPECT_EQ(result, u"Préview/Hi");
}

}  // namespace
