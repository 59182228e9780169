// A prepared statement that finalizes itself, and failure texts that belong to the failing call.
//
// DB Builder shares one connection between the GUI thread and the found-set count thread. The
// library keeps one error text per connection, so a message read after a failure may already be
// the other thread's. Every failing call here reads its message while holding the connection's
// own mutex (recursive in the serialized mode), together with the call itself: the text a caller
// reports is always its own.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// For its lifetime on the thread that made it, the DbStatements of `db` made on that thread keep
// their prepared statements for the next DbStatement of the same text instead of finalizing them
// (reset, bindings cleared): a batch of reads that runs the same statements again and again (the
// relationship graph's open) parses each once. Other threads on the shared connection (the count
// thread) and other connections are untouched. The scope finalizes what it kept at its end; a
// statement still alive then is finalized by its own destructor. Keep schema changes out of a
// scope. PRAGMA statements are never kept (their rows are computed when prepared, and a load
// runs each one once). Scopes nest (the inner one serves).
class DbStatementReuse {
 public:
  explicit DbStatementReuse(sqlite3* db);
  ~DbStatementReuse();
  DbStatementReuse(const DbStatementReuse&) = delete;
  DbStatementReuse& operator=(const DbStatementReuse&) = delete;

  // The statements kept for one text; it lives as long as the scope.
  using Slot = std::vector<sqlite3_stmt*>;

  // The calling thread's innermost scope when it serves db; else null.
  static DbStatementReuse* For(sqlite3* db);
  // The slot of this text (made empty the first time): one lookup serves the take and the keep.
  Slot* SlotFor(std::u16string_view sql);
  // A kept statement of the slot (its bindings cleared) or null; the caller prepares one then.
  static sqlite3_stmt* Take(Slot* slot);
  // Keeps a statement in its slot for the next Take; finalizes it when it failed.
  void Keep(Slot* slot, sqlite3_stmt* stmt, bool failed);
  // Identifies this scope among every scope made, so that a statement outliving it can tell.
  uint64_t serial() const { return serial_; }

 private:
  // Looks texts up by view: no copy of the text per statement.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
  };
  sqlite3* db_;
  uint64_t serial_;
  DbStatementReuse* outer_;
  std::unordered_map<std::u16string, Slot, TextHash, std::equal_to<>> kept_;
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
  uint64_t reuseSerial_ = 0;                  // of the DbStatementReuse it returns to; 0 for none
  DbStatementReuse::Slot* reuseSlot_ = nullptr;  // its text's slot there
  sqlite3_stmt* stmt_ = nullptr;
  int code_ = 0;
  std::u16string error_;
};

}  // namespace Dbb
