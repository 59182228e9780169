// What the analysis of one column found beyond its summary (the histogram and 95th percentile of
// a number column, the top values and type conflicts of a text column), and how it completes the
// column's profile. Both roads of a run fill it: a statement per column, or the passes over all
// columns at once (column_passes.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sql/profile/data_profile.h"

class ProfileAnswer;

struct ColumnAnalysis {
  bool ran = false;  // false: the column's statement failed, and the column keeps its "-"
  std::string q95 = "-";
  int64_t bins[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  bool counted = false;  // the numeric, conflicting and all values below are known
  int64_t valid = 0, conflicts = 0, total = 0;
  std::vector<std::pair<std::string, int64_t>> top;  // the most frequent non-blank values, most first
};

// The answers of the one-column statements (DataProfileSql::NumericQuery and TextQuery).
void AnalyseNumeric(ProfileAnswer& answer, ColumnAnalysis& analysis);
void AnalyseText(ProfileAnswer& answer, ColumnAnalysis& analysis);

// Fills the column's q95 and sparkline (numeric) or type conflicts and top values (text).
void ApplyAnalysis(const ColumnAnalysis& analysis, bool numeric, int64_t totalRows, ColumnProfile& column);

// The distinct count is the engine's estimate: never more values than the column holds.
void CapDistinctEstimate(ColumnProfile& column);
