// The program's HTTP requests in its own text type: a thin UTF-16 face of the HTTP client
// (platform/os/net/http_exchange.h), which does the work on the calling thread with libcurl loaded
// at run time. Any thread; it blocks until the reply is read, the time-out passes, the cancel
// flag is raised or a step fails.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

// What came back besides the text.
struct HttpRequestOutcome {
  int64_t status = 0;      // the HTTP status, 0 when no reply arrived
  std::u16string error;    // why it failed, as a sentence fragment ("HTTP 404"); "" on success
  int unreachable = 0;     // 1 when no connection could be made at all
};

// Sends the request (method such as "GET" or "POST"; header lines each ending in CR LF, or "";
// the body bytes as they go out) and answers the reply body decoded from UTF-8, also for a status
// outside 200-299, which the outcome reports as a failure; "" when no whole reply arrived.
// A time-out of 0 or less means 5000 ms.
std::u16string HttpRequest(std::u16string_view method, std::u16string_view url, std::u16string_view headers,
                           std::string_view body, int64_t timeoutMs, HttpRequestOutcome* outcome = nullptr,
                           const std::atomic<int>* cancel = nullptr);
