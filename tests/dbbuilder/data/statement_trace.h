// The statements a test's SQLite connection runs, with their values written in: for tests that
// check what SQL a data-layer call sent (one statement, none, or the order of several).
#pragma once

#include <sqlite3.h>

#include <string>
#include <thread>
#include <vector>

// With a thread given, only the statements that thread runs are kept (a connection that workers
// share: what the window thread itself runs).
struct Trace {
  sqlite3* db;
  std::vector<std::string> statements;
  std::thread::id only;  // none: every thread's
  explicit Trace(sqlite3* d, std::thread::id thread = {}) : db(d), only(thread) {
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* self, void* stmt, void*) {
          auto* trace = static_cast<Trace*>(self);
          if (trace->only != std::thread::id() && trace->only != std::this_thread::get_id()) return 0;
          char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
          if (sql) trace->statements.push_back(sql);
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
