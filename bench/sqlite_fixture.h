// The generated databases of the DB Builder benchmarks: a script run on a new file with the
// journal and syncs off, so that making a million rows takes seconds. Header-only.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

// Runs `sql` on the database at `path` (made when missing); false when it could not be opened or
// the script failed.
inline bool RunFixtureScript(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  const std::string script = "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;" + sql;
  const bool ok = sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// Table t of the paging benchmarks: (id INTEGER PRIMARY KEY, k INTEGER with index t_k, name TEXT,
// amount REAL), rows 1 to `rows`, k a scattered number below 1,000,003 and name "name <id>".
inline bool MakePagingTable(const std::string& path, int64_t rows) {
  return RunFixtureScript(
      path,
      "CREATE TABLE t (id INTEGER PRIMARY KEY, k INTEGER, name TEXT, amount REAL);"
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
          std::to_string(rows) +
          ") INSERT INTO t SELECT x, (x * 7919) % 1000003, 'name ' || x, x * 0.25 FROM c;"
          "CREATE INDEX t_k ON t (k);");
}
