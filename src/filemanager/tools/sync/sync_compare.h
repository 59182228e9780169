// The folder comparison: two folder trees, each local or on an FTP session, become a plan of
// compared relative paths (sync_plan.h).
//
// A side is remote only by its session or an "ftp://" / "ftps://" path; every other path is a
// local folder. Both sides are walked at once (the right walk on a thread of its own), then
// matched by exact relative path through hash maps, so the work is linear in the number of files.
//
// Dates: a remote listing without machine facts (LIST) gives minutes in an unknown zone, so a
// remote file that has a counterpart is dated by the session's Stat (MDTM, UTC) before it is
// classified; MLSD listings are exact already. Remote-only files keep their listing dates.
//
// Case: paths match exactly. When the left side is a local folder on a file system that ignores
// case (vfat, exfat, a casefold folder; probed once per comparison), a right file whose name
// differs from an earlier one only in case could not be copied there apart from it: it becomes a
// "skip" item with a warning that no selection or delete option turns into an action.
//
// Any thread: the comparison touches no window. The sessions must not be used meanwhile.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "filemanager/tools/sync/sync_plan.h"

// 1 when both walks succeeded and the plan is filled; 0 otherwise (the plan keeps its roots and
// no items). A cancel flag, when given, is looked at between folders and dated files.
int CompareFolders(const std::string& left, const std::string& right, FtpSession* leftFs, FtpSession* rightFs,
                   SyncPlan& plan, bool deleteOption, const std::atomic<bool>* cancel = nullptr);

// Whether a side is remote (its session, or an FTP URL).
bool SyncSideIsRemote(const std::string& path, const FtpSession* fs);
// Whether names differing only in letter case name one file in the local folder `path`.
bool SyncFolderIgnoresCase(const std::string& path);

// Tests: answers the case probe in place of the file system (-1 leaves it to the file system).
inline std::function<int(const std::string& path)> G_SyncCaseProbeForTest;
