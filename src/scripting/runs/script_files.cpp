// The Scripts folder and script files (see script_files.h).
#include "scripting/runs/script_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/os/files/fd_io.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/folders.h"

namespace {

// Finds, installs, lists and reads script files on disk. Listing first copies in the shipped
// scripts that the user's folder lacks, then returns full paths that ReadScriptFile can take. The
// two folder texts below are shared by the functions here, and an empty one stands for the default
// location, so SetScriptFolders has to come before the calls it is meant to affect.
std::string g_scriptsFolder;  // computed once, with its "/"
std::string g_bundledFolder;

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The case counts, so "A.JS" is left out, and so is a file named just ".js".
bool EndsWithJs(const std::string& name) { return name.size() > 3 && name.compare(name.size() - 3, 3, ".js") == 0; }

// The names of the regular "*.js" files of a folder, sorted.
std::vector<std::string> ScriptNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // The check follows symbolic links, so a link to a regular file is listed too.
    if (EndsWithJs(name) && IsRegularFile(folder + "/" + name)) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

ScriptFileRead ReadScriptFile(const std::string& path, std::string* text) {
  text->clear();
  if (path.empty() || !IsRegularFile(path)) return ScriptFileRead::kMissing;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ScriptFileRead::kUnreadable;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (ok) {
    // The size comes from the open descriptor, not from the earlier look at the path, so it
    // belongs to the file being read even if the path was replaced meanwhile.
    text->resize(size_t(st.st_size));
    // An empty file skips the read and counts as kRead with empty text; RunScriptFile turns that
    // into "Script not found".
    ok = st.st_size == 0 || Platform_Files::ReadAllBytes(fd, text->data(), text->size());
  }
  ::close(fd);
  if (!ok) text->clear();
  return ok ? ScriptFileRead::kRead : ScriptFileRead::kUnreadable;
}

std::string GetScriptsFolder() {
  if (g_scriptsFolder.empty()) g_scriptsFolder = Platform_Folders::DataDir() + "/Scripts/";
  // Done on each call, not just the first, so a folder deleted while the program runs is made
  // again.
  Platform_Folders::MakeDirectories(g_scriptsFolder.substr(0, g_scriptsFolder.size() - 1), 0700);
  return g_scriptsFolder;
}

std::string GetBundledScriptsFolder() {
  return g_bundledFolder.empty() ? Platform_Folders::ExecutableDir() + "/data/scripts/bundled" : g_bundledFolder;
}

void SetScriptFolders(const std::string& scriptsFolder, const std::string& bundledFolder) {
  g_scriptsFolder = scriptsFolder;
  // The slash is required: GetScriptsFolder cuts the last character off to make the folder, and
  // others append a file name directly.
  if (!g_scriptsFolder.empty() && g_scriptsFolder.back() != '/') g_scriptsFolder += '/';
  g_bundledFolder = bundledFolder;
}

void InstallBundledScripts() {
  const std::string bundled = GetBundledScriptsFolder();
  if (!IsFolder(bundled)) return;
  const std::string folder = GetScriptsFolder();
  for (const std::string& name : ScriptNamesIn(bundled)) {
    struct stat st {};
    // lstat does not follow links, so even a dangling link of that name counts as present and is
    // not replaced.
    if (::lstat((folder + name).c_str(), &st) == 0) continue;  // the user's copy, edited or not
    Platform_Files::CopyFileReplacing(bundled + "/" + name, folder + name);
  }
}

size_t ListUserScripts(std::vector<std::string>* list) {
  InstallBundledScripts();
  list->clear();
  const std::string folder = GetScriptsFolder();
  for (const std::string& name : ScriptNamesIn(folder.substr(0, folder.size() - 1))) list->push_back(folder + name);
  return list->size();
}
