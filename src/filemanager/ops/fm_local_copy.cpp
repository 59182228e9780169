// Local copy, move and rename; see fm_local_copy.h.
#include "filemanager/ops/fm_local_copy.h"

#include <cerrno>
#include <dirent.h>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filemanager/ops/fm_paths.h"
#include "filemanager/ops/fm_validate.h"
#include "filemanager/panels/fm_entry.h"
#include "filemanager/panels/fs_listing.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/files/regular_file_copy.h"

namespace {

bool IsSpecial(mode_t m) { return !S_ISREG(m) && !S_ISDIR(m) && !S_ISLNK(m); }

int Fail(FmRunContext* ctx, const std::string& src, const std::string& dst, int32_t code, const std::string& message,
         int64_t status = kFmFailed) {
  return FmFailItem(ctx, src, dst, code, message, status);
}

void CancelRun(FmRunContext* ctx) { FmCancelRun(ctx); }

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

// Makes at `path` an entry like the link or special file `from`: the link with the same target
// text, a FIFO, socket or device node of the same kind; then its mode (not a link's) and times.
int MakeLikeSource(const std::string& from, const struct stat& s, const std::string& path) {
  if (S_ISLNK(s.st_mode)) {
    char buf[PATH_MAX];
    const ssize_t n = readlink(from.c_str(), buf, sizeof buf - 1);
    if (n < 0) return errno;
    buf[n] = 0;
    if (symlink(buf, path.c_str()) != 0) return errno;
  } else {
    if (mknod(path.c_str(), (s.st_mode & S_IFMT) | 0600, s.st_rdev) != 0) return errno;
    (void)chmod(path.c_str(), s.st_mode & 07777);
  }
  const struct timespec times[2] = {s.st_atim, s.st_mtim};
  (void)utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
  return 0;
}

// A link or special file copied as itself, as `cp -a` copies it; in place of an overwritten entry
// atomically.
int CopyNonRegular(const std::string& src, const std::string& dst, bool replace) {
  struct stat s {};
  if (lstat(src.c_str(), &s) != 0) return errno;
  if (!replace) return MakeLikeSource(src, s, dst);
  const std::string temp = Platform_Files::CopyTempPrefix(dst) + std::to_string(getpid()) + "-entry";
  unlink(temp.c_str());
  if (const int e = MakeLikeSource(src, s, temp)) return e;
  if (Platform_Files::FileRename(temp.c_str(), dst.c_str()) != 0) {
    const int e = errno;
    unlink(temp.c_str());
    return e;
  }
  return 0;
}

// The journal item of one file, started either before the data step (the facts known) or by the
// copy itself once the source is open (a tree walk that did not stat the source).
struct ItemInFlight {
  FmRunContext* ctx;
  FmJournalItem item;
  bool started = false;
};

void StartWhenOpened(const struct stat& source, void* data) {
  auto* f = static_cast<ItemInFlight*>(data);
  f->item.SrcMtime = LocalCalendarFromUnix(int64_t(source.st_mtim.tv_sec));
  f->item.SrcSize = int64_t(source.st_size);
  f->started = true;
  Start(f->ctx, f->item);
}

int ProgressOfFlight(int64_t copied, int64_t total, void* data) {
  return FM_CopyProgressRoutine(copied, total, static_cast<ItemInFlight*>(data)->ctx);
}

void WrittenOfFlight(const std::string& path, void* data) { WrittenHook(path, static_cast<ItemInFlight*>(data)->ctx); }

// Steps 3 to 8 of a file copy: journal item, data, attributes, size check, item result. With
// `move` the copy is fsynced and the journal item and item result are left to the caller, who
// removes the source first. With `known` false the source was not asked yet: the copy starts the
// journal item once it has opened it. 1 when the target is whole; 2 when a link or special file
// could not be made here (recorded as not copied; the source stays).
int CopyData(FmRunContext* ctx, const std::string& src, const std::string& dst, const std::string& from,
             const std::string& to, const struct stat& s, bool known, bool existed, ItemInFlight& flight,
             bool move, int fromDirFd = AT_FDCWD, int toDirFd = AT_FDCWD) {
  if (known) {
    flight.started = true;
    Start(ctx, flight.item);
  }
  int error = 0;
  Platform_Files::FileCopyOutcome out;
  if (known && (S_ISLNK(s.st_mode) || IsSpecial(s.st_mode))) {
    error = CopyNonRegular(from, to, existed);
  } else {
    Platform_Files::FileCopyRequest rq;
    rq.source = from;
    rq.target = to;
    rq.sourceDirFd = fromDirFd;
    rq.targetDirFd = toDirFd;
    rq.replace = existed;
    rq.sync = move || existed;
    rq.replaceLinkItself = true;
    rq.progress = ProgressOfFlight;
    rq.data = &flight;
    rq.cancel = &ctx->AbortCopy;
    if (!known) rq.started = StartWhenOpened;
    if (ctx->Op->FileWrittenHook) rq.written = WrittenOfFlight;
    if (!Platform_Files::CopyRegularFile(rq, out)) error = out.error;
  }
  if (error) {
    if (flight.started) End(ctx, flight.item, false);
    if (ctx->Cancel || error == ECANCELED) {
      ctx->Cancel = true;
      return Fail(ctx, src, dst, ECANCELED, "Cancelled", kFmCancelled);
    }
    if (out.sizeMismatch)
      return Fail(ctx, src, dst, EIO,
                  "Target size mismatch: expected " + std::to_string(out.sourceSize) + ", got " +
                      std::to_string(out.targetSize));
    // A node this file system or this user cannot make (a device without the right, a link on a
    // file system without links) is listed and the walk goes on.
    if (known && !S_ISREG(s.st_mode) && (error == EPERM || error == EINVAL || error == EOPNOTSUPP))
      return FmNotCopied(ctx, src, dst, error, "Not copied: " + FmFailureText("Copy", error)) + 1;
    return Fail(ctx, src, dst, error, FmFailureText("Copy", error));
  }
  if (move) return 1;
  ctx->BytesBase += known ? (S_ISREG(s.st_mode) && s.st_size > 0 ? int64_t(s.st_size) : 0) : out.copied;
  ++ctx->Progress.ItemsDone;
  End(ctx, flight.item, true);
  FmAddItem(ctx->Result, src, dst, true, 0, "");
  return 1;
}

// A folder gets the mode and times its source had (taken before the walk: moving the entries
// out changes the source's times).
void ApplyFolderAttributes(const struct stat& st, const std::string& to) {
  (void)chmod(to.c_str(), st.st_mode & 07777);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  (void)utimensat(AT_FDCWD, to.c_str(), times, 0);
}

// A folder this run made stays at 0700 only while it is filled: on every way out (done, failed,
// cancelled) it gets its source's mode and times, as taken when the walk began. So does one an
// interrupted run left at 0700, when this run merges into it again.
struct FolderAttributesOnExit {
  const std::string& from;
  const std::string& to;
  bool created = false;
  bool mend = false;
  bool known = false;
  struct stat source {};
  FolderAttributesOnExit(const std::string& f, const std::string& t) : from(f), to(t) {
    known = stat(from.c_str(), &source) == 0;
  }
  // After the target folder was made or found.
  void Found() {
    if (!created) mend = FmFolderLeftByRun(from, to);
  }
  void Apply() {
    if ((created || mend) && known) ApplyFolderAttributes(source, to);
    created = mend = false;
  }
  ~FolderAttributesOnExit() { Apply(); }
};

// A folder moved across volumes, file by file; a source folder goes only when empty.
int MoveTreeAcross(const std::string& from, const std::string& to, FmRunContext* ctx) {
  FolderAttributesOnExit attributes{from, to};
  if (!FmMakeLocalTargetFolder(ctx, from, to, attributes.created)) return 0;
  attributes.Found();
  std::vector<FmDirName> entries;
  if (const int e = ListDirectoryNames(from, entries)) return Fail(ctx, from, to, e, FmFailureText("Move", e));
  for (const FmDirName& e : entries) {
    if (ctx->Cancel) return 0;
    const std::string childSrc = FM_JoinPath(from, e.name), childDst = FM_JoinPath(to, e.name);
    if (e.type == DT_DIR) {
      if (!MoveTreeAcross(childSrc, childDst, ctx)) return 0;
    } else if (!FM_MoveFile(childSrc, childDst, ctx)) {  // links and special files too, as themselves
      return 0;
    }
  }
  attributes.Apply();
  if (rmdir(from.c_str()) != 0 && errno != ENOTEMPTY && errno != EEXIST) {
    const int e = errno;
    return Fail(ctx, from, to, e, "Cross-volume move failed to delete source tree: " + from);
  }
  return 1;
}

int CopyOneFile(FmRunContext* ctx, const std::string& src, const std::string& dst, bool listedRegular,
                bool targetAbsent, const struct WalkFolders* walk);

// A conflict answered with a new name: the item goes beside the target under it (a name that is
// taken too asks again).
int CopyRenamed(FmRunContext* ctx, const std::string& src, const std::string& dst, bool move) {
  const std::string renamed = FmConflictRenamedTarget(ctx, dst);
  if (renamed.empty()) return Fail(ctx, src, dst, EINVAL, "Invalid filename");
  return move ? FM_MoveFile(src, renamed, ctx) : CopyOneFile(ctx, src, renamed, false, false, nullptr);
}

// The folders of a tree walk, held open: a file inside is named by its name relative to them.
struct WalkFolders {
  int srcFd = AT_FDCWD, dstFd = AT_FDCWD;
  const char* name = nullptr;
};

// One file copy. A tree walk hands over what its listing already knows: that the entry is a
// regular file (so the copy itself reads the source's facts once it has it open), whether the
// target folder was made by this run (then no target can exist yet; a racing one still fails
// the O_EXCL create), and its open folders.
int CopyOneFile(FmRunContext* ctx, const std::string& src, const std::string& dst, bool listedRegular,
                bool targetAbsent, const WalkFolders* walk = nullptr) {
  const std::string from = listedRegular ? src : FM_NormalizePath(src);
  const std::string to = listedRegular ? dst : FM_NormalizePath(dst);
  ctx->CurrentSrc = src;
  ctx->CurrentDst = dst;
  struct stat s {}, d {};
  const bool existed = !targetAbsent && lstat(to.c_str(), &d) == 0;
  const bool known = !listedRegular || existed;
  if (known && lstat(from.c_str(), &s) != 0) {
    const int e = errno;
    return Fail(ctx, src, dst, e, FmFailureText("Copy", e));
  }
  if (known && S_ISDIR(s.st_mode)) return Fail(ctx, src, dst, EISDIR, FmFailureText("Copy", EISDIR));
  if (existed) {
    const int64_t decision = Decide(ctx, src, dst, s, d);
    if (decision == kFmRenameTo) return CopyRenamed(ctx, src, dst, false);
    const int answer = ApplyDecision(ctx, decision, src, dst);
    if (answer >= 0) return answer;
  }
  ItemInFlight flight{ctx, JournalItem(src, dst, existed, s)};
  if (walk && !existed) return CopyData(ctx, src, dst, walk->name, walk->name, s, known, existed, flight, false, walk->srcFd, walk->dstFd);
  return CopyData(ctx, src, dst, from, to, s, known, existed, flight, false);
}

// Opens a folder of a walk; a folder swapped for a link meanwhile is not followed (ELOOP).
int OpenWalkFolder(const std::string& path, bool noFollow) {
  return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
}

}  // namespace

int FmMakeLocalTargetFolder(FmRunContext* ctx, const std::string& src, const std::string& dst, bool& created) {
  created = false;
  if (mkdir(dst.c_str(), 0700) == 0) {
    created = true;
    return 1;
  }
  int e = errno;
  struct stat st {};
  if (e == EEXIST && lstat(dst.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return 1;
    // Nothing below the chosen destination is written through a link.
    if (S_ISLNK(st.st_mode)) return Fail(ctx, src, dst, ELOOP, "Target is a link, not a folder: " + dst);
    e = ENOTDIR;
  }
  return Fail(ctx, src, dst, e, FmFailureText("Create folder", e));
}

bool FmFolderLeftByRun(const std::string& src, const std::string& dst) {
  struct stat s {}, d {};
  if (lstat(dst.c_str(), &d) != 0 || !S_ISDIR(d.st_mode) || d.st_uid != geteuid() || (d.st_mode & 07777) != 0700)
    return false;
  return stat(src.c_str(), &s) == 0 && S_ISDIR(s.st_mode) && (s.st_mode & 07777) != 0700;
}

bool FmMendLeftFolder(const std::string& src, const std::string& dst) {
  if (!FmFolderLeftByRun(src, dst)) return false;
  struct stat s {};
  if (stat(src.c_str(), &s) != 0) return false;
  ApplyFolderAttributes(s, dst);
  return true;
}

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
  return CopyOneFile(ctx, src, dst, false, false);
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
  const bool existed = lstat(to.c_str(), &d) == 0;
  if (existed) {
    const int64_t decision = Decide(ctx, src, dst, s, d);
    if (decision == kFmRenameTo) return CopyRenamed(ctx, src, dst, true);
    const int answer = ApplyDecision(ctx, decision, src, dst);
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
    ItemInFlight flight{ctx, item};
    const int copied = CopyData(ctx, src, dst, from, to, s, true, existed, flight, true);
    if (copied != 1) return copied == 2 ? 1 : 0;  // not copied: the source stays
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
  FolderAttributesOnExit attributes{from, to};
  bool& created = attributes.created;
  if (!FmMakeLocalTargetFolder(ctx, src, dst, created)) return 0;
  attributes.Found();
  WalkFolders walk;
  walk.srcFd = OpenWalkFolder(from, true);
  if (walk.srcFd < 0) {
    const int e = errno;
    return Fail(ctx, src, dst, e, FmFailureText("Copy", e));
  }
  walk.dstFd = OpenWalkFolder(to, true);
  std::vector<FmDirName> entries;
  int e = walk.dstFd < 0 ? errno : ListFolderNamesAt(walk.srcFd, entries);
  int ok = e ? Fail(ctx, src, dst, e, FmFailureText("Copy", e)) : 1;
  for (size_t i = 0; ok && i < entries.size(); ++i) {
    const FmDirName& entry = entries[i];
    if (ctx->Cancel) {
      ok = 0;
      break;
    }
    const std::string childSrc = FM_JoinPath(from, entry.name), childDst = FM_JoinPath(to, entry.name);
    if (entry.type == DT_DIR) {
      ok = FM_CopyTree(childSrc, childDst, ctx);
    } else if (entry.type != DT_REG) {
      ok = CopyOneFile(ctx, childSrc, childDst, false, created);  // a link or special file, as itself
    } else {
      walk.name = entry.name.c_str();
      ok = CopyOneFile(ctx, childSrc, childDst, true, created, &walk);
    }
  }
  close(walk.srcFd);
  if (walk.dstFd >= 0) close(walk.dstFd);
  return ok;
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
