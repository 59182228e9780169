// A scope in which each table's column list and foreign key list are read from the library once:
// later reads of the same table on the same thread and connection are answered from memory. A
// load that asks the same table several times (the relationship sync, every box, every line)
// opens one. Keep schema changes out of a scope, as with DbStatementReuse: what is kept is what
// the table looked like at its first read. Scopes nest (the inner one serves).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "dbbuilder/data/meta/schema_introspection.h"

struct sqlite3;

namespace Dbb {

class DbbSchemaReadCache {
 public:
  explicit DbbSchemaReadCache(sqlite3* db);
  ~DbbSchemaReadCache();
  DbbSchemaReadCache(const DbbSchemaReadCache&) = delete;
  DbbSchemaReadCache& operator=(const DbbSchemaReadCache&) = delete;

  // The calling thread's innermost scope when it serves db; else null.
  static DbbSchemaReadCache* For(sqlite3* db);

  // By the table's name as asked (exactly): the columns as its definition gives them (no field
  // rows joined), and its foreign key rows.
  std::unordered_map<std::u16string, std::vector<DbbColumnInfo>> columns;
  std::unordered_map<std::u16string, std::vector<DbbForeignKeyInfo>> foreign_keys;

 private:
  sqlite3* db_;
  DbbSchemaReadCache* outer_;
};

}  // namespace Dbb
