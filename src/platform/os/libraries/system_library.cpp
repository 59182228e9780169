// Opening system libraries on first use; see system_library.h.
#include "platform/os/libraries/system_library.h"

#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <sys/stat.h>

#include <string_view>

namespace Platform_Libraries {

namespace {

// Finds and opens shared libraries by absolute path in a fixed list of system folders.
// OpenSystemLibrary walks the list from SystemLibraryFolders, skips folders without a usable file
// and gives the first match to the loader; LibrarySymbol then looks up addresses in the handle.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

void AddFolder(std::vector<std::string>& folders, const std::string& folder) {
  // Relative and empty folders are dropped here, which keeps every path built from the list
  // absolute.
  if (folder.empty() || folder[0] != '/') return;
  for (const std::string& f : folders)
    if (f == folder) return;
  folders.push_back(folder);
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 1;
}

}  // namespace

std::vector<std::string> SystemLibraryFolders() {
  std::vector<std::string> folders;
  Dl_info info{};
  // dladdr names the file that holds a C library function, and so the folder this system really
  // loads from, even if it is not among the usual ones below.
  if (dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &info) && info.dli_fname) {
    const std::string libc = FolderOf(info.dli_fname);
    AddFolder(folders, libc);
    // /lib/x86_64-linux-gnu also adds /usr/lib/x86_64-linux-gnu; a folder already under /usr/ gets
    // no twin.
    if (libc.rfind("/usr/", 0) != 0) AddFolder(folders, "/usr" + libc);
  }
  for (const char* f : {"/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu", "/usr/lib64", "/lib64", "/usr/lib",
                        "/lib", "/usr/local/lib"})
    AddFolder(folders, f);
  return folders;
}

void* OpenSystemLibrary(const char* fileName, std::string* why) {
  if (!fileName || !*fileName || std::string_view(fileName).find('/') != std::string_view::npos) {
    if (why) *why = "A system library is named by its file name alone, not by a path.";
    return nullptr;
  }
  for (const std::string& folder : SystemLibraryFolders()) {
    const std::string path = folder + "/" + fileName;
    if (!IsRegularFile(path)) continue;
    // The first regular file decides: if the loader refuses it, the search ends with the loader's
    // reason and later folders are not tried.
    if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
    if (why) {
      // Read once into a variable, because dlerror clears its message when it is called.
      const char* reason = dlerror();
      *why = std::string(fileName) + " could not be loaded: " + (reason ? reason : path.c_str()) + ".";
    }
    return nullptr;
  }
  if (why) *why = std::string(fileName) + " is not installed in the system's library folders.";
  return nullptr;
}

void* LibrarySymbol(void* library, const char* name) {
  return library && name ? dlsym(library, name) : nullptr;
}

}  // namespace Platform_Libraries
