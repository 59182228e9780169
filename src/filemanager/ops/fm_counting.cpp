// Counting the work of an operation; see fm_counting.h.
#include "filemanager/ops/fm_counting.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filemanager/ftp/ftp_listing.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ops/fm_paths.h"

namespace {

// Walks the open folder `fd` (which it closes). `all` counts every non-folder entry; otherwise
// only regular files, with their bytes.
void CountFolder(int fd, bool all, int64_t& items, int64_t& bytes, int depth) {
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return;
  }
  while (dirent* d = readdir(dir)) {
    const char* n = d->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    struct stat st {};
    if (fstatat(dirfd(dir), n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (depth > 4096) continue;
      const int sub = openat(dirfd(dir), n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) CountFolder(sub, all, items, bytes, depth + 1);
    } else if (S_ISREG(st.st_mode)) {
      ++items;
      if (st.st_size > 0) bytes += int64_t(st.st_size);
    } else if (all) {
      ++items;
    }
  }
  closedir(dir);
}

void CountPath(const std::string& path, bool all, int64_t& items, int64_t& bytes) {
  const std::string p = FM_NormalizePath(path);
  struct stat st {};
  if (p.empty() || lstat(p.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    const int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) CountFolder(fd, all, items, bytes, 0);
  } else if (S_ISREG(st.st_mode)) {
    ++items;
    if (st.st_size > 0) bytes += int64_t(st.st_size);
  } else if (all) {
    ++items;
  }
}

void CountRemoteFolder(FtpSession* fs, const std::string& folder, int64_t& items, int64_t& bytes, int depth,
                       FmListingCache* cache) {
  std::vector<FmEntry> rows;
  if (depth > 256 || !fs->List(fs, folder, rows)) return;
  std::vector<std::string> subfolders;
  for (const FmEntry& row : rows) {
    if (row.IsParent || row.IsLink || row.Name == "." || row.Name == "..") continue;
    if (row.IsDir) {
      subfolders.push_back(JoinFtpPath(folder, row.Name));
    } else {
      ++items;
      bytes += row.Size;
    }
  }
  if (cache && cache->rows + int64_t(rows.size()) <= kFmListingCacheRows) {
    cache->rows += int64_t(rows.size());
    cache->folders[folder] = std::move(rows);
  }
  for (const std::string& child : subfolders) CountRemoteFolder(fs, child, items, bytes, depth + 1, cache);
}

}  // namespace

void FM_CountLocalTree(const std::string& path, int64_t& items, int64_t& bytes) {
  // Links and special files are items of a copy too: a tree copy makes them anew.
  CountPath(path, true, items, bytes);
}

bool FmListingCache::Take(const std::string& folder, std::vector<FmEntry>& out) {
  const auto it = folders.find(folder);
  if (it == folders.end()) return false;
  out = std::move(it->second);
  rows -= int64_t(out.size());
  folders.erase(it);
  return true;
}

void FM_CountRemoteTree(FtpSession* fs, const std::string& path, int64_t& items, int64_t& bytes,
                        FmListingCache* cache, const FmEntry* known) {
  FmEntry entry;
  if (known) entry = *known;
  if (!fs || (!known && !fs->Stat(fs, path, &entry))) return;
  if (!entry.IsDir) {
    ++items;
    bytes += entry.Size;
    return;
  }
  CountRemoteFolder(fs, path, items, bytes, 0, cache);
}

int64_t FmCountDeleteEntries(const std::string& path) {
  int64_t items = 0, bytes = 0;
  CountPath(path, true, items, bytes);
  return items;
}
