// The free-space check made before writing a copy of a file.
#pragma once

#include <cstdint>
#include <string>

namespace Document_Core {

// 1 when the volume that holds `path` (a folder, or the folder of a file that may not exist yet;
// the current directory when there is none) has at least `required` bytes free for this user.
// Otherwise 0, and the last file-operation error says "Insufficient disk space: N bytes
// available, M required" or "Failed to query free disk space for " + the folder.
int CheckDiskSpace(const std::string& path, int64_t required);

// Before a bulk operation writes a snapshot of `needed` bytes to the temporary folder: 0 (with
// "Operation aborted: Insufficient disk space in Temp directory (need at least N.NN GB)." on the
// status line for 2500 ms) when less than 1.5 x needed is free; else 1, and *budget (when given)
// receives how many snapshots the undo history may keep: 30 % of the free space (at most 50 GiB)
// divided by `needed`, limited to 1..10; 2 when `needed` is 0 or the query fails.
int CheckTempDiskSpace(int64_t needed, int64_t* budget);

// The free-space query of the temporary folder (tests replace it). false when it fails.
bool QueryTempFreeBytes(int64_t& freeBytes);
inline bool (*G_TempFreeBytesQuery)(int64_t& freeBytes) = QueryTempFreeBytes;

// A status-line text shown for `milliseconds`; start-up points it at the status bar. Empty: the
// plain status text of the document roads (without the time limit).
inline void (*G_ShowTimedStatusText)(const std::u16string& text, int64_t milliseconds) = nullptr;
void ShowTimedStatusText(const std::u16string& text, int64_t milliseconds);

}  // namespace Document_Core
