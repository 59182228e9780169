// The requests of an FtpSession: the fourteen operations and everything they send through
// libcurl. Every operation that talks to the server connects first when the session is not
// connected, and leaves its outcome in the session's error (read with LastError).
//
// One file, one name. A remote path is a plain path ("/" separated; "\" is a name character,
// also on a server) or a URL "ftp://host[:port]/path" / "ftps://..." whose path part is taken as
// written. Its command form is absolute: a path not beginning with "/" is resolved against the
// login folder (PWD after login). Its URL is rooted with "%2F" and every segment is
// percent-encoded, so "#", "?", "%" and blanks reach the server as written and URLs and commands
// name the same absolute file. A path or name holding CR, LF or NUL is refused before anything
// is sent.
//
// Error codes besides libcurl's results:
//   -1  the easy handle could not be created (or libcurl is not loaded)
//   -2  the local destination of a download could not be opened
//   -3  the local source of an upload could not be opened
//   -4  a path or name holding CR, LF or NUL ("Invalid remote path (line break or NUL): " + the
//       path with those characters made visible)
//   -5  a listing larger than 256 MiB or of more than 200,000 entries (stopped there)
//   -6  a download whose size differs from the one the server announced for it (its 150 reply):
//       "The server announced N bytes for <path> but sent M."
//   1002 the server's public key does not match the pin (libcurl's 90)
#pragma once

#include <string>
#include <string_view>

#include "filemanager/ftp/ftp_session.h"

inline constexpr int64_t kFtpErrNoHandle = -1, kFtpErrLocalDestination = -2, kFtpErrLocalSource = -3,
                         kFtpErrBadPath = -4, kFtpErrListingTooLarge = -5, kFtpErrShortDownload = -6,
                         kFtpErrPinMismatch = 1002;
// Capability bits: 16 the server can set a file's time (MFMT); 2, 4 and 8 always; 1 never (a
// session is never a local file system).
inline constexpr int64_t kFtpCapsBase = 14, kFtpCapSetTime = 16;

void FtpInstallOperations(FtpSession* session);

// "ftp://" or "ftps://" (TlsMode 2), the host, ":" + the port unless 0 or 21, then "/".
std::string FtpBaseUrl(const FtpSessionState* state);
// The absolute command form of a path ("/" for an empty one, a URL's path part, a relative path
// under the login folder).
std::string FtpNormalizeRemotePath(const FtpSessionState* state, std::string_view path);
// The URL libcurl gets: base + "%2F" + the encoded segments; a folder's ends with "/".
std::string FtpRemoteUrl(const FtpSessionState* state, std::string_view path, bool folder = false);
// The URL of a path as the file manager shows and passes it: base (without its "/") + the
// command form, unencoded (what FullPath of an FTP row holds).
std::string FtpDisplayUrl(const FtpSessionState* state, std::string_view path);
// false, with error -4, when the text holds CR, LF or NUL.
bool FtpCheckPath(FtpSessionState* state, std::string_view path);

int FtpRunCommands(FtpSessionState* state, const std::string& first, const std::string& second = {});
void FtpProbeFeatures(FtpSessionState* state);
void FtpSetCurlError(FtpSessionState* state, int code);
void FtpSetError(FtpSessionState* state, int64_t code, const std::string& message);
void FtpClearError(FtpSessionState* state);
// True when the last request failed because the connection went (closed, reset, timed out, a
// data connection that never came): a new connection may well succeed where it failed.
bool FtpConnectionDropped(const FtpSessionState* state);

int FtpSession_Connect(FtpSession* s, const std::string& path);
int FtpSession_Disconnect(FtpSession* s);
int FtpSession_List(FtpSession* s, const std::string& folder, std::vector<FmEntry>& entries);
int FtpSession_Stat(FtpSession* s, const std::string& path, FmEntry* entry);
int FtpSession_Download(FtpSession* s, const std::string& remote, const std::string& local, FtpProgressRoutine routine,
                        const std::atomic<int32_t>* cancel, int64_t offset, void* userData);
int FtpSession_Upload(FtpSession* s, const std::string& local, const std::string& remote, FtpProgressRoutine routine,
                      const std::atomic<int32_t>* cancel, int64_t offset, void* userData);
int FtpSession_Rename(FtpSession* s, const std::string& from, const std::string& to);
int FtpSession_Delete(FtpSession* s, const std::string& path);
int FtpSession_MakeDir(FtpSession* s, const std::string& path);
int FtpSession_RemoveDir(FtpSession* s, const std::string& path);
int FtpSession_Chmod(FtpSession* s, const std::string& path, int64_t mode);
int FtpSession_SetTime(FtpSession* s, const std::string& path, int64_t date);
int64_t FtpSession_Capabilities(FtpSession* s);
// The whole remote file written into the open file `fd` from where it stands (not closed), as a
// fresh download is: its size checked against the one the server announced, its time in
// LastDownloadTime when WantDownloadTime asks for it. 1 on success, 0 with the error recorded.
int FtpSession_DownloadInto(FtpSession* s, const std::string& remote, int fd, FtpProgressRoutine routine,
                            const std::atomic<int32_t>* cancel, void* userData);
int FtpSession_LastError(FtpSession* s, FtpError* out);
