// The run-time libcurl loader; see curl_library.h.
#include "platform/os/net/curl_library.h"

#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>

#include "platform/os/folders.h"
#include "platform/os/libraries/system_library.h"

namespace {

// Loads libcurl at run time, at most once until a test reset, and hands out its table of
// functions. The public queries take g_lock and call LoadOnce, which passes a candidate list to
// Curl_LoadFrom and keeps the outcome in g_result, failures included. Curl_State is the exception:
// it reports without starting a load. Curl_LoadFrom itself touches none of the shared state, so it
// can be called with any list.
const char kLibraryName[] = "libcurl.so.4";

// Guards all the variables below. It is not recursive, so a function holding it must not call
// another that takes it.
std::mutex g_lock;
// Set by the first attempt whatever its outcome, so a missing library is not searched for again on
// each query.
bool g_tried = false;
CurlLoadResult g_result;
// Kept apart from the list so that LoadOnce knows whether a test supplied one.
bool g_testCandidates = false;
std::vector<std::string> g_candidates;
int64_t g_searches = 0;

// Leaves slot null when the symbol is missing; F comes from the slot's declared type, so the cast
// needs no type written out.
template <class F>
bool Resolve(void* handle, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(handle, name));
  return slot != nullptr;
}

// The caller must hold g_lock. The lock stays held during the load, so threads arriving together
// wait and then see the finished result.
void LoadOnce() {
  if (g_tried) return;
  g_tried = true;
  ++g_searches;
  g_result = Curl_LoadFrom(g_testCandidates ? g_candidates : Curl_LibraryCandidates(), true);
}

}  // namespace

std::vector<std::string> Curl_LibraryCandidates() {
  std::vector<std::string> out;
  const std::string exe = Platform_Folders::ExecutableDir();
  // ExecutableDir answers "." when the executable's path is unknown. Skipping that keeps the
  // current folder out of the search.
  if (!exe.empty() && exe[0] == '/') {
    out.push_back(exe + "/" + kLibraryName);
    out.push_back(exe + "/third_party/curl/" + kLibraryName);
    out.push_back(exe + "/../third_party/curl/" + kLibraryName);
  }
  // The system folders come last, so a copy beside the program wins over an installed one.
  for (const std::string& f : Platform_Libraries::SystemLibraryFolders()) out.push_back(f + "/" + kLibraryName);
  return out;
}

std::string Curl_FindLibrary(const std::vector<std::string>& candidates) {
  for (const std::string& c : candidates) {
    struct stat st {};
    // An empty file is passed over, as is a relative path, and the search moves on to the next
    // candidate.
    if (!c.empty() && c[0] == '/' && stat(c.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 1) return c;
  }
  return {};
}

CurlLoadResult Curl_LoadFrom(const std::vector<std::string>& candidates, bool callGlobalInit) {
  CurlLoadResult r;
  // Only the first candidate that exists is tried: if it fails to load or lacks a symbol, later
  // ones are not used. Its path stays in the result for the error text.
  r.path = Curl_FindLibrary(candidates);
  if (r.path.empty()) {
    r.state = CurlLoadState::NotFound;
    return r;
  }
  void* handle = dlopen(r.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    r.state = CurlLoadState::LoadFailed;
    return r;
  }
  CurlApi& a = r.api;
  // The single & does not short-circuit, so every symbol is looked up even after one is missing.
  const bool all = Resolve(handle, "curl_version", a.curl_version) &
                   Resolve(handle, "curl_global_init", a.curl_global_init) &
                   Resolve(handle, "curl_easy_init", a.curl_easy_init) &
                   Resolve(handle, "curl_easy_setopt", a.curl_easy_setopt) &
                   Resolve(handle, "curl_easy_perform", a.curl_easy_perform) &
                   Resolve(handle, "curl_easy_cleanup", a.curl_easy_cleanup) &
                   Resolve(handle, "curl_easy_reset", a.curl_easy_reset) &
                   Resolve(handle, "curl_easy_strerror", a.curl_easy_strerror) &
                   Resolve(handle, "curl_easy_getinfo", a.curl_easy_getinfo) &
                   Resolve(handle, "curl_slist_append", a.curl_slist_append) &
                   Resolve(handle, "curl_slist_free_all", a.curl_slist_free_all) &
                   Resolve(handle, "curl_multi_init", a.curl_multi_init) &
                   Resolve(handle, "curl_multi_cleanup", a.curl_multi_cleanup) &
                   Resolve(handle, "curl_multi_add_handle", a.curl_multi_add_handle) &
                   Resolve(handle, "curl_multi_remove_handle", a.curl_multi_remove_handle) &
                   Resolve(handle, "curl_multi_perform", a.curl_multi_perform) &
                   Resolve(handle, "curl_multi_poll", a.curl_multi_poll) &
                   Resolve(handle, "curl_multi_info_read", a.curl_multi_info_read);
  if (!all) {
    dlclose(handle);
    // After dlclose the addresses already found point into unmapped code, so the whole table is
    // cleared.
    r.api = CurlApi{};
    r.state = CurlLoadState::IncompleteExports;
    return r;
  }
  // Once per process, right after loading, before any handle exists (it is not thread-safe).
  if (callGlobalInit && a.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    r.api = CurlApi{};
    r.state = CurlLoadState::LoadFailed;
    return r;  // the library stays mapped: a half-initialised library is never unloaded
  }
  r.state = CurlLoadState::Loaded;
  return r;
}

void Curl_EnsureLoaded() {
  std::lock_guard<std::mutex> lock(g_lock);
  LoadOnce();
}

int Curl_IsLoaded() {
  std::lock_guard<std::mutex> lock(g_lock);
  LoadOnce();
  return g_result.state == CurlLoadState::Loaded ? 1 : 0;
}

const CurlApi* Curl_Api() {
  std::lock_guard<std::mutex> lock(g_lock);
  LoadOnce();
  // The pointer leads into g_result itself, whose contents change again only through
  // Curl_ResetForTest. Callers therefore use the table without holding the lock.
  return g_result.state == CurlLoadState::Loaded ? &g_result.api : nullptr;
}

CurlLoadState Curl_State() {
  std::lock_guard<std::mutex> lock(g_lock);
  // A state of NotTried means that no query has needed the library yet, not that it is missing.
  return g_tried ? g_result.state : CurlLoadState::NotTried;
}

std::string Curl_LoadError(std::string_view feature) {
  std::lock_guard<std::mutex> lock(g_lock);
  LoadOnce();
  switch (g_result.state) {
    case CurlLoadState::Loaded: return {};
    // Also the answer when the file was loaded but curl_global_init failed, since both cases share
    // this state.
    case CurlLoadState::LoadFailed: return "Failed to load " + g_result.path;
    case CurlLoadState::IncompleteExports: return "Incomplete symbol exports in " + g_result.path;
    // feature appears only in this text; the two failures above name the library's path instead.
    default: return std::string(feature) + " unavailable (" + kLibraryName + " not found)";
  }
}

void Curl_ResetForTest(std::vector<std::string> candidates) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_tried = false;
  g_result = CurlLoadResult{};
  // An empty list brings back the normal candidates, so a test cannot use one to mean "nothing to
  // find".
  g_testCandidates = !candidates.empty();
  g_candidates = std::move(candidates);
}

int64_t Curl_SearchCountForTest() {
  std::lock_guard<std::mutex> lock(g_lock);
  // A reset does not set the count back, so a test compares the values before and after: several
  // queries between two resets add 1 in all.
  return g_searches;
}
