// The offer to create an index after a slow sort.
//
// A sort column whose count took kFoundSetIndexOfferMs or more is offered an index, once per
// table and column: the decision is kept in _dbb_settings under "index_offer." + table + "." +
// column. A table whose index lists a column whose name contains the sort column's (id in an
// index on id_parent) counts as indexed already. Window -1 means yes without asking; 0 means do not ask (nothing is
// recorded, so a later count that may ask offers it again); any other window asks through G_DbbAskYesNo (when that slot
// is empty nothing is asked or recorded). "accepted" is recorded only once the index exists. The index is on the column
// alone: in a rowid table it ends with the rowid, which is what the keyset page query (column, rowid) needs. GUI
// thread; never on a read-only file. The decision's row, and an accepted index before it, are written by a worker
// through a connection of its own (the write may wait for the disk, the index takes seconds on a big table); until
// they are written the same column is not asked again.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace Dbb {

// 1 when the index was accepted (a worker creates it), else 0.
int OfferSortIndex(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t elapsedMs,
                   int64_t window);
// Waits until every decision asked so far is written.
void SettleSortIndexDecisions();
std::u16string SortIndexName(const std::u16string& table, const std::u16string& column);

}  // namespace Dbb
