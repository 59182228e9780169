// The HTTP client over libcurl; see http_exchange.h.
#include "platform/os/net/http_exchange.h"

#include <curl/curl.h>

#include "platform/os/net/curl_library.h"
#include "platform/os/net/http_url.h"
#include "generated/program_version_number.h"

namespace {

// Carries out one blocking request through libcurl's easy interface and turns the outcome into a
// reply or a worded failure. HttpExchange checks address, method, headers and credentials first,
// then loads the library and sets up a handle for this one call. While curl_easy_perform runs,
// curl calls back into Collect and Progress, which share one Transfer. This flag is shared by all
// exchanges: once set, it stops running transfers through Progress and turns later ones away.
std::atomic<int> g_shutdown{0};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return out;
}

// A host curl may be given as is: a name or IPv4 address, or an IPv6 literal in brackets.
bool IsPlainHost(std::string_view host) {
  if (host.starts_with('[')) {
    if (host.size() < 3 || !host.ends_with(']')) return false;
    for (char c : host.substr(1, host.size() - 2))
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
        return false;
    return true;
  }
  for (char c : host)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
          c == '_'))
      return false;
  return true;
}

// A path without blanks, control characters or a fragment, so that curl sends it unchanged.
bool IsPlainPath(std::string_view path) {
  // Unsigned, because a signed char would make bytes from 0x80 up negative and so reject UTF-8 as
  // control characters.
  for (unsigned char c : path)
    if (c <= 0x20 || c == 0x7f || c == '#') return false;
  return path.starts_with('/');
}

bool IsMethod(std::string_view method) {
  if (method.empty() || method.size() > 16) return false;
  for (char c : method)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

// Splits CR LF-ended lines; false when a line holds a stray CR, LF or NUL.
bool SplitHeaderLines(std::string_view headers, std::vector<std::string>& lines) {
  while (!headers.empty()) {
    const size_t end = headers.find("\r\n");
    // Without a CR LF, end is npos and the view takes all that remains, so a last line lacking its
    // ending still counts: "A: 1\r\nB: 2" gives two lines.
    const std::string_view line = headers.substr(0, end);
    // The explicit length 3 keeps the NUL in the search set. A lone LF let through here would hide
    // a second header inside one entry, where CarriesCredentials, which looks only at line starts,
    // would miss it.
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
    if (!line.empty()) lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    headers.remove_prefix(end + 2);
  }
  return true;
}

bool CarriesCredentials(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (Lower(line).starts_with("authorization:") || Lower(line).starts_with("proxy-authorization:")) return true;
  return false;
}

struct Transfer {
  std::string body;
  int tooLarge = 0;
  const std::atomic<int>* cancel = nullptr;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
  Transfer* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Tested before appending, so body never exceeds the limit: exactly 8388608 bytes are accepted,
  // one more is refused. Returning less than n makes curl end with CURLE_WRITE_ERROR, and tooLarge
  // tells FailureOf the cause.
  if (int64_t(t->body.size() + n) > kHttpReplyLimitBytes) {
    t->tooLarge = 1;
    return 0;  // stops the transfer
  }
  t->body.append(data, n);
  return n;
}

// curl calls this repeatedly during a transfer; non-zero ends it with CURLE_ABORTED_BY_CALLBACK.
// Both flags are atomic, so another thread may set either one meanwhile.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const Transfer* t = static_cast<const Transfer*>(user);
  return (t->cancel && t->cancel->load()) || g_shutdown.load() ? 1 : 0;
}

// Releases what an exchange took from curl on every return path. The easy handle goes first, since
// it still refers to the header list; api must be set before the other two.
struct CurlHandles {
  const CurlApi* api = nullptr;
  CURL* curl = nullptr;
  curl_slist* headers = nullptr;
  ~CurlHandles() {
    if (curl) api->curl_easy_cleanup(curl);
    if (headers) api->curl_slist_free_all(headers);
  }
};

std::string FailureOf(CURLcode code, const Transfer& t, const char* detail, int64_t timeoutMs, const CurlApi* api,
                      int& unreachable) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      unreachable = 1;
      break;
    case CURLE_OPERATION_TIMEDOUT:
      return "no reply within " + std::to_string(timeoutMs) + " ms";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return std::string("the server's certificate could not be verified: ") +
             (detail[0] ? detail : api->curl_easy_strerror(code));
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
      if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return "the reply is larger than 8 MiB";
      break;
    case CURLE_ABORTED_BY_CALLBACK:
      return g_shutdown.load() ? "the program is ending" : "the request was canceled";
    default:
      break;
  }
  return detail[0] ? std::string(detail) : std::string(api->curl_easy_strerror(code));
}

}  // namespace

bool HttpIsLoopbackHost(std::string_view host) {
  const std::string h = Lower(host);
  if (h == "localhost" || h == "[::1]") return true;
  // The digits-and-dots test below keeps a name such as "127.0.0.1.example.com" from passing as
  // this machine on its prefix.
  if (!h.starts_with("127.")) return false;
  int dots = 0;
  for (char c : h) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  return dots == 3;
}

void HttpAbortAllForShutdown() { g_shutdown.store(1); }
void HttpResetShutdownForTest() { g_shutdown.store(0); }

HttpReply HttpExchange(const HttpExchangeRequest& request) {
  HttpReply reply;
  const int64_t timeoutMs = request.timeoutMs > 0 ? request.timeoutMs : kHttpDefaultTimeoutMs;
  std::string host, path;
  int port = 0, secure = 0;
  // The parser leaves an unusable port in the host, so IsPlainHost is what refuses it: a host
  // arriving as "h:99999" fails on the colon.
  if (!PlatformHttpParseUrl(request.url, &host, &path, &port, &secure) || !IsPlainHost(host) || !IsPlainPath(path)) {
    reply.error = "\"" + request.url + "\" is not an http or https address";
    return reply;
  }
  std::vector<std::string> lines;
  if (!IsMethod(request.method) || !SplitHeaderLines(request.headers, lines)) {
    reply.error = "the request is malformed";
    return reply;
  }
  if (!secure && !HttpIsLoopbackHost(host) && CarriesCredentials(lines)) {
    reply.error = "The API key is sent only over https or to this machine; " + request.url + " is plain http.";
    return reply;
  }
  if (g_shutdown.load() || (request.cancel && request.cancel->load())) {
    reply.error = "the request was canceled";
    return reply;
  }
  if (!Curl_IsLoaded()) {
    reply.error = Curl_LoadError("HTTP requests");
    return reply;
  }
  CurlHandles h;
  h.api = Curl_Api();
  const CurlApi* api = h.api;
  h.curl = api->curl_easy_init();
  if (!h.curl) {
    reply.error = "the HTTP client could not be started";
    return reply;
  }
  lines.push_back("Expect:");  // no 100-continue round trip before the body
  for (const std::string& line : lines) {
    // A failed append returns null and leaves the old list intact, so h.headers is replaced only
    // after the test and the destructor can still free it.
    curl_slist* grown = api->curl_slist_append(h.headers, line.c_str());
    if (!grown) {
      reply.error = "out of memory";
      return reply;
    }
    h.headers = grown;
  }
  // HttpIsLoopbackHost accepts this name without resolving it; the fixed address keeps a resolver
  // from pointing it elsewhere.
  const std::string connectHost = Lower(host) == "localhost" ? std::string("127.0.0.1") : host;
  const std::string target =
      std::string(secure ? "https://" : "http://") + connectHost + ":" + std::to_string(port) + path;
  Transfer transfer;
  transfer.cancel = request.cancel;
  char detail[CURL_ERROR_SIZE] = {};
  CURL* c = h.curl;
  api->curl_easy_setopt(c, CURLOPT_URL, target.c_str());
  // Without this curl would fold "/a/../b" into "/b" before sending.
  api->curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
  api->curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  api->curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api->curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  api->curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  api->curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  api->curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
  api->curl_easy_setopt(c, CURLOPT_USERAGENT, "Quorvex/" QUORVEX_VERSION);  // the program's version (CMakeLists.txt)
  api->curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  api->curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
  api->curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeoutMs));
  // Refuses a reply whose announced length is over the limit; Collect covers replies that announce
  // none.
  api->curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kHttpReplyLimitBytes));
  api->curl_easy_setopt(c, CURLOPT_HTTPHEADER, h.headers);
  api->curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
  api->curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Collect);
  api->curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  // curl skips the progress function while this option keeps its default of 1, so canceling
  // depends on this line.
  api->curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  api->curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
  api->curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  if (request.method == "GET") {
    api->curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    if (request.method == "POST") api->curl_easy_setopt(c, CURLOPT_POST, 1L);
    else api->curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    // For methods other than POST, the name set above replaces the POST that POSTFIELDS implies.
    // The size is needed because the view need not end in a NUL, and curl does not copy the bytes,
    // so they must outlive the transfer.
    if (!request.body.empty() || request.method == "POST") {
      api->curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
      api->curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    }
  }
  const CURLcode code = api->curl_easy_perform(c);
  long status = 0;
  api->curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK) {
    // A failed exchange can still have a status, for instance 200 when the body then ran past the
    // limit.
    reply.status = status;
    reply.error = FailureOf(code, transfer, detail, timeoutMs, api, reply.unreachable);
    return reply;  // a partial read is never a reply
  }
  reply.status = status;
  reply.body = std::move(transfer.body);
  if (status < 200 || status > 299) reply.error = "HTTP " + std::to_string(status);
  return reply;
}
