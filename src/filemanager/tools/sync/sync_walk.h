// The two walks of a folder comparison: every file below a local folder, or below a folder of an
// FTP session, with its path relative to the root, its size and its date.
//
// Folders give no entry of their own. Only a root that cannot be listed fails a walk; a subfolder
// that cannot be listed simply adds nothing. Linked folders are never entered (a link back to an
// ancestor would repeat the walk without end), on either side; a local link to a file counts as
// that file, and special files (pipes, sockets, devices) are left out. Within each folder the
// files come first, then the subfolders, each in dictionary order (case ignored, lower case first
// among names differing only in case), so a walk's order does not depend on the file system.
//
// A cancel flag, when given, is looked at before each folder; a cancelled walk fails.
// Any thread; a session is used by one walk at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct FtpSession;

struct SyncWalkEntry {
  std::string RelPath;    // NormalizeSyncRelPath form
  int64_t Size = 0;
  int64_t Modified = 0;   // calendar date value (FmEntry::Modified)
};

// 1 or 0; both empty the list first.
int SyncWalkLocal(const std::string& root, std::vector<SyncWalkEntry>& entries,
                  const std::atomic<bool>* cancel = nullptr);
int SyncWalkRemote(FtpSession* session, const std::string& root, std::vector<SyncWalkEntry>& entries,
                   const std::atomic<bool>* cancel = nullptr);
