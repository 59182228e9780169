// Opening and closing a DB Builder database with its safety checks.
//
// OpenDbbDatabase checks, in order: the path, that the file exists, network storage, a lock
// marker of another running copy, that the file is an SQLite database at all, and that its
// schema version is not newer than this program's; then it sets the pragmas DB Builder relies
// on (WAL, synchronous NORMAL, foreign keys, a 5 s busy timeout) and leaves its own lock marker.
// A file this user may not write (no write bit, another user's, immutable, on a read-only mount)
// opens read-only with a warning, and nothing is written to it or beside it: no lock marker, and
// no -wal or -shm of this user beside another's file. CloseDbbDatabase stops and waits for the connection's
// found-set counts, folds the WAL back, closes the connection and removes this process's marker.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace Dbb {

inline constexpr int64_t kDbbSchemaVersion = 3;
inline constexpr int kDbbSortThreads = 4;  // helper threads of SQLite's sorter on a database's connection

enum DbbOpenResult : int {
  DbbOpen_Ok = 0,
  DbbOpen_CannotOpen = 1,
  DbbOpen_NetworkStorage = 2,
  DbbOpen_HeldElsewhere = 3,
  DbbOpen_NotFound = 4,
  DbbOpen_NewerVersion = 5,
};

enum DbbOpenOptions : int {
  DbbOpenOpt_ReadOnlyWhenHeld = 1,    // another live copy holds it: open read-only instead
  DbbOpenOpt_IgnoreMarker = 2,        // ignore a live marker, and allow network storage
  DbbOpenOpt_AllowNetwork = 4,
};

// outDb null: a probe (opened, checked, closed again). outMessage receives the failure's text,
// or a warning on success (network storage allowed by an option, a write-protected file).
int OpenDbbDatabase(const std::u16string& path, bool readOnly, sqlite3** outDb, int options,
                    std::u16string* outMessage);
void CloseDbbDatabase(sqlite3* db, const std::u16string& path);

std::u16string DBB_Open_GetLastError();
void DBB_Open_SetLastError(const std::u16string& text);

// No write bit in the file's mode (what root is refused too).
bool IsWriteProtectedFile(const std::u16string& path);
// A regular file (or a link to one) exists at path.
bool IsExistingFile(const std::u16string& path);

}  // namespace Dbb
