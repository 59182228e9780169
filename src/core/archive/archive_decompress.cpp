// Decompression to temp files and to memory; see archive_decompress.h.
#include "core/archive/archive_decompress.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/fd_io.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/archive/archive_kinds.h"
#include "core/archive/decompress_stream.h"
#include "core/text/text_utf.h"
#include "platform/os/files/disk_space.h"
#include "platform/os/folders.h"

namespace Platform_Archive {
namespace {

// Each Read fills at most this much, so at most one mebibyte is decoded and written between two
// looks at the cancel flag.
constexpr size_t kTempBlock = 1048576;

int64_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
}

// Creates a new, empty temp file that nobody else can have created first.
int CreateTempFile(const std::string& folder, std::string& path) {
  // One generator for each thread needs no lock; it is seeded on the thread's first call.
  static thread_local std::mt19937 rng(std::random_device{}());
  for (int attempt = 0; attempt < 16; ++attempt) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch()).count();
    path = folder + "/qv_archive_decomp_" + std::to_string(getpid()) + "_" + std::to_string(ms) + "_" +
           std::to_string(rng() % 1000000) + ".tmp";
    const int fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // Only EEXIST (the name is taken) is worth another try with a new name. Other errors, such as
    // a missing permission, would hit the next name too and end the loop at once.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A null flag means the run cannot be canceled through it. Relaxed order is enough because the
// flag guards no other data.
bool Canceled(const std::atomic<int>* flag) { return flag && flag->load(std::memory_order_relaxed) != 0; }

}  // namespace

// Runs in the order check, open, write, close. *tempPath is cleared first and set only after a
// clean close, so it stays empty on every other result. On success the file is left on disk for
// the caller to remove.
int DecompressToTempFile(const std::string& path, int64_t kind, std::string* tempPath, DecompressProgress progress,
                         void* userData, const std::atomic<int>* cancelFlag) {
  if (!tempPath) return DecompressStatus_Failed;
  tempPath->clear();
  if (FileSize(path) <= 0) return DecompressStatus_Failed;
  if (kind == 0) kind = CompressionKind(path);
  // Zip is refused here because it holds named entries, not one stream; ExtractInnerFileBytes
  // handles it.
  if (kind != kCompressionGzip && kind != kCompressionZstd && kind != kCompressionBzip2 && kind != kCompressionXz)
    return DecompressStatus_Failed;
  const std::string folder = Platform_Folders::EnsurePrivateTempDir();
  if (folder.empty()) return DecompressStatus_Failed;
  if (!CheckTempSpace(path, folder, 0)) return DecompressStatus_NoSpace;

  // The stream is opened before the temp file is created, so a source that cannot be opened leaves
  // nothing to remove.
  std::unique_ptr<DecompressStream> stream = OpenDecompressStream(path, kind);
  if (!stream) return DecompressStatus_Failed;
  std::string temp;
  const int fd = CreateTempFile(folder, temp);
  if (fd < 0) return DecompressStatus_Failed;

  // Used only as the total handed to `progress`; `written` may end up above or below it.
  const int64_t estimate = EstimateDecompressedSize(path, kind);
  std::vector<unsigned char> block(kTempBlock);
  int64_t written = 0, nextSpaceCheck = kSpaceRecheckInterval;
  int status = DecompressStatus_Ok;
  while (status == DecompressStatus_Ok) {
    if (Canceled(cancelFlag)) {
      status = DecompressStatus_Canceled;
      break;
    }
    size_t produced = 0;
    const StreamStatus rc = stream->Read(block.data(), block.size(), produced);
    if (rc == StreamStatus::End) break;
    if (rc == StreamStatus::Corrupt) status = DecompressStatus_Corrupt;
    if (rc == StreamStatus::Failed) status = DecompressStatus_Failed;
    if (rc != StreamStatus::Ok) break;
    // Any failed write is reported as NoSpace, whatever its cause.
    if (!Platform_Files::WriteAllBytes(fd, block.data(), produced)) {
      status = DecompressStatus_NoSpace;
      break;
    }
    written += int64_t(produced);
    // With full blocks the first check comes after 64 of them, at 67108864 bytes, and the next at
    // 134217728. If the free space cannot be read, the run goes on.
    if (written >= nextSpaceCheck) {
      nextSpaceCheck += kSpaceRecheckInterval;
      int64_t freeBytes = 0;
      if (Platform_Disk::FreeBytesAvailable(folder, freeBytes) && freeBytes < kTempSpaceReserve)
        status = DecompressStatus_NoSpace;
    }
    // Skipped once space has run out, so that a callback returning 0 cannot turn NoSpace into
    // Canceled.
    if (status == DecompressStatus_Ok && progress && progress(userData, written, estimate) == 0)
      status = DecompressStatus_Canceled;
  }
  // close() can report a write error that was held back until now. An earlier status is kept, as
  // it is the real reason for stopping.
  if (close(fd) != 0 && status == DecompressStatus_Ok) status = DecompressStatus_NoSpace;
  if (status != DecompressStatus_Ok) {
    unlink(temp.c_str());
    return status;
  }
  *tempPath = temp;
  return DecompressStatus_Ok;
}

int IsDecompressedTempCopy(const std::string& path) {
  static const std::string kPrefix = "qv_archive_decomp_";
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || path.compare(slash + 1, kPrefix.size(), kPrefix) != 0) return 0;
  const std::string folder = Platform_Folders::EnsurePrivateTempDir();
  // The folder is compared as text, without resolving links. For folder "/t/p" the last slash must
  // be at index 4, so a file in "/t/p/sub" gives 0.
  return !folder.empty() && path.compare(0, slash, folder) == 0 && slash == folder.size() ? 1 : 0;
}

// `entryName` matters only for zip. Output is gathered in a local string and moved out at the end,
// so a failure midway leaves *bytes empty.
int ExtractInnerFileBytes(const std::string& path, const std::string& entryName, std::string* bytes,
                          int64_t maxBytes) {
  if (!bytes) return 0;
  bytes->clear();
  if (maxBytes <= 0) maxBytes = kDefaultExtractLimit;
  const int64_t kind = CompressionKind(path);
  std::unique_ptr<DecompressStream> stream;
  if (kind == kCompressionZip) {
    int64_t declared = 0;
    stream = OpenZipEntryStream(path, entryName, declared);
    if (!stream || declared > maxBytes) return 0;  // refused from its declared size, unread
  } else {
    stream = OpenDecompressStream(path, kind);
    if (!stream) return 0;
  }
  std::string out;
  std::vector<unsigned char> block(262144);
  for (;;) {
    size_t produced = 0;
    const StreamStatus rc = stream->Read(block.data(), block.size(), produced);
    if (rc == StreamStatus::End) break;
    if (rc != StreamStatus::Ok) return 0;
    // Tested before appending, so `out` never grows past the limit even when a declared size was
    // too small. With the default limit, exactly 33554432 bytes pass and one more fails.
    if (int64_t(out.size() + produced) > maxBytes) return 0;
    out.append(reinterpret_cast<const char*>(block.data()), produced);
  }
  *bytes = std::move(out);
  return 1;
}

int ExtractInnerFileToMemory(const std::string& path, const std::string& entryName, std::u16string* text,
                             int64_t maxBytes) {
  if (!text) return 0;
  text->clear();
  std::string bytes;
  // The limit counts bytes before decoding. ASCII text doubles in UTF-16, so 32 MiB of it becomes
  // 64 MiB in memory.
  if (!ExtractInnerFileBytes(path, entryName, &bytes, maxBytes)) return 0;
  *text = Utf8ToUtf16(bytes);
  return 1;
}

}  // namespace Platform_Archive
