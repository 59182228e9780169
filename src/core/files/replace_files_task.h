// The input record of a Replace in Files run and the collection of its files: the mask list of
// Find in Files (core/files/find_files_task.h) over the shared folder walk
// (core/files/folder_walk.h), in walk order, each file once. Unlike Find in Files, archives and
// compressed files are taken only when an include mask names them: they are rewritten, never
// searched inside. The walk runs on the worker and stops within one directory entry once the
// run (background operation kind 5 with the task's token) is no longer current.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

struct EditorSession;

struct ReplaceInFilesTask {
  int64_t token = 0;
  EditorSession* session = nullptr;
  int64_t requestId = 0;
  std::u16string search;
  std::u16string replacement;
  int64_t flags = 0;  // 1 match case, 2 whole word, 4 regular expression
  std::u16string folder;
  std::u16string mask;
  int recursive = 1;
  int dryRun = 0;
  std::u16string root;  // the folder in comparison form with a trailing "/"
  std::vector<std::u16string> includes;
  std::vector<std::u16string> excludeMasks;
  std::vector<std::u16string> excludeDirs;
  std::vector<std::string> files;  // collected paths, as the file system has them
};

// Fills the three mask lists and the walk root from the task's mask and folder.
void ParseReplaceMasks(ReplaceInFilesTask& task);
// The path in comparison form without the walk root before it ("" without a task).
std::u16string RelativePathUnderReplaceRoot(const ReplaceInFilesTask* task, std::u16string_view path);
int IsReplaceFileExcluded(const ReplaceInFilesTask& task, std::u16string_view fileName,
                          std::u16string_view relativePath);
int IsReplaceFolderExcluded(const ReplaceInFilesTask& task, std::u16string_view folderName,
                            std::u16string_view relativePath);
// 1 when walked to the end, 0 when stopped (or no task); an empty folder gives 1 at once.
int WalkReplaceFolder(const std::string& folder, ReplaceInFilesTask* task, int64_t token,
                      std::vector<std::string>& list, std::unordered_set<std::string>& seen);
// The number of files now in task.files; 0 without a task, for an empty folder or when nothing
// was found (the list is then left as it was); -1 when the walk was stopped.
int64_t CollectReplaceFiles(ReplaceInFilesTask* task, int64_t token);
