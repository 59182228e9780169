// Finding, loading and binding the analytical engine's library; see duckdb_api.h.
#include "sql/engine/duckdb_api.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "sql/engine/duckdb_memory.h"
#include "platform/os/folders.h"

namespace {

constexpr char kLibraryName[] = "libduckdb.so";
// The library's calls are bound when first made. Bound at once, each of its ~24,000 call slots
// would be looked up through every library this program links (about a hundred) before the
// engine's own symbols: most of a command line run's start. Data references are still bound
// here, and a symbol version the system lacks still fails the load here.
constexpr int kOpenFlags = RTLD_LAZY | RTLD_LOCAL;
// Beside the engine, its lookup scope (sql/enginescope/engine_scope.cpp): opened in its place
// with RTLD_DEEPBIND, it brings the engine in with the allocator and the runtimes searched first,
// so the engine's calls to itself are no longer looked up through every library of the program.
constexpr char kScopeLibraryName[] = "libquorvex_engine_scope.so";

std::mutex g_loadLock;     // serialises loading and unloading
std::string g_loadedPath;  // guarded by g_loadLock

// A candidate is a file, or a folder that should hold the library.
std::string CandidateFile(const std::string& path) {
  struct stat st {};
  if (!path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return path.back() == '/' ? path + kLibraryName : path + "/" + kLibraryName;
  }
  return path;
}

bool IsNonEmptyFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

std::vector<std::string> SearchPlaces() {
  std::vector<std::string> places;
  if (G_DuckDbLibrarySetting) {
    const std::string setting = G_DuckDbLibrarySetting();
    if (!setting.empty()) places.push_back(CandidateFile(setting));
  }
  if (const char* env = std::getenv("QUORVEX_DUCKDB_LIB"); env && *env) places.push_back(CandidateFile(env));
  const std::string exeDir = Platform_Folders::ExecutableDir();
  if (!exeDir.empty()) {
    places.push_back(exeDir + "/" + kLibraryName);
    places.push_back(exeDir + "/duckdb/" + kLibraryName);
    places.push_back(exeDir + "/../lib/quorvex/" + kLibraryName);
  }
  return places;
}

#if !defined(QUORVEX_SANITIZED)  // sanitizer builds never open the engine through the scope
bool SameFile(const char* a, const std::string& b) {
  struct stat sa {}, sb {};
  return stat(a, &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The process allocates with the allocator the scope searches first; otherwise the engine would
// free with one allocator what the C library had allocated with another.
bool ProcessUsesScopeAllocator() {
  void* allocator = dlopen("libmimalloc.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!allocator) return false;
  const bool same = dlsym(allocator, "malloc") == dlsym(RTLD_DEFAULT, "malloc") &&
                    dlsym(allocator, "free") == dlsym(RTLD_DEFAULT, "free");
  dlclose(allocator);
  return same;
}
#endif

// The engine at `place` through the scope library beside it; null when there is none, the
// process allocates otherwise, or the engine it brought is not the file at `place`.
void* OpenThroughScope(const std::string& place) {
#if defined(QUORVEX_SANITIZED)
  (void)place;
  return nullptr;  // the sanitizers' interceptors must see the engine's calls
#else
  const size_t slash = place.rfind('/');
  if (slash == std::string::npos || place.compare(slash + 1, std::string::npos, kLibraryName) != 0) return nullptr;
  const std::string scope = place.substr(0, slash + 1) + kScopeLibraryName;
  if (!IsNonEmptyFile(scope) || !ProcessUsesScopeAllocator()) return nullptr;
  void* handle = dlopen(scope.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_DEEPBIND);
  if (!handle) return nullptr;
  Dl_info info{};
  void* open = dlsym(handle, "duckdb_open");
  if (!dlsym(handle, "QuorvexEngineScope") || !open || !dladdr(open, &info) || !info.dli_fname ||
      !SameFile(info.dli_fname, place)) {
    dlclose(handle);
    return nullptr;
  }
  return handle;
#endif
}

void* OpenEngine(const std::string& place) {
  if (void* scoped = OpenThroughScope(place)) return scoped;
  return dlopen(place.c_str(), kOpenFlags);
}

template <typename Fn>
void Bind(void* handle, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(dlsym(handle, name));
}

// Binds every entry point; true when the six needed ones are there.
bool BindEntryPoints(void* handle, DuckDbApi& api) {
  Bind(handle, "duckdb_open", api.duckdb_open);
  Bind(handle, "duckdb_close", api.duckdb_close);
  Bind(handle, "duckdb_connect", api.duckdb_connect);
  Bind(handle, "duckdb_disconnect", api.duckdb_disconnect);
  Bind(handle, "duckdb_query", api.duckdb_query);
  Bind(handle, "duckdb_destroy_result", api.duckdb_destroy_result);
  Bind(handle, "duckdb_row_count", api.duckdb_row_count);
  Bind(handle, "duckdb_column_count", api.duckdb_column_count);
  Bind(handle, "duckdb_column_name", api.duckdb_column_name);
  Bind(handle, "duckdb_column_type", api.duckdb_column_type);
  Bind(handle, "duckdb_value_varchar", api.duckdb_value_varchar);
  Bind(handle, "duckdb_value_int64", api.duckdb_value_int64);
  Bind(handle, "duckdb_result_error", api.duckdb_result_error);
  Bind(handle, "duckdb_free", api.duckdb_free);
  Bind(handle, "duckdb_library_version", api.duckdb_library_version);
  Bind(handle, "duckdb_interrupt", api.duckdb_interrupt);
  Bind(handle, "duckdb_extract_statements", api.duckdb_extract_statements);
  Bind(handle, "duckdb_destroy_extracted", api.duckdb_destroy_extracted);
  Bind(handle, "duckdb_extract_statements_error", api.duckdb_extract_statements_error);
  Bind(handle, "duckdb_prepare", api.duckdb_prepare);
  Bind(handle, "duckdb_destroy_prepare", api.duckdb_destroy_prepare);
  Bind(handle, "duckdb_prepare_error", api.duckdb_prepare_error);
  Bind(handle, "duckdb_execute_prepared_streaming", api.duckdb_execute_prepared_streaming);
  Bind(handle, "duckdb_fetch_chunk", api.duckdb_fetch_chunk);
  Bind(handle, "duckdb_destroy_data_chunk", api.duckdb_destroy_data_chunk);
  Bind(handle, "duckdb_data_chunk_get_size", api.duckdb_data_chunk_get_size);
  Bind(handle, "duckdb_data_chunk_get_vector", api.duckdb_data_chunk_get_vector);
  Bind(handle, "duckdb_vector_get_data", api.duckdb_vector_get_data);
  Bind(handle, "duckdb_vector_get_validity", api.duckdb_vector_get_validity);
  return api.duckdb_open && api.duckdb_close && api.duckdb_connect && api.duckdb_disconnect &&
         api.duckdb_query && api.duckdb_destroy_result;
}

void ClearEntryPoints(DuckDbApi& api) {
  api.duckdb_open = nullptr;
  api.duckdb_close = nullptr;
  api.duckdb_connect = nullptr;
  api.duckdb_disconnect = nullptr;
  api.duckdb_query = nullptr;
  api.duckdb_destroy_result = nullptr;
  api.duckdb_row_count = nullptr;
  api.duckdb_column_count = nullptr;
  api.duckdb_column_name = nullptr;
  api.duckdb_column_type = nullptr;
  api.duckdb_value_varchar = nullptr;
  api.duckdb_value_int64 = nullptr;
  api.duckdb_result_error = nullptr;
  api.duckdb_free = nullptr;
  api.duckdb_library_version = nullptr;
  api.duckdb_interrupt = nullptr;
  api.duckdb_extract_statements = nullptr;
  api.duckdb_destroy_extracted = nullptr;
  api.duckdb_extract_statements_error = nullptr;
  api.duckdb_prepare = nullptr;
  api.duckdb_destroy_prepare = nullptr;
  api.duckdb_prepare_error = nullptr;
  api.duckdb_execute_prepared_streaming = nullptr;
  api.duckdb_fetch_chunk = nullptr;
  api.duckdb_destroy_data_chunk = nullptr;
  api.duckdb_data_chunk_get_size = nullptr;
  api.duckdb_data_chunk_get_vector = nullptr;
  api.duckdb_vector_get_data = nullptr;
  api.duckdb_vector_get_validity = nullptr;
}

}  // namespace

int LoadDuckDbLibrary() {
  if (G_DuckDbApi.library.load(std::memory_order_acquire)) return 1;
  std::lock_guard<std::mutex> guard(g_loadLock);
  if (G_DuckDbApi.library.load(std::memory_order_acquire)) return 1;

  void* handle = nullptr;
  std::string from;
  for (const std::string& place : SearchPlaces()) {
    if (!IsNonEmptyFile(place)) continue;
    handle = OpenEngine(place);
    if (handle) {
      from = place;
      break;
    }
  }
  if (!handle) {
    handle = dlopen(kLibraryName, kOpenFlags);
    from = kLibraryName;
  }
  if (!handle) return 0;

  if (!BindEntryPoints(handle, G_DuckDbApi)) {
    ClearEntryPoints(G_DuckDbApi);
    dlclose(handle);
    return 0;
  }
  g_loadedPath = from;
  G_DuckDbApi.library.store(handle, std::memory_order_release);
  return 1;
}

int DuckDbAvailable() {
  if (G_DuckDbApi.library.load(std::memory_order_acquire)) return 1;
  return LoadDuckDbLibrary();
}

void UnloadDuckDbLibrary() {
  DuckDbCloseSpareInstance();
  DuckDbWaitForBackgroundWork();  // a closer or a left run still runs engine code
  std::lock_guard<std::mutex> guard(g_loadLock);
  void* handle = G_DuckDbApi.library.exchange(nullptr, std::memory_order_acq_rel);
  if (!handle) return;
  ClearEntryPoints(G_DuckDbApi);
  g_loadedPath.clear();
  dlclose(handle);
}

std::string DuckDbLoadedLibraryPath() {
  std::lock_guard<std::mutex> guard(g_loadLock);
  return g_loadedPath;
}
