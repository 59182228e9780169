// The generated databases of the DB Builder benchmarks: a script run on a new file with the
// journal and syncs off, so that making a million rows takes seconds. Header-only.
#pragma once

#include <sqlite3.h>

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
