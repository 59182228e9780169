// The operation driver; see fm_driver.h.
#include "filemanager/ops/fm_driver.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "filemanager/ftp/ftp_listing.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ops/fm_counting.h"
#include "filemanager/ops/fm_delete.h"
#include "filemanager/ops/fm_local_copy.h"
#include "filemanager/ops/fm_paths.h"
#include "filemanager/ops/fm_transfer.h"
#include "filemanager/ops/fm_validate.h"
#include "filemanager/ops/transfer/fm_downloads_ahead.h"
#include "filemanager/ops/transfer/fm_tree_across.h"
#include "filemanager/ops/transfer/fm_uploads_ahead.h"

namespace {

void InitContext(FmRunContext& ctx, FmOperation* op, FmResult* result) {
  ctx.Op = op;
  ctx.Result = result;
}

int EndCancelled(FmResult* result) {
  result->Status = kFmCancelled;
  result->Message = kFmCancelledByUser;
  return 0;
}

bool ReportProgress(FmRunContext& ctx, const std::string& path) {
  ctx.Progress.CurrentPath = path;
  if (ctx.Op->ProgressCallback && ctx.Op->ProgressCallback(&ctx.Progress) == 0) ctx.Cancel = true;
  return !ctx.Cancel;
}

int Synchronise(FmOperation* op, FmResult* result) {
  FmRunContext ctx;
  InitContext(ctx, op, result);
  ctx.Progress.ItemsTotal = int64_t(op->SyncItems.size());
  for (const FmSyncItem& item : op->SyncItems)
    if (!item.Delete) ctx.Progress.BytesTotal += item.Size;
  bool allOk = true;
  for (const FmSyncItem& item : op->SyncItems) {
    if (ctx.Cancel || result->Status == kFmCancelled) {
      allOk = false;
      break;
    }
    if (item.Delete) {
      bool ok;
      if (FM_IsRemoteFs(item.DstFs) || FM_IsFtpUrl(item.Dst)) {
        ok = FM_DeleteRemoteItem(item.DstFs, item.Dst, &ctx) != 0;
      } else {
        // Only an empty folder goes: a synchronisation never removes a tree it did not list.
        const std::string p = FM_NormalizePath(item.Dst);
        struct stat st {};
        ok = lstat(p.c_str(), &st) != 0 || (S_ISDIR(st.st_mode) ? rmdir(p.c_str()) : unlink(p.c_str())) == 0;
        FmAddItem(result, "", item.Dst, ok, 0, "");
      }
      ++ctx.Progress.ItemsDone;
      ReportProgress(ctx, item.Dst);
      if (!ok) allOk = false;
      continue;
    }
    if (FM_IsRemoteFs(item.DstFs) || FM_IsFtpUrl(item.Dst)) {
      FM_MakeRemoteDirs(item.DstFs, FmFolderOf(item.Dst));
    } else {
      const std::string folder = FmFolderOf(FM_NormalizePath(item.Dst));
      if (!folder.empty()) FM_EnsureLocalFolder(folder);
    }
    if (!FM_TransferFile(item.Src, item.Dst, &ctx, item.SrcFs, item.DstFs)) allOk = false;
  }
  if (ctx.Cancel || result->Status == kFmCancelled) return EndCancelled(result);
  if (allOk) {
    result->Status = kFmDone;
    return 1;
  }
  result->Status = kFmFailed;
  return 0;
}

int Delete(FmOperation* op, FmResult* result) {
  FmRunContext ctx;
  InitContext(ctx, op, result);
  if (FM_IsRemoteFs(op->SrcFs) || FM_IsFtpUrl(op->SrcPaths.front())) {
    for (const std::string& src : op->SrcPaths) {
      if (ctx.Cancel) return EndCancelled(result);
      if (!FM_DeleteRemoteItem(op->SrcFs, src, &ctx)) {
        if (ctx.Cancel) return EndCancelled(result);
        // The headline names the first item that could not go (children fail their folders).
        result->Status = kFmFailed;
        for (const FmItemResult& item : result->Items)
          if (!item.Ok && result->Message.empty()) result->Message = item.Message;
        if (result->Message.empty()) result->Message = "Failed to delete remote item: " + src;
        return 0;
      }
    }
    result->Status = kFmDone;
    return 1;
  }
  if (op->UseRecycleBin) return FM_DeleteToRecycleBin(op, result, &ctx);
  for (const std::string& src : op->SrcPaths) ctx.Progress.ItemsTotal += FmCountDeleteEntries(src);
  int64_t deleted = 0;
  for (const std::string& src : op->SrcPaths) {
    if (ctx.Cancel) return EndCancelled(result);
    const std::string p = FM_NormalizePath(src);
    struct stat st {};
    const bool isFolder = lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    FmJournalItem item;
    item.Src = p;
    item.TargetExistedBefore = true;
    item.SrcVfs = "local";
    if (op->ItemStartCallback) op->ItemStartCallback(&item);
    const int ok = isFolder ? FM_DeleteTree(p, result, &ctx) : FM_DeleteFile(p, result, &ctx);
    if (op->ItemEndCallback) op->ItemEndCallback(&item, ok);
    if (!ok) {
      if (ctx.Cancel) return EndCancelled(result);
      if (result->Message.empty())
        result->Message = result->Items.empty() ? "Not deleted" : result->Items.back().Message;
      result->Status = deleted > 0 ? kFmPartlyDone : kFmFailed;
      return 0;
    }
    ++deleted;
  }
  if (ctx.Cancel) return EndCancelled(result);
  result->Status = kFmDone;
  return 1;
}

// The totals of a copy or move: the validation's count when it walked the sources.
void CountWork(FmRunContext& ctx, const FmValidation& counted, bool srcRemote, FmListingCache& listings) {
  FmOperation* op = ctx.Op;
  if (counted.counted) {
    ctx.Progress.ItemsTotal = counted.items;
    ctx.Progress.BytesTotal = counted.bytes;
    return;
  }
  for (size_t i = 0; i < op->SrcPaths.size(); ++i) {
    const std::string& src = op->SrcPaths[i];
    const FmEntry* known = i < counted.remoteSources.size() ? &counted.remoteSources[i] : nullptr;
    if (srcRemote) FM_CountRemoteTree(op->SrcFs, src, ctx.Progress.ItemsTotal, ctx.Progress.BytesTotal, &listings, known);
    else FM_CountLocalTree(src, ctx.Progress.ItemsTotal, ctx.Progress.BytesTotal);
  }
}

// Both sides local.
void CopyOrMoveLocal(FmOperation* op, FmRunContext& ctx) {
  const bool move = op->Kind == kFmMove;
  const std::string dstDir = FM_NormalizePath(op->DstDir);
  for (const std::string& src : op->SrcPaths) {
    if (ctx.Cancel) break;
    const std::string p = FM_NormalizePath(src);
    const std::string target = FM_JoinPath(dstDir, FmNameOf(p));
    struct stat st {};
    const bool isFolder = lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    int ok;
    if (isFolder) ok = move ? FM_MoveFolder(p, target, &ctx) : FM_CopyTree(p, target, &ctx);
    else ok = move ? FM_MoveFile(p, target, &ctx) : FM_CopyFile(p, target, &ctx);
    if (!ok) break;
  }
}

// A side on a server: each source by its name below the destination, a folder by the tree walk.
// `known`: what the server said of each remote source in the checks.
void CopyOrMoveAcross(FmOperation* op, FmRunContext& ctx, bool srcRemote, bool dstRemote,
                      const std::vector<FmEntry>& known) {
  for (size_t i = 0; i < op->SrcPaths.size(); ++i) {
    const std::string& src = op->SrcPaths[i];
    if (ctx.Cancel) break;
    const std::string from = srcRemote ? src : FM_NormalizePath(src);
    const std::string name = FmNameOf(from);
    const std::string target = dstRemote ? JoinFtpPath(op->DstDir, name) : FM_JoinPath(FM_NormalizePath(op->DstDir), name);
    bool isFolder = false;
    if (srcRemote) {
      FmEntry e;
      bool stated = i < known.size();
      if (stated) e = known[i];
      else stated = op->SrcFs && op->SrcFs->Stat(op->SrcFs, from, &e);
      isFolder = stated && e.IsDir && !e.IsLink;
    } else {
      struct stat st {};
      isFolder = lstat(from.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    const int ok = isFolder ? FM_CopyTreeAcross(from, target, &ctx) : FM_TransferFile(from, target, &ctx, op->SrcFs, op->DstFs);
    if (!ok) break;
  }
}

// A tree coming down from a server, or going up to one, gets a second lane when it holds enough
// files to pay for the lane's login (over FTPS also its handshake); it connects at the first
// folder it can serve.
constexpr int64_t kSecondLaneFiles = 16;
bool HasFolder(const FmOperation* op, bool srcRemote, const std::vector<FmEntry>& known) {
  if (srcRemote) return std::any_of(known.begin(), known.end(), [](const FmEntry& e) { return e.IsDir && !e.IsLink; });
  return std::any_of(op->SrcPaths.begin(), op->SrcPaths.end(), [](const std::string& src) {
    struct stat st {};
    return lstat(FM_NormalizePath(src).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  });
}
std::unique_ptr<FmDownloadsAhead> SecondDownloadLane(const FmOperation* op, bool srcRemote, bool dstRemote,
                                                     const std::vector<FmEntry>& known, int64_t files) {
  if (!srcRemote || dstRemote || !op->SrcFs || !op->SrcFs->State || files < kSecondLaneFiles) return nullptr;
  if (!HasFolder(op, srcRemote, known)) return nullptr;
  const FtpSessionState* st = op->SrcFs->State;
  return std::make_unique<FmDownloadsAhead>(st->Settings, !st->MachineListing);
}
// Not with a hook that runs between an upload and its check: that runs on the walk.
std::unique_ptr<FmUploadsAhead> SecondUploadLane(const FmOperation* op, bool srcRemote, bool dstRemote,
                                                 const std::vector<FmEntry>& known, int64_t files) {
  if (srcRemote || !dstRemote || !op->DstFs || !op->DstFs->State || files < kSecondLaneFiles || op->FileWrittenHook)
    return nullptr;
  if (!HasFolder(op, srcRemote, known)) return nullptr;
  return std::make_unique<FmUploadsAhead>(op->DstFs->State->Settings);
}

int CopyOrMove(FmOperation* op, FmResult* result, const FmValidation& counted) {
  FmRunContext ctx;
  InitContext(ctx, op, result);
  const bool srcRemote = FM_IsRemoteFs(op->SrcFs) || FM_IsFtpUrl(op->SrcPaths.front());
  const bool dstRemote = FM_IsRemoteFs(op->DstFs) || FM_IsFtpUrl(op->DstDir);
  FmListingCache listings;  // the count's listings, for the walk
  ctx.Listings = &listings;
  CountWork(ctx, counted, srcRemote, listings);
  const std::unique_ptr<FmDownloadsAhead> downLane =
      SecondDownloadLane(op, srcRemote, dstRemote, counted.remoteSources, ctx.Progress.ItemsTotal);
  const std::unique_ptr<FmUploadsAhead> upLane =
      SecondUploadLane(op, srcRemote, dstRemote, counted.remoteSources, ctx.Progress.ItemsTotal);
  ctx.Ahead = downLane.get();
  ctx.UpLane = upLane.get();
  if (srcRemote || dstRemote) CopyOrMoveAcross(op, ctx, srcRemote, dstRemote, counted.remoteSources);
  else CopyOrMoveLocal(op, ctx);
  if (ctx.Cancel) return EndCancelled(result);
  if (result->Status == kFmFailed || result->Status == kFmCancelled || result->Status == kFmRefused) return 0;
  if (!result->SkippedLinks.empty()) {
    // Everything else went, but not all: no success is claimed.
    result->Status = kFmPartlyDone;
    const size_t n = result->SkippedLinks.size();
    if (result->Message.empty())
      result->Message = std::to_string(n) + (n == 1 ? " item could not be copied." : " items could not be copied.");
    return 0;
  }
  result->Status = kFmDone;
  return 1;
}

// A rename on a server, through the source's session.
int RenameRemote(FmOperation* op, FmResult* result) {
  const std::string& from = op->SrcPaths.front();
  const bool ok = op->SrcFs && op->SrcFs->Rename(op->SrcFs, from, op->DstDir) != 0;
  FmAddItem(result, from, op->DstDir, ok, ok ? 0 : -1, ok ? "" : "Failed to rename remote item: " + from);
  result->Status = ok ? kFmDone : kFmFailed;
  if (!ok) result->Message = "Failed to rename remote item: " + from;
  return ok ? 1 : 0;
}

}  // namespace

int FM_RunOperation(FmOperation* op, FmResult* result) {
  if (!op || !result) return 0;
  FmValidation how;
  if (!FmValidate(op, result, how)) return 0;
  switch (op->Kind) {
    case kFmSync: return Synchronise(op, result);
    case kFmDelete: return Delete(op, result);
    case kFmRename: return FM_IsRemoteFs(op->SrcFs) || FM_IsFtpUrl(op->SrcPaths.front()) ? RenameRemote(op, result)
                                                                                        : FM_RenameLocal(op, result);
    case kFmCopy:
    case kFmMove: return CopyOrMove(op, result, how);
    default: return FM_SetError(result, "Unknown operation kind");
  }
}
