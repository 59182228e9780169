// The HTTP address splitter: schemes, default and explicit ports, IPv6 literals, paths and the
// addresses it must refuse.
#include "platform/os/net/http_url.h"

#include <gtest/gtest.h>

namespace {

// One accepted URL and the parts it must split into; secure is 1 for https and 0 for http, and a
// URL without a usable port gets 443 or 80 to match.
struct Split {
  const char* url;
  const char* host;
  int port;
  const char* path;
  int secure;
};

TEST(HttpUrl, SplitsHostPortPathAndScheme) {
  const Split cases[] = {
      {"http://localhost:1234/v1", "localhost", 1234, "/v1", 0},
      {"https://api.example.com/v2", "api.example.com", 443, "/v2", 1},
      {"https://gateway:9443/path", "gateway", 9443, "/path", 1},
      {"http://localhost:1234", "localhost", 1234, "/", 0},
      {"http://[::1]:1234/v1", "[::1]", 1234, "/v1", 0},
      {"http://[::1]/v1", "[::1]", 80, "/v1", 0},
      {"http://host/a/b?q=1:2", "host", 80, "/a/b?q=1:2", 0},  // a colon in the path is no port
      {"http://host:abc/x", "host:abc", 80, "/x", 0},          // not a number: stays in the host
      {"http://host:0/x", "host:0", 80, "/x", 0},
      {"http://host:70000/x", "host:70000", 80, "/x", 0},      // beyond the port range
      {"http://host:/x", "host:", 80, "/x", 0},
  };
  for (const Split& c : cases) {
    SCOPED_TRACE(c.url);
    std::string host, path;
    // No row expects -1, so a call that reports success without writing port or secure fails the
    // comparisons below.
    int port = -1, secure = -1;
    ASSERT_EQ(PlatformHttpParseUrl(c.url, &host, &path, &port, &secure), 1);
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(secure, c.secure);
  }
}

TEST(HttpUrl, RefusesOtherSchemesAndEmptyHostsWithoutTouchingTheOutputs) {
  for (const char* url : {"", "ftp://example.com/file", "HTTP://example.com/", "Https://example.com/", "http://",
                          "https:///path", "http://:8080/x", "example.com/v1"}) {
    SCOPED_TRACE(url);
    // Marker values that no parse of these URLs would give: a splitter that wrote one part before
    // refusing the rest would show here.
    std::string host = "keep", path = "keep";
    int port = 7, secure = 7;
    EXPECT_EQ(PlatformHttpParseUrl(url, &host, &path, &port, &secure), 0);
    EXPECT_EQ(host, "keep");
    EXPECT_EQ(path, "keep");
    EXPECT_EQ(port, 7);
    EXPECT_EQ(secure, 7);
  }
}

TEST(HttpUrl, WritesOnlyTheOutputsItIsGiven) {
  int port = 0;
  // Null host, path and secure pointers are skipped, and the explicit port is still found although
  // no path follows it.
  EXPECT_EQ(PlatformHttpParseUrl("https://example.com:8443", nullptr, nullptr, &port, nullptr), 1);
  EXPECT_EQ(port, 8443);
}

}  // namespace
