// A filtered count in rowid order, split into rowid ranges that read-only connections of their
// own scan at the same time (the quick find over a large table), summed in range order.
//
// It serves only where the split scan must give what the one scan on the shared connection
// gives: rows in rowid order (no sort), a filter, no temporary omitted-rows table (other
// connections do not see it), no transaction open on the shared connection (its rows are not
// committed), a database file (not one in memory) and at least two parts of
// G_FoundSetPartMinRows rows. The connection's state (FoundSetTableState) is read before and
// after: when anything was committed meanwhile, the ranges may have read different states, and
// the caller's one scan counts instead; so it does when the set holds more rows than the count
// keeps as rowids (the anchors need the positions of one scan). Each part stops inside its
// statement once the count went stale (its connection's progress handler asks the scope).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "dbbuilder/data/foundset/found_set_count.h"

namespace Dbb {

class DbWorkerScope;

inline std::atomic<int64_t> G_FoundSetCountParts{0};  // 0: one per processor, at most kFoundSetMaxParts
inline std::atomic<int64_t> G_FoundSetPartMinRows{100000};
inline constexpr int64_t kFoundSetMaxParts = 8;

enum class PartedCount { NotRun, Done, Stale };

// Counts the request's rows of a table of `totalRows` rows; on Done `rowIds` holds them in rowid
// order. NotRun when the request does not qualify or a part could not finish (the caller's scan
// then counts, and reports what went wrong).
PartedCount CountInRowidParts(const FoundSetCountRequest& r, const DbWorkerScope& scope, int64_t totalRows,
                              int64_t rowIdLimit, std::vector<int64_t>& rowIds);

}  // namespace Dbb
