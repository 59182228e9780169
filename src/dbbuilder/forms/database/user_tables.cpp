// The user tables of a DB Builder database; see user_tables.h.
#include "dbbuilder/forms/database/user_tables.h"

#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

// Lists table names from sqlite_master through one query shared by both functions, so the first
// table is also the head of the full list. A bare underscore matches any character in LIKE; the
// escape makes the second pattern's underscore literal.
constexpr char16_t kUserTables[] =
    u"SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' AND name NOT LIKE '\\_%' "
    u"ESCAPE '\\' ORDER BY name";

}  // namespace

std::vector<std::u16string> DbbUserTableNames(sqlite3* db) {
  std::vector<std::u16string> names;
  if (!db) return names;
  DbStatement s(db, std::u16string(kUserTables) + u";");
  while (s.Row()) names.push_back(DbColumnText(s.get(), 0));
  return names;
}

std::u16string DbbFirstUserTable(sqlite3* db) {
  if (!db) return u"";
  DbStatement s(db, std::u16string(kUserTables) + u" LIMIT 1;");
  return s.Row() ? DbColumnText(s.get(), 0) : u"";
}

}  // namespace Dbb
