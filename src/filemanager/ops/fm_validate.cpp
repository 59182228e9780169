// Operation validation; see fm_validate.h.
#include "filemanager/ops/fm_validate.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text/ascii_text.h"
#include "filemanager/ops/fm_counting.h"
#include "filemanager/ftp/ftp_requests.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ops/fm_paths.h"
#include "platform/os/files/disk_space.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/trash.h"

namespace {

// The real location of a path: its folder with every link resolved, then its own name (so a
// link is judged where it lies, not where it points). The lexical form when nothing resolves.
std::string RealLocation(const std::string& path, bool resolveLast) {
  const std::string p = FM_NormalizePath(path);
  char buf[PATH_MAX];
  if (resolveLast && realpath(p.c_str(), buf)) return buf;
  if (p == "/") return p;
  if (!realpath(FmFolderOf(p).c_str(), buf)) return p;
  return FM_JoinPath(buf, FmNameOf(p));
}

bool DeviceOf(std::string path, bool follow, dev_t& dev) {
  for (int depth = 0; depth < 4096; ++depth) {
    struct stat st {};
    if ((follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) == 0) {
      dev = st.st_dev;
      return true;
    }
    if (path == "/" || path.empty() || path == ".") return false;
    path = FmFolderOf(path);
    follow = true;
  }
  return false;
}

bool IsSpecial(mode_t m) { return !S_ISREG(m) && !S_ISDIR(m) && !S_ISLNK(m); }

// A remote source of a copy or move, or a remote destination folder, through its session.
bool RemoteStat(FtpSession* fs, const std::string& path, FmEntry* entry) { return fs && fs->Stat(fs, path, entry); }

// The remote destination lies at or below the remote source folder on the same server: the same
// session (or two URLs of one host), judged on the servers' absolute paths.
bool RemoteInside(const FmOperation& op, const std::string& src, const std::string& dst) {
  if (op.SrcFs && op.DstFs && op.SrcFs == op.DstFs && op.SrcFs->State) {
    const std::string s = FtpNormalizeRemotePath(op.SrcFs->State, src);
    const std::string d = FtpNormalizeRemotePath(op.SrcFs->State, dst);
    const std::string base = s.size() > 1 && s.back() == '/' ? s.substr(0, s.size() - 1) : s;
    const std::string dir = d.size() > 1 && d.back() == '/' ? d.substr(0, d.size() - 1) : d;
    return base == dir || base == "/" || dir.rfind(base + "/", 0) == 0;
  }
  return FM_IsFtpUrl(src) && FM_IsFtpUrl(dst) && FM_IsInsidePath(src, dst);
}

int64_t MillisecondCounter() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Rename with a server side: one source that the source session finds, a new name nobody has.
// The new name lies on the source's server (DstFs may be left empty, as the panels do).
int ValidateRemoteRename(const FmOperation* op, FmResult* result, bool srcRemote) {
  if (op->SrcPaths.size() != 1) return FM_SetError(result, "Rename requires exactly one source item");
  const std::string& src = op->SrcPaths.front();
  if (!srcRemote) return FM_SetError(result, "A rename cannot move an item between a server and this computer");
  if (!op->SrcFs || !op->SrcFs->Stat(op->SrcFs, src, nullptr)) return FM_SetError(result, "Source does not exist: " + src);
  if (op->DstDir.empty()) return FM_SetError(result, "Target name is empty");
  if (op->DstFs && op->DstFs->Stat(op->DstFs, op->DstDir, nullptr))
    return FM_SetError(result, "Target already exists: " + op->DstDir);
  return 1;
}

}  // namespace

int FM_IsInsidePath(const std::string& src, const std::string& dst) {
  const bool srcUrl = FM_IsFtpUrl(src), dstUrl = FM_IsFtpUrl(dst);
  if (srcUrl != dstUrl) return 0;
  if (srcUrl) {
    std::string s = src, d = dst;
    while (s.size() >= 9 && s.back() == '/') s.pop_back();
    while (d.size() >= 9 && d.back() == '/') d.pop_back();
    s = AsciiLowerBytes(s);
    d = AsciiLowerBytes(d);
    return s == d || d.rfind(s + "/", 0) == 0 ? 1 : 0;
  }
  const std::string s = RealLocation(src, false), d = RealLocation(dst, true);
  if (s == d || s == "/") return 1;
  return d.rfind(s + "/", 0) == 0 ? 1 : 0;
}

int FM_SameVolume(const std::string& a, const std::string& b) {
  dev_t da = 0, db = 0;
  if (!DeviceOf(FM_NormalizePath(a), false, da) || !DeviceOf(FM_NormalizePath(b), true, db)) return 0;
  return da == db ? 1 : 0;
}

int FM_ValidateOperation(const FmOperation* op, FmResult* result) {
  FmValidation how;
  return FmValidate(op, result, how);
}

int FmValidate(const FmOperation* op, FmResult* result, FmValidation& how) {
  if (!op) return 0;
  how.counted = false;
  how.items = how.bytes = 0;
  how.remoteSources.clear();
  if (result) {
    result->Status = kFmDone;
    result->Message.clear();
    result->Items.clear();
    result->SkippedLinks.clear();
  }
  if (op->Kind == kFmSync) return 1;
  if (op->SrcPaths.empty()) return FM_SetError(result, "No source paths provided");

  const bool srcRemote = FM_IsRemoteFs(op->SrcFs) || FM_IsFtpUrl(op->SrcPaths.front());
  const bool dstRemote = FM_IsRemoteFs(op->DstFs) || FM_IsFtpUrl(op->DstDir);
  const bool copyOrMove = op->Kind == kFmCopy || op->Kind == kFmMove;
  if (op->Kind == kFmDelete && op->UseRecycleBin && srcRemote)
    return FM_SetError(result, "Trash is not supported on remote server");
  // A question to a server is the worker's (its own pass of these checks), never the window's.
  const bool askServers = how.walk;
  if (op->Kind == kFmRename && (srcRemote || dstRemote))
    return askServers ? ValidateRemoteRename(op, result, srcRemote) : 1;

  std::vector<bool> folders;  // per source: a folder (a link is copied as the link, or skipped)
  int64_t remoteBytes = 0;
  for (const std::string& src : op->SrcPaths) {
    if (srcRemote) {
      FmEntry e;
      if (!askServers) {
        folders.push_back(false);
        continue;
      }
      if (!RemoteStat(op->SrcFs, src, &e)) return FM_SetError(result, "Source does not exist: " + src);
      how.remoteSources.push_back(e);
      folders.push_back(e.IsDir && !e.IsLink);
      if (!e.IsDir && e.Size > 0) remoteBytes += e.Size;
      continue;
    }
    struct stat st {};
    if (lstat(FM_NormalizePath(src).c_str(), &st) != 0) return FM_SetError(result, "Source does not exist: " + src);
    if (copyOrMove && IsSpecial(st.st_mode)) return FM_SetError(result, "Not a regular file: " + src);
    folders.push_back(S_ISDIR(st.st_mode));
  }

  if (copyOrMove && dstRemote) {
    if (op->DstDir.empty()) return FM_SetError(result, "Destination directory is empty");
    if (!askServers) return 1;
    FmEntry e;
    if (!RemoteStat(op->DstFs, op->DstDir, &e) || !e.IsDir)
      return FM_SetError(result, "Destination directory does not exist: " + op->DstDir);
    for (size_t i = 0; srcRemote && i < op->SrcPaths.size(); ++i)
      if (folders[i] && RemoteInside(*op, op->SrcPaths[i], op->DstDir))
        return FM_SetError(result, "Destination is inside source path: " + op->SrcPaths[i] + " -> " + op->DstDir);
    return 1;  // a server is not probed for writing nor for free space
  }
  if (copyOrMove) {
    if (op->DstDir.empty()) return FM_SetError(result, "Destination directory is empty");
    const std::string dst = FM_NormalizePath(op->DstDir);
    struct stat st {};
    if (stat(dst.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return FM_SetError(result, "Destination directory does not exist: " + op->DstDir);
    // Only a local folder has an inside here; a link is copied as the link.
    for (size_t i = 0; !srcRemote && i < op->SrcPaths.size(); ++i)
      if (folders[i] && FM_IsInsidePath(op->SrcPaths[i], op->DstDir))
        return FM_SetError(result, "Destination is inside source path: " + op->SrcPaths[i] + " -> " + op->DstDir);
    const std::string probe = FM_JoinPath(dst, ".fm_write_probe_" + std::to_string(getpid()) + "_" +
                                                   std::to_string(MillisecondCounter()) + ".tmp");
    const int fd = Platform_Files::FileOpen(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return FM_SetError(result, "Destination directory is not writable: " + op->DstDir);
    close(fd);
    unlink(probe.c_str());

    bool allSameVolume = op->Kind == kFmMove && !srcRemote;
    for (size_t i = 0; allSameVolume && i < op->SrcPaths.size(); ++i)
      allSameVolume = FM_SameVolume(op->SrcPaths[i], dst) != 0;
    if (!allSameVolume && how.walk) {
      int64_t items = 0, bytes = 0;
      if (srcRemote) {
        // A remote folder counts no bytes here (a listing of every tree would be a second walk).
        items = int64_t(op->SrcPaths.size());
        bytes = remoteBytes;
      } else {
        for (const std::string& src : op->SrcPaths) FM_CountLocalTree(src, items, bytes);
      }
      how.counted = !srcRemote;
      how.items = items;
      how.bytes = bytes;
      const int64_t required = bytes + std::max<int64_t>(bytes / 100, 1024);
      int64_t available = 0;
      if (op->FreeSpaceHook) available = op->FreeSpaceHook(dst);
      else if (!Platform_Disk::FreeBytesAvailable(dst, available)) available = 0;
      if (available < required)
        return FM_SetError(result, "Insufficient disk space on destination: required " + std::to_string(required) +
                                       " bytes, available " + std::to_string(available) + " bytes");
    }
  } else if (op->Kind == kFmRename) {
    if (op->SrcPaths.size() != 1) return FM_SetError(result, "Rename requires exactly one source item");
    if (op->DstDir.empty()) return FM_SetError(result, "Target name is empty");
    struct stat st {};
    if (lstat(FM_NormalizePath(op->DstDir).c_str(), &st) == 0)
      return FM_SetError(result, "Target already exists: " + op->DstDir);
  } else if (op->Kind == kFmDelete && op->UseRecycleBin) {
    for (const std::string& src : op->SrcPaths)
      if (!Platform_Trash::CanMoveToTrash(FM_NormalizePath(src)))
        return FM_SetError(result, "Cannot move to the Trash: " + src);
  }
  return 1;
}
