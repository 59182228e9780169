// The Replace in Files collection; see replace_files_task.h.
#include "core/files/replace_files_task.h"

#include "core/work/background_op.h"

namespace {

// Parses the task's masks before the walk that reads them, and hands the walk Stopped, so a run no
// longer current ends with -1.
bool Stopped(int64_t token) { return IsBackgroundOpStillCurrent(kOpReplaceInFiles, token) == 0; }

}  // namespace

int64_t CollectReplaceFiles(ReplaceInFilesTask* task, int64_t token) {
  if (!task) return 0;
  ParseFileMaskList(*task);
  return WalkTaskFolder(*task, {}, [token] { return Stopped(token); });
}
