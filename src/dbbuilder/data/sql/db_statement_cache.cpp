// Prepared statements kept for reuse (see db_statement_cache.h).
#include "dbbuilder/data/sql/db_statement_cache.h"

#include <sqlite3.h>

#include "dbbuilder/data/sql/db_access.h"

namespace Dbb {

// Looks a statement up by connection and exact text, resets it and moves it to the back, so the
// front is the next to be evicted. A miss prepares first and evicts afterwards, so text that fails
// to prepare costs no kept statement. Returned pointers stay the cache's: a later Get or Clear may
// finalize them.
sqlite3_stmt* DbStatementCache::Get(sqlite3* db, const std::u16string& sql) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].db != db || entries_[i].sql != sql) continue;
    Entry hit = std::move(entries_[i]);
    entries_.erase(entries_.begin() + long(i));
    DbReset(hit.stmt);
    entries_.push_back(std::move(hit));
    return entries_.back().stmt;
  }
  sqlite3_stmt* stmt = nullptr;
  if (DbPrepare(db, sql, &stmt) != SQLITE_OK || !stmt) {
    DbFinalize(stmt);
    return nullptr;
  }
  // A capacity of 0 means no limit; with 4, a fifth text drops the front entry.
  if (capacity_ > 0 && entries_.size() >= capacity_) {
    DbFinalize(entries_.front().stmt);
    entries_.erase(entries_.begin());
  }
  entries_.push_back({db, sql, stmt});
  return stmt;
}

void DbStatementCache::Done(sqlite3_stmt* stmt) { DbReset(stmt); }

void DbStatementCache::Clear() {
  for (Entry& e : entries_) DbFinalize(e.stmt);
  entries_.clear();
}

}  // namespace Dbb
