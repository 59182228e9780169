// One HTTP or HTTPS exchange over the run-time libcurl (curl_library.h), on the calling thread:
// the program's one HTTP client. It verifies the server's certificate and host name against the
// system's certificates, allows TLS 1.2 and later, sends "Quorvex/" and the program's version as
// its user agent, takes a proxy from the usual environment variables, connects "localhost" (any
// case) to 127.0.0.1,
// speaks only http and https, follows no redirect and hands curl exactly the host, port and path
// that PlatformHttpParseUrl split. The time-out bounds the connect and the whole exchange; the
// cancel flag (or HttpAbortAllForShutdown) stops a running transfer; a reply is capped at 8 MiB.
//
// Header lines that carry credentials ("Authorization:") are sent only over https or to this
// machine; to any other plain-http host nothing is sent at all. Nothing here logs or prints what
// it sends.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int64_t kHttpReplyLimitBytes = int64_t(8) << 20;
inline constexpr int64_t kHttpDefaultTimeoutMs = 5000;

struct HttpExchangeRequest {
  std::string method = "GET";  // upper-case letters only
  std::string url;             // http:// or https://
  std::string headers;         // extra header lines, each ending in CR LF; may be empty
  std::string_view body;       // the request body; empty for none
  int64_t timeoutMs = 0;       // 0 or less: kHttpDefaultTimeoutMs
  const std::atomic<int>* cancel = nullptr;  // non-zero stops the transfer
};

struct HttpReply {
  int64_t status = 0;     // the HTTP status, 0 when no reply arrived
  std::string body;       // the reply body as received (also for an error status); never partial
  std::string error;      // why the exchange failed, as a sentence fragment ("HTTP 404"); "" on success
  int unreachable = 0;    // 1 when no connection could be made (refused, no route, unknown host)
  bool Ok() const { return error.empty(); }
};

// Runs the exchange; a status outside 200-299 is a failure ("HTTP <code>") whose body is kept.
HttpReply HttpExchange(const HttpExchangeRequest& request);

// True for the hosts the program counts as this machine: "localhost" in any case, 127.x.x.x and
// [::1].
bool HttpIsLoopbackHost(std::string_view host);

// Asks every running exchange to stop (the program is ending); later exchanges fail at once.
void HttpAbortAllForShutdown();
// Tests: allow exchanges again after HttpAbortAllForShutdown.
void HttpResetShutdownForTest();
