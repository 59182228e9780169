// The Replace in Files collection; see replace_files_task.h.
#include "core/files/replace_files_task.h"

#include "core/files/find_files_task.h"
#include "core/files/folder_walk.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"

namespace {

bool Stopped(int64_t token) { return IsBackgroundOpStillCurrent(kOpReplaceInFiles, token) == 0; }

}  // namespace

void ParseReplaceMasks(ReplaceInFilesTask& task) {
  ParseFileMaskText(task.mask, task.includes, task.excludeMasks, task.excludeDirs);
  task.root = WalkRootOf(task.folder);
}

std::u16string RelativePathUnderReplaceRoot(const ReplaceInFilesTask* task, std::u16string_view path) {
  return task ? PathUnderWalkRoot(task->root, path) : std::u16string();
}

int IsReplaceFileExcluded(const ReplaceInFilesTask& task, std::u16string_view fileName,
                          std::u16string_view relativePath) {
  return AnyPathMaskMatches(task.excludeMasks, fileName, relativePath);
}

int IsReplaceFolderExcluded(const ReplaceInFilesTask& task, std::u16string_view folderName,
                            std::u16string_view relativePath) {
  return AnyPathMaskMatches(task.excludeDirs, folderName, relativePath);
}

int WalkReplaceFolder(const std::string& folder, ReplaceInFilesTask* task, int64_t token,
                      std::vector<std::string>& list, std::unordered_set<std::string>& seen) {
  if (Stopped(token) || !task) return 0;
  if (folder.empty()) return 1;
  FolderWalkRules rules;
  rules.includes = task->includes;
  rules.recursive = task->recursive != 0;
  rules.fileExcluded = [task](std::u16string_view name, const std::string& full) {
    return IsReplaceFileExcluded(*task, name, RelativePathUnderReplaceRoot(task, Utf8ToUtf16(full))) != 0;
  };
  rules.folderExcluded = [task](std::u16string_view name, const std::string& full) {
    return IsReplaceFolderExcluded(*task, name, RelativePathUnderReplaceRoot(task, Utf8ToUtf16(full))) != 0;
  };
  rules.stopped = [token] { return Stopped(token); };
  return WalkFolderForFiles(folder, rules, list, seen);
}

int64_t CollectReplaceFiles(ReplaceInFilesTask* task, int64_t token) {
  if (!task) return 0;
  ParseReplaceMasks(*task);
  if (task->folder.empty()) return 0;
  std::vector<std::string> list;
  std::unordered_set<std::string> seen;
  if (!WalkReplaceFolder(Utf16ToUtf8(task->folder), task, token, list, seen)) return -1;
  if (list.empty()) return 0;
  task->files = std::move(list);
  return int64_t(task->files.size());
}
