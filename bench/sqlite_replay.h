// The sqlite3 shell as the reference of the DB Builder benchmarks: the statements a piece of our
// work runs (traced on its connection, values written in) replayed by the shell, in processor
// time so that a shared machine's other work does not count. Header-only.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_main.h"
#include "bench_timing.h"

namespace SqliteReplay {

// The statements `work` runs on the connection, with their values written in.
inline std::vector<std::string> TraceStatements(sqlite3* conn, const std::function<void()>& work) {
  std::vector<std::string> statements;
  sqlite3_trace_v2(
      conn, SQLITE_TRACE_STMT,
      [](unsigned, void* out, void* stmt, void*) {
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
        if (sql) static_cast<std::vector<std::string>*>(out)->push_back(sql);
        sqlite3_free(sql);
        return 0;
      },
      &statements);
  work();
  sqlite3_trace_v2(conn, 0, nullptr, nullptr);
  return statements;
}

// The shell's script of `repeats` replays of the statements, written into `dir`; its path.
inline std::string WriteReplayScript(const std::vector<std::string>& statements, const std::string& dir, int repeats,
                                     const std::string& name = "replay.sql") {
  const std::string script = dir + "/" + name;
  std::ofstream out(script);
  for (int i = 0; i < repeats; ++i)
    for (const std::string& s : statements) out << s << "\n";
  return script;
}

// Processor milliseconds of one shell run of the script over the database; -1 when it failed.
// *wallMs (when given) receives the run's wall-clock milliseconds.
inline double ShellScriptMs(const std::string& db, const std::string& script, double* wallMs = nullptr) {
  const std::string command =
      "sqlite3 -batch " + BenchMain::ShellQuoted(db) + " < " + BenchMain::ShellQuoted(script) + " > " +
      BenchMain::ShellQuoted(script + ".out");  // a file, never /dev/null
  const double start = ChildrenCpuMs(), wallStart = NowMs();
  if (std::system(command.c_str()) != 0) return -1;
  if (wallMs) *wallMs = NowMs() - wallStart;
  return ChildrenCpuMs() - start;
}

// Processor milliseconds of one shell run over the database with a script of `repeats` replays
// (written into `dir`), best of 3; -1 when the shell failed.
inline double ShellRunMs(const std::string& db, const std::vector<std::string>& statements, const std::string& dir,
                         int repeats) {
  const std::string script = WriteReplayScript(statements, dir, repeats);
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    const double ms = ShellScriptMs(db, script);
    if (ms < 0) {
      best = -1;
      break;
    }
    best = std::min(best, ms);
  }
  std::remove(script.c_str());
  return best;
}

// Milliseconds the shell spends on the statements once (printing the rows included): many
// replays in one run, less a run that only opens the file and ends; -1 when the shell failed.
inline double ShellMs(const std::string& db, const std::vector<std::string>& statements, const std::string& dir,
                      int repeats) {
  const double full = ShellRunMs(db, statements, dir, repeats), empty = ShellRunMs(db, statements, dir, 0);
  return full < 0 || empty < 0 ? -1 : std::max(0.0, full - empty) / repeats;
}

}  // namespace SqliteReplay
