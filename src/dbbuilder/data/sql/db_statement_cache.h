// A few prepared statements that one owner runs again and again (the page queries of a table
// source and of its found set), kept by their SQL text so that each is parsed once.
//
// Get hands back the statement reset, its bindings cleared; the owner resets it again when it has
// read what it needs (Done), so no statement keeps a read transaction open between uses. The
// least recently used statement goes when the cache is full. Owned and used by one thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Dbb {

class DbStatementCache {
 public:
  explicit DbStatementCache(size_t capacity = 4) : capacity_(capacity) {}
  ~DbStatementCache() { Clear(); }
  DbStatementCache(const DbStatementCache&) = delete;
  DbStatementCache& operator=(const DbStatementCache&) = delete;

  // Null when the statement does not prepare.
  sqlite3_stmt* Get(sqlite3* db, const std::u16string& sql);
  static void Done(sqlite3_stmt* stmt);
  void Clear();

 private:
  struct Entry {
    sqlite3* db;
    std::u16string sql;
    sqlite3_stmt* stmt;
  };
  size_t capacity_;
  std::vector<Entry> entries_;  // most recently used last
};

}  // namespace Dbb
