// FTP session records, options and the protocol trace; see ftp_session.h.
#include "filemanager/ftp/ftp_session.h"

#include <curl/curl.h>

#include <new>

#include "filemanager/ftp/ftp_listing.h"
#include "filemanager/ftp/ftp_requests.h"
#include "platform/os/net/curl_library.h"

namespace {

std::string Upper5(const std::string& s) {
  std::string out = s.substr(0, 5);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return out;
}

void AppendTranscript(FtpSessionState* state, const std::string& text) {
  state->Transcript.Append(text);
  state->TranscriptTotal += int64_t(text.size());
}

// The exact type libcurl calls.
int TraceRecord(CURL* handle, curl_infotype kind, char* data, size_t size, void* state) {
  return FtpDebugTrace(handle, int(kind), data, size, state);
}

}  // namespace

std::string FtpScrubSecret(const FtpSessionState* state, std::string text) {
  const std::string& secret = state ? state->Settings.Password : std::string();
  if (secret.size() < 3) return text;
  for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 6))
    text.replace(at, secret.size(), "******");
  return text;
}

std::string FtpTranscriptSince(const FtpSessionState* state, int64_t mark) {
  const int64_t added = state->TranscriptTotal - mark;
  if (added <= 0) return {};
  const std::string_view kept = state->Transcript.View();
  const size_t n = std::min<size_t>(size_t(added), kept.size());
  return std::string(kept.substr(kept.size() - n));
}

int FtpDebugTrace(CURL* /*handle*/, int kind, char* data, size_t size, void* statePtr) {
  auto* state = static_cast<FtpSessionState*>(statePtr);
  if (!state || !data || size < 1) return 0;
  if (kind == CURLINFO_DATA_IN && state->ListingSink) {
    state->ListingRaw = true;
    (void)state->ListingSink->Feed(data, size);
    return 0;
  }
  if (kind != CURLINFO_TEXT && kind != CURLINFO_HEADER_IN && kind != CURLINFO_HEADER_OUT) return 0;
  ++state->TraceLines;
  std::string text(data, size);
  // libcurl names a reply it refuses as too large whether one line of it or the whole is; the
  // lines it took before tell which.
  if (kind == CURLINFO_HEADER_IN) ++state->ReplyLines;
  if (kind == CURLINFO_TEXT && (text.find("Excessive server response line length") != std::string::npos ||
                                text.find("Too large response headers") != std::string::npos)) {
    if (state->ReplyLines > kFtpManyReplyLines) state->ReplyTooLarge = true;
    else state->ReplyLineTooLong = true;
  }
  // The TLS layer's notes on each record it handles are chatter, like the records themselves.
  if (kind == CURLINFO_TEXT && (text.rfind("TLSv", 0) == 0 || text.rfind("SSLv", 0) == 0)) return 0;
  const std::string head = Upper5(text);
  if (head == "PASS ") text = "PASS ******\r\n";
  else if (head == "ACCT ") text = "ACCT ******\r\n";
  text = FtpScrubSecret(state, std::move(text));
  if (kind == CURLINFO_HEADER_IN) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == '\r' || text[b] == '\n')) ++b;
    while (e > b && (text[e - 1] == '\r' || text[e - 1] == '\n')) --e;
    state->LastReply = text.substr(b, e - b);
  }
  AppendTranscript(state, text);
  return 0;
}

void FtpApplySessionOptions(FtpSessionState* state) {
  const CurlApi* api = Curl_Api();
  if (!state || !state->Curl || !api) return;
  CURL* h = state->Curl;
  const FtpConnectSettings& s = state->Settings;
  auto setLong = [&](CURLoption o, long v) { api->curl_easy_setopt(h, o, v); };
  auto setText = [&](CURLoption o, const char* v) { api->curl_easy_setopt(h, o, v); };
  if (s.Port > 0) setLong(CURLOPT_PORT, long(s.Port));
  if (!s.User.empty()) setText(CURLOPT_USERNAME, s.User.c_str());
  if (!s.Password.empty()) setText(CURLOPT_PASSWORD, s.Password.c_str());
  setLong(CURLOPT_FTP_USE_EPSV, s.Passive ? 1L : 0L);
  // One CWD to a file's whole folder: libcurl's default walks the path with one CWD per folder
  // level for each file, seven round trips per file of a tree. (Measured on vsftpd: sending no
  // CWD at all, or raw commands inside the folder, made each file wait longer than the CWD costs.)
  setLong(CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
  setLong(CURLOPT_CONNECTTIMEOUT, long(s.ConnectTimeout < 1 ? 15 : s.ConnectTimeout));
  setLong(CURLOPT_LOW_SPEED_LIMIT, 1L);
  setLong(CURLOPT_LOW_SPEED_TIME, long(s.Timeout < 1 ? 30 : s.Timeout));
  // Bigger blocks than libcurl's 16 KiB: a file is written in a quarter as many calls.
  setLong(CURLOPT_BUFFERSIZE, 256L << 10);
  setLong(CURLOPT_UPLOAD_BUFFERSIZE, 256L << 10);
  // A worker thread must never get a signal from a name look-up's time-out.
  setLong(CURLOPT_NOSIGNAL, 1L);
  setText(CURLOPT_PROTOCOLS_STR, "ftp,ftps");
  setLong(CURLOPT_VERBOSE, 1L);
  api->curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &TraceRecord);
  api->curl_easy_setopt(h, CURLOPT_DEBUGDATA, static_cast<void*>(state));
  setLong(CURLOPT_USE_SSL, s.TlsMode == 1 || s.TlsMode == 2 ? long(CURLUSESSL_ALL) : long(CURLUSESSL_NONE));
  if (s.TlsMode > 0) {
    // Peers are checked against the system's CA bundle (no CURLSSLOPT_NATIVE_CA on this system).
    // No CURLOPT_CERTINFO: the certificate check reads the details on a handle of its own, and
    // here they would be taken apart at every handshake (each data connection has one).
    if (!G_FtpTestCaFile.empty()) setText(CURLOPT_CAINFO, G_FtpTestCaFile.c_str());
    std::string pin = s.PinSpki;
    while (!pin.empty() && pin.front() == ' ') pin.erase(0, 1);
    while (!pin.empty() && pin.back() == ' ') pin.pop_back();
    if (!pin.empty()) {
      setText(CURLOPT_PINNEDPUBLICKEY, pin.c_str());
      setLong(CURLOPT_SSL_VERIFYHOST, 0L);
      setLong(CURLOPT_SSL_VERIFYPEER, s.PinWithoutCa ? 0L : 1L);
    } else {
      setText(CURLOPT_PINNEDPUBLICKEY, nullptr);
      setLong(CURLOPT_SSL_VERIFYPEER, 1L);
      setLong(CURLOPT_SSL_VERIFYHOST, s.VerifyHost ? 2L : 0L);
    }
  }
}

void FtpReleaseHandles(FtpSessionState* state) {
  const CurlApi* api = Curl_Api();
  // The multi handle holds the connection: closing it ends the session with the server.
  if (state->Multi && api) api->curl_multi_cleanup(state->Multi);
  if (state->Curl && api) api->curl_easy_cleanup(state->Curl);
  state->Multi = nullptr;
  state->Curl = nullptr;
  state->ControlSocket = -1;
}

FtpSession* FtpSession_Create(const FtpConnectSettings& settings) {
  auto* session = new (std::nothrow) FtpSession;
  if (!session) return nullptr;
  session->State = new (std::nothrow) FtpSessionState;
  if (!session->State) {
    delete session;
    return nullptr;
  }
  session->State->Settings = settings;
  session->State->LoginFolder = "/";
  FtpInstallOperations(session);
  return session;
}

void FtpSession_Destroy(FtpSession* session) {
  if (!session) return;
  if (session->State) FtpReleaseHandles(session->State);
  delete session->State;
  delete session;
}
