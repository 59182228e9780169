// libcurl, loaded at run time: the one loader of the program (FTP in the file manager, the HTTP
// client of the editor). The program never links libcurl; it looks for "libcurl.so.4" once per
// process, loads it, resolves the entry points it calls into CurlApi and calls curl_global_init
// right after loading. Without the library everything else works and only the network features
// are unavailable; callers test Curl_IsLoaded and show Curl_LoadError's sentence.
//
// Where it is looked for, in order: the executable's folder, its third_party/curl/ and
// ../third_party/curl/, then the system's library folders (the folder the C library was loaded
// from, then the usual ones). Never the current folder, never a bare name the dynamic loader would
// search with LD_LIBRARY_PATH: a candidate is an absolute path, present when it is a file of at
// least one byte (a zero-byte file, a folder or nothing at all is skipped).
//
// States: not tried -> loaded | not found | failed to load | incomplete exports. The first call
// of Curl_IsLoaded / Curl_LoadError / Curl_EnsureLoaded decides, once (thread-safe); a failed load
// is not tried again in this process, and a loaded library is never unloaded.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The entry points the program calls, each resolved by its exported name; a library lacking any
// one of them is refused.
struct CurlApi {
  char* (*curl_version)(void) = nullptr;
  CURLcode (*curl_global_init)(long flags) = nullptr;
  CURL* (*curl_easy_init)(void) = nullptr;
  CURLcode (*curl_easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*curl_easy_perform)(CURL*) = nullptr;
  void (*curl_easy_cleanup)(CURL*) = nullptr;
  void (*curl_easy_reset)(CURL*) = nullptr;
  const char* (*curl_easy_strerror)(CURLcode) = nullptr;
  CURLcode (*curl_easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  struct curl_slist* (*curl_slist_append)(struct curl_slist*, const char*) = nullptr;
  void (*curl_slist_free_all)(struct curl_slist*) = nullptr;
  CURLM* (*curl_multi_init)(void) = nullptr;
  CURLMcode (*curl_multi_cleanup)(CURLM*) = nullptr;
  CURLMcode (*curl_multi_add_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*curl_multi_remove_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*curl_multi_perform)(CURLM*, int* running) = nullptr;
  CURLMcode (*curl_multi_poll)(CURLM*, struct curl_waitfd* extra, unsigned int count, int timeoutMs, int* ready) = nullptr;
  CURLMsg* (*curl_multi_info_read)(CURLM*, int* left) = nullptr;
};

enum class CurlLoadState { NotTried, Loaded, NotFound, LoadFailed, IncompleteExports };

// 1 when the library is loaded and CurlApi may be called (loads it first when not tried yet).
int Curl_IsLoaded();
// Why `feature` is unavailable: "<feature> unavailable (libcurl.so.4 not found)", "Failed to
// load <path>", "Incomplete symbol exports in <path>"; "" once loaded.
std::string Curl_LoadError(std::string_view feature = "FTP support");
// Loads the library when no load was tried yet in this process; otherwise nothing.
void Curl_EnsureLoaded();
// The resolved entry points; null unless loaded.
const CurlApi* Curl_Api();
CurlLoadState Curl_State();

// The candidate paths, in search order.
std::vector<std::string> Curl_LibraryCandidates();
// The first present candidate, or "".
std::string Curl_FindLibrary(const std::vector<std::string>& candidates);

// One load from the given candidates, without touching the process-wide state (the process-wide
// load runs it once on Curl_LibraryCandidates()). A loaded library stays loaded.
struct CurlLoadResult {
  CurlLoadState state = CurlLoadState::NotTried;
  std::string path;  // the candidate loaded or refused
  CurlApi api;
};
CurlLoadResult Curl_LoadFrom(const std::vector<std::string>& candidates, bool callGlobalInit);

// Tests: forget the process-wide state and search these candidates next time (none: the usual
// ones again); the number of searches made so far.
void Curl_ResetForTest(std::vector<std::string> candidates);
int64_t Curl_SearchCountForTest();
