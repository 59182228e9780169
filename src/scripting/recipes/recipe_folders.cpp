// The recipe folders; see recipe_folders.h.
#include "scripting/recipes/recipe_folders.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/os/folders.h"

namespace {

std::string g_bundledFolder;  // empty: beside the program

std::string CurrentFolder() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

int IsRecipeFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

std::string GetRecipesFolder() { return WithSlash(CurrentFolder()) + "recipes/"; }

std::string GetRecipesUserFolder() {
  const std::string data = Platform_Folders::DataDir();
  if (!data.empty()) {
    const std::string folder = data + "/recipes/";
    if (IsRecipeFolder(folder) || Platform_Folders::MakeDirectories(folder.substr(0, folder.size() - 1))) return folder;
  }
  const std::string project = GetRecipesFolder();
  if (!IsRecipeFolder(project)) Platform_Folders::MakeDirectories(project.substr(0, project.size() - 1));
  return project;
}

std::string GetBundledRecipesFolder() {
  return WithSlash(g_bundledFolder.empty() ? Platform_Folders::ExecutableDir() + "/data/recipes/bundled"
                                           : g_bundledFolder);
}

void SetBundledRecipesFolder(const std::string& folder) { g_bundledFolder = folder; }

std::string NormalizedFolder(const std::string& folder) {
  if (folder.empty()) return folder;
  char resolved[PATH_MAX];
  if (realpath(folder.c_str(), resolved)) return WithSlash(resolved);
  // A folder that does not exist: resolve "." and ".." by text.
  const std::string absolute = folder[0] == '/' ? folder : WithSlash(CurrentFolder()) + folder;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= absolute.size()) {
    size_t end = absolute.find('/', start);
    if (end == std::string::npos) end = absolute.size();
    const std::string part = absolute.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out = "/";
  for (const std::string& p : parts) out += p + "/";
  return out;
}
