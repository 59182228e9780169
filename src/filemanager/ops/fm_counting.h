// Counting the work of an operation before the first item is touched: files (folders are not
// items) and their bytes. Links and special files (FIFOs, sockets, devices) are never followed
// nor counted: the walks skip them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "filemanager/panels/fm_entry.h"

struct FtpSession;

// The listings a remote count read, kept for the copy walk that follows, so that each folder of
// a tree is listed once; each is taken out when used. At most kFmListingCacheRows rows in all
// are kept (folders past that are listed again).
inline constexpr int64_t kFmListingCacheRows = 100000;
struct FmListingCache {
  std::unordered_map<std::string, std::vector<FmEntry>> folders;
  int64_t rows = 0;
  // The listing of `folder`, moved out of the cache; false when it holds none.
  bool Take(const std::string& folder, std::vector<FmEntry>& out);
};

// Adds the files and bytes at or below a local path. A path that does not exist, a link, or a
// folder that cannot be listed adds nothing.
void FM_CountLocalTree(const std::string& path, int64_t& items, int64_t& bytes);
// The same through an FTP session (its stat and listing); a path it cannot find adds nothing.
// With a cache, the listings it read are kept there; `known`, when given, is what the server
// already said of the path (it is not asked again).
void FM_CountRemoteTree(FtpSession* fs, const std::string& path, int64_t& items, int64_t& bytes,
                        FmListingCache* cache = nullptr, const FmEntry* known = nullptr);
// The entries a delete of `path` removes one by one (everything but folders, links and special
// files included): the progress total of a delete.
int64_t FmCountDeleteEntries(const std::string& path);
