// The SQLite access layer (see db_access.h).
#include "dbbuilder/data/sql/db_access.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>

#include "core/document/io/file_backup.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/sql/contains_function.h"
#include "dbbuilder/data/sql/db_workers.h"

namespace Dbb {

namespace {

// Incremented on the thread that commits; relaxed is enough for a "did anything change" check.
std::atomic<uint64_t> g_commitCount{0};

std::string U8(std::u16string_view text) { return Utf16ToUtf8(text); }

std::u16string FromU8(const char* text) { return text ? Utf8ToUtf16(text) : std::u16string(); }

// The byte count, not a terminator, ends the text, so a NUL stored inside it survives. A null
// pointer, which the library gives for SQL NULL, becomes "".
std::u16string FromU8(const unsigned char* text, int bytes) {
  return text ? Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(text), size_t(bytes))) : std::u16string();
}

}  // namespace

// The handle goes out even when the open fails, because the library usually makes one anyway to
// carry the error. OpenDbbDatabase reads DbErrorMessage from it and then closes it, so a caller
// owes DbClose after a failure too.
int DbOpen(std::u16string_view path, bool readOnly, sqlite3** outDb) {
  sqlite3* db = nullptr;
  // Without readOnly a missing file is created, so a caller that wants only existing files has to
  // look first, as OpenDbbDatabase does with stat.
  const int flags =
      (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_FULLMUTEX;
  const int rc = sqlite3_open_v2(Document_Core::SqliteFileName(U8(path)).c_str(), &db, flags, nullptr);
  if (rc == SQLITE_OK) RegisterContainsFunction(db);
  if (outDb) *outDb = db;
  return rc;
}

int DbOpenImmutable(std::u16string_view path, sqlite3** outDb) {
  // A URI, so every character that means something in one is escaped.
  std::string uri = "file:";
  // The byte must be unsigned: a signed one from 0x80 up would be negative, pass the c < 0x21 test
  // and index hex below its start. As it is, UTF-8 bytes of non-ASCII letters go through
  // unchanged, while '#' (0x23) becomes hex[2] and hex[3], "%23", and a space "%20".
  for (unsigned char c : U8(path)) {
    if (c == '%' || c == '?' || c == '#' || c < 0x21 || c == 0x7F) {
      static const char hex[] = "0123456789ABCDEF";
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    } else {
      uri += char(c);
    }
  }
  // Added after the escaping, so this '?' is the only bare one in the URI and no part of the path
  // can be read as a parameter.
  uri += "?mode=ro&immutable=1";
  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc == SQLITE_OK) RegisterContainsFunction(db);
  if (outDb) *outDb = db;
  return rc;
}

// Null is fine, so failure paths can call this without a check. With statements still not
// finalized, sqlite3_close_v2 succeeds and the connection lives on until the last of them is
// finalized.
int DbClose(sqlite3* db) {
  if (!db) return SQLITE_OK;
  DbRetireConnection(db);  // no worker thread may still be inside a statement of it
  return sqlite3_close_v2(db);
}

// Runs every statement in the text, up to the first that fails, and drops any rows. DbExecSingle
// is the one that refuses a second statement.
int DbExec(sqlite3* db, std::u16string_view sql) {
  return db ? sqlite3_exec(db, U8(sql).c_str(), nullptr, nullptr, nullptr) : SQLITE_MISUSE;
}

// Compiles only the first statement and ignores what follows it. Text of nothing but blanks or
// comments gives SQLITE_OK with a null statement, on which DbStep then answers SQLITE_MISUSE.
int DbPrepare(sqlite3* db, std::u16string_view sql, sqlite3_stmt** outStmt) {
  if (!db || !outStmt) return SQLITE_MISUSE;
  *outStmt = nullptr;
  // The length with its terminator: the library then neither measures nor copies the text.
  const std::string bytes = U8(sql);
  return sqlite3_prepare_v2(db, bytes.c_str(), int(bytes.size() + 1), outStmt, nullptr);
}

int DbStep(sqlite3_stmt* stmt) { return stmt ? sqlite3_step(stmt) : SQLITE_MISUSE; }

int DbFinalize(sqlite3_stmt* stmt) { return stmt ? sqlite3_finalize(stmt) : SQLITE_OK; }

// The code returned is the library's: after a failed step it repeats that step's error, so a
// nonzero answer does not mean that the reset itself failed.
int DbReset(sqlite3_stmt* stmt) {
  if (!stmt) return SQLITE_MISUSE;
  sqlite3_clear_bindings(stmt);
  return sqlite3_reset(stmt);
}

int DbClearBindings(sqlite3_stmt* stmt) { return stmt ? sqlite3_clear_bindings(stmt) : SQLITE_MISUSE; }

int DbBindInt(sqlite3_stmt* stmt, int index, int64_t value) {
  return stmt ? sqlite3_bind_int64(stmt, index, value) : SQLITE_MISUSE;
}

int DbBindDouble(sqlite3_stmt* stmt, int index, double value) {
  return stmt ? sqlite3_bind_double(stmt, index, value) : SQLITE_MISUSE;
}

int DbBindText(sqlite3_stmt* stmt, int index, std::u16string_view text) {
  if (!stmt) return SQLITE_MISUSE;
  // This buffer ends with the call, so the library cannot be left pointing at it. c_str() is never
  // null, which makes an empty view bind as '' and not as NULL.
  const std::string bytes = U8(text);
  // The byte count keeps a NUL inside the text; SQLITE_TRANSIENT makes the library copy it.
  return sqlite3_bind_text(stmt, index, bytes.c_str(), int(bytes.size()), SQLITE_TRANSIENT);
}

int DbBindBlob(sqlite3_stmt* stmt, int index, const void* data, int64_t bytes) {
  if (!stmt) return SQLITE_MISUSE;
  // The library binds NULL for a null pointer, so "" stands in for it and null data with 0 bytes
  // becomes an empty blob. A negative size counts as 0.
  return sqlite3_bind_blob64(stmt, index, data ? data : "", sqlite3_uint64(bytes < 0 ? 0 : bytes), SQLITE_TRANSIENT);
}

int DbBindNull(sqlite3_stmt* stmt, int index) { return stmt ? sqlite3_bind_null(stmt, index) : SQLITE_MISUSE; }

int DbBindValue(sqlite3_stmt* stmt, int index, const sqlite3_value* value) {
  if (!stmt) return SQLITE_MISUSE;
  return value ? sqlite3_bind_value(stmt, index, value) : sqlite3_bind_null(stmt, index);
}

// All of the text is compiled before anything is run: in "DELETE FROM t; DROP TABLE t" the tail
// compiles to a statement, so the call is refused with no row deleted. On success *message is left
// as it was.
int DbExecSingle(sqlite3* db, std::u16string_view sql, std::u16string* message) {
  if (!db) {
    if (message) *message = u"Invalid database handle";
    return SQLITE_MISUSE;
  }
  // Held from the first compile to the reading of the error text, because another thread using the
  // same connection could otherwise replace that text in between. The mutex is recursive, so the
  // library calls below can take it again.
  sqlite3_mutex* mutex = sqlite3_db_mutex(db);
  sqlite3_mutex_enter(mutex);
  const std::string bytes = U8(sql);
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, bytes.c_str(), int(bytes.size()), &stmt, &tail);
  if (rc == SQLITE_OK && !stmt) rc = SQLITE_MISUSE;  // nothing but blanks or comments
  // Whatever follows must prepare to nothing: blanks, comments and semicolons.
  for (const char* rest = tail; rc == SQLITE_OK && rest && *rest;) {
    sqlite3_stmt* next = nullptr;
    const char* after = nullptr;
    const int nextRc = sqlite3_prepare_v2(db, rest, -1, &next, &after);
    // A tail that does not compile is refused with the same message as a second statement. That
    // covers "CREATE TABLE a(x); INSERT INTO a VALUES(1)", whose second part fails to compile
    // because the table is not there yet.
    if (nextRc != SQLITE_OK || next) {
      sqlite3_finalize(next);
      sqlite3_finalize(stmt);
      sqlite3_mutex_leave(mutex);
      if (message) *message = u"The statement holds more than one SQL statement.";
      return SQLITE_MISUSE;
    }
    // A compile that consumed nothing would otherwise repeat forever on the same text.
    if (after == rest) break;
    rest = after;
  }
  if (rc == SQLITE_OK) {
    // Rows are dropped, but the stepping has to go on to SQLITE_DONE: a statement that returns
    // rows may not have finished its work at the first one.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  // Must come before the finalize and the mutex release, as both can change the connection's error
  // text. A null statement with SQLITE_MISUSE is the case set above for text without any
  // statement, for which the library has no message.
  if (rc != SQLITE_OK && message) *message = rc == SQLITE_MISUSE && !stmt ? u"The statement is empty." : FromU8(sqlite3_errmsg(db));
  sqlite3_finalize(stmt);
  sqlite3_mutex_leave(mutex);
  return rc;
}

bool DbInTransaction(sqlite3* db) { return db && sqlite3_get_autocommit(db) == 0; }

int DbColumnCount(sqlite3_stmt* stmt) { return stmt ? sqlite3_column_count(stmt) : 0; }

std::u16string DbColumnName(sqlite3_stmt* stmt, int column) {
  return stmt ? FromU8(sqlite3_column_name(stmt, column)) : std::u16string();
}

// Ask for the type before reading the value: once a read has converted the cell, the library no
// longer defines this answer.
int DbColumnType(sqlite3_stmt* stmt, int column) { return stmt ? sqlite3_column_type(stmt, column) : SQLITE_NULL; }

int64_t DbColumnInt(sqlite3_stmt* stmt, int column) { return stmt ? sqlite3_column_int64(stmt, column) : 0; }

double DbColumnDouble(sqlite3_stmt* stmt, int column) { return stmt ? sqlite3_column_double(stmt, column) : 0.0; }

std::u16string DbColumnText(sqlite3_stmt* stmt, int column) {
  if (!stmt) return std::u16string();
  const unsigned char* text = sqlite3_column_text(stmt, column);
  // The order matters: sqlite3_column_text converts the cell to UTF-8 first, and the count is then
  // the length of that UTF-8 form. DbValueText keeps the same order.
  return FromU8(text, sqlite3_column_bytes(stmt, column));
}

// An empty blob gives null just as SQL NULL does; DbColumnType tells them apart.
const void* DbColumnBlob(sqlite3_stmt* stmt, int column) { return stmt ? sqlite3_column_blob(stmt, column) : nullptr; }

int64_t DbColumnBytes(sqlite3_stmt* stmt, int column) { return stmt ? sqlite3_column_bytes(stmt, column) : 0; }

sqlite3_value* DbColumnValue(sqlite3_stmt* stmt, int column) {
  return stmt ? sqlite3_column_value(stmt, column) : nullptr;
}

int DbValueType(sqlite3_value* value) { return value ? sqlite3_value_type(value) : SQLITE_NULL; }

int64_t DbValueInt(sqlite3_value* value) { return value ? sqlite3_value_int64(value) : 0; }

double DbValueDouble(sqlite3_value* value) { return value ? sqlite3_value_double(value) : 0.0; }

std::u16string DbValueText(sqlite3_value* value) {
  if (!value) return std::u16string();
  const unsigned char* text = sqlite3_value_text(value);
  return FromU8(text, sqlite3_value_bytes(value));
}

int64_t DbValueBytes(sqlite3_value* value) { return value ? sqlite3_value_bytes(value) : 0; }

int64_t DbChanges(sqlite3* db) { return db ? sqlite3_changes64(db) : 0; }

int64_t DbStatementSteps(sqlite3_stmt* stmt) {
  // The last argument 0 leaves the counter running, so the cost of one run is the difference
  // between two readings.
  return stmt ? sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 0) : 0;
}

int64_t DbLastInsertRowId(sqlite3* db) { return db ? sqlite3_last_insert_rowid(db) : 0; }

int DbErrorCode(sqlite3* db) { return db ? sqlite3_errcode(db) : SQLITE_MISUSE; }

std::u16string DbErrorMessage(sqlite3* db) {
  return db ? FromU8(sqlite3_errmsg(db)) : std::u16string(u"Invalid database handle");
}

// The library reports a read past the end of the file as an error of its own, so a short file
// gives false and not a partly filled success. OpenImmutableWhenAlone relies on this for its 20
// header bytes.
bool DbReadMainFileHead(sqlite3* db, unsigned char* out, int bytes) {
  sqlite3_file* file = nullptr;
  if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    return false;
  return file->pMethods->xRead(file, out, bytes, 0) == SQLITE_OK;
}

bool DbIsOwnFile(sqlite3* db, std::u16string_view path) {
  const char* main = db ? sqlite3_db_filename(db, "main") : nullptr;
  struct stat target {};
  // A database in memory or a temporary one has an empty name and owns no path here. A path that
  // does not exist has no inode to compare and also gives false.
  if (!main || !*main || stat(U8(path).c_str(), &target) != 0) return false;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    struct stat own {};
    // Side files come and go, so one that is missing is simply passed over.
    if (stat((std::string(main) + suffix).c_str(), &own) == 0 && own.st_dev == target.st_dev &&
        own.st_ino == target.st_ino)
      return true;
  }
  return false;
}

namespace {

std::string g_ownWriteFault;  // the table SetOwnWriteFaultForTesting names; empty for none

// The library calls an authorizer while it compiles a statement, not while it steps it, so a
// refused write shows up as a failed DbPrepare or DbExec.
int RefuseFaultedWrites(void*, int action, const char* table, const char*, const char*, const char*) {
  if (action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE) return SQLITE_OK;
  return table && sqlite3_stricmp(table, g_ownWriteFault.c_str()) == 0 ? SQLITE_DENY : SQLITE_OK;
}

}  // namespace

void SetOwnWriteFaultForTesting(std::u16string_view table) { g_ownWriteFault = U8(table); }

// Scopes must end in reverse order. With triggers on, the outer one saves was_ = 1 and an inner
// one saves 0; the inner end writes 0 back, so triggers stay off until the outer end writes 1.
DbTriggersOff::DbTriggersOff(sqlite3* db) : db_(db) {
  if (!db_) return;
  // The call writes the setting as it is after it: -1 asks without changing it.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &was_);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  // Only the outermost scope sets and clears the fault.
  faulting_ = was_ != 0 && !g_ownWriteFault.empty();
  if (faulting_) sqlite3_set_authorizer(db_, RefuseFaultedWrites, nullptr);
}

DbTriggersOff::~DbTriggersOff() {
  if (!db_) return;
  // Goes by the flag saved at construction, so the authorizer is removed even if the fault's table
  // name was cleared in the meantime.
  if (faulting_) sqlite3_set_authorizer(db_, nullptr, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, was_, nullptr);
}

int DbBusyTimeout(sqlite3* db, int milliseconds) { return db ? sqlite3_busy_timeout(db, milliseconds) : SQLITE_MISUSE; }

// Takes the write lock at once, so a busy database is reported here and not at some later write
// inside the transaction.
int DbBeginImmediate(sqlite3* db) { return db ? DbExec(db, u"BEGIN IMMEDIATE;") : SQLITE_MISUSE; }

// Only commits made through this call are counted; a write outside a transaction, or a COMMIT sent
// as text through DbExec, does not move the counter. After SQLITE_BUSY the transaction is still
// open and the commit can be tried again.
int DbCommit(sqlite3* db) {
  if (!db) return SQLITE_MISUSE;
  const int rc = DbExec(db, u"COMMIT;");
  if (rc == SQLITE_OK) g_commitCount.fetch_add(1, std::memory_order_relaxed);
  return rc;
}

// Fails when no transaction is open, which can happen after an error that made the library roll
// back by itself; DbInTransaction tells.
int DbRollback(sqlite3* db) { return db ? DbExec(db, u"ROLLBACK;") : SQLITE_MISUSE; }

uint64_t DbCommitCount() { return g_commitCount.load(std::memory_order_relaxed); }

// The statement is compiled against this connection but never stepped, so text that names an
// unknown table gives false as well.
bool DbIsSingleReadOnlyStatement(sqlite3* db, std::u16string_view sql) {
  if (!db) return false;
  const std::string bytes = U8(sql);
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, bytes.c_str(), int(bytes.size()), &stmt, &tail) != SQLITE_OK || !stmt) {
    sqlite3_finalize(stmt);
    return false;
  }
  const bool readOnly = sqlite3_stmt_readonly(stmt) != 0;
  sqlite3_finalize(stmt);
  if (!readOnly) return false;
  // What follows the statement: blanks, at most one ";", blanks. A comment or a second statement
  // after it is refused.
  bool semicolon = false;
  // Stricter than DbExecSingle: for "SELECT 1; -- x" the scan stops at the '-' and answers false,
  // though DbExecSingle would run that text.
  for (const char* p = tail; p && *p; ++p) {
    if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') continue;
    if (*p == ';' && !semicolon) {
      semicolon = true;
      continue;
    }
    return false;
  }
  return true;
}

// No row gives the fallback with SQLITE_OK in *code, so the code alone does not tell that a row
// was there. A row whose column 0 is NULL gives 0, not the fallback.
int64_t DbQueryInt(sqlite3* db, std::u16string_view sql, int64_t fallback, int* code) {
  sqlite3_stmt* stmt = nullptr;
  int rc = DbPrepare(db, sql, &stmt);
  int64_t value = fallback;
  if (rc == SQLITE_OK) {
    rc = DbStep(stmt);
    if (rc == SQLITE_ROW) {
      value = DbColumnInt(stmt, 0);
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    }
  }
  DbFinalize(stmt);
  if (code) *code = rc;
  return value;
}

// The number moves when another connection changes the database, not on this connection's own
// commits, and only readings from the same connection can be compared. DbCommitCount covers the
// program's own commits.
int64_t DbDataVersion(sqlite3* db) { return db ? DbQueryInt(db, u"PRAGMA data_version;", 0) : 0; }

int DbWalCheckpoint(sqlite3* db, int mode) {
  // The null schema name makes the library checkpoint every attached database, not just main.
  return db ? sqlite3_wal_checkpoint_v2(db, nullptr, mode, nullptr, nullptr) : SQLITE_MISUSE;
}

std::u16string DbFileName(sqlite3* db, std::u16string_view schema) {
  return db ? FromU8(sqlite3_db_filename(db, U8(schema).c_str())) : std::u16string();
}

bool DbIsReadOnly(sqlite3* db, std::u16string_view schema) {
  // The library answers -1 for a schema name it does not know, so the comparison with 1 makes that
  // false, as for a writable one.
  return db && sqlite3_db_readonly(db, U8(schema).c_str()) == 1;
}

int DbBlobOpen(sqlite3* db, std::u16string_view table, std::u16string_view column, int64_t rowid, bool write,
               sqlite3_blob** outBlob) {
  if (!db || !outBlob) return SQLITE_MISUSE;
  *outBlob = nullptr;
  // Looks only in the main schema, never in an attached database.
  return sqlite3_blob_open(db, "main", U8(table).c_str(), U8(column).c_str(), rowid, write ? 1 : 0, outBlob);
}

int64_t DbBlobBytes(sqlite3_blob* blob) { return blob ? sqlite3_blob_bytes(blob) : 0; }

int DbBlobRead(sqlite3_blob* blob, void* buffer, int64_t bytes, int64_t offset) {
  if (!blob || !buffer) return SQLITE_MISUSE;
  // The library takes int, so larger values are refused before the casts: an offset of 3000000000
  // is above 2147483647 and would turn negative. A range that runs past the blob's end is refused
  // by the library, with no partial read.
  if (bytes < 0 || offset < 0 || bytes > INT32_MAX || offset > INT32_MAX) return SQLITE_ERROR;
  return sqlite3_blob_read(blob, buffer, int(bytes), int(offset));
}

int DbBlobClose(sqlite3_blob* blob) { return blob ? sqlite3_blob_close(blob) : SQLITE_OK; }

}  // namespace Dbb
