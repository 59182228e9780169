// The update check: version comparison, the box each reply ends in, and one whole check against
// a version document served on 127.0.0.1 (a second check meanwhile is ignored).
#include "shell/help/update_check.h"

#include <gtest/gtest.h>

#include <atomic>

#include "core/text/text_utf.h"
#include "core/work/main_thread_calls.h"
#include "core/work/worker_registry.h"
#include "platform/os/net/curl_library.h"
#include "platform/os/net/http_exchange.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_requesters.h"
#include "shell/assistant/http_request.h"
#include "tests/support/loopback_server.h"
#include "tests/support/test_env.h"

namespace {

// Calls CompareUpdateVersion directly and expects 1, 0 or -1. The parts compare as numbers, so
// 1.10.0 beats 1.2.0 because 10 is more than 2, though as text "10" sorts before "2". A fourth
// part and trailing letters are ignored, a missing part counts as 0 (1.2 equals 1.2.0), and a part
// without digits reads as 0, so x.y.z equals 0.0.0.
TEST(UpdateVersions, CompareThreeNumericParts) {
  const struct {
    const char16_t *a, *b;
    int order;
  } cases[] = {
      {u"1.2.1", u"1.2.0", 1},  {u"1.10.0", u"1.2.0", 1}, {u"2.0.0", u"1.2.0", 1}, {u"1.1.9", u"1.2.0", -1},
      {u"1.2.0.5", u"1.2.0", 0}, {u"1.2", u"1.2.0", 0},    {u"1.2.0", u"1.2.0", 0}, {u"1.2.0beta", u"1.2.0", 0},
      {u"x.y.z", u"0.0.0", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CompareUpdateVersion(c.a, c.b), c.order) << Utf16ToUtf8(c.a);
}

// UpdateCheckOutcome takes the reply text and the transport's outcome, so no network is needed
// here. The expected texts hold the running version 1.2.0 and have to change when the program's
// version does.
TEST(UpdateOutcome, EachReplyEndsInItsBox) {
  const HttpRequestOutcome ok;
  auto text = [&](const std::u16string& reply) { return UpdateCheckOutcome(reply, ok).text; };
  const std::u16string latest = u"You are running the latest version of Quorvex.\nVersion: 1.2.0";
  EXPECT_EQ(text(u"{\"version\":\"1.2.0\"}"), latest);
  EXPECT_EQ(text(u"{\"version\":\"1.1.9\"}"), latest);
  EXPECT_EQ(text(u"{\"version\":\"1.2.0.5\"}"), latest);
  // rfind(prefix, 0) == 0 means "starts with", so the address that follows this prefix is not
  // compared.
  const std::u16string unexpected = u"The server returned an unexpected response.\nPlease check for updates manually at ";
  EXPECT_EQ(text(u"{\"version\":\"1.30\"}").rfind(unexpected, 0), 0u) << "four characters are too few";
  EXPECT_EQ(text(u"<html>error</html>").rfind(unexpected, 0), 0u);
  // Valid JSON is not enough: the version has to be a string, and a number gives the same box as a
  // web page does.
  EXPECT_EQ(text(u"{\"version\":130}").rfind(unexpected, 0), 0u);

  const UpdateCheckMessage newer =
      UpdateCheckOutcome(u"{\"version\":\"1.10.0\",\"release_date\":\"2026-12-01\",\"download_url\":\"https://d/x\"}", ok);
  EXPECT_EQ(newer.title, u"Quorvex - Update Available");
  EXPECT_EQ(newer.flags, Ui::Msg_YesNo | Ui::Msg_IconInfo);
  EXPECT_EQ(newer.text, u"A new version of Quorvex is available!\n\nCurrent version:  1.2.0\nNew version:      1.10.0"
                        u"\nRelease date:     2026-12-01\n\nWould you like to open the download page?");
  EXPECT_EQ(newer.openOnYes, u"https://d/x");
  // An ftp address is not taken for opening; the usual download page stands in for it.
  const UpdateCheckMessage bare = UpdateCheckOutcome(u"{\"version\":\"2.0.0\",\"release_date\":\"\",\"download_url\":\"ftp://x\"}", ok);
  EXPECT_EQ(bare.text.find(u"Release date"), std::u16string::npos) << "an empty date drops its line";
  EXPECT_EQ(bare.openOnYes, u"https://quorvex.dev/download/");

  const std::u16string failed = u"Failed to check for updates.\nPlease check your internet connection and try again.";
  // A reply of blanks counts as a failed check, not as an unexpected response, even though the
  // transport reported success.
  EXPECT_EQ(text(u"  \n"), failed);
  HttpRequestOutcome notFound;
  notFound.status = 404;
  notFound.error = u"HTTP 404";
  EXPECT_EQ(UpdateCheckOutcome(u"{\"version\":\"9.9.9\"}", notFound).text, failed) << "an error page is no document";
}

TEST(UpdateCheck, RunsOnAWorkerAndShowsItsBoxOnce) {
  HttpResetShutdownForTest();
  if (!Curl_IsLoaded()) GTEST_SKIP() << "libcurl is not available here";
  // Port 0 lets the system pick a free port, which the script prints. The flush matters:
  // serve_forever does not return, so a buffered line could stay unseen.
  const char server[] = R"PY(
import http.server, sys
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        body = b'{"version": "1.3.0", "release_date": "soon"}'
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
srv = http.server.HTTPServer(("127.0.0.1", 0), H)
print(srv.server_address[1], flush=True)
srv.serve_forever()
)PY";
  QuorvexTest::LoopbackServer http;
  if (!http.Start(QuorvexTest::TestDir(), server, {})) GTEST_SKIP() << "python3 could not serve";
  ASSERT_TRUE(Ui::EnsureGuiContext());
  MainThreadCalls::SetMainThread();
  // The port is known only once the server has started, so the address is set here, ahead of the
  // first check.
  G_UpdateCheckUrl = Utf8ToUtf16("http://127.0.0.1:" + std::to_string(http.port()) + "/version.json");
  std::vector<Ui::RequesterCall> boxes;
  // The hook answers No in place of a user, so the download page is not opened. It holds a
  // reference to boxes and is removed before that goes out of scope.
  Ui::SetRequesterHook([&](const Ui::RequesterCall& call) {
    boxes.push_back(call);
    Ui::RequesterAnswer a;
    a.answer = Ui::Answer_No;
    return a;
  });
  CheckForUpdates();
  CheckForUpdates();  // ignored: one runs
  MainThreadCalls::ServiceUntil([] { return UpdateCheckRunning() == 0; });
  while (ReapFinishedWorkers() > 0) MainThreadCalls::Service();
  Ui::SetRequesterHook(nullptr);
  G_UpdateCheckUrl.clear();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, u"Quorvex - Update Available");
  // The date is shown as the text it came as; "soon" is not parsed.
  EXPECT_NE(boxes[0].text.find(u"New version:      1.3.0\nRelease date:     soon"), std::u16string::npos);
}

}  // namespace
