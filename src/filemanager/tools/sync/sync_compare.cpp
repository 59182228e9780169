// The folder comparison; see sync_compare.h.
#include "filemanager/tools/sync/sync_compare.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ops/fm_paths.h"
#include "filemanager/tools/sync/sync_walk.h"

namespace {

constexpr long kExfatMagic = 0x2011BAB0;
#ifndef FS_CASEFOLD_FL
constexpr long FS_CASEFOLD_FL = 0x40000000;
#endif

std::string WithSeparator(std::string path) {
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) path.push_back('/');
  return path;
}

int Walk(bool remote, FtpSession* fs, const std::string& root, std::vector<SyncWalkEntry>& out,
         const std::atomic<bool>* cancel) {
  return remote ? SyncWalkRemote(fs, root, out, cancel) : SyncWalkLocal(root, out, cancel);
}

// A session whose listings carry only minutes in an unknown zone.
bool InexactDates(bool remote, const FtpSession* fs) {
  return remote && fs && fs->State && !fs->State->MachineListing;
}

// The exact date of a remote file from the session (MDTM). false when the server gave none: the
// listing's date stays, and so it does for the rest of that side (a server without SIZE or MDTM
// would answer each file with a listing of its folder).
bool RefineRemoteDate(FtpSession* fs, const std::string& path, int64_t& size, int64_t& modified) {
  if (!fs->Stat || !fs->State) return false;
  const int64_t mark = fs->State->TranscriptTotal;
  FmEntry e;
  if (!fs->Stat(fs, path, &e) || e.IsDir || e.Modified <= 0) return false;
  // A server that refuses SIZE or MDTM has the file's folder listed instead, which knows no more
  // than the walk did.
  const std::string said = FtpTranscriptSince(fs->State, mark);
  // The listing command, with or without the folder's path after it.
  auto sent = [&](const char* verb) {
    for (size_t at = said.find(verb); at != std::string::npos; at = said.find(verb, at + 1)) {
      const char next = at + 4 < said.size() ? said[at + 4] : '\r';
      if (next == '\r' || next == ' ') return true;
    }
    return false;
  };
  if (sent("LIST") || sent("MLSD")) return false;
  modified = e.Modified;
  size = e.Size;
  return true;
}

// The key under which a case-blind file system sees a path: ASCII folded in place, anything else
// through the Unicode lower case (a name that is no UTF-8 may then meet another one: it is only
// held back as a collision, never copied over it).
std::string CaseKey(std::string_view s) {
  std::string out(s);
  bool ascii = true;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    else if ((unsigned char)c >= 0x80) ascii = false;
  }
  return ascii ? out : Utf16ToUtf8(Utf16ToLower(Utf8ToUtf16(out)));
}

void Classify(SyncPlanItem& item) {
  const int64_t d = item.LeftModified - item.RightModified;
  if (item.LeftSize == item.RightSize && d <= SyncTimeTolerance && d >= -SyncTimeTolerance) {
    item.State = kSyncEqual;
    item.Action = kSyncSkip;
    item.Selected = false;
  } else if (d > SyncTimeTolerance) {
    item.State = kSyncNewerLeft;
    item.Action = kSyncCopyRight;
    item.Selected = true;
  } else if (d < -SyncTimeTolerance) {
    item.State = kSyncNewerRight;
    item.Action = kSyncSkip;
    item.Selected = false;
  } else {
    item.State = kSyncDifferent;
    item.Action = kSyncCopyRight;
    item.Selected = true;
  }
}

bool Stop(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

}  // namespace

bool SyncSideIsRemote(const std::string& path, const FtpSession* fs) {
  return FM_IsFtpUrl(path) || FM_IsRemoteFs(fs);
}

bool SyncFolderIgnoresCase(const std::string& path) {
  if (G_SyncCaseProbeForTest) {
    const int answer = G_SyncCaseProbeForTest(path);
    if (answer >= 0) return answer != 0;
  }
  struct statfs fs {};
  if (statfs(path.c_str(), &fs) == 0 && (fs.f_type == MSDOS_SUPER_MAGIC || long(fs.f_type) == kExfatMagic))
    return true;
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  long flags = 0;
  const bool casefold = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
  close(fd);
  return casefold;
}

int CompareFolders(const std::string& left, const std::string& right, FtpSession* leftFs, FtpSession* rightFs,
                   SyncPlan& plan, bool deleteOption, const std::atomic<bool>* cancel) {
  const bool leftRemote = SyncSideIsRemote(left, leftFs), rightRemote = SyncSideIsRemote(right, rightFs);
  plan = SyncPlan{};
  plan.LeftRoot = WithSeparator(left);
  plan.RightRoot = WithSeparator(right);
  plan.LeftFs = leftFs;
  plan.RightFs = rightFs;
  plan.DeleteTargetOnly = deleteOption;

  std::vector<SyncWalkEntry> L, R;
  int rightOk = 0;
  const auto walkRight = [&] { rightOk = Walk(rightRemote, rightFs, plan.RightRoot, R, cancel); };
  std::thread rightWalk;
  try {
    rightWalk = std::thread(walkRight);
  } catch (const std::system_error&) {
    walkRight();  // no thread to be had: one walk after the other
  }
  const int leftOk = Walk(leftRemote, leftFs, plan.LeftRoot, L, cancel);
  if (rightWalk.joinable()) rightWalk.join();
  if (!leftOk || !rightOk || Stop(cancel)) return 0;

  // Right pass: exact positions, and the collisions a case-blind left folder could not hold.
  std::unordered_map<std::string_view, size_t> rightAt;
  rightAt.reserve(R.size() * 2);
  std::vector<char> rightDone(R.size(), 0);  // matched by a left file, or a collision item
  const bool foldCase = !leftRemote && SyncFolderIgnoresCase(plan.LeftRoot);
  std::unordered_map<std::string, size_t> firstSpelling;
  for (size_t i = 0; i < R.size(); ++i) {
    rightAt.emplace(R[i].RelPath, i);
    if (!foldCase) continue;
    const auto [at, fresh] = firstSpelling.emplace(CaseKey(R[i].RelPath), i);
    if (fresh || R[at->second].RelPath == R[i].RelPath) continue;
    SyncPlanItem item;
    item.RelPath = R[i].RelPath;
    item.RightSize = R[i].Size;
    item.RightModified = R[i].Modified;
    item.State = kSyncRightOnly;
    item.Action = kSyncSkip;
    item.HasWarning = true;
    item.Warning = "Case collision: collapses locally with '" + R[at->second].RelPath + "'";
    plan.Items.push_back(std::move(item));
    rightDone[i] = 1;
  }

  if (Stop(cancel)) return 0;

  // Left pass.
  bool refineLeft = InexactDates(leftRemote, leftFs), refineRight = InexactDates(rightRemote, rightFs);
  plan.Items.reserve(plan.Items.size() + L.size() + R.size());
  for (const SyncWalkEntry& l : L) {
    SyncPlanItem item;
    item.RelPath = l.RelPath;
    item.LeftSize = l.Size;
    item.LeftModified = l.Modified;
    const auto match = rightAt.find(l.RelPath);
    if (match == rightAt.end()) {
      item.State = kSyncLeftOnly;
      item.Action = kSyncCopyRight;
      item.Selected = true;
    } else {
      const SyncWalkEntry& r = R[match->second];
      rightDone[match->second] = 1;
      item.RightSize = r.Size;
      item.RightModified = r.Modified;
      if (Stop(cancel)) return 0;
      if (refineLeft) refineLeft = RefineRemoteDate(leftFs, plan.LeftRoot + l.RelPath, item.LeftSize, item.LeftModified);
      if (refineRight)
        refineRight = RefineRemoteDate(rightFs, plan.RightRoot + r.RelPath, item.RightSize, item.RightModified);
      Classify(item);
    }
    plan.Items.push_back(std::move(item));
  }

  // The right files no left file matched.
  for (size_t i = 0; i < R.size(); ++i) {
    if (rightDone[i]) continue;
    SyncPlanItem item;
    item.RelPath = R[i].RelPath;
    item.RightSize = R[i].Size;
    item.RightModified = R[i].Modified;
    item.State = kSyncRightOnly;
    item.Action = deleteOption ? kSyncDeleteRight : kSyncSkip;
    item.Selected = deleteOption;
    plan.Items.push_back(std::move(item));
  }
  SyncPlanRecount(plan);
  return 1;
}
