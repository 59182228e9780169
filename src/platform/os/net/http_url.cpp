// The HTTP address splitter; see http_url.h.
#include "platform/os/net/http_url.h"

namespace {

// The port number of `text`, or 0 when it is not a whole number from 1 to 65535.
int PortNumber(std::string_view text) {
  // At most five digits keep value at or below 99999, far from int overflow. "0" comes out as 0
  // and so counts as invalid too.
  if (text.empty() || text.size() > 5) return 0;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value <= 65535 ? value : 0;
}

}  // namespace

int PlatformHttpParseUrl(std::string_view url, std::string* host, std::string* path, int* port, int* secure) {
  int defaultPort = 0;
  int isSecure = 0;
  if (url.starts_with("https://")) {
    defaultPort = 443;
    isSecure = 1;
    url.remove_prefix(8);
  } else if (url.starts_with("http://")) {
    defaultPort = 80;
    url.remove_prefix(7);
  } else {
    return 0;
  }
  const size_t slash = url.find('/');
  std::string_view authority = url.substr(0, slash);
  const std::string_view pathText = slash == std::string_view::npos ? std::string_view("/") : url.substr(slash);

  size_t colon = std::string_view::npos;
  if (authority.starts_with('[')) {
    const size_t close = authority.find(']');
    // In "[::1]:8080" the search starts after the bracket at index 4, so it finds the colon at 5
    // and passes over those inside the literal.
    if (close != std::string_view::npos) colon = authority.find(':', close + 1);
  } else {
    colon = authority.find(':');
  }
  int portNumber = defaultPort;
  if (colon != std::string_view::npos) {
    const int explicitPort = PortNumber(authority.substr(colon + 1));
    if (explicitPort > 0) {
      portNumber = explicitPort;
      // Cut only once the port has proved valid: "h:8080" gives "h" and 8080, while "h:0" stays
      // whole and keeps the scheme's default port.
      authority = authority.substr(0, colon);
    }
  }
  // Tested after the port is cut off, so that ":80" fails as well.
  if (authority.empty()) return 0;
  if (host) *host = std::string(authority);
  if (path) *path = std::string(pathText);
  if (port) *port = portNumber;
  if (secure) *secure = isSecure;
  return 1;
}
