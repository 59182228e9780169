// The statements a test's SQLite connection runs, with their values written in: for tests that
// check what SQL a data-layer call sent (one statement, none, or the order of several).
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

struct Trace {
  sqlite3* db;
  std::vector<std::string> statements;
  explicit Trace(sqlite3* d) : db(d) {
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* self, void* stmt, void*) {
          char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
          if (sql) static_cast<Trace*>(self)->statements.push_back(sql);
          sqlite3_free(sql);
          return 0;
        },
        this);
  }
  ~Trace() { sqlite3_trace_v2(db, 0, nullptr, nullptr); }
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;
  // The first statement beginning with `start`, "<none>" when none did.
  std::string Find(const std::string& start) const {
    for (const std::string& s : statements)
      if (s.rfind(start, 0) == 0) return s;
    return "<none>";
  }
};
