// Preparing and running a query on the analytical engine; see sql_run.h.
#include "sql/run/sql_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "core/document/session/editor_session.h"
#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/sql_literal.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_memory.h"
#include "sql/run/sql_source_rewrite.h"
#include "sql/run/sql_text_scan.h"
#include "sql/run/sql_direct_read.h"
#include "sql/run/sql_query_text.h"
#include "sql/run/sql_result_tab.h"
#include "sql/run/sql_single_source.h"
#include "sql/run/sql_temp_files.h"
#include "tabular/sort/csv_sort_source.h"

namespace {

void Fail(SqlRunJob& job, std::u16string text) {
  job.ok = 0;
  job.error = std::move(text);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file the engine reads for a session: its own when it holds the session's text (the view
// shown does not matter: a copy would hold the document's lines, not the view's), or a copy of
// its text written into a new folder of `prefix`. "" when the copy could not be written.
std::u16string SourceFile(SqlRunJob& job, EditorSession* s, const std::string& prefix, const std::string& fileName,
                          bool& temporary) {
  temporary = false;
  const bool inPlace = SessionFileHoldsItsText(s);
  // A file named in the query is read in place, unless its UTF-8 mark would reach the engine.
  if (inPlace && !FileHasUtf8Mark(s->path)) return Utf8ToUtf16(s->path);
  temporary = true;
  const std::string folder = MakeSqlTempFolder(prefix);
  if (folder.empty()) return u"";
  job.sourceFolders.push_back(folder);
  const std::string path = folder + "/" + fileName;
  if (inPlace) return CopyFileWithoutUtf8Mark(s->path, path) ? Utf8ToUtf16(path) : u"";
  if (job.deferCopies && SessionTextStoreIsTheDocument(s)) {
    std::shared_ptr<const Document_Core::PieceTable> text =
        job.borrowTextStores ? std::shared_ptr<const Document_Core::PieceTable>(std::shared_ptr<void>(), &s->text)
                             : Document_Core::CopyTextStoreForReading(s->text);
    if (!text) return u"";
    job.pendingCopies.push_back({std::move(text), path});
    return Utf8ToUtf16(path);
  }
  return WriteSessionToTempCsv(s, path) ? Utf8ToUtf16(path) : u"";
}

// The deferred copies, on the thread that runs the statement.
bool WritePendingCopies(SqlRunJob& job) {
  bool ok = true;
  for (const SqlRunJob::PendingCopy& copy : job.pendingCopies)
    ok = ok && WriteTextStoreToTempCsv(*copy.text, copy.path, job.stop);
  job.pendingCopies.clear();
  return ok;
}

void RemoveSources(SqlRunJob& job) {
  for (const std::string& folder : job.sourceFolders) RemoveSqlTempFolder(folder);
  job.sourceFolders.clear();
}

// GROUP BY columns of a join: "e.dept" goes to the table aliased or named e, "dept" to all.
void AddGroupByColumnsAsText(std::u16string_view query, std::vector<SqlTableRef>& tables) {
  std::vector<std::u16string> columns;
  CollectGroupByColumns(query, columns);
  for (const std::u16string& item : columns) {
    std::u16string qualifier, column = item;
    if (const size_t dot = item.find(u'.'); dot != std::u16string::npos) {
      qualifier = UnquoteSqlName(std::u16string_view(item).substr(0, dot));
      column = UnquoteSqlName(std::u16string_view(item).substr(dot + 1));
    }
    AddSqlTextColumn(qualifier, column, tables);
  }
}

bool PrepareJoin(EditorSession* session, SqlRunJob& job, std::u16string& rewritten) {
  std::vector<SqlTableRef> tables;
  if (!ParseSqlFromClause(job.query, session, tables, job.detached, &job.error, &job.errorStart, &job.errorLength)) {
    return false;
  }
  CollectJoinKeyColumns(job.query, tables);
  AddGroupByColumnsAsText(job.query, tables);
  for (size_t i = 0; i < tables.size(); ++i) {
    SqlTableRef& t = tables[i];
    t.delimiter = u",";
    t.kind = SessionSourceKind(t.session);
    // A tab named twice (a self-join) is read from one file: an edited one is copied once.
    const auto same = std::find_if(tables.begin(), tables.begin() + std::ptrdiff_t(i),
                                   [&](const SqlTableRef& u) { return t.session && u.session == t.session; });
    if (same != tables.begin() + std::ptrdiff_t(i)) {
      t.filePath = same->filePath;
      t.isTemporary = same->isTemporary;
      continue;
    }
    const std::string index = FormatInt(static_cast<int64_t>(i));
    t.filePath = SourceFile(job, t.session, "qv_sql_join_" + index + "_", "source_" + index + ".csv", t.isTemporary);
    if (t.filePath.empty()) {
      Fail(job, u"Failed to export session to temp CSV");
      return false;
    }
  }
  rewritten = RewriteFromJoinSources(job.query, tables);
  return true;
}

bool PrepareOneSource(EditorSession* session, SqlRunJob& job, std::u16string& rewritten) {
  if (!session) {
    Fail(job, u"No active session for SQL execution");
    return false;
  }
  // The table the FROM clause names. A name that resolves to no tab and no file is an error: the
  // query asked for rows that do not exist, not for the tab it came from. A table function
  // (a token with a call in it) is left to the tab as before.
  EditorSession* source = session;
  size_t start = 0, end = 0;
  if (FindSingleSourceToken(job.query, start, end)) {
    std::u16string_view token = std::u16string_view(job.query).substr(start, end - start);
    while (!token.empty() && token.back() == u';') token.remove_suffix(1);  // "FROM t;" names t
    std::u16string error;
    if (EditorSession* named = ResolveSqlTableName(token, session, &error, job.detached)) {
      source = named;
    } else if (token.find(u'(') == std::u16string_view::npos) {
      Fail(job, error);
      job.errorStart = static_cast<int>(start + 1);
      job.errorLength = static_cast<int>(end - start);
      return false;
    }
  }
  const SqlSourceKind kind = SessionSourceKind(source);
  bool temporary = false;
  const std::u16string path = SourceFile(job, source, "qv_sql_", "active_source.csv", temporary);
  if (path.empty()) {
    Fail(job, u"Failed to create temp source CSV for SQL execution");
    return false;
  }
  std::vector<std::u16string> textColumns;
  CollectGroupByColumns(job.query, textColumns);
  rewritten = RewriteSqlSources(job.query, path, u",", true, textColumns, kind);
  return true;
}

}  // namespace

SqlRunJob::~SqlRunJob() {
  RemoveSources(*this);
  if (!resultHandedOut) RemoveSqlTempFolder(resultFolder);
}

int PrepareSqlRun(EditorSession* session, std::u16string_view query, int64_t memoryLimitMb, SqlRunJob& job) {
  job.query = TrimSqlQuery(query);
  job.memoryLimitMb = memoryLimitMb;
  job.ok = 0;
  job.error.clear();
  job.errorStart = job.errorLength = 0;

  const std::u16string upper = AsciiUpperCopy(BlankSqlLiterals(job.query));
  std::u16string rewritten;
  const bool join = FindSqlWord(upper, u"JOIN") != std::u16string::npos;
  if (!(join ? PrepareJoin(session, job, rewritten) : PrepareOneSource(session, job, rewritten))) {
    RemoveSources(job);
    return 0;
  }

  // A file of the caller's already exists: the engine writes into it, not into a temp of its own
  // beside it (which a failure would leave behind in the caller's folder).
  const bool callersFile = !job.resultPath.empty();
  if (!callersFile) {
    job.resultFolder = MakeSqlTempFolder("qv_sql_res_");
    if (job.resultFolder.empty()) {
      RemoveSources(job);
      Fail(job, u"Failed to create a temporary folder for the SQL result.");
      return 0;
    }
    job.resultPath = job.resultFolder + "/result.csv";
  }
  if (job.foldCase) rewritten = SqlLikeAsIlike(rewritten);
  job.statement = u"COPY (" + rewritten + u"\n) TO '" + DuckDbPathLiteral(Utf8ToUtf16(job.resultPath)) +
                  (callersFile ? u"' (HEADER, DELIMITER ',', USE_TMP_FILE false);" : u"' (HEADER, DELIMITER ',');");
  return 1;
}

int RunPreparedSql(SqlRunJob& job, const std::function<void()>& jobDone) {
  job.ok = 0;
  DuckDbInstance instance;
  // The copies are written while the engine starts (its threads, its memory): neither waits
  // for the other.
  bool copied = true;
  std::thread copier;
  if (!job.pendingCopies.empty()) {
    try {
      copier = std::thread([&] { copied = WritePendingCopies(job); });
    } catch (...) {
      copied = WritePendingCopies(job);  // no thread: write them here first
    }
  }
  const int opened = DuckDbOpenInstance(instance, &job.error, job.memoryLimitMb);
  if (copier.joinable()) copier.join();
  if (job.stop && job.stop->load()) {
    job.error = u"The query was canceled.";
  } else if (!copied) {
    job.error = u"Failed to export session to temp CSV";
  } else if (opened) {
    std::u16string parseError;
    const int64_t inQuery = DuckDbCountStatements(instance, job.query, &parseError);
    const int64_t inStatement = DuckDbCountStatements(instance, job.statement);
    // More than one statement is refused, and so is a query that does not parse alone (its own
    // fault is named when the engine gives it). A wrapped statement that does not parse is run:
    // nothing of it runs, and the engine names the fault.
    if (inQuery > 1 || inStatement > 1 || (inQuery == 0 && parseError.empty())) {
      job.error = kOnlyOneStatement;
    } else if (inQuery == 0) {
      job.error = parseError;
    } else if (!job.foldCase || DuckDbRunStatement(instance, u"SET default_collation = 'nocase';", &job.error, nullptr)) {
      job.ok = DuckDbRunStatement(instance, job.statement, &job.error, job.connectionPlace);
    }
  }
  // The engine is done with the copies and its database: it shuts down while they are removed
  // and the job is handed on (both take a while for a big copy). With neither to do meanwhile it
  // closes on this thread: another thread would only add its start (long on a busy machine).
  std::thread closer;
  if (jobDone || !job.sourceFolders.empty()) {
    try {
      closer = std::thread([&instance] { DuckDbCloseInstance(instance); });
    } catch (...) {
    }
  }
  RemoveSources(job);
  if (job.ok && !FileExists(job.resultPath)) job.ok = 0;
  if (!job.ok) {
    if (job.error.empty()) job.error = u"The query did not produce a result.";
    if (job.error != kOnlyOneStatement) {
      LocateSqlErrorInQuery(job.query, job.error, job.errorStart, job.errorLength);
      size_t start = 0, end = 0;
      const std::u16string table =
          FindSingleSourceToken(job.query, start, end) ? job.query.substr(start, end - start) : u"the table";
      job.error = SqlErrorForUserQuery(job.error, table);
    }
    RemoveSqlTempFolder(job.resultFolder);
    job.resultFolder.clear();
  }
  // The job is final: it may be handed on while the engine still shuts its threads down.
  const int ok = job.ok;
  if (jobDone) jobDone();
  if (closer.joinable()) {
    closer.join();
  } else {
    DuckDbCloseInstance(instance);  // no thread: closed here
  }
  return ok;
}

int FinishSqlRun(SqlRunJob& job, bool openTab, EditorSession** newSession, std::u16string* resultPath) {
  if (newSession) *newSession = nullptr;
  if (!job.ok) return 0;
  if (resultPath) {
    *resultPath = Utf8ToUtf16(job.resultPath);
    job.resultHandedOut = true;
  }
  if (openTab) {
    EditorSession* tab = OpenSqlResultTab(job.resultPath, !job.resultHandedOut);
    if (!tab) {
      job.ok = 0;
      job.error = u"Could not open the query result in a new tab.";
      return 0;
    }
    // The tab holds the text, or reads the file and removes its folder when done with it.
    if (!job.resultHandedOut) job.resultFolder.clear();
    if (newSession) *newSession = tab;
  }
  return 1;
}

namespace {

// The preparation of a run that holds the calling thread from start to finish.
int PrepareOnCallingThread(EditorSession* session, std::u16string_view query, int64_t memoryLimitMb,
                           const std::string& targetPath, SqlRunJob& job) {
  job.resultPath = targetPath;
  job.deferCopies = true;
  job.borrowTextStores = true;
  return PrepareSqlRun(session, query, memoryLimitMb, job);
}

// The session of a CSV file named by path, in `holder`; null when there is none.
EditorSession* CsvFileSession(DetachedSessions& holder, const std::u16string& csvPath, std::u16string* error) {
  EditorSession* file = holder.MakeForFile(Utf16ToUtf8(csvPath));
  if (!file && error) *error = u"No active session for SQL execution";
  return file;
}

constexpr int64_t kCsvFileMemoryLimitMb = 2048;

int RunOnSession(EditorSession* session, std::u16string_view query, std::u16string* error, EditorSession** newSession,
                 bool openTab, DuckDbConnectionPlace* connectionPlace, int64_t memoryLimitMb,
                 std::u16string* resultPath, int* errorStart, int* errorLength, const std::string& targetPath,
                 const std::function<void(int ok)>& resultFinal = {}) {
  if (errorStart) *errorStart = 0;
  if (errorLength) *errorLength = 0;
  if (newSession) *newSession = nullptr;
  SqlRunJob job;
  job.connectionPlace = connectionPlace;
  std::function<void()> jobDone;
  if (resultFinal) jobDone = [&] { resultFinal(job.ok); };
  const int ok = PrepareOnCallingThread(session, query, memoryLimitMb, targetPath, job) &&
                 RunPreparedSql(job, jobDone) && FinishSqlRun(job, openTab, newSession, resultPath);
  if (!ok) {
    if (error) *error = job.error;
    if (errorStart) *errorStart = job.errorStart;
    if (errorLength) *errorLength = job.errorLength;
  }
  return ok;
}

int RunOnCsvFile(const std::u16string& csvPath, const std::u16string& query, std::u16string* resultPath,
                 std::u16string* error, const std::string& targetPath,
                 const std::function<void(int ok)>& resultFinal = {}) {
  DetachedSessions holder;
  EditorSession* file = CsvFileSession(holder, csvPath, error);
  if (!file) return 0;
  int start = 0, length = 0;
  return RunOnSession(file, query, error, nullptr, false, nullptr, kCsvFileMemoryLimitMb, resultPath, &start, &length,
                      targetPath, resultFinal);
}

}  // namespace

int RunSqlOnSession(EditorSession* session, std::u16string_view query, std::u16string* error,
                    EditorSession** newSession, bool openTab, DuckDbConnectionPlace* connectionPlace,
                    int64_t memoryLimitMb, std::u16string* resultPath, int* errorStart, int* errorLength) {
  return RunOnSession(session, query, error, newSession, openTab, connectionPlace, memoryLimitMb, resultPath,
                      errorStart, errorLength, {});
}

int RunSqlOnCsvFile(const std::u16string& csvPath, const std::u16string& query, std::u16string* resultPath,
                    std::u16string* error) {
  return RunOnCsvFile(csvPath, query, resultPath, error, {});
}

int RunSqlOnCsvFileInto(const std::u16string& csvPath, const std::u16string& query, const std::string& targetPath,
                        std::u16string* error, const std::function<void(int ok)>& resultFinal) {
  std::u16string resultPath;
  return RunOnCsvFile(csvPath, query, &resultPath, error, targetPath, resultFinal);
}

int PrepareSqlRunOnCsvFile(const std::u16string& csvPath, std::u16string_view query, SqlRunJob& job) {
  EditorSession* file = CsvFileSession(job.detached, csvPath, &job.error);
  if (!file) return 0;
  job.deferCopies = true;
  return PrepareSqlRun(file, query, kCsvFileMemoryLimitMb, job);
}

std::u16string SqlStatementOnCsvFile(const std::u16string& csvPath, const std::u16string& query,
                                     const std::string& targetPath, std::u16string* error) {
  DetachedSessions holder;
  EditorSession* file = CsvFileSession(holder, csvPath, error);
  if (!file) return u"";
  SqlRunJob job;
  if (!PrepareOnCallingThread(file, query, kCsvFileMemoryLimitMb, targetPath, job)) {
    if (error) *error = job.error;
    return u"";
  }
  return job.statement;
}
