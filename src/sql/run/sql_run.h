// Running a full SQL query over tabs and files on the analytical engine.
//
// The query never runs as typed: each table it names becomes a file reader of the engine (the
// tab's own file when the engine may read it, else a temporary CSV copy of the tab's text), and
// the whole query is wrapped in COPY (...) TO a CSV result file in a folder of its own. The
// statement runs in a fresh in-memory database, and the result opens as a new tab, is handed
// back by path, or both.
//
// Three steps, so that a worker can run the statement while the window goes on:
//   PrepareSqlRun   GUI thread: resolves the tables, writes the temporary copies (or, with
//                   deferCopies, takes read copies of the tabs' texts), builds the statement;
//   RunPreparedSql  any thread: writes the deferred copies, runs the statement and removes the
//                   copies (reads only the job);
//   FinishSqlRun    GUI thread: opens the result tab, hands out the result path.
// RunSqlOnSession does all three on the calling thread (the CLI, scripts and the checks).
//
// The query (trailing ";" removed) and the wrapped statement must each read as exactly one
// statement to the engine, so nothing typed can close the wrapper and run a statement of its
// own; a line feed precedes the wrapper's ")" so a trailing "-- comment" cannot swallow it.
// Temporary folders are removed on every way out; a result folder whose path was not asked for
// is removed as soon as the tab holds the text (a result too big to read whole stays for the tab
// that reads it).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sql/run/sql_from_sources.h"

struct EditorSession;
struct DuckDbConnectionPlace;
namespace Document_Core {
struct PieceTable;
}

inline constexpr char16_t kOnlyOneStatement[] = u"Only one SELECT statement can run here.";
// Results up to this size are read into the tab whole; larger ones go through the open road
// (tests lower it).
inline int64_t G_SqlResultReadWholeBytes = 32LL << 20;

// One query on its way through the three steps. Destroying it (GUI thread) removes whatever
// temporary folder is still there, except a result file handed out by FinishSqlRun.
struct SqlRunJob {
  SqlRunJob() = default;
  SqlRunJob(const SqlRunJob&) = delete;
  SqlRunJob& operator=(const SqlRunJob&) = delete;
  ~SqlRunJob();

  // Prepared.
  std::u16string query;      // trimmed, trailing ";" removed; error positions count in it
  // COPY (<rewritten query>\n) TO '<result>' (HEADER, DELIMITER ','); into a caller's file the
  // engine writes in place (USE_TMP_FILE false) rather than through a temp of its own beside it.
  std::u16string statement;
  std::string resultFolder;
  // Set before PrepareSqlRun to have the engine write the result to a file of the caller's (an
  // output's temp, so that no copy follows): no result folder is made then.
  std::string resultPath;
  std::vector<std::string> sourceFolders;  // temporary copies, removed once the statement ran
  int64_t memoryLimitMb = 0;
  DuckDbConnectionPlace* connectionPlace = nullptr;  // where another thread may interrupt it
  DetachedSessions detached;                         // sessions made for files named by path
  // Set before PrepareSqlRun by a caller that runs the statement on a worker: an edited tab's
  // copy is then written by RunPreparedSql from a private copy of its text store, off the GUI
  // thread (a tab over a mapped big file is still written while preparing).
  bool deferCopies = false;
  // Set by RunSqlOnSession, which holds the GUI thread from start to finish: the deferred copy
  // reads the tab's own text store (nothing can change it meanwhile), not a private copy.
  bool borrowTextStores = false;
  struct PendingCopy {
    std::shared_ptr<const Document_Core::PieceTable> text;
    std::string path;
  };
  std::vector<PendingCopy> pendingCopies;
  // Set before PrepareSqlRun by the SQL bar: text compares without regard to letter case, as its
  // in-place filter does (=, <>, <, >, IN, ORDER BY, GROUP BY and joins by the engine's default
  // collation, LIKE as ILIKE), so that a query answers the same on either road.
  bool foldCase = false;
  // Set by a caller that may stop the run from another thread: once non-zero, the copies stop
  // being written and no statement starts (the running one the caller interrupts itself).
  const std::atomic<int>* stop = nullptr;

  // Outcome.
  int ok = 0;
  std::u16string error;
  int errorStart = 0;   // 1-based position in query, 0 none
  int errorLength = 0;
  bool resultHandedOut = false;
};

// GUI thread. 1 when the job is ready to run; 0 with its error (the job holds nothing then).
int PrepareSqlRun(EditorSession* session, std::u16string_view query, int64_t memoryLimitMb, SqlRunJob& job);
// Any thread. Runs the prepared statement; 1 when the result file is there. jobDone, when given,
// is called once the job holds its outcome and is touched no more, before the engine's database
// is closed (a worker hands the job back to the GUI thread there, not after the close).
int RunPreparedSql(SqlRunJob& job, const std::function<void()>& jobDone = {});
// GUI thread. On success: the result tab when asked (out in *newSession), the result path when
// asked (then it belongs to the caller: RemoveSqlResultFile). 1 on success, else 0.
int FinishSqlRun(SqlRunJob& job, bool openTab, EditorSession** newSession, std::u16string* resultPath);

// The three steps at once. Error start and length are set to 0 on entry.
int RunSqlOnSession(EditorSession* session, std::u16string_view query, std::u16string* error,
                    EditorSession** newSession, bool openTab, DuckDbConnectionPlace* connectionPlace,
                    int64_t memoryLimitMb, std::u16string* resultPath, int* errorStart, int* errorLength);

// The query over a CSV (or Parquet) file with no tab, memory limit 2048 MB: the file is read by
// the engine directly; the result path is handed out.
int RunSqlOnCsvFile(const std::u16string& csvPath, const std::u16string& query, std::u16string* resultPath,
                    std::u16string* error);
// The same, the engine writing its result to `targetPath` (a file of the caller's, which it
// removes on failure too). resultFinal, when given, is called with the outcome (1: the result is
// whole in targetPath) while the engine's database still closes, so that what the caller does
// with the result (replacing a big file frees its pages, which takes a while) overlaps the close.
int RunSqlOnCsvFileInto(const std::u16string& csvPath, const std::u16string& query, const std::string& targetPath,
                        std::u16string* error, const std::function<void(int ok)>& resultFinal = {});

// GUI thread. PrepareSqlRun over a CSV (or Parquet) file with no tab, read as RunSqlOnCsvFile
// reads it, for a worker to run (RunPreparedSql) and the GUI thread to finish (FinishSqlRun).
int PrepareSqlRunOnCsvFile(const std::u16string& csvPath, std::u16string_view query, SqlRunJob& job);

// The statement RunSqlOnCsvFileInto sends to the engine for these arguments, without running it
// (for measuring the engine alone on it); "" with the error when the query cannot be prepared.
std::u16string SqlStatementOnCsvFile(const std::u16string& csvPath, const std::u16string& query,
                                     const std::string& targetPath, std::u16string* error);

// What the runner asks of the shell; empty slots do nothing.
struct SqlRunSlots {
  // Makes the result tab the active one (only called when the main window and canvas exist).
  std::function<void(EditorSession*)> activateResultTab;
  // Whether the main window and the editor canvas exist.
  std::function<bool()> windowExists;
};
inline SqlRunSlots G_SqlRunSlots;
