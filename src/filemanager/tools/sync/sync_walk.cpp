// The local and remote walks of a folder comparison; see sync_walk.h.
#include "filemanager/tools/sync/sync_walk.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filemanager/ftp/ftp_session.h"
#include "filemanager/panels/fm_entry.h"
#include "filemanager/panels/fs_listing.h"

namespace {

// Dictionary order: letter case ignored (ASCII), and among names that differ only in case the
// lower-case spelling first.
bool NameBefore(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    const unsigned char fx = x >= 'A' && x <= 'Z' ? x + 32 : x, fy = y >= 'A' && y <= 'Z' ? y + 32 : y;
    if (fx != fy) return fx < fy;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a > b;
}

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

std::string Join(const std::string& prefix, const std::string& name) {
  return prefix.empty() ? name : prefix + "/" + name;
}

// One local folder: `prefix` relative to the root folder `rootFd` ("" is the root itself). Each
// subfolder is opened by its path below the root, so only two descriptors are open at any depth.
bool WalkLocalFolder(int rootFd, const std::string& prefix, std::vector<SyncWalkEntry>& out,
                     const std::atomic<bool>* cancel) {
  if (Cancelled(cancel)) return false;
  const int fd = prefix.empty() ? dup(rootFd) : openat(rootFd, prefix.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<FmDirName> names;
  const int error = ListFolderNamesAt(fd, names);
  if (error != 0) {
    close(fd);
    return false;
  }
  std::sort(names.begin(), names.end(), [](const FmDirName& a, const FmDirName& b) { return NameBefore(a.name, b.name); });
  std::vector<std::string> folders;
  for (const FmDirName& n : names) {
    if (n.type == DT_DIR) {
      folders.push_back(n.name);
      continue;
    }
    if (n.type != DT_REG && n.type != DT_LNK) continue;
    struct stat st {};
    // A link counts as what it points to; a linked folder is never entered, a dangling link is no file.
    if (fstatat(fd, n.name.c_str(), &st, n.type == DT_LNK ? 0 : AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    out.push_back({Join(prefix, n.name), int64_t(st.st_size), LocalCalendarFromUnix(int64_t(st.st_mtim.tv_sec))});
  }
  close(fd);
  // Walk order: a folder's files, then its subfolders in name order.
  for (const std::string& name : folders) {
    if (Cancelled(cancel)) return false;
    WalkLocalFolder(rootFd, Join(prefix, name), out, cancel);
  }
  return !Cancelled(cancel);
}

bool WalkRemoteFolder(FtpSession* s, const std::string& root, const std::string& prefix,
                      std::vector<SyncWalkEntry>& out, const std::atomic<bool>* cancel) {
  if (Cancelled(cancel)) return false;
  std::vector<FmEntry> rows;
  if (!s->List(s, prefix.empty() ? root : root + prefix + "/", rows)) return false;
  std::sort(rows.begin(), rows.end(), [](const FmEntry& a, const FmEntry& b) { return NameBefore(a.Name, b.Name); });
  std::vector<std::string> folders;
  for (const FmEntry& e : rows) {
    if (e.IsParent || e.Name.empty() || e.Name == "." || e.Name == "..") continue;
    if (e.IsDir) {
      if (!e.IsLink) folders.push_back(e.Name);
      continue;
    }
    out.push_back({Join(prefix, e.Name), e.Size, e.Modified});
  }
  for (const std::string& name : folders) {
    if (Cancelled(cancel)) return false;
    WalkRemoteFolder(s, root, Join(prefix, name), out, cancel);
  }
  return !Cancelled(cancel);
}

}  // namespace

int SyncWalkLocal(const std::string& root, std::vector<SyncWalkEntry>& entries, const std::atomic<bool>* cancel) {
  entries.clear();
  if (root.empty()) return 0;
  const int rootFd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) return 0;
  const bool ok = WalkLocalFolder(rootFd, "", entries, cancel);
  close(rootFd);
  return ok ? 1 : 0;
}

int SyncWalkRemote(FtpSession* session, const std::string& root, std::vector<SyncWalkEntry>& entries,
                   const std::atomic<bool>* cancel) {
  entries.clear();
  if (!session || !session->List) return 0;
  std::string folder = root;
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return WalkRemoteFolder(session, folder, "", entries, cancel) ? 1 : 0;
}
