// The lock marker beside an open database (see lock_marker.h).
#include "dbbuilder/data/sql/lock_marker.h"
#include "platform/os/files/file_calls.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/sql/db_open.h"

namespace Dbb {

namespace {

// Writes, reads and judges a small text file that names the host and process holding a database
// open. Nothing is remembered between calls: each read parses the file anew, then decides
// staleness by age and, for a marker of this host, by whether its process still runs. Deleting
// one's own marker goes through the same reader to compare host and process first.
constexpr int64_t kStaleAfterSeconds = 180;
constexpr int64_t kFutureToleranceSeconds = 30;
constexpr size_t kMaxMarkerBytes = 4096;  // a marker is four short lines; never read more

// The caller must have matched the prefix already; on a shorter line substr would throw.
std::u16string AfterPrefix(std::u16string_view line, std::u16string_view prefix) {
  return std::u16string(TrimSpaces(line.substr(prefix.size())));
}

}  // namespace

std::u16string DbLockMarkerPath(const std::u16string& path) { return path + u".lock"; }

std::u16string ThisHostName() {
  // The array is zeroed and its last byte is withheld from gethostname, so the name is terminated
  // even if it was cut.
  char name[HOST_NAME_MAX + 2] = {};
  if (gethostname(name, sizeof name - 1) != 0) return u"";
  return Utf8ToUtf16(name);
}

bool IsProcessAlive(int64_t pid) {
  // kill gives 0 and negative numbers a meaning of their own (process groups), so they would pass
  // for a living process; the upper bound keeps the cast to pid_t from changing the value.
  if (pid < 1 || pid > INT_MAX) return false;
  if (kill(pid_t(pid), 0) == 0) return true;
  return errno == EPERM;  // it exists but belongs to someone else
}

bool WriteDbLockMarker(const std::u16string& path) {
  const std::u16string marker = DbLockMarkerPath(path);
  const int fd = Platform_Files::FileOpen(Utf16ToUtf8(marker).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    DBB_Open_SetLastError(u"Failed to create sidecar lock marker: " + marker);
    return false;
  }
  // One clock reading feeds both time lines, so they name the same moment.
  const int64_t now = CurrentLocalDate();
  const std::string text = "HOST: " + Utf16ToUtf8(ThisHostName()) + "\r\nPID: " + FormatInt(getpid()) +
                           "\r\nTIMESTAMP: " + Utf16ToUtf8(FormatIsoDateTime(now, 1, 1)) +
                           "\r\nTIME: " + FormatInt(now) + "\r\n";
  const bool ok = Platform_Files::FileWrite(fd, text.data(), text.size()) == ssize_t(text.size());
  close(fd);
  if (!ok) DBB_Open_SetLastError(u"Failed to create sidecar lock marker: " + marker);
  return ok;
}

bool ReadDbLockMarkerInfo(const std::u16string& path, bool* stale, LockMarkerInfo* info) {
  if (stale) *stale = false;
  // O_NONBLOCK keeps the open from hanging when a FIFO lies at the marker's path.
  const int fd = open(Utf16ToUtf8(DbLockMarkerPath(path)).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  std::string bytes(kMaxMarkerBytes, '\0');
  size_t got = 0;
  // A read may return less than asked or be interrupted by a signal, so pieces are added up until
  // the end of the file or the size limit.
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  close(fd);
  bytes.resize(got);

  LockMarkerInfo m;
  bool haveHost = false, havePid = false, haveStamp = false, haveTime = false;
  const std::u16string text = Utf8ToUtf16(bytes);
  size_t start = 0;
  // The <= lets a last line without a line feed end the loop: for "PID: 7" end is 6, start becomes
  // 7 and exceeds the size.
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string_view line = std::u16string_view(text).substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    line = TrimSpaces(line);
    // The first line of each kind wins and later duplicates are ignored. TIMESTAMP: cannot be
    // taken for TIME:, since the fifth character differs.
    if (!haveHost && line.substr(0, 5) == u"HOST:") {
      m.host = AfterPrefix(line, u"HOST:");
      haveHost = true;
    } else if (!havePid && line.substr(0, 4) == u"PID:") {
      m.pid = LeadingInt(AfterPrefix(line, u"PID:"));
      havePid = true;
    } else if (!haveStamp && line.substr(0, 10) == u"TIMESTAMP:") {
      m.timestamp = AfterPrefix(line, u"TIMESTAMP:");
      haveStamp = true;
    } else if (!haveTime && line.substr(0, 5) == u"TIME:") {
      m.time = LeadingInt(AfterPrefix(line, u"TIME:"));
      haveTime = true;
    }
    start = end + 1;
  }
  // A marker without a usable TIME falls back on its timestamp; if that gives nothing either, time
  // stays 0 and the marker counts as long expired.
  if (m.time == 0 && haveStamp) ParseIsoDateTime(m.timestamp, &m.time);

  const int64_t now = CurrentLocalDate();
  // With now at 1000, times from 820 to 1030 are fresh; 819 is too old and 1031 too far ahead.
  bool isStale = now - m.time > kStaleAfterSeconds || now < m.time - kFutureToleranceSeconds;
  // A process number means something only on its own host, so other hosts' markers are judged by
  // time alone. A missing PID reads as 0, which is never alive.
  if (!isStale && m.host == ThisHostName() && !IsProcessAlive(m.pid)) isStale = true;
  if (stale) *stale = isStale;
  if (info) *info = m;
  return true;
}

bool ReadDbLockMarker(const std::u16string& path, bool* stale, std::u16string* host, int64_t* pid,
                      std::u16string* timestamp) {
  LockMarkerInfo m;
  if (!ReadDbLockMarkerInfo(path, stale, &m)) return false;
  if (host) *host = m.host;
  if (pid) *pid = m.pid;
  if (timestamp) *timestamp = m.timestamp;
  return true;
}

void DeleteDbLockMarker(const std::u16string& path) { unlink(Utf16ToUtf8(DbLockMarkerPath(path)).c_str()); }

void DeleteOwnDbLockMarker(const std::u16string& path) {
  LockMarkerInfo m;
  // The host is compared as well, because a process on another machine sharing the folder may have
  // the same number.
  if (ReadDbLockMarkerInfo(path, nullptr, &m) && m.host == ThisHostName() && m.pid == getpid())
    DeleteDbLockMarker(path);
}

}  // namespace Dbb
