// The HTTP client against a small server the test starts on 127.0.0.1 (python3's http.server on
// a port the kernel picks; an https twin with a self-signed certificate made by openssl).
#include "platform/os/net/http_exchange.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/os/net/curl_library.h"
#include "tests/support/loopback_server.h"
#include "tests/support/test_env.h"
#include "generated/program_version_number.h"

namespace {

using QuorvexTest::LoopbackServer;

// Answers by path: /echo returns what it received, /status/N answers status N, /big 20 MiB,
// /hang nothing for 30 s, /redirect a 302 to /echo. Prints its port once listening.
const char kServer[] = R"PY(
import http.server, json, socketserver, ssl, sys, time
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def reply(self, code, body, extra=()):
        self.send_response(code)
        for k, v in extra: self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def handle_any(self):
        n = int(self.headers.get("Content-Length") or 0)
        data = self.rfile.read(n) if n else b""
        if self.path.startswith("/status/"):
            self.reply(int(self.path[8:]), b'{"error":"no such model"}')
        elif self.path == "/big":
            self.reply(200, b"x" * (20 << 20))
        elif self.path == "/hang":
            time.sleep(30)
        elif self.path == "/redirect":
            self.reply(302, b"moved", [("Location", "/echo")])
        else:
            out = {"method": self.command, "path": self.path, "body": data.decode("utf-8"),
                   "headers": {k.lower(): v for k, v in self.headers.items()}}
            self.reply(200, json.dumps(out).encode())
    do_GET = do_POST = do_PUT = handle_any
class S(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
srv = S(("127.0.0.1", 0), H)
if len(sys.argv) > 2:
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(sys.argv[1], sys.argv[2])
    srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
print(srv.server_address[1], flush=True)
srv.serve_forever()
)PY";

// Runs each test against its own loopback server and skips it when libcurl or python3 is not
// there. The shutdown state is shared by the process and stays set once HttpAbortAllForShutdown
// was called, so it is reset before and after each test; without the second reset, tests that do
// not use this fixture would be refused too.
class HttpClient : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpResetShutdownForTest();
    if (!Curl_IsLoaded()) GTEST_SKIP() << "libcurl is not available here";
    if (!server_.Start(QuorvexTest::TestDir(), kServer, {})) GTEST_SKIP() << "python3's http.server could not start";
  }
  void TearDown() override { HttpResetShutdownForTest(); }
  std::string Url(const std::string& host, const std::string& path) const {
    return "http://" + host + ":" + std::to_string(server_.port()) + path;
  }
  // The default of 5 s is well below the 30 s that /hang sleeps, so a client that waits in vain
  // ends by its own time-out.
  HttpReply Get(const std::string& path, int64_t timeoutMs = 5000) {
    HttpExchangeRequest r;
    r.url = Url("127.0.0.1", path);
    r.timeoutMs = timeoutMs;
    return HttpExchange(r);
  }
  LoopbackServer server_;
};

TEST_F(HttpClient, PostsBodyAndHeadersAndReadsTheReply) {
  HttpExchangeRequest r;
  r.method = "POST";
  r.url = Url("LocalHost", "/v1/chat/completions");
  // A bearer key over plain http is accepted here because the host is this machine;
  // KeyNeverGoesOverPlainHttpToAnotherHost covers the refusal.
  r.headers = "Content-Type: application/json\r\nAuthorization: Bearer k-123\r\n";
  r.body = R"({"stream":false,"text":"héllo"})";
  const HttpReply reply = HttpExchange(r);
  ASSERT_TRUE(reply.Ok()) << reply.error;
  EXPECT_EQ(reply.status, 200);
  EXPECT_NE(reply.body.find(R"("method": "POST")"), std::string::npos) << reply.body;
  EXPECT_NE(reply.body.find(R"("path": "/v1/chat/completions")"), std::string::npos);
  EXPECT_NE(reply.body.find(R"("body": "{\"stream\":false,\"text\":\"h\u00e9llo\"}")"), std::string::npos)
      << reply.body;
  // The server turns header names into lower case before it echoes them, so these searches do too.
  EXPECT_NE(reply.body.find(R"("authorization": "Bearer k-123")"), std::string::npos);
  // Three adjacent literals, the middle one the version macro, join into one string to search for.
  EXPECT_NE(reply.body.find(R"("user-agent": "Quorvex/)" QUORVEX_VERSION R"(")"), std::string::npos);
  EXPECT_NE(reply.body.find(R"("host": "127.0.0.1:)"), std::string::npos);  // LocalHost went to 127.0.0.1
  // libcurl can add an "Expect: 100-continue" header to a POST of its own accord; the echo would
  // show its name.
  EXPECT_EQ(reply.body.find("expect"), std::string::npos);
}

TEST_F(HttpClient, StatusOutsideTwoHundredsIsAFailureThatKeepsTheBody) {
  const HttpReply notFound = Get("/status/404");
  EXPECT_EQ(notFound.status, 404);
  EXPECT_EQ(notFound.error, "HTTP 404");
  EXPECT_EQ(notFound.body, R"({"error":"no such model"})");
  // A client that followed the redirect would report 200 and the JSON of /echo.
  const HttpReply moved = Get("/redirect");  // never followed
  EXPECT_EQ(moved.status, 302);
  EXPECT_EQ(moved.error, "HTTP 302");
  EXPECT_EQ(moved.body, "moved");
}

TEST_F(HttpClient, RefusesOversizedRepliesAndCutsSilentServersAtTheTimeOut) {
  // The server sends 20 MiB, above the limit of 8 MiB. The part already received is dropped, not
  // handed over as a cut reply.
  const HttpReply big = Get("/big");
  EXPECT_EQ(big.error, "the reply is larger than 8 MiB");
  EXPECT_EQ(big.body, "");
  const HttpReply silent = Get("/hang", 300);
  EXPECT_EQ(silent.error, "no reply within 300 ms");
  // The status stays 0 because no status line ever arrived.
  EXPECT_EQ(silent.status, 0);
}

TEST_F(HttpClient, CancelAndShutdownStopARunningTransfer) {
  std::atomic<int> cancel{0};
  HttpExchangeRequest r;
  r.url = Url("127.0.0.1", "/hang");
  // Far longer than the 200 ms after which the threads below act, so the time-out cannot be what
  // ends either transfer.
  r.timeoutMs = 20000;
  r.cancel = &cancel;
  std::thread stopper([&] {
    usleep(200 * 1000);
    cancel.store(1);
  });
  const HttpReply canceled = HttpExchange(r);
  // The thread must be joined before it goes out of scope, or its destructor ends the program; it
  // also writes to cancel, a local variable.
  stopper.join();
  EXPECT_EQ(canceled.error, "the request was canceled");

  // The flag still holds 1 and would stop the next transfer by itself, so it is detached to leave
  // the shutdown as the only cause.
  r.cancel = nullptr;
  std::thread ender([] {
    usleep(200 * 1000);
    HttpAbortAllForShutdown();
  });
  const HttpReply ended = HttpExchange(r);
  ender.join();
  EXPECT_EQ(ended.error, "the program is ending");
  EXPECT_FALSE(Get("/echo").Ok());  // nothing starts once the program is ending
}

TEST_F(HttpClient, KeyNeverGoesOverPlainHttpToAnotherHost) {
  HttpExchangeRequest r;
  r.method = "POST";
  r.url = "http://192.0.2.1:9/v1/chat/completions";  // a documentation address: nothing must go there
  r.headers = "Authorization: Bearer secret-key\r\n";
  // Kept short so that the test would not wait long if a request were sent after all.
  r.timeoutMs = 200;
  const HttpReply reply = HttpExchange(r);
  EXPECT_EQ(reply.error,
            "The API key is sent only over https or to this machine; http://192.0.2.1:9/v1/chat/completions is "
            "plain http.");
  // The message quotes the address, but must not carry the key into a log or onto the screen.
  EXPECT_EQ(reply.error.find("secret-key"), std::string::npos);
  // Letter case does not matter for the name, any address that starts with 127 counts, and the
  // IPv6 loopback is written in brackets, as in a URL.
  for (const char* host : {"localhost", "LOCALHOST", "127.0.0.1", "127.1.2.3", "[::1]"}) EXPECT_TRUE(HttpIsLoopbackHost(host)) << host;
  for (const char* host : {"localhost.example.com", "128.0.0.1", "127.0.0.1.example.com", "::1", "10.0.0.1"})
    EXPECT_FALSE(HttpIsLoopbackHost(host)) << host;
}

TEST_F(HttpClient, RefusesMalformedRequestsWithoutSending) {
  struct Bad {
    const char* method;
    // A string and not a pointer, because Url returns a temporary that would be gone before the
    // loop reads it.
    std::string url;
    const char* headers;
  };
  // Each row breaks one rule: a scheme other than http or https, a space in the path, a line break
  // in the address, a user name before the host, a header line ended by a bare \n, a method in
  // lower case, and a method with a space. The rows built with Url point at the running server, so
  // their failure cannot be put down to an unreachable host.
  const Bad cases[] = {
      {"GET", "ftp://127.0.0.1/x", ""},
      {"GET", Url("127.0.0.1", "/a b"), ""},
      {"GET", Url("127.0.0.1", "/a\r\nX: y"), ""},
      {"GET", "http://user@127.0.0.1/x", ""},
      {"GET", Url("127.0.0.1", "/echo"), "X-One: 1\r\nX-Two: 2\nX-Three: 3\r\n"},
      {"get", Url("127.0.0.1", "/echo"), ""},
      {"GE T", Url("127.0.0.1", "/echo"), ""},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.url + " " + c.method + " " + c.headers);
    HttpExchangeRequest r;
    r.method = c.method;
    r.url = c.url;
    r.headers = c.headers;
    const HttpReply reply = HttpExchange(r);
    EXPECT_FALSE(reply.Ok());
    EXPECT_EQ(reply.status, 0);
  }
}

TEST(HttpClientAlone, RefusedPortFailsAtOnceAsUnreachable) {
  if (!Curl_IsLoaded()) GTEST_SKIP() << "libcurl is not available here";
  // A port that was just free: bind, read the port, close.
  int port = 0;
  {
    // The inner scope ends the probe before the request is made, while its port number lives on
    // outside.
    LoopbackServer probe;
    if (!probe.Start(QuorvexTest::TestDir(), kServer, {})) GTEST_SKIP() << "python3's http.server could not start";
    port = probe.port();
  }
  HttpExchangeRequest r;
  r.url = "http://localhost:" + std::to_string(port) + "/v1/models";
  r.timeoutMs = 20000;
  const HttpReply reply = HttpExchange(r);
  // A refused connection is marked apart from other failures, so a caller can tell "nobody listens
  // there" from an HTTP error, which carries a status.
  EXPECT_EQ(reply.unreachable, 1) << reply.error;
  EXPECT_FALSE(reply.error.empty());
  EXPECT_EQ(reply.status, 0);
}

TEST(HttpClientAlone, RefusesASelfSignedServer) {
  if (!Curl_IsLoaded()) GTEST_SKIP() << "libcurl is not available here";
  const std::string dir = QuorvexTest::TestDir();
  // The certificate is signed with its own key, so no authority vouches for it. -nodes leaves the
  // key without a passphrase, which the server would otherwise have to ask for.
  const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout '" + dir +
                          "/key.pem' -out '" + dir + "/cert.pem' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "openssl could not make a certificate";
  LoopbackServer server;
  // The two extra arguments make the script wrap its socket in TLS, and their order matters: it
  // reads the certificate first, then the key. With an empty list, as in the other tests, it
  // speaks plain http.
  if (!server.Start(dir, kServer, {dir + "/cert.pem", dir + "/key.pem"})) GTEST_SKIP() << "the https server could not start";
  HttpExchangeRequest r;
  r.url = "https://127.0.0.1:" + std::to_string(server.port()) + "/echo";
  const HttpReply reply = HttpExchange(r);
  // Only the beginning is compared, since the detail after the colon can differ.
  EXPECT_TRUE(reply.error.starts_with("the server's certificate could not be verified: ")) << reply.error;
  // The address is loopback, yet the certificate is still checked, and nothing of a reply is
  // passed on.
  EXPECT_EQ(reply.body, "");
}

}  // namespace
