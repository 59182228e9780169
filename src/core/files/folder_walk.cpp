// The shared folder walk; see folder_walk.h.
#include "core/files/folder_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include "core/files/search/find_files_task.h"
#include "core/files/path_masks.h"
#include "core/text/text_utf.h"

namespace {

// One name from a listing. A link to a folder, a dangling link or a device has both flags false:
// it stays in the list, but neither the mask pass nor the descent takes it.
struct Entry {
  std::string name;
  bool isFile = false;
  bool isFolder = false;  // a real folder: links to folders are not entered
};

// The entry's own type (a link as a link): the listing's, else asked of the entry; false when it
// is gone.
bool EntryMode(const dirent& e, const std::string& full, mode_t* mode) {
  // The listing's type saves an lstat for each entry. Only DT_UNKNOWN, which some file systems
  // answer for everything, goes on to ask.
  switch (e.d_type) {
    case DT_DIR: *mode = S_IFDIR; return true;
    case DT_REG: *mode = S_IFREG; return true;
    case DT_LNK: *mode = S_IFLNK; return true;
    case DT_UNKNOWN: break;
    default: *mode = 0; return true;  // a device, pipe or socket: neither file nor folder
  }
  struct stat lst {};
  if (lstat(full.c_str(), &lst) != 0) return false;
  *mode = lst.st_mode;
  return true;
}

// One listing of a folder in the file system's own order.
bool ListFolder(const std::string& folder, std::vector<Entry>& entries) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  while (dirent* e = readdir(dir)) {
    Entry entry{e->d_name};
    // Entering these would walk the same folder, or its parent, without end.
    if (entry.name == "." || entry.name == "..") continue;
    const std::string full = folder + entry.name;
    mode_t mode = 0;
    if (!EntryMode(*e, full, &mode)) continue;
    if (S_ISDIR(mode)) {
      entry.isFolder = true;
    } else if (S_ISREG(mode)) {
      entry.isFile = true;
    } else if (S_ISLNK(mode)) {
      // stat follows the link where lstat does not. A link to a folder gets no flag, so a link
      // pointing back up the tree cannot make the recursion loop.
      struct stat st {};
      entry.isFile = stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    entries.push_back(std::move(entry));
  }
  // The whole folder is read and closed before the caller descends, so a deep tree does not hold
  // one open stream per level.
  closedir(dir);
  return true;
}

}  // namespace

int AnyPathMaskMatches(const std::vector<std::u16string>& masks, std::u16string_view name, std::u16string_view rel) {
  const std::u16string lowerName = NormalizePathSeparators(name);
  const std::u16string normRel = NormalizePathSeparators(rel);
  for (const std::u16string& m : masks)
    if (MatchPathWildcard(lowerName, normRel, m)) return 1;
  return 0;
}

int WalkFolderForFiles(const std::string& folderIn, const FolderWalkRules& rules, std::vector<std::string>& list,
                       std::unordered_set<std::string>& seen) {
  auto stopped = [&] { return rules.stopped && rules.stopped(); };
  if (stopped()) return 0;
  if (folderIn.empty()) return 1;
  // "/a" and "/a/" both become "/a/", so a file gets the same spelling either way; `seen` compares
  // exact text.
  const std::string folder = folderIn.back() == '/' ? folderIn : folderIn + "/";
  std::vector<Entry> entries;
  // Answers 1, since 0 would make the calling level stop its whole walk.
  if (!ListFolder(folder, entries)) return 1;

  auto takeMatching = [&](std::u16string_view mask) {
    for (const Entry& e : entries) {
      if (stopped()) return false;
      if (!e.isFile) continue;
      const std::u16string name = Utf8ToUtf16(e.name);
      if (!FileNameMatchesMask(name, mask)) continue;
      const std::string full = folder + e.name;
      if (rules.fileExcluded && rules.fileExcluded(name, full)) continue;
      // A file matching two masks is listed at the first one. `seen` is also shared by every level
      // and by calls that pass the same set.
      if (seen.insert(full).second) list.push_back(full);
    }
    return true;
  };
  for (const std::u16string& include : rules.includes) {
    if (stopped()) return 0;
    // Trims blanks around the mask: for " *.c" plus a tab, b ends at 1 and n at 4, leaving "*.c".
    // A mask of blanks alone is skipped.
    size_t b = 0, n = include.size();
    while (b < n && (include[b] == u' ' || include[b] == u'\t')) ++b;
    while (n > b && (include[n - 1] == u' ' || include[n - 1] == u'\t')) --n;
    if (n > b && !takeMatching(std::u16string_view(include).substr(b, n - b))) return 0;
  }
  for (const std::u16string& mask : rules.alwaysMasks)
    if (!takeMatching(mask)) return 0;

  if (!rules.recursive) return 1;
  for (const Entry& e : entries) {
    if (stopped()) return 0;
    if (!e.isFolder) continue;
    const std::string full = folder + e.name;
    // Skipping a folder here leaves out everything below it too.
    if (rules.folderExcluded && rules.folderExcluded(Utf8ToUtf16(e.name), full)) continue;
    if (!WalkFolderForFiles(full, rules, list, seen)) return 0;
  }
  return 1;
}
