// The URL splitter's cases; see url_parse_cases.h.
#include "selfcheck/text/url_parse_cases.h"

#include <iterator>

#include "core/text/text_utf.h"
#include "platform/os/net/http_url.h"
#include "shell/help/product_links.h"

namespace {

// Which fields a mismatch line names besides host and port.
enum ExtraFields { kNoExtra = 0, kPath = 1, kSecure = 2 };

// All four result fields are compared for every case. `extra` is a bit mask that only decides
// which further fields a mismatch line prints.
struct UrlCase {
  std::string url;
  std::string host;
  int port;
  std::string path;
  int secure;
  int extra;
};

// The update-check address's host, as the splitter would return it.
std::string UpdateCheckHost() {
  std::string host;
  // Only the host is wanted here, so the path, port and secure outputs are passed as null.
  PlatformHttpParseUrl(Utf16ToUtf8(kUpdateCheckUrl), &host, nullptr, nullptr, nullptr);
  return host;
}

}  // namespace

int RunHttpUrlParseCases(std::string* failures) {
  // Worked out before the table because the sixth case uses it twice, inside the address and as
  // the expected host. That case therefore follows kUpdateCheckUrl when the constant changes.
  const std::string updateHost = UpdateCheckHost();
  const UrlCase cases[] = {
      {"http://localhost:1234/v1", "localhost", 1234, "/v1", 0, kPath},
      {"https://api.example.com/v2", "api.example.com", 443, "/v2", 1, kNoExtra},
      {"http://192.168.1.10:8080/api", "192.168.1.10", 8080, "/api", 0, kNoExtra},
      {"https://gateway:9443/path", "gateway", 9443, "/path", 1, kSecure},
      {"http://localhost:1234", "localhost", 1234, "/", 0, kPath},
      {"https://" + updateHost + "/version.json", updateHost, 443, "/version.json", 1, kNoExtra},
      {"http://[::1]:1234/v1", "[::1]", 1234, "/v1", 0, kNoExtra},
      {"http://[::1]/v1", "[::1]", 80, "/v1", 0, kNoExtra},
  };
  int allPassed = 1;
  std::string text;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const UrlCase& c = cases[i];
    // Case numbers in the report count from 1, so index 5 is printed as "Case 6". Inserting a row
    // renumbers the ones after it.
    const std::string number = std::to_string(i + 1);
    std::string host, path;
    int port = 0, secure = 0;
    if (!PlatformHttpParseUrl(c.url, &host, &path, &port, &secure)) {
      allPassed = 0;
      text += "PlatformHttpParseUrl: Case " + number + " failed to parse\r\n";
      // After a refused address there is nothing to compare, so the case ends with this one line
      // and the next one still runs.
      continue;
    }
    if (host == c.host && path == c.path && port == c.port && secure == c.secure) continue;
    allPassed = 0;
    text += "PlatformHttpParseUrl: Case " + number + " mismatch (" + c.url + "): host=" + host +
            " port=" + std::to_string(port);
    if (c.extra & kPath) text += " path=" + path;
    if (c.extra & kSecure) text += " secure=" + std::to_string(secure);
    text += "\r\n";
  }
  // The refused addresses stand outside the table, whose eight rows all have to parse. Here a
  // nonzero result is the failure, and no outputs are requested.
  if (PlatformHttpParseUrl("ftp://files.example.com/file", nullptr, nullptr, nullptr, nullptr)) {
    allPassed = 0;
    text += "PlatformHttpParseUrl: Case 9 (ftp://) should have failed\r\n";
  }
  if (PlatformHttpParseUrl("", nullptr, nullptr, nullptr, nullptr)) {
    allPassed = 0;
    text += "PlatformHttpParseUrl: Case 9 (empty) should have failed\r\n";
  }
  // Assigned, not appended: text from an earlier run is replaced, and a full pass leaves the
  // string empty.
  if (failures) *failures = text;
  return allPassed;
}
