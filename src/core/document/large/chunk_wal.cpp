// The chunk write-ahead log; see chunk_wal.h.
#include "core/document/large/chunk_wal.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/fd_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/os/files/file_replace.h"
#include "platform/os/folders.h"

namespace {

constexpr char kMagic[8] = {'Q', 'V', '_', 'C', 'W', 'A', 'L', '1'};
constexpr size_t kHeaderSize = 32;
constexpr size_t kRecordHeaderSize = 24;

void PutLe(unsigned char* p, uint64_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) p[k] = (unsigned char)(v >> (8 * k));
}

uint64_t GetLe(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v << 8 | p[k];
  return v;
}

// A list the log and the in-place write accept: every span keeps its length (the before- and
// after-images are both exactly `length` bytes), lies inside the target as it is now, and is no
// larger than recovery will read back. Anything else would change the file's size or write a log
// that could never restore it.
bool ValidSpans(const std::string& targetPath, const std::vector<WalChunk>& chunks) {
  struct stat st {};
  if (chunks.empty() || chunks.size() > size_t(kWalMaxRecords) || stat(targetPath.c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode))
    return false;
  for (const WalChunk& c : chunks) {
    if (c.offset < 0 || c.length <= 0 || c.length > kWalMaxChunkBytes) return false;
    if (c.before.size() != size_t(c.length) || c.after.size() != size_t(c.length)) return false;
    if (c.offset > int64_t(st.st_size) - c.length) return false;
  }
  return true;
}

std::string ErrorText(int error) { return std::strerror(error); }

struct LoggedRecord {
  int64_t offset = 0;
  int64_t length = 0;
  uint32_t afterCrc = 0;
  std::vector<unsigned char> before;
  std::vector<unsigned char> after;
};

// An interrupted in-place write leaves every logged byte holding its before- or its after-image
// (where spans overlap, that of any span covering it). Any other byte means someone else wrote
// there since: rolling back would destroy their edit.
bool OnlyOurBytes(int fd, const std::vector<LoggedRecord>& records) {
  std::vector<unsigned char> now;
  for (const LoggedRecord& r : records) {
    now.resize(size_t(r.length));
    if (!Platform_Files::PreadAllBytes(fd, now.data(), size_t(r.length), off_t(r.offset))) return false;
    for (int64_t i = 0; i < r.length; ++i) {
      if (now[size_t(i)] == r.before[size_t(i)] || now[size_t(i)] == r.after[size_t(i)]) continue;
      const int64_t at = r.offset + i;
      bool covered = false;
      for (const LoggedRecord& o : records) {
        if (&o == &r || at < o.offset || at - o.offset >= o.length) continue;
        const size_t k = size_t(at - o.offset);
        if (now[size_t(i)] == o.before[k] || now[size_t(i)] == o.after[k]) {
          covered = true;
          break;
        }
      }
      if (!covered) return false;
    }
  }
  return true;
}

// Moves a log aside under a name no other log has, so that it neither acts again nor is lost.
std::string KeepLogAside(const std::string& log) {
  for (int n = 1; n <= 100; ++n) {
    const std::string aside = log + ".kept" + (n == 1 ? std::string() : "." + std::to_string(n));
    if (Platform_Files::FileRenameNoReplace(log.c_str(), aside.c_str()) == 0) return aside;
    if (errno != EEXIST) break;
  }
  return {};
}

}  // namespace

std::string WalPathFor(const std::string& targetPath) { return targetPath + ".qv_chunk_wal"; }

uint32_t Crc32(const unsigned char* bytes, int64_t length) {
  if (!bytes || length <= 0) return 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  while (length > 0) {
    const uInt n = uInt(std::min<int64_t>(length, 1 << 30));
    crc = crc32(crc, bytes, n);
    bytes += n;
    length -= n;
  }
  return uint32_t(crc);
}

uint32_t WalOwnerId() {
  static std::mutex mutex;
  static uint32_t cached = 0;
  std::lock_guard<std::mutex> lock(mutex);
  if (cached) return cached;
  const std::string dir = Platform_Folders::EnsureStateDir();
  if (dir.empty()) return 0;
  const std::string path = dir + "/wal_owner_id";
  unsigned char b[4] = {};
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    const bool ours = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
    const bool read4 = ours && Platform_Files::ReadAllBytes(fd, b, 4);
    close(fd);
    if (read4) cached = uint32_t(GetLe(b, 4));
    return cached;
  }
  uint32_t id = 0;
  while (id == 0)
    if (getrandom(&id, sizeof id, 0) != ssize_t(sizeof id)) return 0;
  PutLe(b, id, 4);
  if (!Platform_Files::ReplaceFileContents(path, std::string_view(reinterpret_cast<char*>(b), 4), 0600).ok) return 0;
  cached = id;
  return cached;
}

int ChunkWalAddChunk(std::vector<WalChunk>& chunks, int64_t offset, int64_t length, const unsigned char* before,
                     const unsigned char* after) {
  if (offset < 0 || length <= 0 || !before || !after) return 0;
  for (WalChunk& c : chunks) {
    if (c.offset == offset && c.length == length) {
      c.after.assign(after, after + length);  // the first before-image stays
      return 1;
    }
  }
  WalChunk c;
  c.offset = offset;
  c.length = length;
  c.before.assign(before, before + length);
  c.after.assign(after, after + length);
  chunks.push_back(std::move(c));
  return 1;
}

void ChunkWalFree(std::vector<WalChunk>& chunks) { std::vector<WalChunk>().swap(chunks); }

int WriteWal(const std::string& targetPath, const std::vector<WalChunk>& chunks) {
  if (targetPath.empty() || !ValidSpans(targetPath, chunks)) return 0;
  const std::string log = WalPathFor(targetPath);
  unlink(log.c_str());
  struct stat st {};
  const int64_t size = stat(targetPath.c_str(), &st) == 0 && st.st_size > 0 ? int64_t(st.st_size) : 0;
  const int64_t date = int64_t(st.st_mtime);
  const uint32_t owner = WalOwnerId();
  const int fd = Platform_Files::FileOpen(log.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  unsigned char header[kHeaderSize];
  std::memcpy(header, kMagic, 8);
  PutLe(header + 8, uint64_t(size), 8);
  PutLe(header + 16, uint64_t(date), 8);
  PutLe(header + 24, uint64_t(chunks.size()), 4);
  PutLe(header + 28, owner, 4);
  bool ok = Platform_Files::WriteAllBytes(fd, header, kHeaderSize);
  for (size_t i = 0; ok && i < chunks.size(); ++i) {
    const WalChunk& c = chunks[i];
    unsigned char rec[kRecordHeaderSize];
    PutLe(rec, uint64_t(c.offset), 8);
    PutLe(rec + 8, uint64_t(c.length), 8);
    PutLe(rec + 16, Crc32(c.before.data(), c.length), 4);
    PutLe(rec + 20, Crc32(c.after.data(), c.length), 4);
    ok = Platform_Files::WriteAllBytes(fd, rec, kRecordHeaderSize) && Platform_Files::WriteAllBytes(fd, c.before.data(), size_t(c.length)) &&
         Platform_Files::WriteAllBytes(fd, c.after.data(), size_t(c.length));
  }
  ok = ok && Platform_Files::FileSync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (!ok) {
    unlink(log.c_str());
    return 0;
  }
  const size_t slash = log.find_last_of('/');
  Platform_Files::SyncDirectory(slash == std::string::npos ? "." : slash == 0 ? "/" : log.substr(0, slash));
  return 1;
}

int ApplySpansInPlace(const std::string& targetPath, const std::vector<WalChunk>& chunks) {
  if (targetPath.empty() || !ValidSpans(targetPath, chunks)) return 0;
  const int fd = open(targetPath.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return 0;
  bool ok = true;
  for (const WalChunk& c : chunks) {
    if (!Platform_Files::PwriteAllBytes(fd, c.after.data(), size_t(c.length), off_t(c.offset))) {
      ok = false;
      break;
    }
  }
  if (Platform_Files::FileSync(fd) != 0) ok = false;
  close(fd);
  return ok ? 1 : 0;
}

int CheckAndRecoverWal(const std::string& targetPath, std::string* unrestoredReason) {
  if (unrestoredReason) unrestoredReason->clear();
  if (targetPath.empty()) return 1;
  const std::string log = WalPathFor(targetPath);
  const int lfd = open(log.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (lfd < 0) return 1;
  struct stat lst {};
  if (fstat(lfd, &lst) != 0 || !S_ISREG(lst.st_mode) || lst.st_size == 0) {
    close(lfd);
    return 1;
  }
  auto dropLog = [&](int result) {
    close(lfd);
    unlink(log.c_str());
    return result;
  };
  unsigned char header[kHeaderSize];
  const bool headerRead = Platform_Files::ReadAllBytes(lfd, header, kHeaderSize) && std::memcmp(header, kMagic, 8) == 0;
  // No header at all: nothing anyone could recover from; the target is not touched.
  if (!headerRead) return lst.st_uid == getuid() ? dropLog(0) : (close(lfd), 1);
  const uint32_t owner = uint32_t(GetLe(header + 28, 4));
  // Not a log of this user's program: it came from elsewhere and is none of our business.
  const uint32_t ours = WalOwnerId();
  if (ours == 0 || owner != ours || lst.st_uid != getuid()) {
    close(lfd);
    return 1;
  }
  const int64_t loggedSize = int64_t(GetLe(header + 8, 8));
  const int32_t count = int32_t(GetLe(header + 24, 4));
  if (count < 1 || count > kWalMaxRecords) return dropLog(0);
  struct stat tst {};
  if (stat(targetPath.c_str(), &tst) != 0) return dropLog(1);
  // In-place saves never change the size; a different size means the file was rewritten since.
  if (int64_t(tst.st_size) != loggedSize) return dropLog(0);

  std::vector<LoggedRecord> records;
  for (int32_t i = 0; i < count; ++i) {
    unsigned char rec[kRecordHeaderSize];
    if (!Platform_Files::ReadAllBytes(lfd, rec, kRecordHeaderSize)) return dropLog(0);
    LoggedRecord r;
    r.offset = int64_t(GetLe(rec, 8));
    r.length = int64_t(GetLe(rec + 8, 8));
    const uint32_t beforeCrc = uint32_t(GetLe(rec + 16, 4));
    r.afterCrc = uint32_t(GetLe(rec + 20, 4));
    // A span past the logged size was never written by an in-place save.
    if (r.offset < 0 || r.length <= 0 || r.length > kWalMaxChunkBytes || r.offset > loggedSize - r.length)
      return dropLog(0);
    r.before.resize(size_t(r.length));
    r.after.resize(size_t(r.length));
    if (!Platform_Files::ReadAllBytes(lfd, r.before.data(), size_t(r.length)) ||
        !Platform_Files::ReadAllBytes(lfd, r.after.data(), size_t(r.length)))
      return dropLog(0);
    if (Crc32(r.before.data(), r.length) != beforeCrc || Crc32(r.after.data(), r.length) != r.afterCrc)
      return dropLog(0);
    records.push_back(std::move(r));
  }

  // From here on the log is the only way back to a whole file: it goes only once every
  // before-image is written and synced (or every after-image was found in place).
  auto keepLog = [&](int tfd, const std::string& reason) {
    if (tfd >= 0) close(tfd);
    close(lfd);
    if (unrestoredReason) *unrestoredReason = reason;
    return 0;
  };
  int tfd = open(targetPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  const int writeError = tfd < 0 ? errno : 0;
  if (tfd < 0) tfd = open(targetPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // enough to find a completed save
  if (tfd < 0) return keepLog(-1, "it cannot be opened (" + ErrorText(errno) + ")");
  bool allApplied = true;
  std::vector<unsigned char> after;
  for (const LoggedRecord& r : records) {
    after.resize(size_t(r.length));
    if (!Platform_Files::PreadAllBytes(tfd, after.data(), size_t(r.length), off_t(r.offset)) ||
        Crc32(after.data(), r.length) != r.afterCrc) {
      allApplied = false;
      break;
    }
  }
  if (!allApplied) {
    if (!OnlyOurBytes(tfd, records)) {
      close(tfd);
      close(lfd);
      const std::string aside = KeepLogAside(log);
      if (unrestoredReason)
        *unrestoredReason = "another program changed it since, so it was left as it is" +
                            (aside.empty() ? std::string() : "; the record of that save was kept as \"" + aside + "\"");
      return 0;
    }
    if (writeError != 0) return keepLog(tfd, "it cannot be opened for writing (" + ErrorText(writeError) + ")");
    // Reverse order, so that overlapping chunks end with the oldest before-image.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
      if (!Platform_Files::PwriteAllBytes(tfd, it->before.data(), size_t(it->length), off_t(it->offset)))
        return keepLog(tfd, "writing the earlier bytes back failed (" + ErrorText(errno) + ")");
    }
    if (Platform_Files::FileSync(tfd) != 0)
      return keepLog(tfd, "the restored bytes could not be flushed to disk (" + ErrorText(errno) + ")");
  }
  close(tfd);
  return dropLog(1);
}

int HasOwnWal(const std::string& targetPath) {
  if (targetPath.empty()) return 0;
  const int fd = open(WalPathFor(targetPath).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  unsigned char header[kHeaderSize];
  const bool ours = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
                    Platform_Files::ReadAllBytes(fd, header, kHeaderSize) && std::memcmp(header, kMagic, 8) == 0 &&
                    WalOwnerId() != 0 && uint32_t(GetLe(header + 28, 4)) == WalOwnerId();
  close(fd);
  return ours ? 1 : 0;
}
