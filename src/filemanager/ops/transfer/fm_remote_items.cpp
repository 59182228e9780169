// Remote deletes and folder chains; see fm_remote_items.h.
#include "filemanager/ops/transfer/fm_remote_items.h"

#include <vector>

#include "filemanager/ftp/ftp_listing.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ops/fm_paths.h"

namespace {

// The path given to FM_DeleteRemoteItem has depth 0, so folders at depths 0 to 255 are listed. One
// at 256 gets only the remove command, and if the server refuses that, every folder above it fails
// too.
constexpr int kMaxDepth = 256;

int DeleteRemote(FtpSession* fs, const std::string& path, FmRunContext* ctx, int depth) {
  FmEntry entry;
  // During recursion a row that Stat no longer finds also returns 0, which fails its parent folder
  // though no item names the row.
  if (!fs || !fs->Stat(fs, path, &entry)) return 0;
  FmJournalItem item;
  item.Src = path;
  item.TargetExistedBefore = true;
  item.SrcVfs = "ftp";
  item.SrcProfile = ctx->Op ? ctx->Op->SrcProfileId : "";
  item.SrcSize = entry.Size;
  item.SrcMtime = entry.Modified;
  if (ctx->Op && ctx->Op->ItemStartCallback) ctx->Op->ItemStartCallback(&item);
  bool ok = true;
  // A link to a folder goes to Delete as a single item, so nothing behind the link is walked.
  if (entry.IsDir && !entry.IsLink) {
    std::vector<FmEntry> rows;
    if (depth < kMaxDepth && fs->List(fs, path, rows)) {
      for (const FmEntry& row : rows) {
        if (row.IsParent || !FmIsChildName(row.Name)) continue;
        // The first failure or a cancel ends the loop: later siblings stay, and RemoveDir is not
        // sent for this folder.
        if (ctx->Cancel || !DeleteRemote(fs, JoinFtpPath(path, row.Name), ctx, depth + 1)) {
          ok = false;
          break;
        }
      }
    }
    ok = ok && fs->RemoveDir(fs, path) != 0;
  } else {
    ok = fs->Delete(fs, path) != 0;
  }
  if (ctx->Op && ctx->Op->ItemEndCallback) ctx->Op->ItemEndCallback(&item, ok ? 1 : 0);
  FmAddItem(ctx->Result, path, "", ok, ok ? 0 : -1, ok ? "" : "Failed to delete remote item: " + path);
  return ok ? 1 : 0;
}

}  // namespace

// DeleteRemote joins these names to a path it deletes, so ".." or a name with "/" could lead
// outside the folder being emptied.
bool FmIsChildName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string FmServerError(FtpSession* fs) {
  FtpError e;
  if (fs && fs->LastError) fs->LastError(fs, &e);
  return e.Message;
}

int FM_DeleteRemoteItem(FtpSession* fs, const std::string& path, FmRunContext* ctx) {
  return DeleteRemote(fs, path, ctx, 0);
}

void FM_MakeRemoteDirs(FtpSession* fs, const std::string& path) {
  if (!fs) return;
  // "\" stays: it is a name character on a server too.
  std::string p = path;
  if (FM_IsFtpUrl(p)) {
    const size_t host = p.find("://") + 3;
    const size_t slash = p.find('/', host);
    p = slash == std::string::npos ? "/" : p.substr(slash);
  }
  // The loop handles a piece only when it meets the "/" after it; without this one the last folder
  // would not be made.
  if (p.empty() || p.back() != '/') p.push_back('/');
  std::string current;
  size_t start = 0;
  for (size_t slash = p.find('/'); slash != std::string::npos; slash = p.find('/', start)) {
    const std::string piece = p.substr(start, slash - start);
    start = slash + 1;
    if (piece.empty()) continue;
    // "/a//b/" gives the pieces "", "a", "", "b" and so makes /a, then /a/b. The result is dropped
    // because an existing folder refuses too, so callers learn of a real failure only from their
    // next request.
    current += "/" + piece;
    (void)fs->MakeDir(fs, current);
  }
}
