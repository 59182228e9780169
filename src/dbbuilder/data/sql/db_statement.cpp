// Prepared statements and failure texts (see db_statement.h).
#include "dbbuilder/data/sql/db_statement.h"

#include <sqlite3.h>

#include <atomic>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/sql/db_access.h"

namespace Dbb {

// Runs SQL on a connection that threads may share and keeps each failure's code and text with the
// statement that failed. A DbStatement asks the thread's current DbStatementReuse scope for a
// parsed statement, prepares one if there is none, and on destruction hands it back or finalizes
// it. The scopes form a per-thread chain through t_reuse, so they must end in the reverse order of
// their making.
DbLock::DbLock(sqlite3* db) : db_(db) {
  if (db_) sqlite3_mutex_enter(sqlite3_db_mutex(db_));
}

DbLock::~DbLock() {
  if (db_) sqlite3_mutex_leave(sqlite3_db_mutex(db_));
}

namespace {

thread_local DbStatementReuse* t_reuse = nullptr;
// Serials start at 1 because the constructor increments first, which leaves 0 free to mark a
// statement tied to no scope.
std::atomic<uint64_t> g_reuseSerial{0};

// A PRAGMA computes its rows when it is prepared and a load asks each table's once (the schema
// read cache answers the rest): kept to the scope's end, hundreds of one-off programs would only
// hold memory that a finalize at once gives straight back to the next one.
bool KeptInScope(std::u16string_view sql) {
  constexpr std::u16string_view kPragma = u"PRAGMA";
  return sql.size() < kPragma.size() || !AsciiEqualIgnoreCase(sql.substr(0, kPragma.size()), kPragma);
}

}  // namespace

DbStatementReuse::DbStatementReuse(sqlite3* db) : db_(db), serial_(++g_reuseSerial), outer_(t_reuse) {
  t_reuse = this;
}

DbStatementReuse::~DbStatementReuse() {
  t_reuse = outer_;
  DbLock lock(db_);
  for (auto& [sql, stmts] : kept_)
    for (sqlite3_stmt* stmt : stmts) DbFinalize(stmt);
}

// Looks at the innermost scope alone: inside a scope for another connection, statements of db are
// prepared and finalized as if there were no scope.
DbStatementReuse* DbStatementReuse::For(sqlite3* db) {
  return db && t_reuse && t_reuse->db_ == db ? t_reuse : nullptr;
}

DbStatementReuse::Slot* DbStatementReuse::SlotFor(std::u16string_view sql) {
  if (const auto it = kept_.find(sql); it != kept_.end()) return &it->second;
  return &kept_.try_emplace(std::u16string(sql)).first->second;  // nodes stay put: the pointer holds
}

// Taking removes the statement from the slot, so two live DbStatements of one text never share it:
// the second finds the slot empty and prepares its own.
sqlite3_stmt* DbStatementReuse::Take(Slot* slot) {
  if (!slot || slot->empty()) return nullptr;
  sqlite3_stmt* stmt = slot->back();
  slot->pop_back();
  return stmt;
}

void DbStatementReuse::Keep(Slot* slot, sqlite3_stmt* stmt, bool failed) {
  if (!stmt) return;
  DbLock lock(db_);
  if (failed || !slot || DbReset(stmt) != SQLITE_OK) {
    DbFinalize(stmt);
    return;
  }
  slot->push_back(stmt);
}

int DbExecReport(sqlite3* db, std::u16string_view sql, std::u16string* message) {
  DbLock lock(db);
  const int rc = DbExec(db, sql);
  if (rc != SQLITE_OK && message) *message = DbErrorMessage(db);
  return rc;
}

DbStatement::DbStatement(sqlite3* db, std::u16string_view sql) : db_(db) {
  DbStatementReuse* reuse = DbStatementReuse::For(db);
  if (reuse && KeptInScope(sql)) {
    reuseSerial_ = reuse->serial();
    reuseSlot_ = reuse->SlotFor(sql);
    stmt_ = DbStatementReuse::Take(reuseSlot_);
    if (stmt_) return;
  }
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

DbStatement::~DbStatement() {
  DbStatementReuse* reuse = reuseSerial_ ? DbStatementReuse::For(db_) : nullptr;
  // The slot pointer may be followed only while its own scope lives. A later scope can lie at the
  // same address, so the serial decides.
  if (reuse && reuse->serial() == reuseSerial_)
    reuse->Keep(reuseSlot_, stmt_, code_ != 0);
  else
    DbFinalize(stmt_);
}

// Both callers hold a DbLock here. The code is not cleared by a later success, so a statement that
// failed once is finalized, not kept.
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
