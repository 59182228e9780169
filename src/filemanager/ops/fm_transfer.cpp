// Transfers with a possibly remote side; see fm_transfer.h.
#include "filemanager/ops/fm_transfer.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filemanager/ftp/ftp_listing.h"
#include "filemanager/ftp/ftp_requests.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ops/fm_local_copy.h"
#include "filemanager/ops/fm_paths.h"
#include "filemanager/ops/fm_recovery.h"
#include "filemanager/ops/transfer/fm_downloads_ahead.h"
#include "filemanager/ops/transfer/fm_staging.h"
#include "filemanager/panels/fm_entry.h"
#include "platform/os/files/file_calls.h"
#include "platform/os/files/regular_file_copy.h"

namespace {

std::atomic<unsigned> g_tempCounter{0};

std::string UniqueId() {
  char id[32];
  snprintf(id, sizeof id, "%x-%x", unsigned(getpid()), g_tempCounter.fetch_add(1));
  return id;
}

int ProgressOf(int64_t done, int64_t total, void* data) {
  return FM_TransferProgress(done, total, static_cast<FmRunContext*>(data));
}

// The size a transfer's check compares (no time asked with it).
int64_t RemoteSize(FtpSession* fs, const std::string& path) {
  FmEntry e;
  if (fs->State) fs->State->StatSizeOnly = true;
  const bool found = fs->Stat(fs, path, &e);
  if (fs->State) fs->State->StatSizeOnly = false;
  return found ? e.Size : -1;
}

int64_t LocalSize(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
}

// A local file gets the source's time (a calendar value); best effort.
void SetLocalTime(const std::string& path, int64_t calendar) {
  if (calendar < 1) return;
  const struct timespec times[2] = {{0, UTIME_NOW}, {UnixFromLocalCalendar(calendar), 0}};
  (void)utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// How the data step of one item ended.
struct DataStep {
  bool ok = false;
  bool mismatch = false;
  int64_t got = -1;        // the written size at the check
  int32_t code = -1;       // the failure's code when not a mismatch (-1 remote, else errno)
  std::string reason;      // the server's or the system's words
  bool dropped = false;    // the connection went during the data (taken before any clean-up request)
};

void Written(FmRunContext* ctx, const std::string& path) {
  if (ctx->Op && ctx->Op->FileWrittenHook) ctx->Op->FileWrittenHook(path);
}

DataStep RemoteFailure(FtpSession* fs) {
  DataStep d;
  d.reason = FmServerError(fs);
  d.dropped = fs->State && FtpConnectionDropped(fs->State);
  return d;
}

// `from` renamed over `to` on a server: RNTO, or DELE then RNTO when it refuses to replace.
bool RenameOver(FtpSession* fs, const std::string& from, const std::string& to, bool targetExists) {
  if (fs->Rename(fs, from, to)) return true;
  return targetExists && fs->Delete(fs, to) && fs->Rename(fs, from, to);
}

// Uploads the local file to `remote`: under its name when new or resumed, else through a temp
// beside it that replaces the target only when whole.
DataStep Upload(FmRunContext* ctx, FtpSession* fs, const std::string& local, const std::string& remote,
                int64_t offset, bool replace, int64_t expected) {
  DataStep d;
  const std::string written =
      replace && offset == 0 ? JoinFtpPath(FmFolderOf(remote), "." + FmNameOf(remote) + ".qvpart-" + UniqueId())
                             : remote;
  // Without a hook between the upload and its check, the size comes with the upload (one request
  // a file less); the check is the same.
  const bool sizeWithUpload = !ctx->Op->FileWrittenHook;
  if (!FmSendFile(fs, local, written, offset, ProgressOf, ctx, &ctx->AbortCopy, sizeWithUpload)) {
    d = RemoteFailure(fs);
    if (written != remote) (void)fs->Delete(fs, written);
    return d;
  }
  Written(ctx, written);
  d.got = FmStoredSize(fs, written, sizeWithUpload);
  if (d.got != expected) {
    d.mismatch = true;
    if (written != remote) (void)fs->Delete(fs, written);
    return d;
  }
  if (written != remote && !RenameOver(fs, written, remote, true)) {
    d = RemoteFailure(fs);
    (void)fs->Delete(fs, written);
    return d;
  }
  d.ok = true;
  return d;
}

// A file the second lane fetched, named `local` (a target that did not exist): false when it was
// not fetched or could not be named, and the file comes down here as any other.
bool NamedFromSecondLane(FmRunContext* ctx, const std::string& remote, const std::string& local, int64_t& seconds) {
  // While the lane still fetches it, its bytes are this file's progress (and a cancel comes in).
  const FmDownloadsAhead::Fetched fetched =
      ctx->Ahead->Take(remote, ctx->AbortCopy, [ctx](int64_t bytes) { (void)FM_TransferProgress(bytes, 0, ctx); });
  if (fetched.fd < 0) return false;
  const bool named = ctx->Ahead->GiveName(fetched.fd, local);
  struct stat st {};
  const int64_t size = named && fstat(fetched.fd, &st) == 0 ? int64_t(st.st_size) : 0;
  close(fetched.fd);
  if (!named) return false;
  seconds = fetched.seconds;
  (void)FM_TransferProgress(size, size, ctx);  // a cancel asked for now stops the walk at its next item
  return true;
}

// Downloads `remote` to the local file: into the file itself when resumed, else through a temp
// that takes the target's name (replacing a link as the link) only when whole.
DataStep Download(FmRunContext* ctx, FtpSession* fs, const std::string& remote, const std::string& local,
                  int64_t offset, bool replace, int64_t expected, int64_t time, bool timeExact) {
  DataStep d;
  const std::string written = replace && offset == 0 ? Platform_Files::CopyTempPrefix(local) + UniqueId() : local;
  int64_t serverTime = -1;
  if (!(ctx->Ahead && !replace && offset == 0 && NamedFromSecondLane(ctx, remote, local, serverTime))) {
    // A listing's minutes only: the server's exact time comes with the download.
    if (fs->State) fs->State->WantDownloadTime = !timeExact;
    const int downloaded = fs->Download(fs, remote, written, ProgressOf, &ctx->AbortCopy, offset, ctx);
    if (fs->State) fs->State->WantDownloadTime = false;
    if (!downloaded) {
      d = RemoteFailure(fs);
      if (written != local) unlink(written.c_str());
      return d;
    }
    serverTime = fs->State ? fs->State->LastDownloadTime : -1;
  }
  Written(ctx, written);
  d.got = LocalSize(written);
  if (d.got != expected) {
    d.mismatch = true;
    if (written != local) unlink(written.c_str());
    return d;
  }
  if (!timeExact && serverTime > 0) time = LocalCalendarFromUnix(serverTime);
  SetLocalTime(written, time);
  if (written != local && Platform_Files::FileRename(written.c_str(), local.c_str()) != 0) {
    d.code = errno;
    d.reason = FmFailureText("Rename", d.code);
    unlink(written.c_str());
    return d;
  }
  d.ok = true;
  return d;
}

// Between two servers (or two folders of one session outside a move): through a staging file.
DataStep ServerToServer(FmRunContext* ctx, FtpSession* from, FtpSession* to, const std::string& src,
                        const std::string& dst, bool replace, int64_t expected) {
  DataStep d;
  if (!FM_PrepareStagingDir()) {
    d.reason = "The staging folder for server-to-server copies cannot be used.";
    return d;
  }
  const std::string staging = FmNewStagingFile();
  if (staging.empty()) {
    d.reason = "No staging file could be created for the server-to-server copy.";
    return d;
  }
  if (!from->Download(from, src, staging, ProgressOf, &ctx->AbortCopy, 0, ctx)) {
    d = RemoteFailure(from);
  } else {
    // The upload's progress runs through the file's bytes a second time.
    d = Upload(ctx, to, staging, dst, 0, replace, expected);
  }
  unlink(staging.c_str());
  return d;
}

struct Facts {
  int64_t size = 0, time = 0;
  bool timeExact = true;
  bool targetExists = false, targetRegular = true, targetFolder = false;
  int64_t targetSize = 0, targetTime = 0;
};

void ReadFacts(const FmTransferFacts* known, const std::string& src, const std::string& dst, bool srcRemote,
               bool dstRemote, FtpSession* srcFs, FtpSession* dstFs, Facts& f) {
  if (known && known->sourceKnown) {
    f.size = known->sourceSize;
    f.time = known->sourceTime;
    f.timeExact = known->sourceTimeExact;
  } else if (srcRemote) {
    FmEntry e;
    if (srcFs && srcFs->Stat(srcFs, src, &e)) {
      f.size = e.Size;
      f.time = e.Modified > 0 ? e.Modified : 0;
    }
  } else {
    struct stat st {};
    if (stat(FM_NormalizePath(src).c_str(), &st) == 0) {
      f.size = int64_t(st.st_size);
      f.time = LocalCalendarFromUnix(int64_t(st.st_mtim.tv_sec));
    }
  }
  if (known && known->targetKnown) {
    f.targetExists = known->targetExists;
    f.targetRegular = known->targetRegular;
    f.targetFolder = known->targetFolder;
    f.targetSize = known->targetSize;
    f.targetTime = known->targetTime;
  } else if (dstRemote) {
    FmEntry e;
    if (dstFs && dstFs->Stat(dstFs, dst, &e)) {
      f.targetExists = true;
      f.targetRegular = !e.IsDir && !e.IsLink;
      f.targetFolder = e.IsDir && !e.IsLink;
      f.targetSize = e.Size;
      f.targetTime = e.Modified > 0 ? e.Modified : 0;
    }
  } else {
    struct stat st {};
    if (lstat(FM_NormalizePath(dst).c_str(), &st) == 0) {
      f.targetExists = true;
      f.targetRegular = S_ISREG(st.st_mode);
      f.targetFolder = S_ISDIR(st.st_mode);
      f.targetSize = int64_t(st.st_size);
      f.targetTime = LocalCalendarFromUnix(int64_t(st.st_mtim.tv_sec));
    }
  }
}

// An interrupted transfer of this very file is continued: the target is a part of it, and the
// journal recorded the source as it is now.
int64_t ResumeOffset(const std::string& src, const std::string& dst, const Facts& f) {
  if (!f.targetExists || !f.targetRegular || f.targetSize < 1 || f.targetSize >= f.size || f.time < 1) return 0;
  int64_t time = 0, size = -1;
  if (!FM_CheckJournals(src, dst, &time, &size, f.time)) return 0;
  return time == f.time && size == f.size ? f.targetSize : 0;
}

// The journal record of a pair, written before anything of it is touched.
FmJournalItem JournalItemOf(const FmRunContext* ctx, const std::string& src, const std::string& dst, bool srcRemote,
                            bool dstRemote, bool targetExists, int64_t size, int64_t time) {
  FmJournalItem item;
  item.Src = src;
  item.Dst = dst;
  item.TargetExistedBefore = targetExists;
  item.SrcVfs = srcRemote ? "ftp" : "local";
  item.DstVfs = dstRemote ? "ftp" : "local";
  item.SrcProfile = srcRemote ? ctx->Op->SrcProfileId : "";
  item.DstProfile = dstRemote ? ctx->Op->DstProfileId : "";
  item.SrcMtime = time;
  item.SrcSize = size;
  return item;
}

// The end of an item whose data step `d` ended (retries done): its result, the journal's end line,
// for a move the source deleted. 1 on success.
int EndItem(FmRunContext* ctx, const std::string& src, const std::string& dst, FtpSession* srcFs, bool srcRemote,
            bool sourceGone, int64_t size, FmJournalItem& item, const DataStep& d) {
  auto end = [&](bool ok) {
    if (ctx->Op->ItemEndCallback) ctx->Op->ItemEndCallback(&item, ok ? 1 : 0);
  };
  if (!d.ok) {
    end(false);
    if (ctx->Cancel) {
      return FmFailItem(ctx, src, dst, ECANCELED, "Cancelled", kFmCancelled);
    }
    if (d.mismatch)
      return FmFailItem(ctx, src, dst, EIO,
                        "Target size mismatch: expected " + std::to_string(size) + ", got " + std::to_string(d.got));
    FmAddItem(ctx->Result, src, dst, false, d.code, d.reason.empty() ? "Transfer failed" : "Transfer failed: " + d.reason);
    if (ctx->Result->Status != kFmCancelled) ctx->Result->Status = kFmFailed;
    if (ctx->Result->Message.empty()) ctx->Result->Message = "Transfer failed: " + src + " -> " + dst;
    return 0;
  }

  if (ctx->Op->Kind == kFmMove && !sourceGone) {
    int32_t code = 0;
    if (srcRemote) {
      if (!srcFs->Delete(srcFs, src)) code = -1;
    } else if (unlink(FM_NormalizePath(src).c_str()) != 0) {
      code = errno;
    }
    if (code != 0) {
      end(false);
      return FmFailItem(ctx, src, dst, code, "Failed to delete source after copy: " + src);
    }
  }
  if (size > 0) ctx->BytesBase += size;
  ++ctx->Progress.ItemsDone;
  end(true);
  FmAddItem(ctx->Result, src, dst, true, 0, "");
  return 1;
}

}  // namespace

bool FmReconnectAfterDrop(FmRunContext* ctx, FtpSession* a, FtpSession* b, int attempt, bool droppedBefore) {
  if (ctx->Cancel || attempt > kFmReconnectTries) return false;
  bool dropped = false;
  for (FtpSession* fs : {a, b})
    if (fs && fs->State && (droppedBefore || FtpConnectionDropped(fs->State))) {
      dropped = true;
      fs->Disconnect(fs);
    }
  if (!dropped) return false;
  for (int waited = 0; waited < 250 * attempt; waited += 10) {
    if (ctx->Cancel || ctx->AbortCopy.load()) return false;
    usleep(10 * 1000);
  }
  return true;
}

int FM_TransferProgress(int64_t done, int64_t /*total*/, FmRunContext* ctx) {
  if (!ctx || !ctx->Op || !ctx->Op->ProgressCallback) return 0;
  ctx->Progress.CurrentPath = ctx->CurrentSrc;
  ctx->Progress.BytesDone = ctx->BytesBase + done;
  if (ctx->Op->ProgressCallback(&ctx->Progress) != 0) return 0;
  ctx->Cancel = true;
  ctx->AbortCopy = 1;
  return 1;
}

int FM_TransferFile(const std::string& src, const std::string& dst, FmRunContext* ctx, FtpSession* srcFs,
                    FtpSession* dstFs) {
  return FmTransferFileWith(src, dst, ctx, srcFs, dstFs, nullptr, nullptr);
}

int FmTransferFileWith(const std::string& src, const std::string& dst, FmRunContext* ctx, FtpSession* srcFs,
                       FtpSession* dstFs, const FmTransferFacts* known, bool* sourceKept) {
  if (sourceKept) *sourceKept = false;
  ctx->CurrentSrc = src;
  ctx->CurrentDst = dst;
  const bool srcRemote = FM_IsRemoteFs(srcFs) || FM_IsFtpUrl(src);
  const bool dstRemote = FM_IsRemoteFs(dstFs) || FM_IsFtpUrl(dst);
  const bool move = ctx->Op && ctx->Op->Kind == kFmMove;
  if (!srcRemote && !dstRemote) return move ? FM_MoveFile(src, dst, ctx) : FM_CopyFile(src, dst, ctx);

  Facts f;
  ReadFacts(known, src, dst, srcRemote, dstRemote, srcFs, dstFs, f);
  const int64_t offset = ResumeOffset(src, dst, f);
  if (f.targetExists && offset == 0) {
    int64_t answer = ctx->Op->Policy;
    if (answer == kFmAsk)
      answer = ctx->Op->ConflictCallback
                   ? ctx->Op->ConflictCallback(src, dst, f.size, f.time, f.targetSize, f.targetTime)
                   : kFmKeep;
    if (answer == kFmCancel) {
      FmCancelRun(ctx);
      return 0;
    }
    if (answer == kFmRenameTo) {
      const std::string renamed = FmConflictRenamedTarget(ctx, dst);
      if (renamed.empty()) return FmFailItem(ctx, src, dst, EINVAL, "Invalid filename");
      return FmTransferFileWith(src, renamed, ctx, srcFs, dstFs, nullptr, sourceKept);
    }
    if (answer == kFmSkip) {
      if (sourceKept) *sourceKept = true;
      FmAddItem(ctx->Result, src, dst, true, 0, "Skipped (exists)");
      return 1;
    }
    if (answer == kFmKeep) return FmFailItem(ctx, src, dst, EEXIST, "File already exists: " + dst);
    // A link is replaced as the link (by the rename that puts the new file in place); a folder is not replaced.
    if (f.targetFolder) return FmFailItem(ctx, src, dst, EISDIR, "The target is a folder and is not replaced: " + dst);
  }

  FmJournalItem item = JournalItemOf(ctx, src, dst, srcRemote, dstRemote, f.targetExists, f.size, f.time);
  if (ctx->Op->ItemStartCallback) ctx->Op->ItemStartCallback(&item);

  const bool replace = f.targetExists && offset == 0;
  const bool renamedOnServer = srcRemote && dstRemote && move && srcFs && srcFs == dstFs;
  auto transfer = [&]() {
    DataStep d;
    if ((srcRemote && !srcFs) || (dstRemote && !dstFs)) {
      d.reason = "No connection to the server.";
    } else if (!srcRemote) {
      d = Upload(ctx, dstFs, FM_NormalizePath(src), dst, offset, replace, f.size);
      if (d.ok) FmCarryTime(dstFs, dst, f.time);
    } else if (!dstRemote) {
      d = Download(ctx, srcFs, src, FM_NormalizePath(dst), offset, replace, f.size, f.time, f.timeExact);
    } else if (renamedOnServer) {
      if (!RenameOver(srcFs, src, dst, f.targetExists)) {
        d = RemoteFailure(srcFs);
      } else {
        d.got = RemoteSize(dstFs, dst);
        d.ok = d.got == f.size;
        d.mismatch = !d.ok;
      }
    } else {
      d = ServerToServer(ctx, srcFs, dstFs, src, dst, replace, f.size);
    }
    return d;
  };
  DataStep d = transfer();
  // A dropped connection: connected again, the item goes again from its start (a resumed one is
  // left to the next run, which resumes it from what arrived). The drop is the one the data step
  // saw: the clean-up after a failed upload (its temp deleted) has connected again meanwhile.
  int attempts = 1;
  while (!d.ok && !d.mismatch && d.dropped && offset == 0 && !renamedOnServer &&
         FmReconnectAfterDrop(ctx, srcRemote ? srcFs : nullptr, dstRemote ? dstFs : nullptr, attempts, true)) {
    ++attempts;
    d = transfer();
  }
  if (!d.ok && attempts > 1 && !d.mismatch)
    d.reason = "the connection was lost " + std::to_string(attempts) + " times (" + d.reason + ")";
  return EndItem(ctx, src, dst, srcFs, srcRemote, renamedOnServer, f.size, item, d);
}

bool FmSendFile(FtpSession* fs, const std::string& local, const std::string& remote, int64_t offset,
                FtpProgressRoutine routine, void* data, const std::atomic<int32_t>* stop, bool sizeWithUpload) {
  sizeWithUpload = sizeWithUpload && fs->State;
  if (sizeWithUpload) fs->State->SizeAfterUpload = true;
  const int uploaded = fs->Upload(fs, local, remote, routine, stop, offset, data);
  if (sizeWithUpload) fs->State->SizeAfterUpload = false;
  return uploaded != 0;
}

int64_t FmStoredSize(FtpSession* fs, const std::string& remote, bool sizeWithUpload) {
  if (sizeWithUpload && fs->State && fs->State->LastUploadSize >= 0) return fs->State->LastUploadSize;
  return RemoteSize(fs, remote);
}

void FmCarryTime(FtpSession* fs, const std::string& remote, int64_t time) {
  if (time >= 1 && (fs->Capabilities(fs) & kFtpCapSetTime)) (void)fs->SetTime(fs, remote, time);
}

FmJournalItem FmStartLaneUpload(FmRunContext* ctx, const std::string& src, const std::string& dst, int64_t size,
                                int64_t time) {
  FmJournalItem item = JournalItemOf(ctx, src, dst, false, true, false, size, time);
  if (ctx->Op->ItemStartCallback) ctx->Op->ItemStartCallback(&item);
  return item;
}

void FmDropLaneUpload(FmRunContext* ctx, FmJournalItem& item) {
  if (ctx->Op->ItemEndCallback) ctx->Op->ItemEndCallback(&item, 0);
}

int FmEndLaneUpload(FmRunContext* ctx, const std::string& src, const std::string& dst, FmJournalItem& item,
                    int64_t size, int64_t storedSize) {
  ctx->CurrentSrc = src;
  ctx->CurrentDst = dst;
  DataStep d;
  d.ok = storedSize == size;
  d.mismatch = !d.ok;
  d.got = storedSize;
  if (d.ok) (void)FM_TransferProgress(size, size, ctx);  // a cancel asked for now stops the walk at its next item
  return EndItem(ctx, src, dst, nullptr, false, false, size, item, d);
}
