// The SQLite access layer: every statement DB Builder sends goes through these Db* procedures.
//
// They take and give UTF-16 text (UTF-8 only at the library's edge), are safe on a null handle
// (each answers a fixed value instead of calling the library), and add a program-wide commit
// counter, a PRAGMA data_version reader and the fixed transaction statements. Bound text and
// blobs are always copied by the library before the call returns. Parameter indexes are
// 1-based, column indexes 0-based, result codes and type codes are the library's own.
//
// Connections are opened in the serialized threading mode (SQLITE_OPEN_FULLMUTEX): the found-set
// count thread shares the GUI thread's connection. A statement belongs to the thread that
// prepared it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/sql_literal.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_blob;
struct sqlite3_value;

namespace Dbb {

inline constexpr int kDbOk = 0;
inline constexpr int kDbBusy = 5;
inline constexpr int kDbLocked = 6;
inline constexpr int kDbMisuse = 21;
inline constexpr int kDbRow = 100;
inline constexpr int kDbDone = 101;
inline constexpr int kDbTypeNull = 5;

int DbOpen(std::u16string_view path, bool readOnly, sqlite3** outDb);
// Read-only, as a file nobody changes: no locks taken and no -wal or -shm file made beside it.
// For looking into a file that is not ours to open yet.
int DbOpenImmutable(std::u16string_view path, sqlite3** outDb);
int DbClose(sqlite3* db);
// The first bytes of the connection's main file, read through the library's own file handle (so
// no descriptor of ours is opened and closed on a file a connection may hold locks on). False
// when the file is shorter or cannot be read.
bool DbReadMainFileHead(sqlite3* db, unsigned char* out, int bytes);
// Whether the path names the connection's main file or one of its -wal, -shm or -journal files
// (by device and inode, so any spelling or link counts). Such a file must never be opened and
// closed beside the connection: the close would drop the connection's locks.
bool DbIsOwnFile(sqlite3* db, std::u16string_view path);
// For its lifetime the connection runs no triggers (SQLITE_DBCONFIG_ENABLE_TRIGGER off), then
// gets its setting back. Every write of the program to its own metadata tables runs inside one:
// a trigger that a file brings along on a _dbb_ table would otherwise run with them, on any
// table. The user's own writes keep their triggers. Scopes nest (the outermost gives it back).
class DbTriggersOff {
 public:
  explicit DbTriggersOff(sqlite3* db);
  ~DbTriggersOff();
  DbTriggersOff(const DbTriggersOff&) = delete;
  DbTriggersOff& operator=(const DbTriggersOff&) = delete;

 private:
  sqlite3* db_;
  int was_ = 1;
  bool faulting_ = false;
};
// Tests: while set, the library refuses ("not authorized") every insert, update and delete on the
// named table (any case) that runs inside a DbTriggersOff, as a full disk or a locked file fails
// a write: the failure roads of the program's own writes, without a trigger. Empty: none.
// GUI thread.
void SetOwnWriteFaultForTesting(std::u16string_view table);
int DbExec(sqlite3* db, std::u16string_view sql);
int DbPrepare(sqlite3* db, std::u16string_view sql, sqlite3_stmt** outStmt);
int DbStep(sqlite3_stmt* stmt);
int DbFinalize(sqlite3_stmt* stmt);
int DbReset(sqlite3_stmt* stmt);  // also clears the bindings
int DbClearBindings(sqlite3_stmt* stmt);

int DbBindInt(sqlite3_stmt* stmt, int index, int64_t value);
int DbBindDouble(sqlite3_stmt* stmt, int index, double value);
int DbBindText(sqlite3_stmt* stmt, int index, std::u16string_view text);  // "" binds an empty text
int DbBindBlob(sqlite3_stmt* stmt, int index, const void* data, int64_t bytes);
int DbBindNull(sqlite3_stmt* stmt, int index);
// A value read from another statement, bound as it is: storage class and bytes.
int DbBindValue(sqlite3_stmt* stmt, int index, const sqlite3_value* value);

int DbColumnCount(sqlite3_stmt* stmt);
std::u16string DbColumnName(sqlite3_stmt* stmt, int column);
int DbColumnType(sqlite3_stmt* stmt, int column);
int64_t DbColumnInt(sqlite3_stmt* stmt, int column);
double DbColumnDouble(sqlite3_stmt* stmt, int column);
std::u16string DbColumnText(sqlite3_stmt* stmt, int column);  // "" for NULL
const void* DbColumnBlob(sqlite3_stmt* stmt, int column);     // valid until the next step
int64_t DbColumnBytes(sqlite3_stmt* stmt, int column);

// One cell as a value object, for reading a row with fewer library calls. Each column call above
// takes the connection's mutex; the value readers below take none, so a caller holds DbLock
// (db_statement.h) while it uses them. Valid until the next step.
sqlite3_value* DbColumnValue(sqlite3_stmt* stmt, int column);
int DbValueType(sqlite3_value* value);
int64_t DbValueInt(sqlite3_value* value);
double DbValueDouble(sqlite3_value* value);
std::u16string DbValueText(sqlite3_value* value);  // "" for NULL
int64_t DbValueBytes(sqlite3_value* value);

int64_t DbChanges(sqlite3* db);
// The virtual-machine steps the statement ran since it was prepared (0 for none), as of the
// last time a step of it returned: what one run took for a known number of rows.
int64_t DbStatementSteps(sqlite3_stmt* stmt);
int64_t DbLastInsertRowId(sqlite3* db);
int DbErrorCode(sqlite3* db);
std::u16string DbErrorMessage(sqlite3* db);  // "Invalid database handle" for no connection
int DbBusyTimeout(sqlite3* db, int milliseconds);

int DbBeginImmediate(sqlite3* db);
int DbCommit(sqlite3* db);  // a successful commit moves the commit counter by one
int DbRollback(sqlite3* db);
uint64_t DbCommitCount();
int64_t DbDataVersion(sqlite3* db);  // PRAGMA data_version; 0 when anything fails

int DbWalCheckpoint(sqlite3* db, int mode);  // 3 = TRUNCATE
std::u16string DbFileName(sqlite3* db, std::u16string_view schema);
bool DbIsReadOnly(sqlite3* db, std::u16string_view schema);

int DbBlobOpen(sqlite3* db, std::u16string_view table, std::u16string_view column, int64_t rowid, bool write,
               sqlite3_blob** outBlob);
int64_t DbBlobBytes(sqlite3_blob* blob);
int DbBlobRead(sqlite3_blob* blob, void* buffer, int64_t bytes, int64_t offset);
int DbBlobClose(sqlite3_blob* blob);

// A table or column name for SQL text: in double quotes, inner double quotes doubled.
inline std::u16string QuoteSqlIdent(std::u16string_view name) { return SqlQuotedIdentifier(name); }

// True when sql is exactly one statement that only reads (nothing but blanks or one ";" after
// it). For checking SQL text that comes from a file before it goes into a query.
bool DbIsSingleReadOnlyStatement(sqlite3* db, std::u16string_view sql);

// Runs sql when it is exactly one statement (nothing but blanks, comments or ";" after it),
// stepping it to its end. SQL text that would smuggle a second statement is refused with
// kDbMisuse and *message "The statement holds more than one SQL statement."; other failures
// give the library's code and text.
int DbExecSingle(sqlite3* db, std::u16string_view sql, std::u16string* message);
// 1 when the connection is inside a transaction (BEGIN or a SAVEPOINT).
bool DbInTransaction(sqlite3* db);

// Reads column 0 of the first row of a statement without parameters; `fallback` when it
// yields no row or cannot be prepared (the code of the failure in *code when given).
int64_t DbQueryInt(sqlite3* db, std::u16string_view sql, int64_t fallback, int* code = nullptr);

}  // namespace Dbb
