// The tabular diff as one query for the analytical engine.
//
// Two tables (CSV or Parquet files) are joined with a full outer join on their key columns and
// every resulting row is labelled in the column _diff_status: "ADDED" (only in the right file),
// "REMOVED" (only in the left file), "CHANGED" (in both, a compared column differs) or
// "UNCHANGED". The result has, in this order: _diff_status; one column per key holding the value
// of whichever side has the row; for every other left column "orig_<name>" (left value), followed
// by "new_<name>" (right value) when the right file has that column; then "new_<name>" for every
// right column the left file lacks. A column counts as compared when both files have it (exact
// name match) and it is not a key. Every value is read as text (CSV all_varchar, Parquet columns
// cast to VARCHAR), keys pair with IS NOT DISTINCT FROM (empty keys pair like any other), and a
// presence column on each side decides ADDED and REMOVED.
//
// Pure text building: the engine sees the query only when the caller runs it (usually inside
// "COPY (...) TO ..."). Names and paths that the files bring are quoted, never pasted raw.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The query, ending in ";", or "" when keyText (names separated by commas) holds no key name.
// A header flag of 0 reads that side's first line as data. A path ending in ".parquet" (any
// letter case) is read as Parquet and its delimiter and header flag are ignored.
std::u16string BuildTabularDiffSql(std::u16string_view leftPath, std::u16string_view rightPath,
                                   std::u16string_view keyText, const std::vector<std::u16string>& leftColumns,
                                   const std::vector<std::u16string>& rightColumns,
                                   std::u16string_view leftDelimiter, std::u16string_view rightDelimiter,
                                   int leftHeader, int rightHeader);
