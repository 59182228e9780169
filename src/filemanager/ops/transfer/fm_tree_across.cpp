// Folder trees with a remote side; see fm_tree_across.h.
#include "filemanager/ops/transfer/fm_tree_across.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "filemanager/ftp/ftp_listing.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ops/fm_counting.h"
#include "filemanager/ops/fm_local_copy.h"
#include "filemanager/ops/fm_paths.h"
#include "filemanager/ops/fm_transfer.h"
#include "filemanager/ops/transfer/fm_remote_items.h"
#include "filemanager/ops/transfer/fm_downloads_ahead.h"
#include "filemanager/ops/transfer/fm_uploads_ahead.h"
#include "filemanager/panels/fs_listing.h"
#include "platform/os/files/regular_file_copy.h"

namespace {

constexpr int kMaxDepth = 256;

struct Side {
  FtpSession* fs = nullptr;
  bool remote = false;
};

struct Child {
  std::string name;
  bool folder = false, skipped = false;
  bool factsKnown = false, timeExact = true;
  int64_t size = 0, time = 0;
};

std::string Join(const Side& side, const std::string& folder, const std::string& name) {
  return side.remote ? JoinFtpPath(folder, name) : FM_JoinPath(folder, name);
}

// The server's words, as a parenthesis after a message.
std::string ReasonOf(FtpSession* fs) {
  const std::string why = FmServerError(fs);
  return why.empty() ? std::string() : " (" + why + ")";
}

// The source folder's entries; false after recording why it could not be read.
bool ListSource(FmRunContext* ctx, const Side& side, const std::string& src, const std::string& dst,
                std::vector<Child>& out) {
  if (side.remote) {
    std::vector<FmEntry> rows;
    if (!(ctx->Listings && ctx->Listings->Take(src, rows))) {
      // A dropped connection is made again and the folder listed again (as a transfer is).
      bool listed = side.fs->List(side.fs, src, rows) != 0;
      for (int attempt = 1; !listed && FmReconnectAfterDrop(ctx, side.fs, nullptr, attempt); ++attempt)
        listed = side.fs->List(side.fs, src, rows) != 0;
      if (!listed) {
        FmFailItem(ctx, src, dst, -1, "Failed to list folder: " + src + ReasonOf(side.fs));
        return false;
      }
    }
    // A listing's sizes are exact; a machine listing's times too, a Unix or DOS one's only to the
    // minute, so the download takes the server's exact time with it (its MDTM).
    const bool exact = side.fs->State && side.fs->State->MachineListing;
    for (const FmEntry& row : rows) {
      if (row.IsParent || !FmIsChildName(row.Name)) continue;
      Child c{row.Name, row.IsDir && !row.IsLink, row.IsLink};
      c.factsKnown = !c.folder && !c.skipped;
      c.timeExact = exact;
      c.size = row.Size;
      c.time = row.Modified > 0 ? row.Modified : 0;
      out.push_back(std::move(c));
    }
    return true;
  }
  const int fd = open(src.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  std::vector<FmDirName> names;
  const int e = fd < 0 ? errno : ListFolderNamesAt(fd, names);
  if (e) {
    if (fd >= 0) close(fd);
    FmFailItem(ctx, src, dst, e, FmFailureText("List folder", e));
    return false;
  }
  for (const FmDirName& n : names) {
    if (!FmIsChildName(n.name)) continue;
    Child c{n.name, n.type == DT_DIR, n.type != DT_DIR && n.type != DT_REG};
    struct stat st {};
    if (!c.folder && !c.skipped && fstatat(fd, n.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      c.factsKnown = true;
      c.size = int64_t(st.st_size);
      c.time = LocalCalendarFromUnix(int64_t(st.st_mtim.tv_sec));
    }
    out.push_back(std::move(c));
  }
  close(fd);
  return true;
}

// The facts of the targets in a folder that existed before, from one listing of it.
bool ListTargets(const Side& side, const std::string& dst, std::unordered_map<std::string, FmTransferFacts>& out) {
  std::vector<FmEntry> rows;
  if (!side.fs->List(side.fs, dst, rows)) return false;
  for (const FmEntry& row : rows) {
    if (row.IsParent || !FmIsChildName(row.Name)) continue;
    FmTransferFacts& f = out[row.Name];
    f.targetKnown = true;
    f.targetExists = true;
    f.targetRegular = !row.IsDir && !row.IsLink;
    f.targetFolder = row.IsDir && !row.IsLink;
    f.targetLink = row.IsLink;
    f.targetSize = row.Size;
    f.targetTime = row.Modified > 0 ? row.Modified : 0;
  }
  return true;
}

// Makes the target folder, or finds it: `created` when it is new (then empty); otherwise, on a
// server, `targets` holds its entries from one listing (`listed`). `row` is what the listing of
// the folder above said of it, when there was one. 0 after recording the failure.
int MakeTarget(FmRunContext* ctx, const Side& side, const std::string& src, const std::string& dst,
               const FmTransferFacts* row, bool& created, bool& listed,
               std::unordered_map<std::string, FmTransferFacts>& targets) {
  created = listed = false;
  if (!side.remote) return FmMakeLocalTargetFolder(ctx, src, dst, created);
  if (row && row->targetKnown && row->targetExists) {
    if (row->targetLink) return FmFailItem(ctx, src, dst, ELOOP, "Target is a link, not a folder: " + dst);
    if (!row->targetFolder) return FmFailItem(ctx, src, dst, ENOTDIR, "Failed to create folder: " + dst + " (a file has its name)");
    listed = ListTargets(side, dst, targets);
    return 1;
  }
  if (side.fs->MakeDir(side.fs, dst)) {
    created = true;
    return 1;
  }
  const std::string why = ReasonOf(side.fs);
  if (!(row && row->targetKnown)) {
    // A folder that exists refuses MKD: its listing, which the walk needs anyway, tells.
    FmEntry e;
    if (side.fs->Stat(side.fs, dst, &e) && e.IsLink)
      return FmFailItem(ctx, src, dst, ELOOP, "Target is a link, not a folder: " + dst);
    if (e.IsDir && (listed = ListTargets(side, dst, targets))) return 1;
  }
  return FmFailItem(ctx, src, dst, -1, "Failed to create folder: " + dst + why);
}

// A local folder this walk made gets its source's mode and times (a remote source: the mode a
// new folder gets here).
void FinishLocalFolder(const Side& from, const std::string& src, const std::string& dst) {
  struct stat st {};
  if (!from.remote && stat(src.c_str(), &st) == 0) {
    (void)chmod(dst.c_str(), st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    (void)utimensat(AT_FDCWD, dst.c_str(), times, 0);
  } else {
    (void)chmod(dst.c_str(), 0777 & ~Platform_Files::ProcessUmask());
  }
}

// A moved folder goes once empty; `kept` when something stayed in it.
int RemoveSourceFolder(FmRunContext* ctx, const Side& from, const std::string& src, const std::string& dst,
                       bool& kept) {
  if (from.remote) {
    if (from.fs->RemoveDir(from.fs, src)) return 1;
    return FmFailItem(ctx, src, dst, -1, "Failed to delete source after copy: " + src + ReasonOf(from.fs));
  }
  if (rmdir(src.c_str()) == 0) return 1;
  const int e = errno;
  if (e == ENOTEMPTY || e == EEXIST) {
    kept = true;
    return 1;
  }
  return FmFailItem(ctx, src, dst, e, "Failed to delete source after copy: " + src);
}

// What the walk knows of a file and of its target, from the listings it read.
FmTransferFacts FactsOf(const Child& c, const std::unordered_map<std::string, FmTransferFacts>& targets, bool listed,
                        bool created) {
  FmTransferFacts facts;
  if (listed) {
    const auto it = targets.find(c.name);
    if (it != targets.end()) facts = it->second;
    // Servers leave dot files out of a plain listing: such a name is asked for, never assumed absent.
    facts.targetKnown = it != targets.end() || created || c.name[0] != '.';
  }
  facts.sourceKnown = c.factsKnown;
  facts.sourceTimeExact = c.timeExact;
  facts.sourceSize = c.size;
  facts.sourceTime = c.time;
  return facts;
}

// The files of a folder the walk made on a server go up on two connections: every other one on
// the second lane, taken back and recorded at its place in the walk's order. A file is journaled
// just before it is handed over, and only to a lane that holds nothing, which starts it at once:
// the journal's unfinished items are the files being stored, no more. On every way out of the
// folder the file handed over and not taken is taken (a cancel stops its store) and recorded.
class UploadTurns {
 public:
  UploadTurns(FmRunContext* ctx, const Side& from, const Side& to, const std::string& src, const std::string& dst,
              const std::vector<Child>& children, bool created)
      : ctx_(ctx), lane_(to.remote && !from.remote && created ? ctx->UpLane : nullptr), fromFs_(from.fs), toFs_(to.fs) {
    if (!lane_) return;
    bool theLanes = false;
    size_t folders = 0;
    for (size_t i = 0; i < children.size(); ++i) {
      const Child& c = children[i];
      stretchOf_.push_back(folders);
      if (c.folder) ++folders;
      if (c.folder || c.skipped || !c.factsKnown) continue;
      if (theLanes) turns_.push_back({i, folders, Join(from, src, c.name), Join(to, dst, c.name), c.size, c.time, {}});
      theLanes = !theLanes;
    }
  }
  ~UploadTurns() {
    if (!lane_) return;
    // A way out before the end: the lane starts nothing more; what it holds is taken and recorded.
    walking_ = false;
    if (taken_ < handed_) lane_->Finish();
    for (; taken_ < handed_; ++taken_) (void)Record(turns_[taken_]);
  }
  UploadTurns(const UploadTurns&) = delete;
  UploadTurns& operator=(const UploadTurns&) = delete;

  // Before the walk's child `position`: the lane gets its next files, each journaled first: never
  // one the walk has passed, nor one past a subfolder, so that the lane holds nothing of this folder
  // while the walk is in a subfolder (whose files then have it).
  void HandOver(size_t position) {
    if (!lane_) return;
    while (handed_ < turns_.size() && handed_ - taken_ < kAhead && turns_[handed_].index >= position &&
           turns_[handed_].stretch == stretchOf_[position] && lane_->Open()) {
      Turn& t = turns_[handed_++];
      t.item = FmStartLaneUpload(ctx_, t.src, t.dst, t.size, t.time);
      lane_->Hand({t.src, t.dst, t.size, t.time});
    }
  }
  // Child `index` when it was handed over: its outcome recorded (stored by the walk itself when
  // the lane did not store it); else false.
  bool Take(size_t index, int& ok) {
    if (taken_ >= handed_ || turns_[taken_].index != index) return false;
    ok = Record(turns_[taken_++]);
    return true;
  }

 private:
  static constexpr size_t kAhead = 1;  // files held by the lane at most (two measured no faster)
  struct Turn {
    size_t index;
    size_t stretch;  // the folders among the children before it
    std::string src, dst;
    int64_t size, time;
    FmJournalItem item;
  };
  int Record(Turn& t) {
    ctx_->CurrentSrc = t.src;
    ctx_->CurrentDst = t.dst;
    const FmUploadsAhead::Stored stored =
        lane_->Take(t.dst, ctx_->AbortCopy, [this](int64_t bytes) { (void)FM_TransferProgress(bytes, 0, ctx_); });
    if (stored.outcome == FmUploadsAhead::Outcome::Whole) return FmEndLaneUpload(ctx_, t.src, t.dst, t.item, t.size, t.size);
    if (stored.outcome == FmUploadsAhead::Outcome::Short) return FmEndLaneUpload(ctx_, t.src, t.dst, t.item, t.size, stored.got);
    if (ctx_->Cancel || ctx_->AbortCopy.load() != 0 || !walking_) {
      FmDropLaneUpload(ctx_, t.item);  // nothing of it is on the server
      return 0;
    }
    // Not stored by the lane: the walk stores it itself, from its start.
    FmTransferFacts facts;
    facts.targetKnown = true;
    facts.sourceKnown = true;
    facts.sourceSize = t.size;
    facts.sourceTime = t.time;
    return FmTransferFileWith(t.src, t.dst, ctx_, fromFs_, toFs_, &facts, nullptr);
  }

  FmRunContext* ctx_;
  FmUploadsAhead* lane_;
  FtpSession *fromFs_, *toFs_;
  std::vector<Turn> turns_;
  std::vector<size_t> stretchOf_;  // of each child: the folders among the children before it
  size_t handed_ = 0, taken_ = 0;
  bool walking_ = true;
};

int Walk(FmRunContext* ctx, const Side& from, const Side& to, const std::string& src, const std::string& dst,
         const FmTransferFacts* row, int depth, bool& kept) {
  kept = false;
  if (depth > kMaxDepth) return FmFailItem(ctx, src, dst, ELOOP, "The folder tree is too deep: " + src);
  if ((from.remote && !from.fs) || (to.remote && !to.fs))
    return FmFailItem(ctx, src, dst, -1, "Transfer failed: " + src + " -> " + dst);
  bool created = false, listed = false;
  std::unordered_map<std::string, FmTransferFacts> targets;
  if (!MakeTarget(ctx, to, src, dst, row, created, listed, targets)) return 0;
  // A local folder made here leaves 0700 on every way out, failed and cancelled ones too.
  struct Finish {
    const Side& from;
    const std::string& src;
    const std::string& dst;
    bool due;
    ~Finish() {
      if (due) FinishLocalFolder(from, src, dst);
    }
  } finish{from, src, dst, !to.remote && created};
  std::vector<Child> children;
  if (!ListSource(ctx, from, src, dst, children)) return 0;
  // A folder made here holds nothing to replace: its files may come down on the second lane.
  if (ctx->Ahead && created && from.remote && !to.remote) {
    std::vector<FmDownloadsAhead::File> files;
    for (const Child& c : children)
      if (c.factsKnown) files.push_back({Join(from, src, c.name), dst});
    ctx->Ahead->Queue(files);
  }
  const bool targetsListed = created || listed;
  const bool move = ctx->Op->Kind == kFmMove;
  UploadTurns turns(ctx, from, to, src, dst, children, created);
  for (size_t i = 0; i < children.size(); ++i) {
    const Child& c = children[i];
    if (ctx->Cancel) return 0;
    turns.HandOver(i);
    const std::string childSrc = Join(from, src, c.name), childDst = Join(to, dst, c.name);
    bool childKept = false;
    if (c.skipped) {
      // FTP has no command that makes a link or a special file: listed as not copied.
      FmNotCopied(ctx, childSrc, childDst, -1,
                  from.remote ? "Not copied: a link on the server is not followed."
                              : "Not copied: links and special files cannot be stored over FTP.");
      childKept = true;
    } else if (c.folder) {
      const auto it = targets.find(c.name);
      FmTransferFacts absent;
      absent.targetKnown = targetsListed;
      const FmTransferFacts* childRow = it != targets.end() ? &it->second : &absent;
      if (!Walk(ctx, from, to, childSrc, childDst, childRow, depth + 1, childKept)) return 0;
    } else {
      int ok = 0;
      if (!turns.Take(i, ok)) {
        const FmTransferFacts facts = FactsOf(c, targets, targetsListed, created);
        ok = FmTransferFileWith(childSrc, childDst, ctx, from.fs, to.fs, &facts, &childKept);
      }
      if (!ok) return 0;
    }
    kept = kept || childKept;
  }
  if (finish.due) {
    FinishLocalFolder(from, src, dst);
    finish.due = false;
  }
  if (move && !kept) return RemoveSourceFolder(ctx, from, src, dst, kept);
  return 1;
}

}  // namespace

int FM_CopyTreeAcross(const std::string& src, const std::string& dst, FmRunContext* ctx) {
  Side from{ctx->Op->SrcFs, FM_IsRemoteFs(ctx->Op->SrcFs) || FM_IsFtpUrl(src) != 0};
  Side to{ctx->Op->DstFs, FM_IsRemoteFs(ctx->Op->DstFs) || FM_IsFtpUrl(dst) != 0};
  const std::string s = from.remote ? src : FM_NormalizePath(src);
  const std::string d = to.remote ? dst : FM_NormalizePath(dst);
  bool kept = false;
  return Walk(ctx, from, to, s, d, nullptr, 0, kept);
}
