// The profile of all columns in a few passes over the file instead of a summary scan and a
// statement per column: the file is parsed once for the figures of every column (the summary's
// own aggregates, the four quantiles of a column from one sketch), once for the histograms of
// the number columns and the value counts of the text columns with few values, and once more
// for each text column of many values, whose rows are counted by the hash of the value; the
// values behind its most frequent hashes are looked up afterwards (after a LIMIT read of the
// file's start when every value comes once). The answers are those of the statement-per-column
// road (DataProfileSql's SummaryQuery, NumericQuery and TextQuery): the same aggregates and
// expressions, the same columns left "-" where those statements are refused.
//
// The passes know the column types the CSV reader detects (and the common Parquet ones); a file
// with another type, an engine error in a pass (an overflow, a NaN bucket) or two values of one
// hash answer NotDone, and the caller takes the statement-per-column road for the whole file.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sql/engine/duckdb_memory.h"
#include "sql/profile/data_profile.h"

enum class PassesOutcome { Done, Canceled, NotDone };

struct ColumnPassesRun {
  const DuckDbInstance& instance;
  const DataProfileOptions& options;
  const std::string& source;  // DataProfileSql::Source of the file
  const std::atomic<int64_t>* cancel;
  // Called once the figures are in, for each column in the order the other road starts them
  // (k of count); the passes stop when the cancel flag is set after it.
  std::function<void(int64_t k, int64_t count, const std::string& name)> columnReport;
};

// True when every column has a type the passes know.
bool PassesKnowColumnTypes(const std::vector<ColumnProfile>& described);

// Fills every column (described: names and types in file order) and the row count. On NotDone
// or Canceled, columns and totalRows are left as they came.
PassesOutcome ProfileByPasses(const ColumnPassesRun& run, std::vector<ColumnProfile>& columns, int64_t& totalRows);
