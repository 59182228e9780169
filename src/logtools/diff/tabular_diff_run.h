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

// The header of one side as the diff reads it: a CSV file through CsvPeekFile (5 preview lines),
// a ".parquet" file (any case) through the engine's reading of its schema, never as text.
// 1 when `info` was filled.
int PeekTabularDiffSide(const std::string& path, CsvTableInfo* info);

// The status counts of a diff result file, read by the engine into *result (counts only).
// 1 when the count query ran.
int CountTabularDiffStatuses(const std::string& resultPath, TabularDiffResult* result);
