// Recovery after a crash; see fm_recovery.h.
#include "filemanager/ops/fm_recovery.h"

#include <climits>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <unordered_set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/text/ascii_text.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/ops/fm_journal_file.h"
#include "filemanager/ops/fm_local_copy.h"
#include "filemanager/ops/fm_paths.h"
#include "platform/os/folders.h"
#include "platform/os/files/regular_file_copy.h"

namespace {

std::mutex g_lock;
std::string g_remoteTargets;
FmRecoveryCounts g_counts;

std::string Text(const FmJson& item, const char* key) {
  return item.contains(key) && item[key].is_string() ? item[key].get<std::string>() : std::string();
}

// A path member: the journal's text back to the file system's bytes.
std::string PathOf(const FmJson& item, const char* key) { return FmJournalBytes(Text(item, key)); }

int64_t Number(const FmJson& item, const char* key) {
  return item.contains(key) && item[key].is_number_integer() ? item[key].get<int64_t>() : 0;
}

std::string RealFolder(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool Inside(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  if (folder == "/") return path.size() > 1 && path[0] == '/';
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// A folder no operation of the file manager writes into as its chosen target: the root, the home
// folder, the system's own folders.
bool IsSystemFolder(const std::string& path) {
  static const char* const kTop[] = {"bin", "boot", "dev", "etc", "lib", "lib32", "lib64", "libx32", "proc",
                                     "run", "sbin", "sys", "usr", "var"};
  if (path == "/" || path == FM_NormalizePath(Platform_Folders::HomeDir())) return true;
  const size_t slash = path.find('/', 1);
  const std::string top = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  const bool nested = slash != std::string::npos;
  for (const char* t : kTop)
    if (top == t) return !nested || (top == "usr" && path.find('/', slash + 1) == std::string::npos);
  return false;
}

// A recorded target an operation could have chosen: a server's path (never touched here), or a
// local absolute path that is neither a system folder nor, resolved, one.
bool Choosable(const std::string& path) {
  if (path.empty()) return false;
  if (FM_IsFtpUrl(path)) return true;
  if (path[0] != '/') return false;
  const std::string p = FM_NormalizePath(path);
  if (IsSystemFolder(p)) return false;
  const std::string real = RealFolder(p);
  return real.empty() || !IsSystemFolder(real);
}

// The journal's recorded targets, when every one (and "dst_dir" of a copy or move) is choosable;
// empty when the journal cannot be trusted to name them. A delete has none and needs none.
bool RecordedTargets(const FmJson& doc, std::vector<std::string>& out) {
  const int64_t kind = Number(doc, "kind");
  if (kind == kFmDelete) return true;
  // Targets on a server are only listed, never touched here: nothing local to trust them with.
  if (AsciiLowerBytes(Text(doc, "dst_vfs")) == "ftp") return true;
  if (!doc.contains("targets") || !doc["targets"].is_array() || doc["targets"].empty()) return false;
  const std::string dstDir = PathOf(doc, "dst_dir");
  if ((kind == kFmCopy || kind == kFmMove) && !Choosable(dstDir)) return false;
  for (const FmJson& t : doc["targets"]) {
    if (!t.is_string()) return false;
    const std::string path = FmJournalBytes(t.get<std::string>());
    if (!Choosable(path)) return false;
    // A copy or move writes each source's name right inside its destination.
    if ((kind == kFmCopy || kind == kFmMove) && !FM_IsFtpUrl(path) &&
        FmFolderOf(FM_NormalizePath(path)) != FM_NormalizePath(dstDir))
      return false;
    out.push_back(FM_IsFtpUrl(path) ? path : FM_NormalizePath(path));
  }
  return true;
}

// Recovery may touch a local path at or below one of the recorded targets, with no link on the
// way below the target leading out of it.
bool TargetInScope(const std::vector<std::string>& targets, const std::string& dst) {
  if (dst.empty() || FM_IsFtpUrl(dst) || dst[0] != '/') return false;
  const std::string target = FM_NormalizePath(dst);
  if (IsSystemFolder(target)) return false;
  for (const std::string& t : targets) {
    if (FM_IsFtpUrl(t)) continue;
    if (target == t) return true;
    if (!Inside(target, t)) continue;
    struct stat st {};
    if (lstat(t.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;  // a link is no way in
    const std::string realParent = RealFolder(FmFolderOf(target)), realTarget = RealFolder(t);
    return !realParent.empty() && !realTarget.empty() && (realParent == realTarget || Inside(realParent, realTarget));
  }
  return false;
}

// Removes a partial target that did not exist before: a regular file, or an empty folder; never a
// link. The folder it lies in is opened by its real path, so no link on the way is followed.
bool RemovePartial(const std::string& target) {
  const std::string parent = RealFolder(FmFolderOf(target));
  if (parent.empty()) return false;
  const int dirFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return false;
  const std::string name = FmNameOf(target);
  struct stat st {};
  bool removed = false;
  if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid == geteuid()) {
    if (S_ISREG(st.st_mode)) removed = unlinkat(dirFd, name.c_str(), 0) == 0;
    else if (S_ISDIR(st.st_mode)) removed = unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0;
  }
  close(dirFd);
  return removed;
}

bool LocalExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && !FM_IsFtpUrl(path) && lstat(FM_NormalizePath(path).c_str(), &st) == 0;
}

bool IsRemote(const FmJson& item, const std::string& dst) {
  return AsciiLowerBytes(Text(item, "dst_vfs")) == "ftp" || FM_IsFtpUrl(dst);
}

// The journal documents (".json" files that are ours) of a folder, by full path.
std::vector<std::string> JournalsIn(const std::string& folder) {
  std::vector<std::string> out;
  const int fd = FmOpenJournalFolder(folder);
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (!dir) {
    if (fd >= 0) close(fd);
    return out;
  }
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
    struct stat st {};
    const std::string path = folder + name;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) out.push_back(path);
  }
  closedir(dir);
  return out;
}


// What a process killed while it began an operation leaves: a document's temp, or a companion
// file whose document never came. Neither is locked by a live operation.
void RemoveUnfinishedJournalFiles(const std::string& folder) {
  const int fd = FmOpenJournalFolder(folder);
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (!dir) {
    if (fd >= 0) close(fd);
    return;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) names.emplace_back(e->d_name);
  closedir(dir);
  auto endsWith = [](const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
  };
  for (const std::string& name : names) {
    std::string json;
    if (endsWith(name, ".json.tmp")) json = folder + name.substr(0, name.size() - 4);
    else if (endsWith(name, ".items")) json = folder + name.substr(0, name.size() - 6) + ".json";
    else continue;
    const std::string path = folder + name;
    struct stat st {}, doc {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    if (endsWith(name, ".items") && lstat(json.c_str(), &doc) == 0) continue;  // a journal to recover
    if (FmJournalLockedElsewhere(json)) continue;                              // still being begun
    unlink(path.c_str());
  }
}

// The folders an interrupted copy or move made stay at 0700 (their mode while being filled): each
// folder from an item's target up to the recorded target that holds it gets its source's mode
// and times, when it is such a folder and its source folder is still there.
void MendLeftFolders(const FmJson& doc, const std::vector<std::string>& targets) {
  const int64_t kind = Number(doc, "kind");
  if (kind != kFmCopy && kind != kFmMove) return;
  std::unordered_set<std::string> seen;
  for (const FmJson& item : doc["items"]) {
    if (!item.is_object() || !item.contains("dst") || !item.contains("src")) continue;
    const std::string dst = PathOf(item, "dst"), src = PathOf(item, "src");
    if (IsRemote(item, dst) || FM_IsFtpUrl(src) || src.empty() || src[0] != '/') continue;
    std::string to = FM_NormalizePath(dst), from = FM_NormalizePath(src);
    // The item itself when it is a folder, then every folder above it within the target.
    while (TargetInScope(targets, to) && seen.insert(to).second) {
      (void)FmMendLeftFolder(from, to);
      if (FmNameOf(to) != FmNameOf(from)) break;  // a renamed top: its source is the item's own
      to = FmFolderOf(to);
      from = FmFolderOf(from);
    }
  }
}

}  // namespace

int RecoverFmJournals() {
  FmJournalEnsureFolders();
  const std::string folder = FmJournalFolder();
  RemoveUnfinishedJournalFiles(folder);
  RemoveUnfinishedJournalFiles(FmRecoveredFolder());
  std::string remoteTargets;
  FmRecoveryCounts counts;
  int processed = 0;
  const std::string running = FmRunningOpId();
  for (const std::string& path : JournalsIn(folder)) {
    const std::string name = path.substr(folder.size());
    if (!running.empty() && name == running + ".json") continue;
    if (FmJournalLockedElsewhere(path)) continue;
    FmJson doc;
    if (!FmReadJournal(path, doc)) continue;  // left in place, tried again next time
    int64_t removed = 0, kept = 0, remote = 0;
    bool cut = false;
    std::vector<std::string> targets;
    const bool trusted = RecordedTargets(doc, targets);
    std::string remoteList;
    for (const FmJson& item : doc["items"]) {
      if (!item.is_object() || !item.contains("status") || !item.contains("dst")) continue;
      if (Text(item, "status") != "in-progress") continue;
      cut = true;
      const std::string dst = PathOf(item, "dst");
      const bool existed = item.contains("target_existed_before") && item["target_existed_before"].is_boolean() &&
                           item["target_existed_before"].get<bool>();
      if (IsRemote(item, dst)) {
        ++remote;
        remoteList += (remoteList.empty() ? "" : ", ") + dst;
        remoteTargets += (remoteTargets.empty() ? "" : "\n") + dst;
        continue;
      }
      if (!trusted || !TargetInScope(targets, dst)) continue;
      const std::string target = FM_NormalizePath(dst);
      Platform_Files::RemoveCopyTemps(target);  // an overwrite's temp, a download's temp
      if (existed) {
        ++kept;
        continue;
      }
      if (!LocalExists(target)) continue;
      // Once the source is gone (a move or rename whose data step finished), the target is the
      // only copy of the file.
      if (!LocalExists(PathOf(item, "src"))) {
        ++kept;
        continue;
      }
      if (RemovePartial(target)) ++removed;
    }
    if (trusted) MendLeftFolders(doc, targets);
    std::string summary = "Interrupted copy cleaned up. Partial items removed: " + std::to_string(removed) +
                          ", Pre-existing items kept: " + std::to_string(kept);
    if (remote > 0)
      summary += ". Remote partial targets detected (" + std::to_string(remote) + "); check on the server: " + remoteList;
    if (!trusted) summary = "Not cleaned up: the journal's targets are not ones an operation could have chosen.";
    doc["recovery_summary"] = summary;
    if (!FmWriteJsonFile(FmRecoveredFolder() + name, doc)) continue;
    unlink(path.c_str());
    unlink(FmItemsPathOf(path).c_str());
    ++processed;
    counts.interrupted += cut ? 1 : 0;
    counts.removed += removed;
  }
  std::lock_guard<std::mutex> lock(g_lock);
  g_remoteTargets = remoteTargets;
  g_counts = counts;
  return processed;
}

std::string FmRecoveredRemoteTargets() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_remoteTargets;
}

FmRecoveryCounts FmLastRecoveryCounts() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_counts;
}

int FM_CheckJournals(const std::string& src, const std::string& dst, int64_t* srcMtime, int64_t* srcSize,
                     int64_t wantedTime) {
  if (wantedTime < 1) return 0;
  const std::string nsrc = FM_NormalizePath(src), ndst = FM_NormalizePath(dst);
  for (const std::string& folder : {FmJournalFolder(), FmRecoveredFolder()}) {
    for (const std::string& path : JournalsIn(folder)) {
      FmJson doc;
      if (!FmReadJournal(path, doc)) continue;
      for (const FmJson& item : doc["items"]) {
        if (!item.is_object() || !item.contains("status")) continue;
        const std::string status = Text(item, "status");
        if (status != "in-progress" && status != "interrupted" && status != "failed") continue;
        const std::string isrc = PathOf(item, "src"), idst = PathOf(item, "dst");
        const bool same = (isrc == src && idst == dst) || (FM_NormalizePath(isrc) == nsrc && FM_NormalizePath(idst) == ndst);
        if (!same || Number(item, "src_mtime") != wantedTime) continue;
        if (srcMtime) *srcMtime = Number(item, "src_mtime");
        if (srcSize) *srcSize = Number(item, "src_size");
        return 1;
      }
    }
  }
  return 0;
}
