// A prepared statement that finalizes itself, and failure texts that belong to the failing call.
//
// DB Builder shares one connection between the GUI thread and the found-set count thread. The
// library keeps one error text per connection, so a message read after a failure may already be
// the other thread's. Every failing call here reads its message while holding the connection's
// own mutex (recursive in the serialized mode), together with the call itself: the text a caller
// reports is always its own.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace Dbb {

// Holds the connection's mutex for its lifetime (nothing when db is null). Keep it short: the
// other thread waits for it at its next library call.
class DbLock {
 public:
  explicit DbLock(sqlite3* db);
  ~DbLock();
  DbLock(const DbLock&) = delete;
  DbLock& operator=(const DbLock&) = delete;

 private:
  sqlite3* db_;
};

// DbExec; on failure *message (when given) receives the library's text for this call.
int DbExecReport(sqlite3* db, std::u16string_view sql, std::u16string* message);

// Prepared in the constructor, text parameters bound from 1, finalized on destruction. A failed
// prepare or step keeps its code and message (error(), code()).
class DbStatement {
 public:
  DbStatement(sqlite3* db, std::u16string_view sql);
  DbStatement(sqlite3* db, std::u16string_view sql, std::initializer_list<std::u16string_view> texts);
  ~DbStatement();
  DbStatement(const DbStatement&) = delete;
  DbStatement& operator=(const DbStatement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  int code() const { return code_; }                      // of the last failing call; 0 for none
  const std::u16string& error() const { return error_; }  // its message

  // The library's step; a result other than ROW and DONE is a failure and is recorded.
  int Step();
  // True for a row; false at the end and on failure (then code() is set).
  bool Row();
  // Steps to the end; true when it got there.
  bool Run();
  int Reset();  // also clears the bindings

 private:
  void Fail(int code);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  int code_ = 0;
  std::u16string error_;
};

}  // namespace Dbb
