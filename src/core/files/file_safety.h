// The file-safety steps every writer uses to put a new version of a file in place: a ".bak" copy,
// flushing to disk, replacing a file with a prepared temp file, and putting a ".bak" back.
//
// Replacing is always rename-based (platform/os/files/file_replace.h): a temp beside the target with the
// target's mode (and owner where allowed), fsync, rename, fsync of the folder; a symlinked target
// is replaced where the link points. There is no delete-then-rename fallback.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/files/file_replace.h"

namespace Document_Core {

// The path followed by ".bak".
std::string BackupPath(const std::string& path);
// 1 when path + ".bak" now holds a whole copy of the file. The copy goes to a temp and is renamed
// over the old ".bak", so the old backup stays until the new one is complete. 0 for an empty
// path, a missing file or a failed copy (the caller must then not replace the file).
int MakeBackup(const std::string& path);
// The backup a save makes: a whole copy to "<path>.bak.next", then an existing ".bak" moves to
// ".bak.prev" and the copy becomes ".bak". 1 when done (also when the file does not exist: there
// is nothing to keep); 0 when the copy or a rename failed, with ".bak" and ".bak.prev" as they were.
int MakeRotatedBackup(const std::string& path);
// fsync of an open descriptor; 1 when the system confirmed the data is on disk.
int FlushFile(int fileHandle);
// Moves the written file `tempPath` over `targetPath` (retrying a few times on transient errors).
// `last`, when given, receives the last attempt's result (its sentence, and whether the new file
// is in place though the folder flush failed).
int AtomicReplaceFile(const std::string& tempPath, const std::string& targetPath,
                      Platform_Files::ReplaceResult* last = nullptr);
// Removes what a killed save of `path` left beside it: this user's regular files named
// ".<name>.saving.tmp" (".saving.tmp.<n>"), "<name>.bak.next", "<name>.bak.tmp.<pid>.<n>" and
// "<name>.bak.next.tmp.<pid>.<n>" that no running save holds locked (every writer holds an
// exclusive advisory lock on its temp while it writes). Answers how many were removed.
int RemoveSaveLeftovers(const std::string& path);
// Takes the exclusive advisory lock that marks `fd` as a temp being written; 1 when held.
int LockTempBeingWritten(int fd);

// Puts path + ".bak" back over the file; 1 when it worked.
int RestoreBackup(const std::string& path);
int RestoreBackups(const std::vector<std::string>& paths);
// Appends "hh:mm:ss | text" to the trace file "tab_debug.log" in the state folder, only while
// tracing is asked for: the environment variable QUORVEX_TAB_DEBUG set to anything but "" or "0".
void TabDebugLog(const std::string& text);
// Whether TabDebugLog writes: -1 reads the environment at the next call (tests set 0 or 1).
inline int G_TabDebugTrace = -1;

// Retry count and wait (ms) of AtomicReplaceFile; tests shorten the wait.
inline int G_ReplaceAttempts = 5;
inline int G_ReplaceRetryWaitMs = 5;

}  // namespace Document_Core
