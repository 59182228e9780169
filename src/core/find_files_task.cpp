// File-mask grammar and the Find in Files collection; see find_files_task.h.
#include "core/find_files_task.h"

#include <dirent.h>
#include <sys/stat.h>

#include "core/background_op.h"
#include "core/path_masks.h"
#include "core/text_utf.h"

namespace {

// Turns a search's folder and mask text into the list of files to search. CollectFindFiles has the
// masks parsed into the task's include and exclude lists, then walks the folder through the
// recursive CollectFindFilesInFolder, which tests names against the includes and both names and
// root-relative paths against the excludes. One set of paths shared by the whole walk keeps a file
// from being listed twice. The background token is polled throughout; a stop unwinds the recursion
// and the partial list is dropped.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string Trim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::u16string(s.substr(b, e - b));
}

const char16_t* const kArchiveMasks[] = {u"*.zip", u"*.gz", u"*.zst"};

// Both flags stay false for sockets, devices, broken links and links to folders, so neither the
// file passes nor the descent takes them.
struct Entry {
  std::string name;
  bool isFile = false;
  bool isFolder = false;  // a real folder: links to folders are not entered
};

// One listing of a folder in the file system's own order.
bool ListFolder(const std::string& folder, std::vector<Entry>& entries) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  while (dirent* e = readdir(dir)) {
    Entry entry{e->d_name};
    if (entry.name == "." || entry.name == "..") continue;
    // Names are appended directly, so `folder` must already end in a slash.
    const std::string full = folder + entry.name;
    struct stat lst {};
    // lstat reports a link itself instead of its target, which is what keeps linked folders, and
    // so link cycles, out of the walk. An entry that cannot be examined is skipped.
    if (lstat(full.c_str(), &lst) != 0) continue;
    if (S_ISDIR(lst.st_mode)) {
      entry.isFolder = true;
    } else if (S_ISREG(lst.st_mode)) {
      entry.isFile = true;
    } else if (S_ISLNK(lst.st_mode)) {
      struct stat st {};
      entry.isFile = stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  return true;
}

bool Stopped(int64_t token) { return IsBackgroundOpKind(token, -1) == 0; }

}  // namespace

// The shortcut lets *.* accept names without a dot, such as Makefile; any other mask goes to the
// wildcard matcher.
int FileNameMatchesMask(std::u16string_view name, std::u16string_view mask) {
  if (mask == u"*.*") return 1;
  return WildcardMatch(NormalizePathSeparators(name), NormalizePathSeparators(mask));
}

// Splits at commas and semicolons; '!' marks an exclusion and a closing slash after it a folder.
// "*.cpp, !*.bak; !build/" gives the include "*.cpp", the excluded file mask "*.bak" and the
// excluded folder "build". Blank fields and a bare "!" are dropped.
void ParseFileMaskText(std::u16string_view maskText, std::vector<std::u16string>& includes,
                       std::vector<std::u16string>& excludeMasks, std::vector<std::u16string>& excludeDirs) {
  includes.clear();
  excludeMasks.clear();
  excludeDirs.clear();
  std::u16string mask = Trim(maskText);
  if (mask.empty()) mask = u"*.*";
  for (char16_t& c : mask)
    if (c == u',') c = u';';
  size_t start = 0;
  while (start <= mask.size()) {
    size_t end = mask.find(u';', start);
    if (end == std::u16string::npos) end = mask.size();
    std::u16string field = Trim(std::u16string_view(mask).substr(start, end - start));
    // After the last field this passes the text's size, which ends the loop.
    start = end + 1;
    if (field.empty()) continue;
    const bool exclude = field[0] == u'!';
    if (exclude) {
      field = Trim(std::u16string_view(field).substr(1));
      if (field.empty()) continue;
    }
    bool folderMask = false;
    if (field.back() == u'/') {
      field = Trim(std::u16string_view(field).substr(0, field.size() - 1));
      folderMask = true;
      if (field.empty()) continue;
    }
    if (!exclude) includes.push_back(field);
    else if (folderMask) excludeDirs.push_back(NormalizePathSeparators(field));
    else excludeMasks.push_back(NormalizePathSeparators(field));
  }
  // Text holding only exclusions, such as "!*.bak", still has to admit files before the excludes
  // can filter them.
  if (includes.empty()) includes.push_back(u"*.*");
  if (excludeMasks.empty()) excludeMasks.push_back(u"");
  if (excludeDirs.empty()) excludeDirs.push_back(u"");
}

void ParseFileMaskList(FindInFilesTask& task) {
  ParseFileMaskText(task.mask, task.includes, task.excludeMasks, task.excludeDirs);
  task.root = NormalizePathSeparators(task.folder);
  // The closing slash makes the prefix test in FindRelativePath end at a folder boundary: the root
  // "/a/src/" does not claim a file below "/a/src2/".
  if (task.root.empty() || task.root.back() != u'/') task.root.push_back(u'/');
}

// With the root "/a/src/", "/a/src/x/y.txt" becomes "x/y.txt". A path outside the root, or a null
// task, loses only its leading slashes.
std::u16string FindRelativePath(const FindInFilesTask* task, std::u16string_view fullPath) {
  std::u16string rel = NormalizePathSeparators(fullPath);
  if (task && !task->root.empty() && rel.compare(0, task->root.size(), task->root) == 0) rel.erase(0, task->root.size());
  size_t lead = 0;
  while (lead < rel.size() && rel[lead] == u'/') ++lead;
  return rel.substr(lead);
}

namespace {

int AnyMaskMatches(const std::vector<std::u16string>& masks, std::u16string_view name, std::u16string_view rel) {
  const std::u16string lowerName = NormalizePathSeparators(name);
  const std::u16string normRel = NormalizePathSeparators(rel);
  for (const std::u16string& m : masks)
    if (MatchPathWildcard(lowerName, normRel, m)) return 1;
  return 0;
}

}  // namespace

int IsFindFileExcluded(const FindInFilesTask& task, std::u16string_view fileName, std::u16string_view relativePath) {
  return AnyMaskMatches(task.excludeMasks, fileName, relativePath);
}

int IsFindFolderExcluded(const FindInFilesTask& task, std::u16string_view folderName,
                         std::u16string_view relativePath) {
  return AnyMaskMatches(task.excludeDirs, folderName, relativePath);
}

// Returns 0 only for a stop or a null task, which callers pass straight up; an empty or unreadable
// folder returns 1 so that its siblings are still visited.
int CollectFindFilesInFolder(const std::string& folderIn, FindInFilesTask* task, int64_t token,
                             std::vector<std::string>& list, std::unordered_set<std::string>& seen) {
  if (Stopped(token) || !task) return 0;
  if (folderIn.empty()) return 1;
  const std::string folder = folderIn.back() == '/' ? folderIn : folderIn + "/";
  std::vector<Entry> entries;
  if (!ListFolder(folder, entries)) return 1;  // not listable: contributes nothing

  // The file passes: the includes in order, then the archive masks; each file once.
  auto takeMatching = [&](std::u16string_view mask) {
    for (const Entry& e : entries) {
      if (Stopped(token)) return false;
      if (!e.isFile) continue;
      const std::u16string name = Utf8ToUtf16(e.name);
      if (!FileNameMatchesMask(name, mask)) continue;
      const std::string full = folder + e.name;
      if (IsFindFileExcluded(*task, name, FindRelativePath(task, Utf8ToUtf16(full)))) continue;
      // Overlapping masks such as "*.txt;a*" both match "a.txt"; only the first insertion adds it
      // to the list.
      if (seen.insert(full).second) list.push_back(full);
    }
    return true;
  };
  for (const std::u16string& include : task->includes) {
    if (Stopped(token)) return 0;
    const std::u16string mask = Trim(include);
    if (!mask.empty() && !takeMatching(mask)) return 0;
  }
  // Archives are collected even when no include names them, but the file exclusions still apply.
  for (const char16_t* mask : kArchiveMasks)
    if (!takeMatching(mask)) return 0;

  if (!task->recursive) return 1;
  // This folder's own files are listed before those of its subfolders. The listing is already
  // closed here, so depth costs no open directory handles.
  for (const Entry& e : entries) {
    if (Stopped(token)) return 0;
    if (!e.isFolder) continue;
    const std::string full = folder + e.name;
    // An excluded folder is never entered, which drops everything below it too.
    if (IsFindFolderExcluded(*task, Utf8ToUtf16(e.name), FindRelativePath(task, Utf8ToUtf16(full)))) continue;
    if (!CollectFindFilesInFolder(full, task, token, list, seen)) return 0;
  }
  return 1;
}

// Returns the number of files, or -1 when stopped, in which case task.files stays empty.
int64_t CollectFindFiles(FindInFilesTask& task, int64_t token) {
  ParseFileMaskList(task);
  // A list supplied beforehand is used as it is, with no mask applied to it here.
  if (!task.files.empty()) return int64_t(task.files.size());
  if (task.folder.empty()) return 0;
  std::vector<std::string> list;
  std::unordered_set<std::string> seen;
  seen.reserve(512);
  if (!CollectFindFilesInFolder(Utf16ToUtf8(task.folder), &task, token, list, seen)) return -1;
  if (list.empty()) return 0;
  task.files = std::move(list);
  return int64_t(task.files.size());
}
