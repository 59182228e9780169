// An FTP or FTPS connection: one libcurl easy handle, a copy of the connection settings, what
// was learned about the server, the last error, and a table of fourteen operations (whose
// requests ftp_requests.h specifies). Panels, operations and synchronisation items hold a
// session by pointer and call an operation through its slot with the session first.
//
// Security: credentials go to libcurl as options, never into a URL. The protocol trace keeps
// only text and header records (no data, no TLS records) in a 64 KiB ring, writes "PASS ******"
// and "ACCT ******" for those commands in any letter case, and the password (from 3 characters)
// is cut out of every reply, message and transcript. Peers of FTPS sessions are checked against
// the system's CA bundle, or by a public-key pin.
//
// A session has no lock and is not re-entrant: one request at a time, on one thread at a time.
// Only the cancel flag of a transfer and the state's AbortFlag may be set from another thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "filemanager/panels/fm_entry.h"

typedef void CURL;
typedef void CURLM;

class FtpListingStream;

struct FtpConnectSettings {
  std::string Host;            // host name or address, put in the URL unchanged
  int64_t Port = 0;            // 0 or less: the scheme's default
  std::string User;            // empty: none is set (libcurl logs in anonymously)
  std::string Password;        // plain text, only in memory
  bool Passive = true;         // EPSV may be tried before PASV (data connections are always passive)
  int64_t TlsMode = 0;         // 0 plain FTP, 1 explicit FTPS (AUTH TLS), 2 implicit FTPS
  std::string Encoding;        // "UTF-8", "CP1251", "CP1252" or empty (automatic)
  int64_t ConnectTimeout = 15; // seconds to connect
  int64_t Timeout = 30;        // seconds a transfer may stall
  std::string Fingerprint;     // SHA-256 of the certificate the user trusted (carried, not used here)
  std::string PinSpki;         // "sha256//" + Base64 of the trusted public key
  bool PinWithoutCa = false;   // the pin is the only protection (the chain is not verified)
  bool VerifyHost = true;      // libcurl checks that the certificate covers the host name
};

inline constexpr size_t kFtpTranscriptBytes = 64 << 10;
// A refused reply of more lines than this is too long as a whole, not for one line of it.
inline constexpr int64_t kFtpManyReplyLines = 1000;

// The last kFtpTranscriptBytes of the dialogue. The dropped start is cut off only once it is as
// long as what is kept: a session that has talked that much otherwise moved the whole 64 KiB at
// every command and reply (tens of them per file of a tree).
class FtpTranscript {
 public:
  void Append(std::string_view text) {
    text_.append(text);
    if (text_.size() - begin_ > kFtpTranscriptBytes) begin_ = text_.size() - kFtpTranscriptBytes;
    if (begin_ >= kFtpTranscriptBytes) {
      text_.erase(0, begin_);
      begin_ = 0;
    }
  }
  std::string_view View() const { return std::string_view(text_).substr(begin_); }
  size_t size() const { return text_.size() - begin_; }
  const char* data() const { return text_.data() + begin_; }
  char* data() { return text_.data() + begin_; }
  size_t find(std::string_view what, size_t from = 0) const { return View().find(what, from); }
  operator std::string() const { return std::string(View()); }
  friend bool operator==(const FtpTranscript& t, std::string_view text) { return t.View() == text; }
  friend std::ostream& operator<<(std::ostream& out, const FtpTranscript& t) { return out << t.View(); }

 private:
  std::string text_;
  size_t begin_ = 0;
};

struct FtpSessionState {
  CURL* Curl = nullptr;          // none until the first Connect, none again after Disconnect
  CURLM* Multi = nullptr;        // runs the requests of Curl and keeps its connection between them
  int64_t TraceLines = 0;        // protocol records (commands, replies, notes) libcurl reported so far
  int64_t ControlSocket = -1;    // the control connection's socket after the last request, -1 none
  FtpConnectSettings Settings;
  bool Connected = false;
  bool FeaturesProbed = false;   // FEAT was asked on the current connection
  bool MachineListing = false;   // MLSD or MLST advertised
  bool MfmtSupported = false;    // MFMT advertised
  std::string LoginFolder;       // where the server put the user (PWD after login); "/" unknown
  std::string LastReply;         // the last reply line, without its line end
  FtpTranscript Transcript;      // the dialogue, at most kFtpTranscriptBytes (oldest dropped)
  int64_t TranscriptTotal = 0;   // bytes ever appended, to find what one request added
  int64_t ErrorCode = 0;         // 0, a libcurl result, or a program code (see ftp_requests.h)
  std::string ErrorMessage;
  // A listing in progress takes the data bytes as they arrive from the server, before libcurl's
  // ASCII-mode line-end conversion (which would turn a CR inside a name into a line break).
  FtpListingStream* ListingSink = nullptr;
  FtpListingStream* ListingFallback = nullptr;  // the sink, fed by the write callback instead
  bool ListingRaw = false;       // the sink got raw bytes through the trace
  bool ReplyLineTooLong = false; // libcurl refused an overlong reply line of the server
  bool ReplyTooLarge = false;    // libcurl refused a reply of too many lines in all
  int64_t ReplyLines = 0;        // reply lines received by the request under way
  // Set by the thread that runs the requests: while it points at a flag, every request but a
  // transfer (which has its own cancel flag) stops soon after the flag turns non-zero (libcurl
  // asks about once a second while it waits), failing with libcurl's CURLE_ABORTED_BY_CALLBACK.
  const std::atomic<int32_t>* AbortFlag = nullptr;
  bool TransferProgress = false; // a transfer's progress routine is installed on the handle
  // Set by a caller that wants the next downloads' times: the server's MDTM is asked within the
  // download itself, and LastDownloadTime holds it (seconds since 1970 UTC, -1 none).
  bool WantDownloadTime = false;
  int64_t LastDownloadTime = -1;
  // Set by a caller that needs only a file's size (the check after an upload): Stat asks SIZE
  // alone, one round trip less per file.
  bool StatSizeOnly = false;
  // Set by a caller that checks an upload's size at once: the upload asks the server for it
  // (SIZE) right after the data, in the same request, and LastUploadSize holds the answer (-1
  // none).
  bool SizeAfterUpload = false;
  int64_t LastUploadSize = -1;
  // The folder (command form) the connection is in after the last request that changed to it;
  // empty when unknown or the login folder. Raw commands, whose paths are all absolute, run
  // there, so that neither they nor the next transfer in that folder change folder again.
  std::string CommandFolder;
};

// Tests only: a CA file that sessions and the certificate check trust in place of the system's
// bundle (CURLOPT_CAINFO), so that a test CA never enters the system store. Empty in the program.
inline std::string G_FtpTestCaFile;

struct FtpError {
  int64_t Code = 0;
  std::string Message;
};

// (bytes done, bytes in all, user data) -> non-zero stops the transfer. Both counts include the
// resume or append offset.
using FtpProgressRoutine = int (*)(int64_t done, int64_t total, void* userData);

struct FtpSession {
  FtpSessionState* State = nullptr;
  int (*Connect)(FtpSession*, const std::string& path) = nullptr;
  int (*Disconnect)(FtpSession*) = nullptr;
  int (*List)(FtpSession*, const std::string& folder, std::vector<FmEntry>& entries) = nullptr;
  int (*Stat)(FtpSession*, const std::string& path, FmEntry* entry) = nullptr;
  int (*Download)(FtpSession*, const std::string& remote, const std::string& local, FtpProgressRoutine routine,
                  const std::atomic<int32_t>* cancel, int64_t offset, void* userData) = nullptr;
  int (*Upload)(FtpSession*, const std::string& local, const std::string& remote, FtpProgressRoutine routine,
                const std::atomic<int32_t>* cancel, int64_t offset, void* userData) = nullptr;
  int (*Rename)(FtpSession*, const std::string& from, const std::string& to) = nullptr;
  int (*Delete)(FtpSession*, const std::string& path) = nullptr;
  int (*MakeDir)(FtpSession*, const std::string& path) = nullptr;
  int (*RemoveDir)(FtpSession*, const std::string& path) = nullptr;
  int (*Chmod)(FtpSession*, const std::string& path, int64_t mode) = nullptr;
  int (*SetTime)(FtpSession*, const std::string& path, int64_t date) = nullptr;
  int64_t (*Capabilities)(FtpSession*) = nullptr;
  int (*LastError)(FtpSession*, FtpError* out) = nullptr;
};

// A new unconnected session with a copy of the settings; none when memory is short.
FtpSession* FtpSession_Create(const FtpConnectSettings& settings);
// Cleans up the easy handle and frees the session; nothing for none.
void FtpSession_Destroy(FtpSession* session);
// Closes the connection and frees the state's handles (none are left).
void FtpReleaseHandles(FtpSessionState* state);
// The session options on the state's easy handle (credentials, passive mode, time-outs, the
// trace, TLS and its checks); nothing without a handle.
void FtpApplySessionOptions(FtpSessionState* state);
// The libcurl debug callback of every session (CURLOPT_DEBUGFUNCTION); answers 0. It also feeds a
// listing's raw data to the state's ListingSink.
int FtpDebugTrace(CURL* handle, int kind, char* data, size_t size, void* state);
// `text` with the session's password (from 3 characters) replaced by "******".
std::string FtpScrubSecret(const FtpSessionState* state, std::string text);
// What the transcript gained since it held `mark` bytes in all (TranscriptTotal then).
std::string FtpTranscriptSince(const FtpSessionState* state, int64_t mark);
