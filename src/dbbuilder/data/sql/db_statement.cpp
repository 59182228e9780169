// Prepared statements and failure texts (see db_statement.h).
#include "dbbuilder/data/sql/db_statement.h"

#include <sqlite3.h>

#include "dbbuilder/data/sql/db_access.h"

namespace Dbb {

DbLock::DbLock(sqlite3* db) : db_(db) {
  if (db_) sqlite3_mutex_enter(sqlite3_db_mutex(db_));
}

DbLock::~DbLock() {
  if (db_) sqlite3_mutex_leave(sqlite3_db_mutex(db_));
}

int DbExecReport(sqlite3* db, std::u16string_view sql, std::u16string* message) {
  DbLock lock(db);
  const int rc = DbExec(db, sql);
  if (rc != SQLITE_OK && message) *message = DbErrorMessage(db);
  return rc;
}

DbStatement::DbStatement(sqlite3* db, std::u16string_view sql) : db_(db) {
  DbLock lock(db);
  const int rc = DbPrepare(db, sql, &stmt_);
  if (rc != SQLITE_OK) {
    DbFinalize(stmt_);
    stmt_ = nullptr;
    Fail(rc);
  }
}

DbStatement::DbStatement(sqlite3* db, std::u16string_view sql, std::initializer_list<std::u16string_view> texts)
    : DbStatement(db, sql) {
  int i = 1;
  for (std::u16string_view t : texts) DbBindText(stmt_, i++, t);
}

DbStatement::~DbStatement() { DbFinalize(stmt_); }

void DbStatement::Fail(int code) {
  code_ = code;
  error_ = db_ ? DbErrorMessage(db_) : DbErrorMessage(nullptr);
}

int DbStatement::Step() {
  if (!stmt_) return code_ ? code_ : SQLITE_MISUSE;
  DbLock lock(db_);
  const int rc = DbStep(stmt_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(rc);
  return rc;
}

bool DbStatement::Row() { return Step() == SQLITE_ROW; }

bool DbStatement::Run() {
  int rc = Step();
  while (rc == SQLITE_ROW) rc = Step();
  return rc == SQLITE_DONE;
}

int DbStatement::Reset() { return DbReset(stmt_); }

}  // namespace Dbb
