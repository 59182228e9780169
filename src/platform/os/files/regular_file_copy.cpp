// Copying one regular file; see regular_file_copy.h.
#include "platform/os/files/regular_file_copy.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/path_parts.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform_Files {
namespace {

static_assert(AT_FDCWD == -100, "FileCopyRequest's default folders are AT_FDCWD");

// What a pair of volumes (source device, target device) was found unable to do, so that a tree
// of small files does not ask the kernel again for every file.
enum VolumeAbility : int { kCanClone = 0, kNoClone = 1, kNoCopyRange = 2 };
struct PairAbility {
  dev_t from, to;
  int ability;
};
std::mutex g_pairsLock;
std::vector<PairAbility> g_pairs;

int AbilityOf(dev_t from, dev_t to) {
  std::lock_guard<std::mutex> lock(g_pairsLock);
  for (const PairAbility& p : g_pairs)
    if (p.from == from && p.to == to) return p.ability;
  return kCanClone;
}

void Remember(dev_t from, dev_t to, int ability) {
  std::lock_guard<std::mutex> lock(g_pairsLock);
  for (PairAbility& p : g_pairs)
    if (p.from == from && p.to == to) {
      p.ability = std::max(p.ability, ability);
      return;
    }
  if (g_pairs.size() < 64) g_pairs.push_back({from, to, ability});
}

// The kernel's ways of saying "not between these two files" (rather than a real failure).
bool NotSupportedHere(int e) {
  return e == EOPNOTSUPP || e == ENOTTY || e == EXDEV || e == EINVAL || e == ENOSYS || e == EPERM ||
         e == ETXTBSY || e == EBADF;
}

std::atomic<uint32_t> g_tempCounter{0};

// Files smaller than this are copied by the kernel without trying to share blocks first: for
// them a clone saves nothing and the attempt costs a call per file.
constexpr int64_t kCloneFromBytes = 64 << 10;

uid_t OwnUid() {
  static const uid_t uid = geteuid();
  return uid;
}

// The copy's one result variable and clean-up path: whatever it created goes on failure.
struct CopyRun {
  FileCopyOutcome& out;
  int in = -1;
  int fd = -1;
  int dirFd = AT_FDCWD;   // the folder writePath is relative to
  std::string writePath;  // the created file (target or temp); empty until created
  bool keep = false;

  explicit CopyRun(FileCopyOutcome& o) : out(o) {}
  int Fail(int error) {
    out.error = error ? error : EIO;
    return 0;
  }
  ~CopyRun() {
    if (fd >= 0) close(fd);
    if (!keep && !writePath.empty()) unlinkat(dirFd, writePath.c_str(), 0);
    if (in >= 0) close(in);
  }
};

bool Cancelled(const FileCopyRequest& rq, int64_t copied, int64_t total) {
  if (rq.progress && rq.progress(copied, total, rq.data) != 0) return true;
  return rq.cancel && rq.cancel->load(std::memory_order_relaxed) != 0;
}

// read and write, for volume pairs the kernel cannot copy between. 0 on success, else errno.
int64_t ChunkOf(const FileCopyRequest& rq) { return std::max<int64_t>(1, rq.chunkBytes > 0 ? rq.chunkBytes : G_FileCopyChunkBytes); }

int CopyByReadWrite(CopyRun& run, const FileCopyRequest& rq, int64_t total) {
  const size_t size = size_t(std::min<int64_t>(ChunkOf(rq), 1 << 20));
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
  if (!buffer) return ENOMEM;
  for (;;) {
    const ssize_t got = read(run.in, buffer.get(), size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    for (ssize_t done = 0; done < got;) {
      const ssize_t w = FileWrite(run.fd, buffer.get() + done, size_t(got - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return w < 0 ? errno : EIO;
      done += w;
    }
    run.out.copied += got;
    if (Cancelled(rq, run.out.copied, total)) return ECANCELED;
  }
}

}  // namespace

mode_t ProcessUmask() {
  static const mode_t mask = [] {
    mode_t m = 022;
    if (FILE* f = fopen("/proc/self/status", "re")) {
      char line[256];
      while (fgets(line, sizeof line, f))
        if (strncmp(line, "Umask:", 6) == 0) m = mode_t(strtol(line + 6, nullptr, 8));
      fclose(f);
    }
    return m;
  }();
  return mask;
}

std::string CopyTempPrefix(const std::string& target) {
  std::string name = NameOfPath(target);
  if (name.size() > 200) name.resize(200);  // ".qvcopy-" and a 16-digit id must still fit in 255
  const std::string folder = FolderOfPath(target);
  return (folder == "/" ? std::string() : folder) + "/." + name + ".qvcopy-";
}

int RemoveCopyTemps(const std::string& target) {
  const std::string prefixPath = CopyTempPrefix(target);
  const std::string folder = FolderOfPath(prefixPath);
  const std::string prefix = NameOfPath(prefixPath);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat st {};
    if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    if (unlinkat(dirfd(dir), name.c_str(), 0) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

int CopyRegularFile(const FileCopyRequest& rq, FileCopyOutcome& out) {
  out = FileCopyOutcome{};
  CopyRun run(out);
  // O_NONBLOCK: a FIFO put in place of the source must not hang the copy in open().
  run.in = openat(rq.sourceDirFd, rq.source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (run.in < 0) return run.Fail(errno);
  struct stat st {};
  if (fstat(run.in, &st) != 0) return run.Fail(errno);
  if (!S_ISREG(st.st_mode)) return run.Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  const int64_t total = int64_t(st.st_size);
  if (Cancelled(rq, 0, total)) return run.Fail(ECANCELED);
  if (rq.started) rq.started(st, rq.data);

  // The permission bits go along from the start (as cp creates them); set-user and set-group bits
  // and what the umask takes away are set once the bytes are in.
  const mode_t mode = st.st_mode & 0777;
  const std::string finalTarget = rq.replace && !rq.replaceLinkItself ? ResolveLinkTarget(rq.target) : rq.target;
  if (!rq.replace) {
    run.fd = FileOpenAt(rq.targetDirFd, finalTarget.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (run.fd < 0) return run.Fail(errno);
    run.dirFd = rq.targetDirFd;
    run.writePath = finalTarget;
  } else {
    const std::string prefix = CopyTempPrefix(finalTarget);
    for (int attempt = 0; attempt < 100 && run.fd < 0; ++attempt) {
      char id[32];
      snprintf(id, sizeof id, "%x-%x", unsigned(getpid()), unsigned(g_tempCounter.fetch_add(1)));
      const std::string temp = prefix + id;
      run.fd = FileOpen(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode | 0600);
      if (run.fd >= 0) run.writePath = temp;
      else if (errno != EEXIST) return run.Fail(errno);
    }
    if (run.fd < 0) return run.Fail(EEXIST);
  }

  bool done = total == 0;
  int ability = kCanClone;
  dev_t targetDev = 0;
  if (!done && total >= kCloneFromBytes) {
    struct stat tst {};
    if (fstat(run.fd, &tst) != 0) return run.Fail(errno);
    targetDev = tst.st_dev;
    ability = AbilityOf(st.st_dev, targetDev);
    if (ability == kCanClone) {
      if (FileClone(run.fd, run.in) == 0) {
        out.copied = total;
        done = true;
        if (Cancelled(rq, total, total)) return run.Fail(ECANCELED);
      } else if (NotSupportedHere(errno)) {
        Remember(st.st_dev, targetDev, kNoClone);
        ability = kNoClone;
      } else {
        return run.Fail(errno);
      }
    }
  }
  bool readWrite = ability == kNoCopyRange;
  if (!done && !readWrite) {
    // Chunks only serve the progress routine and the cancel flag: without either the kernel is
    // asked for the whole file at once, as cp does (one call, not one per 8 MiB).
    const size_t chunk = rq.progress || rq.cancel ? size_t(ChunkOf(rq)) : size_t(1) << 30;
    // The size at open is what is copied: a source that shrinks meanwhile ends early and fails
    // the size check below.
    while (out.copied < total) {
      const ssize_t n = FileCopyRange(run.in, run.fd, std::min<size_t>(chunk, size_t(total - out.copied)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        if (out.copied == 0 && NotSupportedHere(errno)) {
          if (targetDev) Remember(st.st_dev, targetDev, kNoCopyRange);
          readWrite = true;
          break;
        }
        return run.Fail(errno);
      }
      if (n == 0) break;
      out.copied += n;
      if (Cancelled(rq, out.copied, total)) return run.Fail(ECANCELED);
    }
  }
  if (!done && readWrite) {
    const int e = CopyByReadWrite(run, rq, total);
    if (e) return run.Fail(e);
  }

  // Attributes are best effort (a file system may not keep them); the data is what matters.
  const mode_t special = st.st_uid == OwnUid() ? (st.st_mode & 07000) : 0;
  if (special || (mode & ProcessUmask()) || rq.replace) (void)fchmod(run.fd, mode | special);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  (void)futimens(run.fd, times);
  out.sourceSize = total;
  out.targetSize = out.copied;
  if (rq.written) {
    rq.written(run.writePath, rq.data);
    struct stat wrote {};
    if (fstat(run.fd, &wrote) != 0) return run.Fail(errno);
    out.targetSize = int64_t(wrote.st_size);
  }
  if (out.sourceSize != out.targetSize) {
    out.sizeMismatch = true;
    return run.Fail(EIO);
  }
  if (rq.sync && FileSync(run.fd) != 0) return run.Fail(errno);
  const int fd = run.fd;
  run.fd = -1;
  if (close(fd) != 0) return run.Fail(errno);
  if (rq.replace) {
    if (FileRename(run.writePath.c_str(), finalTarget.c_str()) != 0) return run.Fail(errno);
    run.writePath.clear();
  }
  if (rq.sync) {
    if (rq.targetDirFd != AT_FDCWD && !rq.replace) (void)FileSync(rq.targetDirFd);
    else SyncDirectory(FolderOfPath(finalTarget));
  }
  run.keep = true;
  return 1;
}

}  // namespace Platform_Files
