// The lock marker beside an open DB Builder database: path + ".lock", left by the copy of the
// program that has the file open read-write, so that a second copy refuses to write it too.
//
// File layout (UTF-8, no byte-order mark, four lines each ended by CR LF; frozen, other copies
// of the program read it):
//   HOST: <host name>          gethostname, full length
//   PID: <decimal>             the writing process
//   TIMESTAMP: <text>          local time as yyyy-mm-ddThh:ii:ssZ (the Z is decoration)
//   TIME: <decimal>            the same moment as local-clock seconds since 1970-01-01
// A marker is stale when its TIME is more than 180 s old or more than 30 s in the future, or
// when it comes from this host and its process is gone; a stale marker never blocks an open.
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

struct LockMarkerInfo {
  std::u16string host;
  int64_t pid = 0;
  std::u16string timestamp;
  int64_t time = 0;
};

std::u16string DbLockMarkerPath(const std::u16string& path);
// Creates or truncates the marker (never through a symlink); false with the last open error set.
bool WriteDbLockMarker(const std::u16string& path);
// True when a marker exists and was read; *stale tells whether it may be ignored.
bool ReadDbLockMarker(const std::u16string& path, bool* stale, std::u16string* host, int64_t* pid,
                      std::u16string* timestamp);
bool ReadDbLockMarkerInfo(const std::u16string& path, bool* stale, LockMarkerInfo* info);
void DeleteDbLockMarker(const std::u16string& path);
// Deletes the marker only when this process wrote it.
void DeleteOwnDbLockMarker(const std::u16string& path);

bool IsProcessAlive(int64_t pid);
std::u16string ThisHostName();

}  // namespace Dbb
