// Local delete and the Trash; see fm_delete.h.
#include "filemanager/ops/fm_delete.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "filemanager/ops/fm_paths.h"
#include "platform/os/files/trash.h"

namespace {

int Fail(FmResult* result, const std::string& path, int error, const char* step) {
  const std::string message = FmFailureText(step, error);
  FmAddItem(result, path, "", false, error, message);
  if (result) {
    result->Status = kFmFailed;
    if (result->Message.empty()) result->Message = message;
  }
  return 0;
}

int FailErrno(FmResult* result, const std::string& path, const char* step) {
  const int e = errno;
  return Fail(result, path, e, step);
}

// One removed entry: progress, and the cancel answer of the callback.
void Step(FmRunContext* ctx, const std::string& path) {
  if (!ctx) return;
  ++ctx->Progress.ItemsDone;
  ctx->Progress.CurrentPath = path;
  if (ctx->Op && ctx->Op->ProgressCallback && ctx->Op->ProgressCallback(&ctx->Progress) == 0) ctx->Cancel = true;
}

bool Cancelled(const FmRunContext* ctx) { return ctx && ctx->Cancel; }

// unlinkat, making a folder of ours writable once when the system refuses for its mode.
int UnlinkIn(int dirFd, const char* name, int flags) {
  if (unlinkat(dirFd, name, flags) == 0) return 0;
  if (errno != EACCES) return -1;
  struct stat st {};
  if (fstat(dirFd, &st) != 0 || st.st_uid != geteuid() || fchmod(dirFd, st.st_mode | S_IRWXU) != 0) {
    errno = EACCES;
    return -1;
  }
  return unlinkat(dirFd, name, flags);
}

// Everything inside the open folder `fd`; 1 when it is empty afterwards.
int DeleteContents(int fd, const std::string& shown, FmResult* result, FmRunContext* ctx, int depth) {
  std::vector<std::string> names;
  const int listFd = dup(fd);
  DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (!dir) {
    if (listFd >= 0) close(listFd);
    return 1;  // unreadable: removing the folder itself reports it
  }
  while (dirent* d = readdir(dir)) {
    const char* n = d->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    names.emplace_back(n);
  }
  closedir(dir);
  for (const std::string& name : names) {
    if (Cancelled(ctx)) return 0;
    const std::string child = FM_JoinPath(shown, name);
    struct stat st {};
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    if (S_ISDIR(st.st_mode)) {
      const int sub = depth < 4096 ? openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
      if (sub >= 0) {
        const int ok = DeleteContents(sub, child, result, ctx, depth + 1);
        close(sub);
        if (!ok) return 0;
      }
      if (UnlinkIn(fd, name.c_str(), AT_REMOVEDIR) != 0) return FailErrno(result, child, "Remove folder");
      FmAddItem(result, child, "", true, 0, "");
    } else {
      if (UnlinkIn(fd, name.c_str(), 0) != 0) return FailErrno(result, child, "Delete");
      FmAddItem(result, child, "", true, 0, "");
      Step(ctx, child);
    }
  }
  return 1;
}

}  // namespace

int FM_DeleteFile(const std::string& path, FmResult* result, FmRunContext* ctx) {
  const std::string p = FM_NormalizePath(path);
  if (unlink(p.c_str()) != 0) return FailErrno(result, path, "Delete");
  struct stat st {};
  if (lstat(p.c_str(), &st) == 0) return Fail(result, path, EEXIST, "Delete");
  FmAddItem(result, path, "", true, 0, "");
  Step(ctx, path);
  return 1;
}

int FM_DeleteTree(const std::string& path, FmResult* result, FmRunContext* ctx) {
  const std::string p = FM_NormalizePath(path);
  struct stat st {};
  if (lstat(p.c_str(), &st) != 0) return 1;
  if (!S_ISDIR(st.st_mode)) return FM_DeleteFile(path, result, ctx);
  const int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    const int ok = DeleteContents(fd, p, result, ctx, 0);
    close(fd);
    if (!ok) return 0;
  }
  int removed = rmdir(p.c_str());
  if (removed != 0 && errno == EACCES) {
    // The folder that holds it may be ours but read-only.
    const std::string parent = FmFolderOf(p);
    struct stat ps {};
    if (stat(parent.c_str(), &ps) == 0 && ps.st_uid == geteuid() && chmod(parent.c_str(), ps.st_mode | S_IRWXU) == 0)
      removed = rmdir(p.c_str());
    else errno = EACCES;
  }
  if (removed != 0) return FailErrno(result, path, "Remove folder");
  FmAddItem(result, path, "", true, 0, "");
  return 1;
}

int FM_DeleteToRecycleBin(FmOperation* op, FmResult* result, FmRunContext* ctx) {
  FmJournalItem batch;
  batch.Src = "batch";
  batch.TargetExistedBefore = true;
  batch.SrcVfs = "local";
  if (op->ItemStartCallback) op->ItemStartCallback(&batch);
  int64_t done = 0, failed = 0;
  std::string firstFailure;
  for (const std::string& src : op->SrcPaths) {
    if (Cancelled(ctx)) break;
    const std::string p = FM_NormalizePath(src);
    Platform_Trash::TrashOutcome out;
    const bool moved = Platform_Trash::MoveToTrash(p, out) != 0;
    struct stat st {};
    const bool gone = lstat(p.c_str(), &st) != 0 && errno == ENOENT;
    if (moved || gone) {
      FmAddItem(result, src, "", true, 0, "");
      ++done;
    } else {
      const std::string message = FmFailureText("Move to Trash", out.error);
      FmAddItem(result, src, "", false, out.error, message);
      if (firstFailure.empty()) firstFailure = message;
      ++failed;
    }
    Step(ctx, src);
  }
  if (op->ItemEndCallback) op->ItemEndCallback(&batch, failed == 0 && !Cancelled(ctx) ? 1 : 0);
  if (Cancelled(ctx)) {
    result->Status = kFmCancelled;
    result->Message = kFmCancelledByUser;
    return 0;
  }
  if (failed > 0) {
    result->Status = done > 0 ? kFmPartlyDone : kFmFailed;
    result->Message = firstFailure;
    return 0;
  }
  result->Status = kFmDone;
  return 1;
}
