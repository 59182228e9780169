// Backup copies of SQLite database files, made before destructive changes.
//
// The write-ahead log is folded into the main file first, so the copy of the main file alone
// holds every committed change. The copy goes to backup + ".tmp" and is moved onto the backup
// path only when complete, so an older backup of the same name is replaced only by a whole one.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct sqlite3;

namespace Document_Core {

// Progress of a backup of a large file: non-zero to go on, 0 to stop.
using BackupProgress = int (*)(int64_t percent, int64_t copied, int64_t total, void* data);

// 1 when `backup` holds a complete copy of `source`; else 0 with the reason in the last
// file-operation error. `db` (the open connection of the source, or null) is checkpointed in
// TRUNCATE mode first; without one, a non-empty source + "-wal" is checkpointed through a
// connection opened for the moment. A set cancel flag or a progress answer of 0 stops the copy.
int BackupFileWithWal(const std::string& source, const std::string& backup, sqlite3* db,
                      const std::atomic<int64_t>* cancel, BackupProgress progress, void* progressData);

// The database calls a backup needs. The SQLite access layer of DB Builder fills them when it
// is loaded; a program without it has no connection to pass and no database to back up.
struct BackupDatabaseHooks {
  int (*checkpointConnection)(sqlite3* db) = nullptr;         // TRUNCATE checkpoint
  void (*checkpointFile)(const std::string& path) = nullptr;  // open, TRUNCATE checkpoint, close
};
inline BackupDatabaseHooks G_BackupDatabaseHooks;

// Copy chunk and the size from which progress is reported; tests make them small.
inline int64_t G_BackupChunkBytes = 1048576;
inline int64_t G_BackupProgressMinBytes = 104857600;

}  // namespace Document_Core
