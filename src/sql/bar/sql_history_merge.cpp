// Merging the SQL lists of several windows; see sql_history_merge.h.
#include "sql/bar/sql_history_merge.h"

#include <algorithm>

#include "core/text/text_case.h"
#include "sql/bar/sql_history_list.h"

namespace {

// Combines two edited copies of a list with their common base, matching items by a key, and builds
// the merged history and saved queries on that. An item in both copies is taken from ours, so the
// history merge afterwards raises its run time to the later one, then sorts and cuts. Saved
// queries need no such step and keep the order of the merge.
template <typename T, typename Key>
std::vector<T> Merge(const std::vector<T>& base, const std::vector<T>& ours, const std::vector<T>& theirs, Key key) {
  const auto has = [&key](const std::vector<T>& list, const T& item) {
    const auto k = key(item);
    return std::any_of(list.begin(), list.end(), [&](const T& other) { return key(other) == k; });
  };
  std::vector<T> merged;
  // With base {A, B}, ours {A, C} and theirs {B, D}, A goes because theirs dropped it and C stays
  // as new. The second loop skips B, which ours dropped, and adds D, giving {C, D}.
  for (const T& item : ours)
    if (!has(base, item) || has(theirs, item)) merged.push_back(item);  // not removed elsewhere
  for (const T& item : theirs)
    if (!has(base, item) && !has(merged, item)) merged.push_back(item);  // added elsewhere
  return merged;
}

}  // namespace

std::vector<SqlHistoryEntry> MergeSqlHistory(const std::vector<SqlHistoryEntry>& base,
                                             const std::vector<SqlHistoryEntry>& ours,
                                             const std::vector<SqlHistoryEntry>& theirs) {
  // The key is the query alone; with the time in it, a query run again would look like one removed
  // and another added.
  std::vector<SqlHistoryEntry> merged = Merge(base, ours, theirs, [](const SqlHistoryEntry& e) { return e.query; });
  // A query both ran is as new as its latest run.
  for (SqlHistoryEntry& e : merged)
    for (const SqlHistoryEntry& other : theirs)
      if (other.query == e.query) e.ranAt = std::max(e.ranAt, other.ranAt);
  std::stable_sort(merged.begin(), merged.end(),
                   [](const SqlHistoryEntry& a, const SqlHistoryEntry& b) { return a.ranAt > b.ranAt; });
  // The cut must follow the sort, or it would drop whatever theirs added at the end instead of the
  // oldest entries.
  if (merged.size() > kSqlHistoryLimit) merged.resize(kSqlHistoryLimit);
  return merged;
}

std::vector<SqlSavedQuery> MergeSavedSqlQueries(const std::vector<SqlSavedQuery>& base,
                                                const std::vector<SqlSavedQuery>& ours,
                                                const std::vector<SqlSavedQuery>& theirs) {
  // "Daily" and "DAILY" are one query here, the same rule SaveSqlQuery uses; a name in both lists
  // keeps this window's spelling and text.
  return Merge(base, ours, theirs, [](const SqlSavedQuery& q) { return Utf16ToUpper(q.name); });
}
