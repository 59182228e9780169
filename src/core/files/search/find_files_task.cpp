// File-mask grammar and the Find in Files collection; see find_files_task.h.
#include "core/files/search/find_files_task.h"

#include "core/work/background_op.h"
#include "core/files/folder_walk.h"
#include "core/files/path_masks.h"
#include "core/text/text_utf.h"

#include <unordered_set>

namespace {

// Turns a typed mask list into include, exclude and folder-exclude lists, and walks a task's
// folder with them. ParseFileMaskList has to run before WalkTaskFolder, which reads the lists and
// the root from the task. During the walk each path is cut down to its part below that root and
// tested against the excludes, all in comparison form. The collected paths replace task.files only
// when the walk ended normally and found something.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string Trim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::u16string(s.substr(b, e - b));
}

bool Stopped(int64_t token) { return IsBackgroundOpKind(token, -1) == 0; }

}  // namespace

int FileNameMatchesMask(std::u16string_view name, std::u16string_view mask) {
  // "*.*" as a plain wildcard would need a dot, so "Makefile" would not match without this case.
  if (mask == u"*.*") return 1;
  return WildcardMatch(NormalizePathSeparators(name), NormalizePathSeparators(mask));
}

// "*.cpp, !*.TMP;!Build/" gives the include "*.cpp", the exclude mask "*.tmp" and the folder
// exclude "build". The three lists are cleared first, so earlier content does not survive.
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
  // With "<=" a text ending in ";" yields one last empty field, which is skipped; start then
  // becomes size + 1 and ends the loop.
  while (start <= mask.size()) {
    size_t end = mask.find(u';', start);
    if (end == std::u16string::npos) end = mask.size();
    std::u16string field = Trim(std::u16string_view(mask).substr(start, end - start));
    start = end + 1;
    if (field.empty()) continue;
    const bool exclude = field[0] == u'!';
    if (exclude) {
      field = Trim(std::u16string_view(field).substr(1));
      // A lone "!" or "!/" names nothing and is dropped; testing here also keeps field.back()
      // below from reading an empty string.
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
  // A text of excludes alone, such as "!*.tmp", still takes all other files.
  if (includes.empty()) includes.push_back(u"*.*");
  // Neither exclude list is left empty; the "" entry stands for no mask, and MatchPathWildcard
  // answers 0 to it.
  if (excludeMasks.empty()) excludeMasks.push_back(u"");
  if (excludeDirs.empty()) excludeDirs.push_back(u"");
}

std::u16string WalkRootOf(std::u16string_view folder) {
  std::u16string root = NormalizePathSeparators(folder);
  // The closing "/" keeps a sibling out: "/a/src2/x" does not begin with "/a/src/". An empty
  // folder gives "/".
  if (root.empty() || root.back() != u'/') root.push_back(u'/');
  return root;
}

std::u16string PathUnderWalkRoot(std::u16string_view root, std::u16string_view fullPath) {
  std::u16string rel = NormalizePathSeparators(fullPath);
  // root must already be in comparison form. "/Home/Src/Main.cpp" under "/home/src/" gives
  // "main.cpp"; a path outside the root keeps all its folders and loses just the leading "/".
  if (!root.empty() && rel.compare(0, root.size(), root) == 0) rel.erase(0, root.size());
  size_t lead = 0;
  while (lead < rel.size() && rel[lead] == u'/') ++lead;
  return rel.substr(lead);
}

void ParseFileMaskList(FolderFilesTask& task) {
  ParseFileMaskText(task.mask, task.includes, task.excludeMasks, task.excludeDirs);
  task.root = WalkRootOf(task.folder);
}

std::u16string FindRelativePath(const FolderFilesTask* task, std::u16string_view fullPath) {
  return PathUnderWalkRoot(task ? std::u16string_view(task->root) : std::u16string_view(), fullPath);
}

int MatchesFileExcludeMask(const FolderFilesTask* options, std::u16string_view fileName,
                           std::u16string_view relativePath) {
  return options ? AnyPathMaskMatches(options->excludeMasks, fileName, relativePath) : 0;
}

int IsFindFileExcluded(const FolderFilesTask& task, std::u16string_view fileName, std::u16string_view relativePath) {
  return MatchesFileExcludeMask(&task, fileName, relativePath);
}

int IsFindFolderExcluded(const FolderFilesTask& task, std::u16string_view folderName,
                         std::u16string_view relativePath) {
  return AnyPathMaskMatches(task.excludeDirs, folderName, relativePath);
}

int64_t WalkTaskFolder(FolderFilesTask& task, const std::vector<std::u16string>& alwaysMasks,
                       const std::function<bool()>& stopped) {
  // Tested before stopped(), so a task without a folder gives 0 even when its run is over.
  if (task.folder.empty()) return 0;
  if (stopped()) return -1;
  FolderWalkRules rules;
  rules.includes = task.includes;
  rules.alwaysMasks = alwaysMasks;
  rules.recursive = task.recursive != 0;
  // The callbacks refer to the task itself, which must outlive the walk; rules is local, so they
  // end with this call.
  rules.fileExcluded = [&task](std::u16string_view name, const std::string& full) {
    return IsFindFileExcluded(task, name, FindRelativePath(&task, Utf8ToUtf16(full))) != 0;
  };
  rules.folderExcluded = [&task](std::u16string_view name, const std::string& full) {
    return IsFindFolderExcluded(task, name, FindRelativePath(&task, Utf8ToUtf16(full))) != 0;
  };
  rules.stopped = stopped;
  std::vector<std::string> list;
  std::unordered_set<std::string> seen;
  seen.reserve(512);
  // The walk fills a local list, so a stopped or empty one leaves task.files as it was.
  if (!WalkFolderForFiles(Utf16ToUtf8(task.folder), rules, list, seen)) return -1;
  if (list.empty()) return 0;
  task.files = std::move(list);
  return int64_t(task.files.size());
}

int64_t CountFindTaskFiles(const FindInFilesTask* task) {
  if (!task || task->files.empty()) return 0;
  if (task->files.size() == 1 && task->files[0].empty()) return 0;
  return int64_t(task->files.size());
}

int64_t CollectFindFiles(FindInFilesTask& task, int64_t token) {
  ParseFileMaskList(task);
  // Paths the task brought along are used without a walk, but the masks and root are already
  // parsed by then.
  if (const int64_t carried = CountFindTaskFiles(&task); carried > 0) return carried;
  task.files.clear();  // a lone empty entry is no file
  // Zip, gzip and zstd files are taken whatever the includes say: their contents are searched inside.
  return WalkTaskFolder(task, {u"*.zip", u"*.gz", u"*.zst"}, [token] { return Stopped(token); });
}
