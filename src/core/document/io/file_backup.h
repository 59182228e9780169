// Backup copies of SQLite database files, made before destructive changes.
//
// The copy is taken with SQLite's online backup API from a read transaction of its own, so it is
// one consistent state of the database, whatever other connections read or commit meanwhile, and
// it holds the committed changes still in the write-ahead log. It goes to backup + ".tmp", must
// pass "PRAGMA quick_check", is flushed to disk, and only then moves onto the backup path, so an
// older backup of the same name is replaced only by a whole, sound one.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct sqlite3;

namespace Document_Core {

// Progress of a backup of a large file: non-zero to go on, 0 to stop.
using BackupProgress = int (*)(int64_t percent, int64_t copied, int64_t total, void* data);

// 1 when `backup` holds a complete copy of `source`; else 0 with the reason in the last
// file-operation error (SQLite's own text where the library failed). `db` (the open connection
// of the source, or null) is checkpointed in TRUNCATE mode first; without one, a non-empty
// source + "-wal" is checkpointed through the connection that takes the copy. A checkpoint that
// readers or writers hold back is no failure: the copy reads the log as well. A set cancel flag
// or a progress answer of 0 stops the copy.
int BackupFileWithWal(const std::string& source, const std::string& backup, sqlite3* db,
                      const std::atomic<int64_t>* cancel, BackupProgress progress, void* progressData);

// The same copy without any checkpoint, for a caller that holds the source's write lock in a
// transaction of its own (a checkpoint would wait for that lock): the copy holds exactly what
// was committed before that transaction, log included, and can be taken on another thread while
// the transaction runs. SetLastFileOpError is called from the thread that runs it.
int BackupCommittedState(const std::string& source, const std::string& backup, const std::atomic<int64_t>* cancel);

// The name to hand SQLite for a file path: a relative path that begins with "file:" would be
// read as a URI naming another file, so it goes as "./file:…".
std::string SqliteFileName(const std::string& path);

// Bytes copied per step (rounded to whole pages, at least one) and the size from which progress
// is reported; tests make them small.
inline int64_t G_BackupChunkBytes = 1048576;
inline int64_t G_BackupProgressMinBytes = 104857600;

}  // namespace Document_Core
