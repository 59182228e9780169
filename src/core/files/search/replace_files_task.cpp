// The Replace in Files collection; see replace_files_task.h.
#include "core/files/search/replace_files_task.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unordered_set>

#include "core/text/text_utf.h"
#include "core/work/background_op.h"

namespace {

bool Stopped(int64_t token) { return IsBackgroundOpStillCurrent(kOpReplaceInFiles, token) == 0; }

std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return ::realpath(path.c_str(), real) ? std::string(real) : std::string();
}

// Links become their real paths or leave the list (see the header); every file appears once.
void SettleFileLinks(ReplaceInFilesTask& task) {
  std::string folder = Utf16ToUtf8(task.folder);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string realFolder = RealPath(folder);
  if (realFolder.empty()) return;
  const std::string inside = realFolder == "/" ? realFolder : realFolder + "/";
  std::vector<std::string> kept;
  std::unordered_set<std::string> taken;
  for (std::string& path : task.files) {
    struct stat st {};
    std::string real;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      real = RealPath(path);
      if (real.compare(0, inside.size(), inside) != 0) {
        task.linksOutside.push_back(std::move(path));
        continue;
      }
    } else {
      // The walk enters no linked folder, so a plain file's real path is the folder's plus the rest.
      real = path.compare(0, folder.size(), folder) == 0 ? realFolder + path.substr(folder.size()) : path;
    }
    if (taken.insert(real).second) kept.push_back(S_ISLNK(st.st_mode) ? real : std::move(path));
  }
  task.files = std::move(kept);
}

}  // namespace

int64_t CollectReplaceFiles(ReplaceInFilesTask* task, int64_t token) {
  if (!task) return 0;
  ParseFileMaskList(*task);
  task->linksOutside.clear();
  const int64_t count = WalkTaskFolder(*task, {}, [token] { return Stopped(token); });
  if (count <= 0) return count;
  SettleFileLinks(*task);
  return int64_t(task->files.size());
}
