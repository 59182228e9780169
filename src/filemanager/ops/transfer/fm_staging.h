// The staging folder of server-to-server copies: every byte of such a copy passes through a local
// file. One folder per process, "fm-xfer-<pid>" (0700) in the private temp folder, so two file
// manager processes never empty each other's files; a staging file is created O_EXCL 0600.
#pragma once

#include <string>

// The staging folder of this process, with a final "/".
std::string FM_StagingDir();
// Creates the staging folder when missing and deletes every file directly inside it (subfolders
// are left alone, failed deletions ignored). false when it is not a private folder of ours.
bool FM_PrepareStagingDir();
// A new empty staging file (O_EXCL, 0600): its path, or "" when none could be made.
std::string FmNewStagingFile();
