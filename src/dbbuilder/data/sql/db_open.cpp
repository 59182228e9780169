// Opening and closing a DB Builder database (see db_open.h).
#include "dbbuilder/data/sql/db_open.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/last_error_text.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_workers.h"
#include "dbbuilder/data/sql/lock_marker.h"
#include "dbbuilder/data/sql/network_storage.h"

namespace Dbb {

namespace {

LastErrorText g_lastError;

void AddMessage(std::u16string* outMessage, const std::u16string& text) {
  if (!outMessage) return;
  if (!outMessage->empty()) *outMessage += u"\n";
  *outMessage += text;
}

int Fail(int code, const std::u16string& message, sqlite3** outDb, std::u16string* outMessage) {
  DBB_Open_SetLastError(message);
  if (outMessage) *outMessage = message;
  if (outDb) *outDb = nullptr;
  return code;
}

const char16_t kNetworkWarning[] =
    u"Database is on network storage. SQLite over SMB/NFS has unreliable locking and WAL mode does not function "
    u"reliably.";
const char16_t kWriteProtected[] = u"The database file is write-protected, so it was opened read-only.";

const char16_t kWalOfAnother[] =
    u"The database file is write-protected, and its write-ahead log holds changes that only a user who may write "
    u"the file can fold in. Open it once as that user, or copy it together with its -wal file.";

bool ExistsBeside(const std::u16string& path, const char16_t* suffix) {
  struct stat st {};
  return lstat(Utf16ToUtf8(path + suffix).c_str(), &st) == 0;
}

// Whether this process may write the file: it has a write bit (a file nobody may write is
// left alone by root too), the mode lets the effective user write, and neither an immutable flag
// nor a read-only mount refuses it (both refuse root as well).
bool MayWriteFile(const std::u16string& path, const struct stat& st) {
  return (st.st_mode & 0222) != 0 && faccessat(AT_FDCWD, Utf16ToUtf8(path).c_str(), W_OK, AT_EACCESS) == 0;
}

// A -wal shorter than its 32-byte header holds no frames: everything is in the main file.
bool WalHoldsFrames(const std::u16string& path) {
  struct stat st {};
  return lstat(Utf16ToUtf8(path + u"-wal").c_str(), &st) == 0 && st.st_size >= 32;
}

// The library makes a -shm and a -wal beside a WAL file it reads when they are missing, as the
// user who reads it: a read-only look leaves them behind, and where they belong to someone else
// the owner cannot write the file again. A read-only look is therefore opened immutable (all of
// the file is in the main file) when neither is there, and, by a user who may not write the
// file, when one is missing and the WAL holds no frames. With both there the ordinary read-only
// open makes nothing. Null for every other file (opened the ordinary way).
sqlite3* OpenImmutableWhenAlone(const std::u16string& path, bool lookOnly, bool mayWrite) {
  if (!lookOnly || ExistsBeside(path, u"-journal")) return nullptr;
  const bool wal = ExistsBeside(path, u"-wal"), shm = ExistsBeside(path, u"-shm");
  if (wal && shm) return nullptr;
  if ((wal || shm) && (mayWrite || WalHoldsFrames(path))) return nullptr;
  sqlite3* db = nullptr;
  unsigned char head[20] = {};
  if (DbOpenImmutable(path, &db) == SQLITE_OK && DbReadMainFileHead(db, head, int(sizeof head)) &&
      std::memcmp(head, "SQLite format 3", 16) == 0 && head[18] == 2 && head[19] == 2)
    return db;
  DbClose(db);
  return nullptr;
}

// The frames of a WAL can only be read through its -shm; without one, reading would make it.
bool NeedsSideFileToRead(const std::u16string& path, bool mayWrite) {
  return !mayWrite && WalHoldsFrames(path) && !ExistsBeside(path, u"-shm");
}

}  // namespace

std::u16string DBB_Open_GetLastError() { return g_lastError.Get(); }

void DBB_Open_SetLastError(const std::u16string& text) {
  g_lastError.Set(text);
}

bool IsWriteProtectedFile(const std::u16string& path) {
  struct stat st {};
  return stat(Utf16ToUtf8(path).c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

bool IsExistingFile(const std::u16string& path) {
  struct stat st {};
  return stat(Utf16ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int OpenDbbDatabase(const std::u16string& path, bool readOnly, sqlite3** outDb, int options,
                    std::u16string* outMessage) {
  DBB_Open_SetLastError(u"");
  if (outDb) *outDb = nullptr;
  if (outMessage) outMessage->clear();
  if (path.empty()) return Fail(DbbOpen_NotFound, u"Database path cannot be empty", outDb, outMessage);
  struct stat st {};
  if (stat(Utf16ToUtf8(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode))
    return Fail(DbbOpen_NotFound, u"Database file not found: " + path, outDb, outMessage);

  if (IsNetworkStoragePath(path)) {
    AddMessage(outMessage, kNetworkWarning);
    if (!(options & (DbbOpenOpt_AllowNetwork | DbbOpenOpt_IgnoreMarker))) return DbbOpen_NetworkStorage;
  }

  // A file this user may not write (its mode, another owner, an immutable flag, a read-only
  // mount) is opened read-only from the start, and nothing is written beside it either (not
  // even the removal of a stale marker).
  const bool mayWrite = MayWriteFile(path, st);
  const bool writeProtected = !readOnly && !mayWrite;
  if (writeProtected) readOnly = true;
  // A probe answers what an open would, but reads only: no journal mode, no marker, no removal.
  const bool probe = !outDb;

  LockMarkerInfo marker;
  bool stale = false;
  if (ReadDbLockMarkerInfo(path, &stale, &marker)) {
    if (!stale && !readOnly && !(options & DbbOpenOpt_IgnoreMarker)) {
      if (options & DbbOpenOpt_ReadOnlyWhenHeld) {
        readOnly = true;
      } else {
        return Fail(DbbOpen_HeldElsewhere,
                    u"Database appears to be open elsewhere (Host: " + marker.host + u", PID: " +
                        FormatIntU16(marker.pid) + u", Time: " + marker.timestamp + u")",
                    outDb, outMessage);
      }
    } else if (stale && !writeProtected && !probe) {
      DeleteDbLockMarker(path);
    }
  }

  sqlite3* db = OpenImmutableWhenAlone(path, readOnly || probe, mayWrite);
  if (!db && NeedsSideFileToRead(path, mayWrite)) return Fail(DbbOpen_CannotOpen, kWalOfAnother, outDb, outMessage);
  if (!db && DbOpen(path, readOnly || probe, &db) != SQLITE_OK) {
    const std::u16string message = u"Failed to open SQLite database: " + DbErrorMessage(db);
    DbClose(db);
    return Fail(DbbOpen_CannotOpen, message, outDb, outMessage);
  }
  // The library opens lazily: a file that is not a database (or is damaged) shows here, on the
  // first read of its header and of its schema, before anything is written to it or beside it.
  int rc = SQLITE_OK;
  const int64_t version = DbQueryInt(db, u"PRAGMA user_version;", 0, &rc);
  if (rc == SQLITE_OK) DbQueryInt(db, u"SELECT count(*) FROM sqlite_master;", 0, &rc);
  if (rc != SQLITE_OK) {
    const std::u16string message = u"Failed to open SQLite database: " + DbErrorMessage(db);
    DbClose(db);
    return Fail(DbbOpen_CannotOpen, message, outDb, outMessage);
  }
  if (version > kDbbSchemaVersion) {
    DbClose(db);
    return Fail(DbbOpen_NewerVersion,
                u"This database was created by a newer version (version " + FormatIntU16(version) + u" > " +
                    FormatIntU16(kDbbSchemaVersion) + u"). Opening read-write is refused.",
                outDb, outMessage);
  }
  // The library falls back to read-only by itself when it may not write the file.
  const bool fellBack = !readOnly && !probe && DbIsReadOnly(db, u"main");
  if (fellBack) readOnly = true;
  if (writeProtected || fellBack) AddMessage(outMessage, kWriteProtected);

  if (probe) {
    DbClose(db);
    return DbbOpen_Ok;
  }
  if (!readOnly) {
    DbExec(db, u"PRAGMA journal_mode = WAL;");
    DbExec(db, u"PRAGMA synchronous = NORMAL;");
  }
  DbExec(db, u"PRAGMA foreign_keys = ON;");
  // A sort bigger than the cache (a header click on a column no index serves, an index made)
  // sorts and writes its runs on the sorter's helper threads while the next rows are read.
  sqlite3_limit(db, SQLITE_LIMIT_WORKER_THREADS, kDbbSortThreads);
  DbBusyTimeout(db, 5000);
  const bool markerWritten = !readOnly && WriteDbLockMarker(path);

  if (outDb) {
    *outDb = db;
    return DbbOpen_Ok;
  }
  CloseDbbDatabase(db, markerWritten ? path : std::u16string());
  return DbbOpen_Ok;
}

void CloseDbbDatabase(sqlite3* db, const std::u16string& path) {
  if (db) {
    DbRetireConnection(db);  // the found-set counts stop and end first
    DbWalCheckpoint(db, SQLITE_CHECKPOINT_TRUNCATE);
    DbClose(db);
  }
  if (!path.empty()) DeleteOwnDbLockMarker(path);
}

}  // namespace Dbb
