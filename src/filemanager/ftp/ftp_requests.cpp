// The requests of an FtpSession; see ftp_requests.h.
#include "filemanager/ftp/ftp_requests.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text/ascii_text.h"
#include "filemanager/ftp/ftp_listing.h"
#include "platform/os/net/curl_library.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/regular_file_copy.h"
#include "platform/os/files/regular_open.h"

namespace {

int64_t LeadingNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    if (v < (int64_t(1) << 58)) v = v * 10 + (s[i] - '0');
  return v;
}

std::string FolderOfRemote(const std::string& cmd) {
  const size_t slash = cmd.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : cmd.substr(0, slash);
}

std::string NameOfRemote(const std::string& cmd) {
  const size_t slash = cmd.rfind('/');
  return slash == std::string::npos ? cmd : cmd.substr(slash + 1);
}

std::string Visible(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\0') out += "\\0";
    else out.push_back(c);
  }
  return out;
}

bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

template <class T>
void Set(FtpSessionState* st, CURLoption option, T value) {
  Curl_Api()->curl_easy_setopt(st->Curl, option, value);
}

int AbortProgress(void* state, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* flag = static_cast<const FtpSessionState*>(state)->AbortFlag;
  return flag && flag->load(std::memory_order_relaxed) != 0 ? 1 : 0;
}

// One request of the state's handle through its multi handle, also woken by the control
// connection. Over FTPS libcurl starts the data connection's handshake as soon as it connects,
// and until that handshake ends it waits on the data connection alone; but the server answers it
// only after the RETR or STOR, so each command in between (TYPE, SIZE, REST) waited for a timer
// of libcurl's (200 ms to a whole second) although its reply had long arrived. And a step that
// only set up the next one (the data connection's address taken from the EPSV reply) sometimes
// left no timer at all: libcurl is run again at once after every step it reported.
CURLcode RunRequest(FtpSessionState* st) {
  const CurlApi* api = Curl_Api();
  if (!st->Multi) st->Multi = api->curl_multi_init();
  if (!st->Multi || api->curl_multi_add_handle(st->Multi, st->Curl) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  CURLcode rc = CURLE_OK;
  bool watchControl = true, controlWoke = false;
  int idleWakes = 0;
  for (;;) {
    int running = 0;
    const int64_t lines = st->TraceLines;
    if (api->curl_multi_perform(st->Multi, &running) != CURLM_OK) {
      rc = CURLE_OUT_OF_MEMORY;
      break;
    }
    const bool stepped = st->TraceLines != lines;
    // While libcurl moves the data it reads no reply: a control connection that stays readable
    // then (the final reply early, a server's notice) is left to libcurl, never polled in a spin.
    if (controlWoke) idleWakes = stepped ? 0 : idleWakes + 1;
    if (idleWakes >= 3) watchControl = false;
    if (!running) break;
    curl_waitfd control{};
    const int sock = int(st->ControlSocket);
    // A socket libcurl closed meanwhile (a connection found dead and made again) would make every
    // poll return at once.
    if (watchControl && sock >= 0 && fcntl(sock, F_GETFD) == -1) watchControl = false;
    if (watchControl && sock >= 0) {
      control.fd = sock;
      control.events = CURL_WAIT_POLLIN;
    }
    const unsigned extra = control.events ? 1 : 0;
    if (api->curl_multi_poll(st->Multi, extra ? &control : nullptr, extra, stepped ? 0 : 1000, nullptr) != CURLM_OK) {
      rc = CURLE_OUT_OF_MEMORY;
      break;
    }
    controlWoke = extra && (control.revents & CURL_WAIT_POLLIN);
  }
  int left = 0;
  while (CURLMsg* msg = api->curl_multi_info_read(st->Multi, &left))
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == st->Curl) rc = msg->data.result;
  // The connection kept for the next request: libcurl names its control socket only now, between
  // requests. (A socket number taken over by another file after a close only wakes the loop a
  // few times before it is left alone.)
  curl_socket_t sock = CURL_SOCKET_BAD;
  if (api->curl_easy_getinfo(st->Curl, CURLINFO_ACTIVESOCKET, &sock) != CURLE_OK) sock = CURL_SOCKET_BAD;
  st->ControlSocket = sock == CURL_SOCKET_BAD ? -1 : int64_t(sock);
  api->curl_multi_remove_handle(st->Multi, st->Curl);
  return rc;
}

CURLcode Perform(FtpSessionState* st) {
  st->LastReply.clear();
  st->ReplyLineTooLong = false;
  st->ReplyTooLarge = false;
  st->ReplyLines = 0;
  // A request that may wait on a silent server stops when its thread is asked to end.
  const bool watch = st->AbortFlag && !st->TransferProgress;
  if (watch) {
    if (st->AbortFlag->load(std::memory_order_relaxed) != 0) return CURLE_ABORTED_BY_CALLBACK;
    Set(st, CURLOPT_NOPROGRESS, 0L);
    Set(st, CURLOPT_XFERINFOFUNCTION, &AbortProgress);
    Set(st, CURLOPT_XFERINFODATA, static_cast<void*>(st));
  }
  const CURLcode rc = RunRequest(st);
  if (watch) {
    Set(st, CURLOPT_NOPROGRESS, 1L);
    Set(st, CURLOPT_XFERINFOFUNCTION, static_cast<curl_xferinfo_callback>(nullptr));
  }
  return rc;
}


// The listing's bytes normally reach the stream raw through the trace, just before libcurl hands
// the converted ones here; only when the trace delivered none first are these taken instead.
size_t ListingWrite(char* data, size_t size, size_t n, void* state) {
  auto* st = static_cast<FtpSessionState*>(state);
  if (!st->ListingRaw && st->ListingSink) {
    st->ListingFallback = st->ListingSink;
    st->ListingSink = nullptr;
  }
  if (st->ListingFallback) return st->ListingFallback->Feed(data, size * n) ? size * n : 0;
  return st->ListingSink && !st->ListingSink->TooLarge() ? size * n : 0;
}

struct DownloadSink {
  int fd = -1;
  int64_t written = 0;
};
size_t DownloadWrite(char* data, size_t size, size_t n, void* sink) {
  auto* to = static_cast<DownloadSink*>(sink);
  const size_t bytes = size * n;
  if (!Platform_Files::WriteAllBytes(to->fd, data, bytes)) return 0;
  to->written += int64_t(bytes);
  return bytes;
}

// The size a retrieval's 150 reply announces ("... (1234 bytes)"), -1 when it names none. Only
// the last 150 of the request's dialogue counts.
int64_t AnnouncedSize(std::string_view dialogue) {
  size_t at = std::string_view::npos;
  for (size_t i = 0; i < dialogue.size();) {
    size_t end = dialogue.find('\n', i);
    if (end == std::string_view::npos) end = dialogue.size();
    if (dialogue.substr(i, 4) == "150 " || dialogue.substr(i, 4) == "150-") at = i;
    i = end + 1;
  }
  if (at == std::string_view::npos) return -1;
  std::string_view line = dialogue.substr(at, dialogue.find('\n', at) - at);
  const size_t bytes = line.rfind(" bytes)");
  const size_t open = bytes == std::string_view::npos ? bytes : line.rfind('(', bytes);
  if (open == std::string_view::npos) return -1;
  const std::string_view digits = line.substr(open + 1, bytes - open - 1);
  if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return -1;
  return LeadingNumber(digits);
}

struct UploadSource {
  int fd = -1;
  int64_t left = 0;
};
size_t UploadRead(char* buffer, size_t size, size_t n, void* source) {
  auto* src = static_cast<UploadSource*>(source);
  if (!src || src->fd < 0 || src->left <= 0) return 0;
  const size_t want = std::min<size_t>(size * n, size_t(src->left));
  for (;;) {
    const ssize_t got = read(src->fd, buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return CURL_READFUNC_ABORT;
    src->left -= got;
    return size_t(got);
  }
}

struct FtpProgressContext {
  FtpProgressRoutine routine = nullptr;
  const std::atomic<int32_t>* cancel = nullptr;
  void* userData = nullptr;
  int64_t offset = 0;
  bool upload = false;
};
int TransferProgress(void* data, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
  const auto* p = static_cast<const FtpProgressContext*>(data);
  if (!p) return 0;
  if (p->cancel && p->cancel->load(std::memory_order_relaxed) != 0) return 1;
  if (!p->routine) return 0;
  const int64_t done = int64_t(p->upload ? ulNow : dlNow) + p->offset;
  const int64_t total = int64_t(p->upload ? ulTotal : dlTotal) + p->offset;
  return p->routine(done, total, p->userData) != 0 ? 1 : 0;
}

void SetProgress(FtpSessionState* st, FtpProgressContext* p) {
  st->TransferProgress = true;
  Set(st, CURLOPT_NOPROGRESS, 0L);
  Set(st, CURLOPT_XFERINFOFUNCTION, &TransferProgress);
  Set(st, CURLOPT_XFERINFODATA, static_cast<void*>(p));
}

void ClearProgress(FtpSessionState* st) {
  st->TransferProgress = false;
  Set(st, CURLOPT_NOPROGRESS, 1L);
  Set(st, CURLOPT_XFERINFOFUNCTION, static_cast<curl_xferinfo_callback>(nullptr));
}

// Connects when not connected; 0 with the connect error otherwise.
bool Ready(FtpSession* s) { return s->State->Connected || FtpSession_Connect(s, ""); }

// What a transfer or listing request left: the folder libcurl is in after it (it changes there
// with one CWD and remembers it), or none known after a failure.
void NoteCommandFolder(FtpSessionState* st, CURLcode rc, const std::string& folder) {
  if (rc == CURLE_OK && folder != "/") st->CommandFolder = folder;
  else st->CommandFolder.clear();
}

// A body-less request of raw commands (QUOTE runs after the login, in order) on the folder the
// connection is in: libcurl then sends no CWD after them (on the base URL it changed back to the
// login folder every time, and the next transfer changed away again: two round trips a file).
CURLcode RunQuote(FtpSessionState* st, const std::string& first, const std::string& second) {
  const CurlApi* api = Curl_Api();
  curl_slist* list = api->curl_slist_append(nullptr, first.c_str());
  if (!second.empty() && list) list = api->curl_slist_append(list, second.c_str());
  if (!list) return CURLE_OUT_OF_MEMORY;
  const std::string url = st->CommandFolder.empty() ? FtpBaseUrl(st) : FtpRemoteUrl(st, st->CommandFolder, true);
  Set(st, CURLOPT_URL, url.c_str());
  Set(st, CURLOPT_QUOTE, list);
  Set(st, CURLOPT_NOBODY, 1L);
  const CURLcode rc = Perform(st);
  if (rc != CURLE_OK) st->CommandFolder.clear();
  Set(st, CURLOPT_QUOTE, static_cast<curl_slist*>(nullptr));
  Set(st, CURLOPT_NOBODY, 0L);
  api->curl_slist_free_all(list);
  return rc;
}

// A folder removed or renamed may be the one the connection is in, or hold it: a new connection
// could not go back there, so commands run from the login folder again.
void ForgetCommandFolderUnder(FtpSessionState* st, const std::string& path) {
  const std::string gone = FtpNormalizeRemotePath(st, path);
  const std::string& in = st->CommandFolder;
  if (in == gone || (in.size() > gone.size() && in.compare(0, gone.size(), gone) == 0 &&
                     (gone.back() == '/' || in[gone.size()] == '/')))
    st->CommandFolder.clear();
}

// One raw command on a path: checks the path, connects, sends "<verb> <command form>".
int PathCommand(FtpSession* s, const char* verb, const std::string& path) {
  if (!FtpCheckPath(s->State, path) || !Ready(s)) return 0;
  if (std::string_view(verb) == "RMD") ForgetCommandFolderUnder(s->State, path);
  return FtpRunCommands(s->State, std::string(verb) + " " + FtpNormalizeRemotePath(s->State, path));
}

std::string UtcStamp(int64_t calendar) {
  const time_t utc = time_t(UnixFromLocalCalendar(calendar));
  struct tm f {};
  gmtime_r(&utc, &f);
  char buf[32];
  snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", (f.tm_year + 1900) % 10000, f.tm_mon + 1, f.tm_mday,
           f.tm_hour, f.tm_min, f.tm_sec);
  return buf;
}

std::atomic<uint32_t> g_downloadCounter{0};

}  // namespace

// --- URLs and paths ----------------------------------------------------------------------------

std::string FtpBaseUrl(const FtpSessionState* st) {
  const FtpConnectSettings& s = st->Settings;
  std::string url = s.TlsMode == 2 ? "ftps://" : "ftp://";
  url += s.Host;
  if (s.Port > 0 && s.Port != 21) url += ":" + std::to_string(s.Port);
  url += "/";
  return url;
}

std::string FtpNormalizeRemotePath(const FtpSessionState* st, std::string_view path) {
  std::string p(path);
  if (AsciiStartsWithIgnoreCase(p, "ftp://") || AsciiStartsWithIgnoreCase(p, "ftps://")) {
    const size_t slash = p.find('/', p.find("://") + 3);
    p = slash == std::string::npos ? "/" : p.substr(slash);
  }
  if (p.empty()) return "/";
  if (p[0] != '/') p = JoinFtpPath(st && !st->LoginFolder.empty() ? st->LoginFolder : "/", p);
  return p;
}

std::string FtpRemoteUrl(const FtpSessionState* st, std::string_view path, bool folder) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string cmd = FtpNormalizeRemotePath(st, path);
  std::string url = FtpBaseUrl(st) + "%2F";
  bool first = true;
  for (size_t i = 1; i <= cmd.size();) {
    size_t end = cmd.find('/', i);
    if (end == std::string::npos) end = cmd.size();
    if (end > i) {
      if (!first) url.push_back('/');
      first = false;
      for (size_t k = i; k < end; ++k) {
        const unsigned char c = static_cast<unsigned char>(cmd[k]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
          url.push_back(char(c));
        } else {
          url.push_back('%');
          url.push_back(kHex[c >> 4]);
          url.push_back(kHex[c & 15]);
        }
      }
    }
    i = end + 1;
  }
  if (folder) url.push_back('/');
  return url;
}

std::string FtpDisplayUrl(const FtpSessionState* st, std::string_view path) {
  std::string base = FtpBaseUrl(st);
  base.pop_back();
  return base + FtpNormalizeRemotePath(st, path);
}

bool FtpCheckPath(FtpSessionState* st, std::string_view path) {
  if (!HasLineBreakOrNul(path)) return true;
  FtpSetError(st, kFtpErrBadPath, "Invalid remote path (line break or NUL): " + Visible(path));
  return false;
}

// --- outcomes ----------------------------------------------------------------------------------

void FtpClearError(FtpSessionState* st) {
  st->ErrorCode = 0;
  st->ErrorMessage.clear();
  st->LastReply.clear();
}

void FtpSetError(FtpSessionState* st, int64_t code, const std::string& message) {
  st->ErrorCode = code;
  st->ErrorMessage = FtpScrubSecret(st, message);
}

void FtpSetCurlError(FtpSessionState* st, int code) {
  if (code == 0) {
    FtpClearError(st);
    return;
  }
  const CurlApi* api = Curl_Api();
  std::string message = api ? api->curl_easy_strerror(CURLcode(code)) : "FTP request failed";
  if (st->ReplyLineTooLong) message = "The server sent a reply line that is too long.";
  else if (st->ReplyTooLarge) message = "The server sent a reply that is too long (too many lines).";
  else if (!st->LastReply.empty()) message += " (Server: " + st->LastReply + ")";
  FtpSetError(st, code == CURLE_SSL_PINNEDPUBKEYNOTMATCH ? kFtpErrPinMismatch : code, message);
}

bool FtpConnectionDropped(const FtpSessionState* st) {
  if (!st) return false;
  switch (st->ErrorCode) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_PARTIAL_FILE:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_SSL_CONNECT_ERROR: return true;
    default: return false;
  }
}

// --- requests ----------------------------------------------------------------------------------

int FtpRunCommands(FtpSessionState* st, const std::string& first, const std::string& second) {
  const CURLcode rc = RunQuote(st, first, second);
  FtpSetCurlError(st, rc);
  return rc == CURLE_OK ? 1 : 0;
}

namespace {

// What the server's answer to FEAT says (`answer` upper-cased).
std::string Utf8Option(const FtpSessionState* st) {
  return AsciiUpperBytes(st->Settings.Encoding) == "CP1251" ? "OPTS UTF8 OFF" : "OPTS UTF8 ON";
}

// `utf8Told`: the UTF8 option went with the FEAT that answered.
void ApplyFeatures(FtpSessionState* st, const std::string& answer, bool utf8Told) {
  st->FeaturesProbed = true;
  if (!utf8Told && answer.find("UTF8") != std::string::npos) RunQuote(st, Utf8Option(st), {});
  if (answer.find("MLSD") != std::string::npos || answer.find("MLST") != std::string::npos) st->MachineListing = true;
  if (answer.find("MFMT") != std::string::npos) st->MfmtSupported = true;
}

}  // namespace

void FtpProbeFeatures(FtpSessionState* st) {
  if (st->FeaturesProbed || !st->Curl) return;
  const int64_t mark = st->TranscriptTotal;
  RunQuote(st, "FEAT", {});
  ApplyFeatures(st, AsciiUpperBytes(FtpTranscriptSince(st, mark)), false);
}

int FtpSession_Connect(FtpSession* s, const std::string& /*path*/) {
  FtpSessionState* st = s->State;
  FtpClearError(st);
  if (!Curl_IsLoaded()) {
    FtpSetError(st, kFtpErrNoHandle, Curl_LoadError());
    return 0;
  }
  if (HasLineBreakOrNul(st->Settings.User) || HasLineBreakOrNul(st->Settings.Password)) {
    FtpSetError(st, kFtpErrBadPath, "Invalid user name or password (line break or NUL).");
    return 0;
  }
  if (!st->Curl) st->Curl = Curl_Api()->curl_easy_init();
  if (!st->Curl) {
    FtpSetError(st, kFtpErrNoHandle, "Failed to initialize curl easy handle");
    return 0;
  }
  FtpApplySessionOptions(st);
  st->CommandFolder.clear();
  // The login, the server's features and the name encoding in one request without a data
  // connection (a listing here cost a second connection, and over FTPS its handshake). "*": a
  // server that refuses FEAT has none to tell, one that refuses the UTF8 option has no choice.
  const int64_t mark = st->TranscriptTotal;
  const CURLcode rc = RunQuote(st, "*FEAT", "*" + Utf8Option(st));
  if (rc != CURLE_OK) {
    FtpSetCurlError(st, rc);
    return 0;
  }
  char* entry = nullptr;
  if (Curl_Api()->curl_easy_getinfo(st->Curl, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry && entry[0] == '/')
    st->LoginFolder = entry;
  else
    st->LoginFolder = "/";
  st->Connected = true;
  // The answer after the command (the login's banner before it says nothing of features).
  const std::string dialogue = FtpTranscriptSince(st, mark);
  const size_t feat = dialogue.rfind("FEAT");
  const size_t opts = dialogue.rfind("OPTS UTF8");
  const std::string answer =
      feat == std::string::npos ? std::string() : dialogue.substr(feat, opts > feat ? opts - feat : std::string::npos);
  ApplyFeatures(st, AsciiUpperBytes(answer), true);
  FtpClearError(st);
  return 1;
}

int FtpSession_Disconnect(FtpSession* s) {
  FtpSessionState* st = s->State;
  FtpReleaseHandles(st);
  st->Connected = false;
  st->FeaturesProbed = false;
  st->CommandFolder.clear();
  FtpClearError(st);
  return 1;
}

int FtpSession_List(FtpSession* s, const std::string& folder, std::vector<FmEntry>& entries) {
  FtpSessionState* st = s->State;
  entries.clear();
  if (!FtpCheckPath(st, folder) || !Ready(s)) return 0;
  FtpProbeFeatures(st);
  std::string shown = FtpDisplayUrl(st, folder);
  if (shown.back() != '/') shown.push_back('/');
  FtpListingStream stream(entries, shown, st->Settings.Encoding.empty() ? "UTF-8" : st->Settings.Encoding);
  const std::string url = FtpRemoteUrl(st, folder, true);
  Set(st, CURLOPT_URL, url.c_str());
  Set(st, CURLOPT_WRITEFUNCTION, &ListingWrite);
  Set(st, CURLOPT_WRITEDATA, static_cast<void*>(st));
  st->ListingSink = &stream;
  st->ListingFallback = nullptr;
  st->ListingRaw = false;
  Set(st, CURLOPT_UPLOAD, 0L);
  Set(st, CURLOPT_DIRLISTONLY, 0L);
  Set(st, CURLOPT_TRANSFERTEXT, 0L);
  Set(st, CURLOPT_NOBODY, 0L);
  Set(st, CURLOPT_CUSTOMREQUEST, st->MachineListing ? "MLSD" : static_cast<const char*>(nullptr));
  const CURLcode rc = Perform(st);
  NoteCommandFolder(st, rc, FtpNormalizeRemotePath(st, folder));
  st->ListingSink = st->ListingFallback = nullptr;
  Set(st, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
  if (stream.TooLarge()) {
    entries.clear();
    const std::string where = FtpNormalizeRemotePath(st, folder);
    FtpSetError(st, kFtpErrListingTooLarge,
                !stream.TooManyEntries() || stream.Bytes() > kFtpMaxListingBytes
                    ? "The listing of " + where + " is larger than 256 MiB."
                    : "The listing of " + where + " has more than " + std::to_string(kFtpMaxListingEntries) + " entries.");
    return 0;
  }
  if (rc != CURLE_OK) {
    entries.clear();
    FtpSetCurlError(st, rc);
    return 0;
  }
  stream.Finish();
  FtpClearError(st);
  return 1;
}

int FtpSession_Stat(FtpSession* s, const std::string& path, FmEntry* entry) {
  FtpSessionState* st = s->State;
  if (!FtpCheckPath(st, path) || !Ready(s)) return 0;
  const std::string cmd = FtpNormalizeRemotePath(st, path);
  if (cmd == "/") {
    if (entry) {
      entry->Name = "/";
      entry->IsDir = true;
      entry->Size = 0;
      entry->Modified = 0;
    }
    FtpClearError(st);
    return 1;
  }
  const std::string name = NameOfRemote(cmd), parent = FolderOfRemote(cmd);
  std::string parentShown = FtpDisplayUrl(st, parent);
  if (parentShown.back() != '/') parentShown.push_back('/');
  if (st->MachineListing) {
    const int64_t mark = st->TranscriptTotal;
    if (RunQuote(st, "MLST " + cmd, {}) == CURLE_OK) {
      const std::string reply = FtpTranscriptSince(st, mark);
      for (size_t i = 0; i < reply.size();) {
        size_t end = reply.find('\n', i);
        if (end == std::string::npos) end = reply.size();
        std::string line;
        for (size_t k = i; k < end; ++k)
          if (reply[k] != '\r') line.push_back(reply[k]);
        i = end + 1;
        while (!line.empty() && line.front() == ' ') line.erase(0, 1);
        if (line.rfind("< ", 0) == 0) line.erase(0, 2);
        else if (line.rfind("<", 0) == 0) line.erase(0, 1);
        while (!line.empty() && line.front() == ' ') line.erase(0, 1);
        if (line.find("type=") == std::string::npos || line.find(';') == std::string::npos) continue;
        // The fact line names the whole path; the row is named after its last component.
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        FmEntry work;
        if (ParseFtpListLine(line.substr(0, space) + " " + name, work, parentShown)) {
          if (entry) *entry = work;
          FtpClearError(st);
          return 1;
        }
      }
    }
  }
  const int64_t mark = st->TranscriptTotal;
  // "*": a refused command does not fail the request. libcurl closes the connection after every
  // failed request, so a folder's refused SIZE (or a server without MDTM) would cost a new login,
  // and over FTPS a new handshake, for each such question.
  const bool sizeOnly = st->StatSizeOnly;
  const bool sent = FtpRunCommands(st, "*SIZE " + cmd, sizeOnly ? std::string() : "*MDTM " + cmd) != 0;
  const std::string answer = FtpTranscriptSince(st, mark);
  const size_t firstAnswer = answer.find("213 ");
  const bool answered = sent && firstAnswer != std::string::npos &&
                        (sizeOnly || answer.find("213 ", firstAnswer + 4) != std::string::npos);
  if (!answered) {
    if (sent) FtpSetError(st, CURLE_QUOTE_ERROR, "The server gave no size and date for " + cmd + " (Server: " +
                                                     st->LastReply + ")");
    // A folder on a server without MLST refuses SIZE: find it in its parent's listing.
    const FtpError refused{st->ErrorCode, st->ErrorMessage};
    std::vector<FmEntry> rows;
    if (FtpSession_List(s, parent, rows)) {
      for (const FmEntry& row : rows) {
        if (row.IsParent || row.Name != name) continue;
        if (entry) *entry = row;
        FtpClearError(st);
        return 1;
      }
    }
    st->ErrorCode = refused.Code;
    st->ErrorMessage = refused.Message;
    return 0;
  }
  const std::string reply = FtpTranscriptSince(st, mark);
  if (entry) {
    *entry = FmEntry{};
    entry->Name = name;
    entry->Ext = FmEntryExtension(name);
    entry->FullPath = FtpDisplayUrl(st, cmd);
    const size_t size = reply.find("213 ");
    if (size != std::string::npos) {
      entry->Size = LeadingNumber(std::string_view(reply).substr(size + 4, 20));
      const size_t mdtm = reply.find("213 ", size + 4);
      if (mdtm != std::string::npos) {
        std::string stamp = reply.substr(mdtm + 4, 14);
        while (!stamp.empty() && (stamp.back() == ' ' || stamp.back() == '\r' || stamp.back() == '\n')) stamp.pop_back();
        if (stamp.size() == 14 && stamp.find_first_not_of("0123456789") == std::string::npos) {
          auto num = [&](size_t at, size_t n) { return LeadingNumber(std::string_view(stamp).substr(at, n)); };
          SetFtpEntryDate(*entry, num(0, 4), num(4, 2), num(6, 2), num(8, 2), num(10, 2), num(12, 2), true);
        }
      }
    }
  }
  FtpClearError(st);
  return 1;
}

namespace {

// One RETR into the sink's open file (from `offset`), the options it needs set and reset around
// it; the file stays open. `announced`: the size its 150 reply named (-1 none, or a resumed
// download). LastDownloadTime gets the file's time when WantDownloadTime asked for it.
CURLcode Retrieve(FtpSessionState* st, const std::string& remote, DownloadSink& sink, int64_t offset,
                  FtpProgressContext& progress, int64_t& announced) {
  const std::string url = FtpRemoteUrl(st, remote);
  Set(st, CURLOPT_URL, url.c_str());
  Set(st, CURLOPT_WRITEFUNCTION, &DownloadWrite);
  Set(st, CURLOPT_WRITEDATA, static_cast<void*>(&sink));
  Set(st, CURLOPT_UPLOAD, 0L);
  Set(st, CURLOPT_NOBODY, 0L);
  Set(st, CURLOPT_DIRLISTONLY, 0L);
  Set(st, CURLOPT_TRANSFERTEXT, 0L);
  Set(st, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
  Set(st, CURLOPT_RESUME_FROM_LARGE, curl_off_t(offset));
  // A whole file is asked for at once, without its SIZE first (one round trip a file; its size is
  // checked when it is written). A resumed one needs the size libcurl asks for.
  Set(st, CURLOPT_IGNORE_CONTENT_LENGTH, offset > 0 ? 0L : 1L);
  // The exact time comes with the download (its MDTM), not from a question of its own before it.
  Set(st, CURLOPT_FILETIME, st->WantDownloadTime ? 1L : 0L);
  st->LastDownloadTime = -1;
  SetProgress(st, &progress);
  const int64_t mark = st->TranscriptTotal;
  const CURLcode rc = Perform(st);
  // The whole file is asked for without its length (above): what arrived is checked against the
  // length the server announced, so a data connection that ends early is no whole file. (A
  // resumed download is checked by libcurl itself against the server's SIZE.)
  announced = rc == CURLE_OK && offset <= 0 ? AnnouncedSize(FtpTranscriptSince(st, mark)) : -1;
  NoteCommandFolder(st, rc, FolderOfRemote(FtpNormalizeRemotePath(st, remote)));
  curl_off_t filetime = -1;
  if (rc == CURLE_OK && st->WantDownloadTime &&
      Curl_Api()->curl_easy_getinfo(st->Curl, CURLINFO_FILETIME_T, &filetime) == CURLE_OK && filetime > 0)
    st->LastDownloadTime = int64_t(filetime);
  Set(st, CURLOPT_FILETIME, 0L);
  Set(st, CURLOPT_RESUME_FROM_LARGE, curl_off_t(0));
  Set(st, CURLOPT_IGNORE_CONTENT_LENGTH, 0L);
  ClearProgress(st);
  return rc;
}

void ShortDownloadError(FtpSessionState* st, const std::string& remote, int64_t announced, int64_t written) {
  FtpSetError(st, kFtpErrShortDownload, "The server announced " + std::to_string(announced) + " bytes for " +
                                            FtpNormalizeRemotePath(st, remote) + " but sent " + std::to_string(written) +
                                            ".");
}

}  // namespace

int FtpSession_Download(FtpSession* s, const std::string& remote, const std::string& local, FtpProgressRoutine routine,
                        const std::atomic<int32_t>* cancel, int64_t offset, void* userData) {
  FtpSessionState* st = s->State;
  if (!FtpCheckPath(st, remote) || !Ready(s)) return 0;
  // A fresh download goes to a temp beside the file, which it replaces only when whole: a failed
  // download never destroys an existing file. A resumed one writes into the file itself and keeps
  // what it received.
  DownloadSink sink;
  std::string temp;
  if (offset > 0) {
    sink.fd = Platform_Files::FileOpen(local.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (sink.fd >= 0 && lseek(sink.fd, off_t(offset), SEEK_SET) < 0) {
      close(sink.fd);
      sink.fd = -1;
    }
  } else {
    char id[32];
    snprintf(id, sizeof id, "%x-d%x", unsigned(getpid()), unsigned(g_downloadCounter.fetch_add(1)));
    temp = Platform_Files::CopyTempPrefix(local) + id;
    sink.fd = Platform_Files::FileOpen(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  }
  if (sink.fd < 0) {
    FtpSetError(st, kFtpErrLocalDestination, "Failed to create or open local destination file: " + local);
    return 0;
  }
  FtpProgressContext progress{routine, cancel, userData, offset, false};
  int64_t announced = -1;
  CURLcode rc = Retrieve(st, remote, sink, offset, progress, announced);
  const bool shortData = announced >= 0 && announced != sink.written;
  const bool closed = close(sink.fd) == 0;
  if (rc == CURLE_OK && !closed) rc = CURLE_WRITE_ERROR;
  if (rc == CURLE_OK && shortData) {
    if (!temp.empty()) unlink(temp.c_str());
    ShortDownloadError(st, remote, announced, sink.written);
    return 0;
  }
  if (rc == CURLE_OK && !temp.empty() && Platform_Files::FileRename(temp.c_str(), local.c_str()) != 0) {
    unlink(temp.c_str());
    FtpSetError(st, kFtpErrLocalDestination, "Failed to create or open local destination file: " + local);
    return 0;
  }
  if (rc != CURLE_OK) {
    if (!temp.empty()) unlink(temp.c_str());
    FtpSetCurlError(st, rc);
    return 0;
  }
  FtpClearError(st);
  return 1;
}

int FtpSession_DownloadInto(FtpSession* s, const std::string& remote, int fd, FtpProgressRoutine routine,
                            const std::atomic<int32_t>* cancel, void* userData) {
  FtpSessionState* st = s->State;
  if (!FtpCheckPath(st, remote) || !Ready(s)) return 0;
  DownloadSink sink;
  sink.fd = fd;
  FtpProgressContext progress{routine, cancel, userData, 0, false};
  int64_t announced = -1;
  const CURLcode rc = Retrieve(st, remote, sink, 0, progress, announced);
  if (rc != CURLE_OK) {
    FtpSetCurlError(st, rc);
    return 0;
  }
  if (announced >= 0 && announced != sink.written) {
    ShortDownloadError(st, remote, announced, sink.written);
    return 0;
  }
  FtpClearError(st);
  return 1;
}

int FtpSession_Upload(FtpSession* s, const std::string& local, const std::string& remote, FtpProgressRoutine routine,
                      const std::atomic<int32_t>* cancel, int64_t offset, void* userData) {
  FtpSessionState* st = s->State;
  if (!FtpCheckPath(st, remote) || !Ready(s)) return 0;
  UploadSource source;
  source.fd = Platform_Files::OpenRegularForRead(local);
  struct stat info {};
  if (source.fd < 0 || fstat(source.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      (offset > 0 && lseek(source.fd, off_t(offset), SEEK_SET) < 0)) {
    if (source.fd >= 0) close(source.fd);
    FtpSetError(st, kFtpErrLocalSource, "Failed to open local source file: " + local);
    return 0;
  }
  source.left = std::max<int64_t>(0, int64_t(info.st_size) - std::max<int64_t>(offset, 0));
  FtpProgressContext progress{routine, cancel, userData, offset > 0 ? offset : 0, true};
  const std::string url = FtpRemoteUrl(st, remote);
  Set(st, CURLOPT_URL, url.c_str());
  Set(st, CURLOPT_UPLOAD, 1L);
  Set(st, CURLOPT_NOBODY, 0L);
  Set(st, CURLOPT_DIRLISTONLY, 0L);
  Set(st, CURLOPT_TRANSFERTEXT, 0L);
  Set(st, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
  Set(st, CURLOPT_READFUNCTION, &UploadRead);
  Set(st, CURLOPT_READDATA, static_cast<void*>(&source));
  Set(st, CURLOPT_INFILESIZE_LARGE, curl_off_t(source.left));
  Set(st, CURLOPT_APPEND, offset > 0 ? 1L : 0L);
  // "*": a server that refuses SIZE leaves the size unknown here, not the upload failed.
  const std::string sizeCommand = "*SIZE " + FtpNormalizeRemotePath(st, remote);
  curl_slist* after = st->SizeAfterUpload ? Curl_Api()->curl_slist_append(nullptr, sizeCommand.c_str()) : nullptr;
  if (after) Set(st, CURLOPT_POSTQUOTE, after);
  st->LastUploadSize = -1;
  SetProgress(st, &progress);
  const int64_t mark = st->TranscriptTotal;
  const CURLcode rc = Perform(st);
  if (after) {
    Set(st, CURLOPT_POSTQUOTE, static_cast<curl_slist*>(nullptr));
    Curl_Api()->curl_slist_free_all(after);
    const std::string said = FtpTranscriptSince(st, mark);
    const size_t asked = said.rfind("SIZE ");
    const size_t reply = asked == std::string::npos ? asked : said.find("\n213 ", asked);
    if (rc == CURLE_OK && reply != std::string::npos)
      st->LastUploadSize = LeadingNumber(std::string_view(said).substr(reply + 5, 20));
  }
  NoteCommandFolder(st, rc, FolderOfRemote(FtpNormalizeRemotePath(st, remote)));
  close(source.fd);
  Set(st, CURLOPT_UPLOAD, 0L);
  Set(st, CURLOPT_APPEND, 0L);
  Set(st, CURLOPT_INFILESIZE_LARGE, curl_off_t(-1));
  ClearProgress(st);
  FtpSetCurlError(st, rc);
  return rc == CURLE_OK ? 1 : 0;
}

int FtpSession_Rename(FtpSession* s, const std::string& from, const std::string& to) {
  if (!FtpCheckPath(s->State, from) || !FtpCheckPath(s->State, to) || !Ready(s)) return 0;
  ForgetCommandFolderUnder(s->State, from);
  return FtpRunCommands(s->State, "RNFR " + FtpNormalizeRemotePath(s->State, from),
                        "RNTO " + FtpNormalizeRemotePath(s->State, to));
}

int FtpSession_Delete(FtpSession* s, const std::string& path) { return PathCommand(s, "DELE", path); }
int FtpSession_MakeDir(FtpSession* s, const std::string& path) { return PathCommand(s, "MKD", path); }
int FtpSession_RemoveDir(FtpSession* s, const std::string& path) { return PathCommand(s, "RMD", path); }

int FtpSession_Chmod(FtpSession* s, const std::string& path, int64_t mode) {
  // The mode in hexadecimal digits, exactly three: 0x755 goes out as "755".
  char hex[32];
  const int n = snprintf(hex, sizeof hex, "%03llX", static_cast<unsigned long long>(mode));
  if (n > 3) hex[3] = '\0';
  const std::string verb = std::string("SITE CHMOD ") + hex;
  return PathCommand(s, verb.c_str(), path);
}

int FtpSession_SetTime(FtpSession* s, const std::string& path, int64_t date) {
  FtpSessionState* st = s->State;
  if (!FtpCheckPath(st, path) || !Ready(s)) return 0;
  FtpProbeFeatures(st);
  if (!st->MfmtSupported) return 1;
  return FtpRunCommands(st, "MFMT " + UtcStamp(date) + " " + FtpNormalizeRemotePath(st, path));
}

int64_t FtpSession_Capabilities(FtpSession* s) {
  return kFtpCapsBase | (s->State->MfmtSupported ? kFtpCapSetTime : 0);
}

int FtpSession_LastError(FtpSession* s, FtpError* out) {
  if (out) {
    out->Code = s->State->ErrorCode;
    out->Message = s->State->ErrorMessage;
  }
  return 0;
}

void FtpInstallOperations(FtpSession* session) {
  session->Connect = FtpSession_Connect;
  session->Disconnect = FtpSession_Disconnect;
  session->List = FtpSession_List;
  session->Stat = FtpSession_Stat;
  session->Download = FtpSession_Download;
  session->Upload = FtpSession_Upload;
  session->Rename = FtpSession_Rename;
  session->Delete = FtpSession_Delete;
  session->MakeDir = FtpSession_MakeDir;
  session->RemoveDir = FtpSession_RemoveDir;
  session->Chmod = FtpSession_Chmod;
  session->SetTime = FtpSession_SetTime;
  session->Capabilities = FtpSession_Capabilities;
  session->LastError = FtpSession_LastError;
}
