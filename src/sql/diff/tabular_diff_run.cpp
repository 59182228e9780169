// The tabular diff on the engine; see tabular_diff_run.h.
#include "sql/diff/tabular_diff_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/sql_literal.h"
#include "core/text/text_utf.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/files/replaced_file_release.h"
#include "platform/os/files/writeback_ahead.h"
#include "sql/engine/duckdb_memory.h"
#include "sql/run/sql_result_tab.h"
#include "sql/run/sql_temp_files.h"
#include "sql/diff/diff_status_count.h"
#include "sql/diff/tabular_diff_sql.h"
#include "tabular/fields/csv_table_info.h"
#include "tabular/join/csv_table_peek.h"

namespace {

constexpr char16_t kBuildFailed[] = u"Failed to build Tabular Diff SQL query (check key columns).";

bool IsParquetPath(const std::string& path) {
  return path.size() >= 8 && AsciiLowerCopy(Utf8ToUtf16(path.substr(path.size() - 8))) == u".parquet";
}

// The column names of a Parquet file, as the engine reads its schema.
bool ParquetColumns(const std::string& path, std::vector<std::u16string>& columns) {
  DuckDbInstance instance;
  if (!DuckDbOpenInstance(instance, nullptr, 0)) return false;
  const std::string sql = "DESCRIBE SELECT * FROM read_parquet('" +
                          Utf16ToUtf8(DuckDbPathLiteral(Utf8ToUtf16(path))) + "');";
  const DuckDbApi& api = G_DuckDbApi;
  duckdb_result rows{};
  const bool ok = api.duckdb_query(instance.connection, sql.c_str(), &rows) == DuckDBSuccess;
  if (ok) {
    const idx_t count = api.duckdb_row_count(&rows);
    for (idx_t r = 0; r < count; ++r) {
      char* name = api.duckdb_value_varchar(&rows, 0, r);
      columns.push_back(Utf8ToUtf16(name ? name : ""));
      if (name) api.duckdb_free(name);
    }
  }
  api.duckdb_destroy_result(&rows);
  DuckDbCloseInstance(instance);
  return ok;
}

// The columns and delimiter of one side; a side whose peek fails keeps no columns and the
// delimiter it was given.
void PeekSide(const std::string& path, std::u16string_view given, std::vector<std::u16string>& columns,
              std::u16string& delimiter) {
  delimiter = std::u16string(given);
  CsvTableInfo info;
  if (!PeekTabularDiffSide(path, &info)) return;
  columns = info.columns;
  if (delimiter.empty()) delimiter = info.delimiter.empty() ? u"," : info.delimiter;
}

// A new empty file beside `path` (same folder, so the rename stays on one file system); "" when
// it cannot be made.
std::string MakeTempBeside(const std::string& path) {
  const std::filesystem::path target(path);
  std::string pattern = (target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path()).string() +
                        "/." + target.filename().string() + ".qvtmp_XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return "";
  // The result is the user's file, not a private one: the usual mode, not mkstemp's 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  return pattern;
}

std::u16string WithoutTrailingSemicolons(std::u16string sql) {
  while (!sql.empty() && sql.back() == u';') sql.pop_back();
  return sql;
}

bool RegularFileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The engine's limit bounds only its buffer pool; the working memory of its threads outside the
// pool (some 250 MB for the join of two 10 M-row tables on 15 threads) comes on top of it. The
// pool gets 13/16 of the caller's limit, so that the whole process stays under that limit plus a
// quarter (1,190-1,220 MB for a limit of 1,024): the join spills a little more of its table to
// the engine's temp folder instead (at 3/4 that cost some 0.15 s of a 1.7 s join; from 13/16 up
// the time no longer changes).
int64_t EnginePoolLimitMb(int64_t memoryLimitMb) {
  return memoryLimitMb > 0 ? memoryLimitMb * 13 / 16 : memoryLimitMb;
}

}  // namespace

int PeekTabularDiffSide(const std::string& path, CsvTableInfo* info) {
  if (!info) return 0;
  if (!IsParquetPath(path)) return CsvPeekFile(path, info, 5);
  *info = CsvTableInfo{};
  info->path = path;
  info->delimiter = u",";
  if (!ParquetColumns(path, info->columns)) return 0;
  info->columnCount = int64_t(info->columns.size());
  return 1;
}

int CountTabularDiffStatuses(const std::string& resultPath, TabularDiffResult* result) {
  if (!result) return 0;
  DuckDbInstance instance;
  if (!DuckDbOpenInstance(instance, nullptr, 0)) return 0;
  // Text columns: the count must not depend on how the engine would type the other columns.
  const std::string sql = "SELECT _diff_status, count(*) AS cnt FROM read_csv('" +
                          Utf16ToUtf8(DuckDbPathLiteral(Utf8ToUtf16(resultPath))) +
                          "', auto_detect=true, header=true, all_varchar=true) GROUP BY _diff_status;";
  const DuckDbApi& api = G_DuckDbApi;
  duckdb_result rows{};
  int ok = 0;
  if (api.duckdb_query(instance.connection, sql.c_str(), &rows) == DuckDBSuccess) {
    ok = 1;
    const idx_t count = api.duckdb_row_count(&rows);
    for (idx_t r = 0; r < count; ++r) {
      char* status = api.duckdb_value_varchar(&rows, 0, r);
      char* number = api.duckdb_value_varchar(&rows, 1, r);
      const int64_t n = number ? std::strtoll(number, nullptr, 10) : 0;
      const std::string s = status ? status : "";
      if (status) api.duckdb_free(status);
      if (number) api.duckdb_free(number);
      if (s == "ADDED") result->Added = n;
      else if (s == "REMOVED") result->Removed = n;
      else if (s == "CHANGED") result->Changed = n;
      else if (s == "UNCHANGED") result->Unchanged = n;
      result->TotalRows += n;
    }
  }
  api.duckdb_destroy_result(&rows);
  DuckDbCloseInstance(instance);
  return ok;
}

int PlanTabularDiff(const std::string& leftPath, const std::string& rightPath, std::u16string_view keyColumns,
                    std::u16string_view leftDelimiter, std::u16string_view rightDelimiter, TabularDiffPlan* plan,
                    std::u16string* error) {
  if (!plan) return 0;
  std::vector<std::u16string> leftColumns, rightColumns;
  std::u16string leftDelim, rightDelim;
  PeekSide(leftPath, leftDelimiter, leftColumns, leftDelim);
  PeekSide(rightPath, rightDelimiter, rightColumns, rightDelim);
  plan->query = BuildTabularDiffSql(Utf8ToUtf16(leftPath), Utf8ToUtf16(rightPath), keyColumns, leftColumns,
                                    rightColumns, leftDelim, rightDelim, 1, 1);
  if (!plan->query.empty()) return 1;
  if (error) *error = kBuildFailed;
  return 0;
}

int ExecuteTabularDiff(const TabularDiffPlan& plan, const std::string& outputPath, TabularDiffResult* result,
                       std::u16string* error, int64_t memoryLimitMb, std::string* resultPath,
                       std::string* defaultFolder) {
  auto fail = [&](std::u16string message) {
    if (error) *error = std::move(message);
    return 0;
  };
  if (plan.query.empty()) return fail(kBuildFailed);
  if (result) result->SqlText = plan.query;

  // Where the engine writes: a temp beside the given output, or the default folder.
  const bool isDefault = outputPath.empty();
  std::string folder, finalPath, writePath;
  if (isDefault) {
    folder = MakeSqlTempFolder("diff_res_");
    if (folder.empty()) return fail(u"Failed to create the diff output folder.");
    finalPath = writePath = folder + "/diff_result.csv";
  } else {
    const std::filesystem::path parent = std::filesystem::path(outputPath).parent_path();
    if (!parent.empty()) ::mkdir(parent.c_str(), 0777);  // one level, as a user would expect
    finalPath = outputPath;
    writePath = MakeTempBeside(outputPath);
    if (writePath.empty()) return fail(u"Failed to create output file: " + Utf8ToUtf16(outputPath));
  }

  // Into a given output the engine writes the temp itself (not a file of its own renamed over
  // it), so that the temp goes to disk while it grows: the flush before the rename is then short.
  const std::u16string copy = u"COPY (" + WithoutTrailingSemicolons(plan.query) + u") TO '" +
                              DuckDbPathLiteral(Utf8ToUtf16(writePath)) +
                              (isDefault ? u"' (HEADER, DELIMITER ',');" : u"' (HEADER, DELIMITER ',', USE_TMP_FILE false);");
  std::u16string engineError;
  // A given output's temp is open from before the engine writes it (the engine truncates that
  // file, and the writeback follows it), so that the count below still reads it once renamed.
  int resultFd = isDefault ? -1 : ::open(writePath.c_str(), O_RDONLY | O_CLOEXEC);
  Platform_Files::WritebackAhead ahead;
  if (!isDefault) ahead.Start(resultFd);
  DuckDbInstance engine;
  const int ran = DuckDbOpenInstance(engine, &engineError, EnginePoolLimitMb(memoryLimitMb)) &&
                  DuckDbRunStatement(engine, copy, &engineError, nullptr);
  ahead.Stop();
  if (!ran || !RegularFileExists(writePath)) {
    DuckDbCloseInstance(engine);
    if (resultFd >= 0) ::close(resultFd);
    if (isDefault) {
      RemoveSqlTempFolder(folder);
    } else {
      ::unlink(writePath.c_str());
    }
    return fail(engineError.empty() ? std::u16string(kDuckDbNotAvailable) : engineError);
  }
  // While the result is flushed to disk, the engine's database is closed (its memory given back
  // first) and then the statuses are counted from the page cache; the engine reads the file back
  // only when the bytes show something the count does not know.
  if (resultFd < 0) resultFd = ::open(writePath.c_str(), O_RDONLY | O_CLOEXEC);
  TabularDiffResult counted = result ? *result : TabularDiffResult{};
  int countedOk = 0;
  auto closeAndCount = [&] {
    DuckDbCloseInstance(engine);
    if (result && resultFd >= 0) countedOk = CountDiffStatusesInOpenFile(resultFd, &counted);
  };
  std::thread counter;
  try {
    counter = std::thread(closeAndCount);
  } catch (...) {
    closeAndCount();
  }
  // Flushed, renamed over the old file and the folder flushed: a finished diff survives a crash.
  // The old file's blocks are freed on a thread of their own, not inside the rename.
  Platform_Files::ReplacedFileRelease old;
  if (!isDefault) old.Hold(finalPath);
  const bool replaced = isDefault || Platform_Files::ReplaceWithFile(writePath, finalPath).ok;
  old.LetGo();
  if (counter.joinable()) counter.join();
  if (resultFd >= 0) ::close(resultFd);
  if (!replaced) {
    ::unlink(writePath.c_str());
    return fail(u"Failed to write output file: " + Utf8ToUtf16(outputPath));
  }

  if (result) {
    if (countedOk) {
      *result = std::move(counted);
    } else {
      CountTabularDiffStatuses(finalPath, result);
    }
  }
  old.Finish();
  if (resultPath) *resultPath = finalPath;
  if (defaultFolder) *defaultFolder = folder;
  else if (isDefault) RemoveSqlTempFolder(folder);
  return 1;
}

int OpenTabularDiffResult(const std::string& resultPath, const std::string& defaultFolder) {
  // A default result small enough to read whole leaves nothing behind once the tab holds it.
  const bool isDefault = !defaultFolder.empty();
  if (OpenSqlResultTab(resultPath, isDefault)) return 1;
  if (isDefault) RemoveSqlTempFolder(defaultFolder);
  return 0;
}

int RunTabularDiff(const std::string& leftPath, const std::string& rightPath, std::u16string_view keyColumns,
                   std::u16string_view leftDelimiter, std::u16string_view rightDelimiter,
                   const std::string& outputPath, bool openInNewTab, TabularDiffResult* result,
                   std::u16string* error, int64_t memoryLimitMb) {
  // The engine reads each side without a byte-order mark (a copy of a side that has one).
  const SqlMarklessSource left(leftPath), right(rightPath);
  if (left.path.empty() || right.path.empty()) {
    if (error) *error = u"Failed to copy an input without its byte-order mark.";
    return 0;
  }
  TabularDiffPlan plan;
  if (!PlanTabularDiff(left.path, right.path, keyColumns, leftDelimiter, rightDelimiter, &plan, error)) return 0;
  std::string resultPath, folder;
  if (!ExecuteTabularDiff(plan, outputPath, result, error, memoryLimitMb, &resultPath,
                          openInNewTab ? &folder : nullptr))
    return 0;
  if (openInNewTab) OpenTabularDiffResult(resultPath, folder);
  return 1;
}
