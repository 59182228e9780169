// The web view: HTML in, script results out, load events through the queue.
#include "platform/ui/web/ui_webview.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

// The accented title has to survive the way into the page and back out through the script's
// answer.
TEST_F(UiTest, AWebViewLoadsHtmlAndRunsScript) {
  ASSERT_EQ(Ui::WebViewGadget(19, {1, -1, 0, 0, 300, 200}), 19);
  Ui::SetWebViewHtml(19, u"<html><head><title>Préview</title></head><body><h1 id='a'>Hi</h1></body></html>");
  int loaded = -1;
  // Up to 600 waits of 100 ms, about a minute, ended by the view's first change event. If none
  // comes, loaded keeps its -1 and the assertion below fails.
  for (int i = 0; i < 600 && loaded < 0; ++i) {
    // The wait must come first in the condition: the event getters describe the event it has just
    // taken.
    if (Ui::WaitWindowEvent(100) == Ui::Ev_Gadget && Ui::EventGadget() == 19 && Ui::EventType() == Ui::TypeChange)
      loaded = static_cast<int>(Ui::EventData());
  }
  ASSERT_EQ(loaded, 1);
  std::u16string result;
  bool done = false;
  // The answer comes through a callback, not a return value, so the loop below keeps taking events
  // until done is set. Both locals are captured by reference.
  Ui::RunWebViewScript(19, u"document.title + '/' + document.getElementById('a').textContent",
                       [&](const std::u16string& r) {
                         result = r;
                         done = true;
                       });
  for (int i = 0; i < 600 && !done; ++i) Ui::WaitWindowEvent(100);
  ASSERT_TRUE(done);
  EXPECT_EQ(result, u"Préview/Hi");
}

}  // namespace

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/test_env.h"

namespace {

// A page in safe mode: its script does not run and its http image is never requested (a local
// listener sees no connection), while file: pages still load.
TEST_F(UiTest, SafeModeRunsNoPageScriptAndRequestsNothingRemote) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  // Zeroed, so the port is 0 and bind lets the system choose a free one; getsockname then reads it
  // back for the page's image address.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  // A listening socket completes connections without an accept, so even one unanswered request
  // would show up in the poll below.
  ASSERT_EQ(::listen(listener, 4), 0);
  const std::string port = std::to_string(ntohs(addr.sin_port));
  const std::string page = QuorvexTest::TestDir() + "/page.html";
  const std::string moved = QuorvexTest::TestDir() + "/moved.html";
  // The redirect's target really exists, so a script that ran would change the view's address.
  // Both streams are temporaries, closed and written out before the view loads anything.
  std::ofstream(moved) << "<p>moved</p>";
  std::ofstream(page) << "<html><body><script>location.href='file://" + moved + "';</script>"
                         "<img src='http://127.0.0.1:" + port + "/x.png'><p id='p'>text</p></body></html>";

  ASSERT_EQ(Ui::WebViewGadget(19, {1, -1, 0, 0, 300, 200}), 19);
  // Set before the address, so the first load already runs under it.
  Ui::SetWebViewSafeMode(19, true);
  Ui::SetWebViewUrl(19, std::u16string(page.begin(), page.end()));
  int loaded = -1;
  for (int i = 0; i < 600 && loaded < 0; ++i) {
    if (Ui::WaitWindowEvent(100) == Ui::Ev_Gadget && Ui::EventGadget() == 19 && Ui::EventType() == Ui::TypeChange)
      loaded = static_cast<int>(Ui::EventData());
  }
  ASSERT_EQ(loaded, 1);
  // The checks below look for things that did not happen, so a late redirect or image request
  // first gets up to half a second to show itself.
  for (int i = 0; i < 5; ++i) Ui::WaitWindowEvent(100);
  // With a timeout of 0 the poll only looks: 0 means no connection is waiting, 1 would mean one
  // is.
  pollfd p{listener, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "the http image was requested";
  ::close(listener);
  const std::u16string url = Ui::GetWebViewUrl(19);
  EXPECT_NE(url.find(u"page.html"), std::u16string::npos) << "the page's script ran";
  EXPECT_EQ(url.find(u"moved.html"), std::u16string::npos);
}

}  // namespace
