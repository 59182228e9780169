// The input record of a Replace in Files run and the collection of its files: the mask list of
// Find in Files (core/files/search/find_files_task.h) over the shared folder walk
// (core/files/folder_walk.h), in walk order, each file once. Unlike Find in Files, archives and
// compressed files are taken only when an include mask names them: they are rewritten, never
// searched inside. The walk runs on the worker and stops within one directory entry once the
// run (background operation kind 5 with the task's token) is no longer current.
//
// A rewrite goes where a link points, so links to files are settled here: one whose real path
// stays inside the chosen folder is replaced through that real path, once however many links
// lead to it; one that leads out of the folder is left alone and listed in linksOutside.
#pragma once

#include <cstdint>
#include <string>

#include "core/files/search/find_files_task.h"

struct ReplaceInFilesTask : FolderFilesTask {
  std::u16string search;
  std::u16string replacement;
  int dryRun = 0;
  std::vector<std::string> linksOutside;  // links left out: they lead out of the folder
};

// The number of files now in task.files; 0 without a task, for an empty folder or when nothing
// was found (the list is then left as it was); -1 when the walk was stopped.
int64_t CollectReplaceFiles(ReplaceInFilesTask* task, int64_t token);
