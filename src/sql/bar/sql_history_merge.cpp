// Merging the SQL lists of several windows; see sql_history_merge.h.
#include "sql/bar/sql_history_merge.h"

#include <algorithm>

#include "core/text/text_case.h"
#include "sql/bar/sql_history_list.h"

namespace {

template <typename T, typename Key>
std::vector<T> Merge(const std::vector<T>& base, const std::vector<T>& ours, const std::vector<T>& theirs, Key key) {
  const auto has = [&key](const std::vector<T>& list, const T& item) {
    const auto k = key(item);
    return std::any_of(list.begin(), list.end(), [&](const T& other) { return key(other) == k; });
  };
  std::vector<T> merged;
  for (const T& item : ours)
    if (!has(base, item) || has(theirs, item)) merged.push_back(item);  // not removed elsewhere
  for (const T& item : theirs)
    if (!has(base, item) && !has(merged, item)) merged.push_back(item);  // added elsewhere
  return merged;
}

}  // namespace

std::vector<std::u16string> MergeSqlHistory(const std::vector<std::u16string>& base,
                                            const std::vector<std::u16string>& ours,
                                            const std::vector<std::u16string>& theirs) {
  std::vector<std::u16string> merged = Merge(base, ours, theirs, [](const std::u16string& q) { return q; });
  if (merged.size() > kSqlHistoryLimit) merged.resize(kSqlHistoryLimit);
  return merged;
}

std::vector<SqlSavedQuery> MergeSavedSqlQueries(const std::vector<SqlSavedQuery>& base,
                                                const std::vector<SqlSavedQuery>& ours,
                                                const std::vector<SqlSavedQuery>& theirs) {
  return Merge(base, ours, theirs, [](const SqlSavedQuery& q) { return Utf16ToUpper(q.name); });
}
