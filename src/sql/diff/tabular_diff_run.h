// Running the tabular diff query (tabular_diff_sql.h) on the analytical engine: its result goes
// to a CSV file, the rows are counted per status, and the file may open as a new tab.
//
// The files are never loaded into the program; the engine reads them under the memory limit. A
// given output path is written through a temporary file beside it, renamed over it only when
// the engine succeeded, so a failed run leaves the old file as it was. Without an output path the
// result goes to "diff_result.csv" in a folder "diff_res_<ms>_XXXXXX" made new inside the
// program's private temp folder, removed again unless a tab was made from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct CsvTableInfo;

struct TabularDiffResult {
  int64_t TotalRows = 0;  // every status row counted, whatever its status
  int64_t Added = 0;
  int64_t Removed = 0;
  int64_t Changed = 0;
  int64_t Unchanged = 0;
  std::u16string SqlText;  // the diff query, set before it runs
};

// 1 on success; 0 with the reason in *error (when given): "Failed to build Tabular Diff SQL
// query (check key columns)." or the engine's message. An empty delimiter takes the one each
// file's peek found. A failed count leaves the counts at 0 and the run still succeeds.
int RunTabularDiff(const std::string& leftPath, const std::string& rightPath, std::u16string_view keyColumns,
                   std::u16string_view leftDelimiter, std::u16string_view rightDelimiter,
                   const std::string& outputPath, bool openInNewTab, TabularDiffResult* result,
                   std::u16string* error, int64_t memoryLimitMb);

// The same in three steps, so that only the first and the last need the GUI thread. The plan is
// the diff query, made where the peek of a side may read an open tab (GUI thread then); 0 with
// "Failed to build Tabular Diff SQL query (check key columns)." when no key name is left.
struct TabularDiffPlan {
  std::u16string query;
};
int PlanTabularDiff(const std::string& leftPath, const std::string& rightPath, std::u16string_view keyColumns,
                    std::u16string_view leftDelimiter, std::u16string_view rightDelimiter, TabularDiffPlan* plan,
                    std::u16string* error);
// Runs a plan on the engine and counts the statuses: any thread. Without an output path the
// result goes to a new default folder, handed to *defaultFolder when given (its owner then opens
// or removes it), else removed again. *resultPath gets the result file.
int ExecuteTabularDiff(const TabularDiffPlan& plan, const std::string& outputPath, TabularDiffResult* result,
                       std::u16string* error, int64_t memoryLimitMb, std::string* resultPath,
                       std::string* defaultFolder);
// Opens a result as a new tab (GUI thread); a default folder goes once the tab holds the text,
// or when no tab was made. 1 when a tab opened.
int OpenTabularDiffResult(const std::string& resultPath, const std::string& defaultFolder);

// The header of one side as the diff reads it: a CSV file through CsvPeekFile (5 preview lines),
// a ".parquet" file (any case) through the engine's reading of its schema, never as text.
// 1 when `info` was filled.
int PeekTabularDiffSide(const std::string& path, CsvTableInfo* info);

// The status counts of a diff result file, read by the engine into *result (counts only).
// 1 when the count query ran.
int CountTabularDiffStatuses(const std::string& resultPath, TabularDiffResult* result);
