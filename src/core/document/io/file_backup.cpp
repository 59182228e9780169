// Backup copies of SQLite database files (see file_backup.h).
//
// Why not a byte copy: the main file alone is a consistent database only when nothing is in the
// write-ahead log and nobody checkpoints into it while we read. A reader of another connection
// makes the checkpoint give up, and a writer may checkpoint half-way through our copy; either
// gives a backup that SQLite calls malformed. The backup API reads pages through a connection of
// ours that holds one read transaction from the first page to the last, so it copies exactly the
// state of one commit, log included, while others go on reading and writing.
//
// Steps: checkpoint (best effort) → open the source and begin reading → free-space check →
// create backup + ".tmp" → copy page steps (cancel and progress between them) → quick_check of
// the copy → fsync → move over the backup. Every failure after the temporary file exists removes
// it (and any journal SQLite left beside it) and leaves the backup path as it was.
#include "core/document/io/file_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/document/io/disk_space.h"
#include "core/files/file_op_error.h"
#include "core/files/file_safety.h"
#include "platform/os/files/file_calls.h"

namespace Document_Core {

namespace {

int Fail(const std::string& text) {
  SetLastFileOpError(text);
  return 0;
}

bool Cancelled(const std::atomic<int64_t>* cancel) { return cancel && cancel->load() != 0; }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LibraryText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Busy and locked mean other connections are reading or writing; the copy does not need the
// log folded in, so only a real failure (I/O, corruption, misuse) stops the backup.
bool CheckpointFailed(int rc) { return rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED; }

int Checkpoint(sqlite3* db) { return sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr); }

int64_t QueryInt(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  int64_t value = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    value = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return value;
}

// The first line "PRAGMA quick_check" answers: "ok" for a sound file, else the first problem
// (or the library's text when the check could not run).
std::string QuickCheck(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  std::string answer;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &st, nullptr) == SQLITE_OK) {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(st, 0);
      answer = text ? reinterpret_cast<const char*>(text) : "";
    } else {
      answer = LibraryText(db);
    }
  } else {
    answer = LibraryText(db);
  }
  sqlite3_finalize(st);
  return answer;
}

// What one backup holds open; closing it removes an unfinished temporary file.
struct BackupRun {
  sqlite3* source = nullptr;
  sqlite3* copy = nullptr;
  sqlite3_backup* step = nullptr;
  std::string temp;
  bool tempCreated = false;
  bool moved = false;

  void CloseCopy() {
    if (step) sqlite3_backup_finish(step);
    step = nullptr;
    if (copy) sqlite3_close(copy);
    copy = nullptr;
  }
  ~BackupRun() {
    CloseCopy();
    if (source) {
      sqlite3_exec(source, "COMMIT;", nullptr, nullptr, nullptr);
      sqlite3_close(source);
    }
    if (!tempCreated) return;
    for (const char* companion : {"-journal", "-wal", "-shm"}) unlink((temp + companion).c_str());
    if (!moved) unlink(temp.c_str());
  }
};

}  // namespace

std::string SqliteFileName(const std::string& path) { return path.rfind("file:", 0) == 0 ? "./" + path : path; }

namespace {

// The copy itself; `checkpointOwn` lets the copy's own connection fold a non-empty log in first.
int CopyDatabase(const std::string& source, const std::string& backup, bool checkpointOwn,
                 const std::atomic<int64_t>* cancel, BackupProgress progress, void* progressData) {
  struct stat st {};
  if (stat(source.c_str(), &st) != 0) return Fail("Source file does not exist: " + source);
  if (!S_ISREG(st.st_mode)) return Fail("Cannot read source file size: " + source);

  BackupRun run;
  // Read-write where the file allows it, so that this connection can checkpoint as well.
  if (sqlite3_open_v2(SqliteFileName(source).c_str(), &run.source, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return Fail("Failed to open source file for reading: " + source + ": " + LibraryText(run.source));
  sqlite3_busy_timeout(run.source, 5000);
  if (checkpointOwn) {
    struct stat wal {};
    // A fresh connection has not read the header yet and would not see the log; a read first.
    if (stat((source + "-wal").c_str(), &wal) == 0 && wal.st_size > 0 &&
        sqlite3_exec(run.source, "PRAGMA schema_version;", nullptr, nullptr, nullptr) == SQLITE_OK &&
        CheckpointFailed(Checkpoint(run.source)))
      return Fail("Failed to checkpoint the write-ahead log of " + source + ": " + LibraryText(run.source));
  }
  // One read transaction for the whole copy: every page comes from the same commit.
  if (sqlite3_exec(run.source, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK)
    return Fail("Failed to open source file for reading: " + source + ": " + LibraryText(run.source));
  const int64_t pageSize = std::max<int64_t>(QueryInt(run.source, "PRAGMA page_size;"), 512);
  const int64_t size = std::max<int64_t>(QueryInt(run.source, "PRAGMA page_count;"), 0) * pageSize;

  if (!CheckDiskSpace(FolderOf(backup), size)) return 0;
  if (Cancelled(cancel)) return Fail("Backup cancelled by user");

  run.temp = backup + ".tmp";
  unlink(run.temp.c_str());
  const int created = Platform_Files::FileOpen(run.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                               st.st_mode & 0777);
  if (created < 0) return Fail("Failed to create temporary backup file: " + run.temp);
  close(created);
  run.tempCreated = true;
  // No journal beside the copy: it is a scratch file until it is whole and checked; it is synced
  // below, once, instead of at every step.
  if (sqlite3_open_v2(SqliteFileName(run.temp).c_str(), &run.copy, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(run.copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr) != SQLITE_OK)
    return Fail("Failed to create temporary backup file: " + run.temp + ": " + LibraryText(run.copy));

  run.step = sqlite3_backup_init(run.copy, "main", run.source, "main");
  if (!run.step) return Fail("Incomplete file copy during backup: " + LibraryText(run.copy));
  const int pagesPerStep = int(std::clamp<int64_t>(G_BackupChunkBytes / pageSize, 1, 1 << 20));
  for (;;) {
    if (Cancelled(cancel)) return Fail("Backup cancelled by user or progress callback");
    const int rc = sqlite3_backup_step(run.step, pagesPerStep);
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
      return Fail("Incomplete file copy during backup: " + LibraryText(run.copy));
    const int64_t total = int64_t(sqlite3_backup_pagecount(run.step)) * pageSize;
    const int64_t copied = total - int64_t(sqlite3_backup_remaining(run.step)) * pageSize;
    if (progress && total >= G_BackupProgressMinBytes &&
        progress(total > 0 ? copied * 100 / total : 100, copied, total, progressData) == 0)
      return Fail("Backup cancelled by user or progress callback");
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_OK) sqlite3_sleep(5);  // a lock of the copy's own file: try again shortly
  }
  const int finished = sqlite3_backup_finish(run.step);
  run.step = nullptr;
  if (finished != SQLITE_OK) return Fail("Incomplete file copy during backup: " + LibraryText(run.copy));

  const std::string check = QuickCheck(run.copy);
  if (check != "ok") return Fail("The backup copy of " + source + " failed its check: " + check);
  if (sqlite3_close(run.copy) != SQLITE_OK) return Fail("Incomplete file copy during backup: " + LibraryText(run.copy));
  run.copy = nullptr;

  const int fd = open(run.temp.c_str(), O_RDONLY | O_CLOEXEC);
  const bool flushed = fd >= 0 && FlushFile(fd) == 1;
  if (fd >= 0) close(fd);
  if (!flushed) return Fail("Incomplete file copy during backup: the copy could not be flushed to disk");
  if (!AtomicReplaceFile(run.temp, backup)) return Fail("Failed to atomically replace backup target: " + backup);
  run.moved = true;
  return 1;
}

}  // namespace

int BackupFileWithWal(const std::string& source, const std::string& backup, sqlite3* db,
                      const std::atomic<int64_t>* cancel, BackupProgress progress, void* progressData) {
  SetLastFileOpError("");
  if (source.empty() || backup.empty()) return Fail("Source or backup path is empty");
  struct stat st {};
  if (stat(source.c_str(), &st) != 0) return Fail("Source file does not exist: " + source);
  // Fold the write-ahead log into the main file, through the caller's connection when given.
  if (db && CheckpointFailed(Checkpoint(db)))
    return Fail("Failed to checkpoint the write-ahead log of " + source + ": " + LibraryText(db));
  return CopyDatabase(source, backup, !db, cancel, progress, progressData);
}

int BackupCommittedState(const std::string& source, const std::string& backup, const std::atomic<int64_t>* cancel) {
  SetLastFileOpError("");
  if (source.empty() || backup.empty()) return Fail("Source or backup path is empty");
  return CopyDatabase(source, backup, false, cancel, nullptr, nullptr);
}

}  // namespace Document_Core
