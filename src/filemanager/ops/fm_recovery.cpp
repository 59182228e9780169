// Recovery after a crash; see fm_recovery.h.
#include "filemanager/ops/fm_recovery.h"

#include <climits>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "filemanager/ops/fm_journal.h"
#include "filemanager/ops/fm_journal_file.h"
#include "filemanager/ops/fm_paths.h"
#include "platform/os/folders.h"
#include "platform/os/regular_file_copy.h"

namespace {

std::mutex g_lock;
std::string g_remoteTargets;

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

std::string Text(const FmJson& item, const char* key) {
  return item.contains(key) && item[key].is_string() ? item[key].get<std::string>() : std::string();
}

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

// The journal names the target, which recovery may then touch: a local path inside the
// operation's destination, its rename target, or one of its synchronisation targets.
bool TargetInScope(const FmJson& doc, const std::string& dst) {
  if (dst.empty() || FM_IsFtpUrl(dst) || dst[0] != '/') return false;
  const std::string target = FM_NormalizePath(dst);
  if (target == "/" || target == FM_NormalizePath(Platform_Folders::HomeDir())) return false;
  const int64_t kind = Number(doc, "kind");
  const std::string dstDir = FM_NormalizePath(Text(doc, "dst_dir"));
  if (kind == kFmCopy || kind == kFmMove) {
    if (dstDir.empty() || !Inside(target, dstDir)) return false;
    // No link on the way may lead out of the destination.
    const std::string realParent = RealFolder(FmFolderOf(target)), realDst = RealFolder(dstDir);
    return !realParent.empty() && !realDst.empty() && (realParent == realDst || Inside(realParent, realDst));
  }
  if (kind == kFmRename) return target == dstDir;
  if (kind == kFmSync && doc.contains("sync_items") && doc["sync_items"].is_array()) {
    for (const FmJson& s : doc["sync_items"])
      if (s.is_object() && FM_NormalizePath(Text(s, "dst")) == target) return true;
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
  return Lower(Text(item, "dst_vfs")) == "ftp" || FM_IsFtpUrl(dst);
}

// The journal documents (".json" files that are ours) of a folder, by full path.
std::vector<std::string> JournalsIn(const std::string& folder) {
  std::vector<std::string> out;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return out;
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
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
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

}  // namespace

int RecoverFmJournals() {
  FmJournalEnsureFolders();
  const std::string folder = FmJournalFolder();
  RemoveUnfinishedJournalFiles(folder);
  RemoveUnfinishedJournalFiles(FmRecoveredFolder());
  std::string remoteTargets;
  int processed = 0;
  const std::string running = FmRunningOpId();
  for (const std::string& path : JournalsIn(folder)) {
    const std::string name = path.substr(folder.size());
    if (!running.empty() && name == running + ".json") continue;
    if (FmJournalLockedElsewhere(path)) continue;
    FmJson doc;
    if (!FmReadJournal(path, doc)) continue;  // left in place, tried again next time
    int64_t removed = 0, kept = 0, remote = 0;
    std::string remoteList;
    for (const FmJson& item : doc["items"]) {
      if (!item.is_object() || !item.contains("status") || !item.contains("dst")) continue;
      if (Text(item, "status") != "in-progress") continue;
      const std::string dst = Text(item, "dst");
      const bool existed = item.contains("target_existed_before") && item["target_existed_before"].is_boolean() &&
                           item["target_existed_before"].get<bool>();
      if (IsRemote(item, dst)) {
        ++remote;
        remoteList += (remoteList.empty() ? "" : ", ") + dst;
        remoteTargets += (remoteTargets.empty() ? "" : "\n") + dst;
        continue;
      }
      if (!TargetInScope(doc, dst)) continue;
      const std::string target = FM_NormalizePath(dst);
      Platform_Files::RemoveCopyTemps(target);  // an overwrite's temp, a download's temp
      if (existed) {
        ++kept;
        continue;
      }
      if (!LocalExists(target)) continue;
      // Once the source is gone (a move or rename whose data step finished), the target is the
      // only copy of the file.
      if (!LocalExists(Text(item, "src"))) {
        ++kept;
        continue;
      }
      if (RemovePartial(target)) ++removed;
    }
    std::string summary = "Interrupted copy cleaned up. Partial items removed: " + std::to_string(removed) +
                          ", Pre-existing items kept: " + std::to_string(kept);
    if (remote > 0)
      summary += ". Remote partial targets detected (" + std::to_string(remote) + "); check on the server: " + remoteList;
    doc["recovery_summary"] = summary;
    if (!FmWriteJsonFile(FmRecoveredFolder() + name, doc)) continue;
    unlink(path.c_str());
    unlink(FmItemsPathOf(path).c_str());
    ++processed;
  }
  std::lock_guard<std::mutex> lock(g_lock);
  g_remoteTargets = remoteTargets;
  return processed;
}

std::string FmRecoveredRemoteTargets() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_remoteTargets;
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
        const std::string isrc = Text(item, "src"), idst = Text(item, "dst");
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
