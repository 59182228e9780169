// The SQL bar's remembered queries, kept in the settings file ("sql_history",
// "sql_saved_queries"): the history of run queries, most recent first, and the saved queries by
// name. The SQL bar owns their use; the settings file reads and writes them. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SqlSavedQuery {
  std::u16string name;
  std::u16string query;
};

// One remembered query and when it last ran (milliseconds since 1970, 0 when not known).
struct SqlHistoryEntry {
  std::u16string query;
  int64_t ranAt = 0;
};

inline std::vector<std::u16string> G_SqlHistory;
// When each entry of G_SqlHistory last ran, in the same order (an entry past its end: 0), kept
// beside it by the list's procedures of sql_history_list.h.
inline std::vector<int64_t> G_SqlHistoryRanAt;
inline std::vector<SqlSavedQuery> G_SqlSavedQueries;
