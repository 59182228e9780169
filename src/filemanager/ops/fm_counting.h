// Counting the work of an operation before the first item is touched: files (folders are not
// items) and their bytes. Links and special files (FIFOs, sockets, devices) are never followed
// nor counted: the walks skip them.
#pragma once

#include <cstdint>
#include <string>

struct FtpSession;

// Adds the files and bytes at or below a local path. A path that does not exist, a link, or a
// folder that cannot be listed adds nothing.
void FM_CountLocalTree(const std::string& path, int64_t& items, int64_t& bytes);
// The same through an FTP session (its stat and listing); a path it cannot find adds nothing.
void FM_CountRemoteTree(FtpSession* fs, const std::string& path, int64_t& items, int64_t& bytes);
// The entries a delete of `path` removes one by one (everything but folders, links and special
// files included): the progress total of a delete.
int64_t FmCountDeleteEntries(const std::string& path);
