// The SQL bar's remembered queries, kept in the settings file ("sql_history",
// "sql_saved_queries"): the history of run queries, most recent first, and the saved queries by
// name. The SQL bar owns their use; the settings file reads and writes them. GUI thread only.
#pragma once

#include <string>
#include <vector>

struct SqlSavedQuery {
  std::u16string name;
  std::u16string query;
};

inline std::vector<std::u16string> G_SqlHistory;
inline std::vector<SqlSavedQuery> G_SqlSavedQueries;
