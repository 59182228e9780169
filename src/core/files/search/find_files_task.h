// The input record of a Find in Files run, the file-mask grammar that prepares it, and the
// collection of the files to search. The worker of the search tools owns the task during a run;
// the collection runs on that worker.
//
// Mask grammar: masks separated by ";" or ","; "!" before a mask excludes; an exclude ending in
// "/" is a folder exclude ("*.csv;!node_modules/"). Includes stay as typed, excludes are kept in
// comparison form. "*.*" means every file. Zip, gzip and zstd files are always searched (their
// contents are searched inside), whatever the includes say.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct EditorSession;

// What a run over the files of a folder carries, whether it finds or replaces: its run, the folder
// and mask as typed, and what the mask grammar and the walk make of them.
struct FolderFilesTask {
  int64_t token = 0;
  EditorSession* session = nullptr;
  int64_t requestId = 0;
  int64_t flags = 0;  // 1 match case, 2 whole word, 4 regular expression
  std::u16string folder;
  std::u16string mask;
  int recursive = 1;
  std::u16string root;  // folder in comparison form with a trailing "/"
  std::vector<std::u16string> includes;
  std::vector<std::u16string> excludeMasks;
  std::vector<std::u16string> excludeDirs;
  std::vector<std::string> files;  // collected paths (UTF-8, as the file system has them)
};

struct FindInFilesTask : FolderFilesTask {
  std::u16string text;
  int64_t cap = 10000;
};

// Fills includes, excludeMasks, excludeDirs and root from mask and folder.
void ParseFileMaskList(FolderFilesTask& task);
// The walk root of a folder: its comparison form with a trailing "/"; and a path in comparison
// form without that root (and without leading "/") before it.
std::u16string WalkRootOf(std::u16string_view folder);
std::u16string PathUnderWalkRoot(std::u16string_view root, std::u16string_view fullPath);
// Steps 1 to 7 of the grammar over any mask text, for the other callers (batch conversion).
void ParseFileMaskText(std::u16string_view maskText, std::vector<std::u16string>& includes,
                       std::vector<std::u16string>& excludeMasks, std::vector<std::u16string>& excludeDirs);

// The number of paths the task already carries in task.files: 0 for no task, an empty list or a
// list of one empty entry (which asks for the folder to be walked), else the list's size.
int64_t CountFindTaskFiles(const FindInFilesTask* task);
// The number of files in task.files, 0 when none were found, -1 when the run was stopped
// (the task's list is then left as it was).
int64_t CollectFindFiles(FindInFilesTask& task, int64_t token);
// The walk of a parsed task's folder into task.files, the `alwaysMasks` taken whatever the
// includes say: the number of files, 0 for no folder or when none were found (the list is then
// left as it was), -1 when `stopped` ended the walk.
int64_t WalkTaskFolder(FolderFilesTask& task, const std::vector<std::u16string>& alwaysMasks,
                       const std::function<bool()>& stopped);
// 1 when any file exclusion mask of the task matches the name or the path below the root (both
// compared in comparison form); 0 with no task or no exclusion mask.
int MatchesFileExcludeMask(const FolderFilesTask* options, std::u16string_view fileName,
                           std::u16string_view relativePath);
int IsFindFileExcluded(const FolderFilesTask& task, std::u16string_view fileName, std::u16string_view relativePath);
int IsFindFolderExcluded(const FolderFilesTask& task, std::u16string_view folderName,
                         std::u16string_view relativePath);
std::u16string FindRelativePath(const FolderFilesTask* task, std::u16string_view fullPath);

// Whether a file-system name matches a file mask the way folder listings match: "*.*" is
// every name, and letters compare without case.
int FileNameMatchesMask(std::u16string_view name, std::u16string_view mask);
