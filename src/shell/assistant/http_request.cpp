// HTTP requests in UTF-16; see http_request.h.
#include "shell/assistant/http_request.h"

#include "core/text/text_utf.h"
#include "platform/os/net/http_exchange.h"

// Converts a request to UTF-8, runs it through HttpExchange and converts the reply back. The body
// is passed on as it is, so callers encode it themselves. Without an outcome, the caller cannot
// tell an error page from a good reply by anything but its text.
std::u16string HttpRequest(std::u16string_view method, std::u16string_view url, std::u16string_view headers,
                           std::string_view body, int64_t timeoutMs, HttpRequestOutcome* outcome,
                           const std::atomic<int>* cancel) {
  HttpExchangeRequest request;
  request.method = Utf16ToUtf8(method);
  request.url = Utf16ToUtf8(url);
  request.headers = Utf16ToUtf8(headers);
  request.body = body;
  request.timeoutMs = timeoutMs;
  request.cancel = cancel;
  const HttpReply reply = HttpExchange(request);
  if (outcome) {
    outcome->status = reply.status;
    outcome->error = Utf8ToUtf16(reply.error);
    outcome->unreachable = reply.unreachable;
  }
  return Utf8ToUtf16(reply.body);
}
