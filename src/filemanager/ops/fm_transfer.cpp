// Transfers with a possibly remote side; see fm_transfer.h.
#include "filemanager/ops/fm_transfer.h"

#include "filemanager/ops/fm_local_copy.h"
#include "filemanager/ops/fm_paths.h"

namespace {

int NotAvailable(FmRunContext* ctx, const std::string& src, const std::string& dst) {
  FmAddItem(ctx->Result, src, dst, false, -1, kFmNoFtpTransfers);
  if (ctx->Result->Status != kFmCancelled) ctx->Result->Status = kFmFailed;
  if (ctx->Result->Message.empty()) ctx->Result->Message = kFmNoFtpTransfers;
  return 0;
}

}  // namespace

int FM_TransferFile(const std::string& src, const std::string& dst, FmRunContext* ctx, FtpSession* srcFs,
                    FtpSession* dstFs) {
  ctx->CurrentSrc = src;
  ctx->CurrentDst = dst;
  const bool srcRemote = FM_IsRemoteFs(srcFs) || FM_IsFtpUrl(src);
  const bool dstRemote = FM_IsRemoteFs(dstFs) || FM_IsFtpUrl(dst);
  if (!srcRemote && !dstRemote) {
    return ctx->Op && ctx->Op->Kind == kFmMove ? FM_MoveFile(src, dst, ctx) : FM_CopyFile(src, dst, ctx);
  }
  return NotAvailable(ctx, src, dst);
}

int FM_DeleteRemoteItem(FtpSession* /*fs*/, const std::string& path, FmRunContext* ctx) {
  return NotAvailable(ctx, path, "");
}

void FM_MakeRemoteDirs(FtpSession* /*fs*/, const std::string& /*path*/) {}
