// The SQL history and saved queries of several windows, each its own process over one settings
// file: a save merges the lists as the file holds them now with this window's, so that no
// window's queries are lost. A three-way merge against the lists as this window last read or
// wrote them: what another window added since is kept, what this window removed stays removed,
// what another window removed is removed here too.
#pragma once

#include <string>
#include <vector>

#include "sql/bar/sql_history.h"

// The entries of both windows by when they last ran, newest first (entries of unknown time, and
// of equal times, in their lists' order, this window's first); at most the history limit, so the
// oldest go, whichever window ran them.
std::vector<SqlHistoryEntry> MergeSqlHistory(const std::vector<SqlHistoryEntry>& base,
                                             const std::vector<SqlHistoryEntry>& ours,
                                             const std::vector<SqlHistoryEntry>& theirs);
// By name (letter case ignored): this window's queries first, then those saved elsewhere.
std::vector<SqlSavedQuery> MergeSavedSqlQueries(const std::vector<SqlSavedQuery>& base,
                                                const std::vector<SqlSavedQuery>& ours,
                                                const std::vector<SqlSavedQuery>& theirs);
