// The recipes folders; see recipes_folder.h.
#include "shell/favorites/recipes_folder.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text/text_utf.h"
#include "platform/os/folders.h"
#include "platform/ui/ui_desktop.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CurrentFolder() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

}  // namespace

std::string GetRecipesFolder() {
  std::string cwd = CurrentFolder();
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  return cwd + "recipes/";
}

std::string GetRecipesUserFolder() {
  const std::string data = Platform_Folders::DataDir();
  if (!data.empty()) {
    const std::string folder = data + "/recipes/";
    if (IsFolder(folder) || Platform_Folders::MakeDirectories(folder.substr(0, folder.size() - 1))) return folder;
  }
  const std::string project = GetRecipesFolder();
  if (!IsFolder(project)) Platform_Folders::MakeDirectories(project.substr(0, project.size() - 1));
  return project;
}

void OpenRecipesFolder() {
  const std::string project = GetRecipesFolder();
  Ui::OpenWithDesktop(Utf8ToUtf16(IsFolder(project) ? project : GetRecipesUserFolder()));
}
