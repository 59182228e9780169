// Local copy, move and rename; see fm_local_copy.h.
#include "filemanager/ops/fm_local_copy.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filemanager/ops/fm_paths.h"
#include "filemanager/ops/fm_validate.h"
#include "filemanager/panels/fm_entry.h"
#include "filemanager/panels/fs_listing.h"
#include "platform/os/file_calls.h"
#include "platform/os/file_replace.h"
#include "platform/os/regular_file_copy.h"

namespace {

bool IsSpecial(mode_t m) { return !S_ISREG(m) && !S_ISDIR(m) && !S_ISLNK(m); }

// Records a failed item: Status (3, or 2 for a cancel) and, when still empty, the message.
int Fail(FmRunContext* ctx, const std::string& src, const std::string& dst, int32_t code, const std::string& message,
         int64_t status = kFmFailed) {
  FmAddItem(ctx->Result, src, dst, false, code, message);
  if (status == kFmCancelled) {
    ctx->Result->Status = kFmCancelled;
    ctx->Result->Message = kFmCancelledByUser;
  } else {
    if (ctx->Result->Status != kFmCancelled) ctx->Result->Status = status;
    if (ctx->Result->Message.empty()) ctx->Result->Message = message;
  }
  return 0;
}

void CancelRun(FmRunContext* ctx) {
  ctx->Cancel = true;
  ctx->AbortCopy = 1;
  ctx->Result->Status = kFmCancelled;
  ctx->Result->Message = kFmCancelledByUser;
}

// renameat2(RENAME_NOREPLACE), or a plain rename when the file system lacks the flag and
// nothing has the target's name.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (Platform_Files::FileRenameNoReplace(from.c_str(), to.c_str()) == 0) return 0;
  if (errno != EINVAL) return -1;
  struct stat st {};
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return Platform_Files::FileRename(from.c_str(), to.c_str());
}

// The conflict rule: -1 when the target does not exist, else the decision (2, 3, 4 or 5).
int64_t Decide(FmRunContext* ctx, const std::string& src, const std::string& dst, const struct stat& s,
               const struct stat& d) {
  int64_t decision = ctx->Op->Policy;
  if (decision == kFmAsk) {
    decision = ctx->Op->ConflictCallback
                   ? ctx->Op->ConflictCallback(src, dst, int64_t(s.st_size), LocalCalendarFromUnix(s.st_mtim.tv_sec),
                                               int64_t(d.st_size), LocalCalendarFromUnix(d.st_mtim.tv_sec))
                   : kFmKeep;
  }
  return decision;
}

// Applies a decision other than overwrite: 1 or 0 to answer at once, -1 to go on and overwrite.
int ApplyDecision(FmRunContext* ctx, int64_t decision, const std::string& src, const std::string& dst) {
  switch (decision) {
    case kFmCancel: CancelRun(ctx); return 0;
    case kFmSkip: FmAddItem(ctx->Result, src, dst, true, 0, "Skipped (exists)"); return 1;
    case kFmOverwrite: return -1;
    default: return Fail(ctx, src, dst, EEXIST, "File already exists: " + dst);
  }
}

FmJournalItem JournalItem(const std::string& src, const std::string& dst, bool existed, const struct stat& s) {
  FmJournalItem item;
  item.Src = src;
  item.Dst = dst;
  item.TargetExistedBefore = existed;
  item.SrcVfs = "local";
  item.DstVfs = "local";
  item.SrcMtime = LocalCalendarFromUnix(int64_t(s.st_mtim.tv_sec));
  item.SrcSize = S_ISREG(s.st_mode) ? int64_t(s.st_size) : 0;
  return item;
}

void Start(FmRunContext* ctx, FmJournalItem& item) {
  if (ctx->Op->ItemStartCallback) ctx->Op->ItemStartCallback(&item);
}
void End(FmRunContext* ctx, FmJournalItem& item, bool ok) {
  if (ctx->Op->ItemEndCallback) ctx->Op->ItemEndCallback(&item, ok ? 1 : 0);
}

void WrittenHook(const std::string& path, void* data) {
  auto* ctx = static_cast<FmRunContext*>(data);
  if (ctx->Op->FileWrittenHook) ctx->Op->FileWrittenHook(path);
}

// A link copied as the link: the same target text, in place of an overwritten entry atomically.
int CopyLink(const std::string& src, const std::string& dst, bool replace) {
  char buf[PATH_MAX];
  const ssize_t n = readlink(src.c_str(), buf, sizeof buf - 1);
  if (n < 0) return errno;
  buf[n] = 0;
  if (!replace) return symlink(buf, dst.c_str()) == 0 ? 0 : errno;
  const std::string temp = Platform_Files::CopyTempPrefix(dst) + std::to_string(getpid()) + "-link";
  unlink(temp.c_str());
  if (symlink(buf, temp.c_str()) != 0) return errno;
  if (Platform_Files::FileRename(temp.c_str(), dst.c_str()) != 0) {
    const int e = errno;
    unlink(temp.c_str());
    return e;
  }
  return 0;
}

// Steps 3 to 8 of a file copy: journal item, data, attributes, size check, item result. With
// `move` the copy is fsynced and the journal item and item result are left to the caller, who
// removes the source first. 1 when the target is whole.
int CopyData(FmRunContext* ctx, const std::string& src, const std::string& dst, const std::string& from,
             const std::string& to, const struct stat& s, bool existed, FmJournalItem& item, bool move) {
  Start(ctx, item);
  int error = 0;
  Platform_Files::FileCopyOutcome out;
  if (S_ISLNK(s.st_mode)) {
    error = CopyLink(from, to, existed);
  } else {
    Platform_Files::FileCopyRequest rq;
    rq.source = from;
    rq.target = to;
    rq.replace = existed;
    rq.sync = move || existed;
    rq.progress = FM_CopyProgressRoutine;
    rq.data = ctx;
    rq.cancel = &ctx->AbortCopy;
    rq.written = WrittenHook;
    if (!Platform_Files::CopyRegularFile(rq, out)) error = out.error;
  }
  if (error) {
    End(ctx, item, false);
    if (ctx->Cancel || error == ECANCELED) {
      ctx->Cancel = true;
      return Fail(ctx, src, dst, ECANCELED, "Cancelled", kFmCancelled);
    }
    if (out.sizeMismatch)
      return Fail(ctx, src, dst, EIO,
                  "Target size mismatch: expected " + std::to_string(out.sourceSize) + ", got " +
                      std::to_string(out.targetSize));
    return Fail(ctx, src, dst, error, FmFailureText("Copy", error));
  }
  if (move) return 1;
  if (S_ISREG(s.st_mode) && s.st_size > 0) ctx->BytesBase += int64_t(s.st_size);
  ++ctx->Progress.ItemsDone;
  End(ctx, item, true);
  FmAddItem(ctx->Result, src, dst, true, 0, "");
  return 1;
}

// Creates the target folder of a tree walk. 1 when it exists as a folder afterwards (`created`
// tells whether this call made it); 0 after recording the failure.
int MakeTargetFolder(FmRunContext* ctx, const std::string& src, const std::string& dst, bool& created) {
  created = false;
  if (mkdir(dst.c_str(), 0700) == 0) {
    created = true;
    return 1;
  }
  int e = errno;
  struct stat st {};
  if (e == EEXIST) {
    if (stat(dst.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 1;
    e = ENOTDIR;
  }
  return Fail(ctx, src, dst, e, FmFailureText("Create folder", e));
}

// A folder this run created gets its source's mode and times once its contents are in.
void CopyFolderAttributes(const std::string& from, const std::string& to) {
  struct stat st {};
  if (stat(from.c_str(), &st) != 0) return;
  (void)chmod(to.c_str(), st.st_mode & 07777);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  (void)utimensat(AT_FDCWD, to.c_str(), times, 0);
}

bool Skipped(const FmEntry& e) { return e.IsLink || (!e.IsDir && IsSpecial(mode_t(e.Attributes))); }

// A folder moved across volumes, file by file; a source folder goes only when empty.
int MoveTreeAcross(const std::string& from, const std::string& to, FmRunContext* ctx) {
  bool created = false;
  if (!MakeTargetFolder(ctx, from, to, created)) return 0;
  std::vector<FmEntry> entries;
  if (const int e = ListDirectoryEntries(from, entries)) return Fail(ctx, from, to, e, FmFailureText("Move", e));
  for (const FmEntry& e : entries) {
    if (ctx->Cancel) return 0;
    const std::string childSrc = FM_JoinPath(from, e.Name), childDst = FM_JoinPath(to, e.Name);
    if (Skipped(e)) {
      ctx->Result->SkippedLinks.push_back(childSrc);
    } else if (e.IsDir) {
      if (!MoveTreeAcross(childSrc, childDst, ctx)) return 0;
    } else if (!FM_MoveFile(childSrc, childDst, ctx)) {
      return 0;
    }
  }
  if (created) CopyFolderAttributes(from, to);
  if (rmdir(from.c_str()) != 0 && errno != ENOTEMPTY && errno != EEXIST) {
    const int e = errno;
    return Fail(ctx, from, to, e, "Cross-volume move failed to delete source tree: " + from);
  }
  return 1;
}

}  // namespace

int FM_CopyProgressRoutine(int64_t copied, int64_t /*total*/, void* data) {
  auto* ctx = static_cast<FmRunContext*>(data);
  if (!ctx || !ctx->Op || !ctx->Op->ProgressCallback) return 0;
  ctx->Progress.CurrentPath = ctx->CurrentSrc;
  ctx->Progress.BytesDone = ctx->BytesBase + copied;
  if (ctx->Op->ProgressCallback(&ctx->Progress) == 0) {
    ctx->Cancel = true;
    ctx->AbortCopy = 1;
    return 1;
  }
  return 0;
}

int FM_CopyFile(const std::string& src, const std::string& dst, FmRunContext* ctx) {
  const std::string from = FM_NormalizePath(src), to = FM_NormalizePath(dst);
  ctx->CurrentSrc = src;
  ctx->CurrentDst = dst;
  struct stat s {}, d {};
  if (lstat(from.c_str(), &s) != 0) {
    const int e = errno;
    return Fail(ctx, src, dst, e, FmFailureText("Copy", e));
  }
  if (S_ISDIR(s.st_mode)) return Fail(ctx, src, dst, EISDIR, FmFailureText("Copy", EISDIR));
  if (IsSpecial(s.st_mode)) return Fail(ctx, src, dst, EINVAL, "Not a regular file: " + src);
  const bool existed = lstat(to.c_str(), &d) == 0;
  if (existed) {
    const int answer = ApplyDecision(ctx, Decide(ctx, src, dst, s, d), src, dst);
    if (answer >= 0) return answer;
  }
  FmJournalItem item = JournalItem(src, dst, existed, s);
  return CopyData(ctx, src, dst, from, to, s, existed, item, false);
}

int FM_MoveFile(const std::string& src, const std::string& dst, FmRunContext* ctx) {
  const std::string from = FM_NormalizePath(src), to = FM_NormalizePath(dst);
  ctx->CurrentSrc = src;
  ctx->CurrentDst = dst;
  struct stat s {}, d {};
  if (lstat(from.c_str(), &s) != 0) {
    const int e = errno;
    return Fail(ctx, src, dst, e, FmFailureText("Move", e));
  }
  if (IsSpecial(s.st_mode)) return Fail(ctx, src, dst, EINVAL, "Not a regular file: " + src);
  const bool existed = lstat(to.c_str(), &d) == 0;
  if (existed) {
    const int answer = ApplyDecision(ctx, Decide(ctx, src, dst, s, d), src, dst);
    if (answer >= 0) return answer;
  }
  const int64_t size = S_ISREG(s.st_mode) && s.st_size > 0 ? int64_t(s.st_size) : 0;
  FmJournalItem item = JournalItem(src, dst, existed, s);
  if (FM_SameVolume(from, FmFolderOf(to))) {
    Start(ctx, item);
    const int moved = existed ? Platform_Files::FileRename(from.c_str(), to.c_str()) : RenameNoReplace(from, to);
    if (moved != 0) {
      const int e = errno;
      End(ctx, item, false);
      return Fail(ctx, src, dst, e, FmFailureText("Move", e));
    }
  } else {
    if (S_ISDIR(s.st_mode)) return Fail(ctx, src, dst, EISDIR, FmFailureText("Move", EISDIR));
    if (!CopyData(ctx, src, dst, from, to, s, existed, item, true)) return 0;
    if (unlink(from.c_str()) != 0) {
      const int e = errno;
      End(ctx, item, false);
      return Fail(ctx, src, dst, e, "Failed to delete source after copy: " + src + " -> " + dst);
    }
  }
  ctx->BytesBase += size;
  ++ctx->Progress.ItemsDone;
  End(ctx, item, true);
  FmAddItem(ctx->Result, src, dst, true, 0, "");
  return 1;
}

int FM_CopyTree(const std::string& src, const std::string& dst, FmRunContext* ctx) {
  const std::string from = FM_NormalizePath(src), to = FM_NormalizePath(dst);
  bool created = false;
  if (!MakeTargetFolder(ctx, src, dst, created)) return 0;
  std::vector<FmEntry> entries;
  if (const int e = ListDirectoryEntries(from, entries)) return Fail(ctx, src, dst, e, FmFailureText("Copy", e));
  for (const FmEntry& e : entries) {
    if (ctx->Cancel) return 0;
    const std::string childSrc = FM_JoinPath(from, e.Name), childDst = FM_JoinPath(to, e.Name);
    if (Skipped(e)) {
      ctx->Result->SkippedLinks.push_back(childSrc);
    } else if (e.IsDir) {
      if (!FM_CopyTree(childSrc, childDst, ctx)) return 0;
    } else if (!FM_CopyFile(childSrc, childDst, ctx)) {
      return 0;
    }
  }
  if (created) CopyFolderAttributes(from, to);
  return 1;
}

int FM_MoveFolder(const std::string& src, const std::string& dst, FmRunContext* ctx) {
  const std::string from = FM_NormalizePath(src), to = FM_NormalizePath(dst);
  if (!FM_SameVolume(from, FmFolderOf(to))) return MoveTreeAcross(from, to, ctx);
  if (RenameNoReplace(from, to) != 0) {
    const int e = errno;
    return Fail(ctx, src, dst, e, FmFailureText("Move", e));
  }
  FmAddItem(ctx->Result, src, dst, true, 0, "");
  return 1;
}

int FM_CopyTreeAcross(const std::string& /*src*/, const std::string& /*dst*/, FmRunContext* ctx) {
  return FM_SetError(ctx->Result, kFmNoFtpTransfers);
}

int FM_RenameLocal(FmOperation* op, FmResult* result) {
  const std::string from = FM_NormalizePath(op->SrcPaths.front()), to = FM_NormalizePath(op->DstDir);
  auto fail = [&](int64_t status, int32_t code, const std::string& message) {
    FmAddItem(result, from, to, false, code, message);
    result->Status = status;
    result->Message = message;
    return 0;
  };
  struct stat s {}, d {};
  if (lstat(to.c_str(), &d) == 0) return fail(kFmRefused, EEXIST, "Target already exists: " + to);
  if (lstat(from.c_str(), &s) != 0) {
    const int e = errno;
    return fail(kFmFailed, e, FmFailureText("Rename", e));
  }
  FmJournalItem item = JournalItem(from, to, false, s);
  if (op->ItemStartCallback) op->ItemStartCallback(&item);
  if (RenameNoReplace(from, to) != 0) {
    const int e = errno;
    if (op->ItemEndCallback) op->ItemEndCallback(&item, 0);
    return fail(kFmFailed, e, FmFailureText("Rename", e));
  }
  if (op->ItemEndCallback) op->ItemEndCallback(&item, 1);
  FmAddItem(result, from, to, true, 0, "");
  result->Status = kFmDone;
  return 1;
}
