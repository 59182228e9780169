// The row count of a found set, on a thread of its own.
//
// Every change of a found set starts a count: the rows of the table, the rows of the set and
// where each position lies (rowids, or anchors for keyset paging). One scan in the set's order
// gives all of it; the table's total is a separate COUNT(*) only when the set is filtered.
//
// Rules of the count thread:
//   1. Generations are per found set: a request is stale once its set started a newer count or
//      was freed; one set's count never makes another's stale. A stale count publishes nothing.
//   2. The found set's owner and its count threads share FoundSetCountState (reference counted).
//      FreeFoundSet makes the count stale, waits at most kFoundSetFreeWaitMs and returns; the
//      last thread to end frees the rest. A stale count also stops inside a long statement: the
//      connection's progress handler interrupts the statements of a stopped worker only
//      (sql/db_workers.h). CloseDbbDatabase stops and waits for the counts of its connection.
//   3. The temporary omitted-rows table a count reads is dropped only once no count reads it
//      (omit_tables.h), by the GUI thread.
//   4. A failed step is not a result (a ROLLBACK on the GUI thread aborts the count's read, for
//      example): such a count publishes nothing and runs once more; when that fails too it keeps
//      the last publication and clears countPending, and the next wait counts once more on the
//      calling thread, where no rollback can come between. A statement that does not prepare
//      (the table or a column is gone) counts 0 rows.
//   5. Publication, countPending and the queue of slow sorts change only under countMutex;
//      readers wait on the condition variable `changed`.
//   6. The count thread never writes to the database and never asks the user: a slow sort is
//      queued, and the GUI thread runs OfferSortIndex for it (FoundSetRunIndexOffers, which every
//      wait calls). Failure texts are read under the connection's mutex with the failing call.
//   7. Event 0x10064 (type 110) tells the notify window that its count ended, through
//      G_DbbPostWindowEvent, from the count's thread.
//   8. The count reads what the shared connection shows, an open transaction of the GUI thread
//      included. A transaction rolled back while the count runs makes it a failed step (rule 4);
//      a count made inside a transaction is provisional, and once that transaction is rolled
//      back the next wait counts again on the calling thread.
//
//   idle --StartFoundSetCount--> counting (countPending) --published / failed twice--> idle
//                                     \--newer request or free--> stale (ends, publishes nothing)
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dbbuilder/data/foundset/found_set.h"

namespace Dbb {

inline constexpr int64_t kFoundSetStaleCheckRows = 2000;
inline constexpr int64_t kFoundSetIndexOfferMs = 100;
inline constexpr int64_t kFoundSetFreeWaitMs = 1000;
inline constexpr int64_t kFoundSetCountEvent = 0x10064;
inline constexpr int64_t kFoundSetCountEventType = 110;

// Milliseconds of a monotonic clock; a test sets it to give a count its duration.
inline std::function<int64_t()> G_FoundSetClockForTest;
// Called by each count as it starts, on the count's thread; a test holds a count back with it.
inline std::function<void()> G_FoundSetCountStartForTest;
int64_t FoundSetNowMs();

// A sort that took kFoundSetIndexOfferMs or more, waiting for the GUI thread's index offer.
struct FoundSetSlowSort {
  std::u16string table, column;
  int64_t elapsedMs = 0;
  int64_t window = 0;
};

struct FoundSetCountState {
  std::mutex countMutex;
  std::condition_variable changed;          // publication, countPending or threads changed
  std::atomic<int64_t> countGeneration{0};  // of the latest request
  bool countPending = false;                // under countMutex
  FoundSetCounts published;                 // under countMutex
  int64_t threads = 0;                      // count threads still running; under countMutex
  bool countFailed = false;                 // the latest count kept an older publication; under countMutex
  bool failureRetried = false;              // a reader counted again after that; under countMutex
  std::vector<FoundSetSlowSort> slowSorts;  // under countMutex
  // The table's rows as the last count counted them (a filtered count's COUNT(*) or an
  // unfiltered count's scan), and the connection's state then (FoundSetTableState): a filtered
  // count in the same state takes them instead of counting the whole table again. Under countMutex.
  int64_t knownTotal = -1;
  std::u16string knownTotalTable;
  std::vector<int64_t> knownTotalState;
};

// A snapshot of the set for one count; the count works from it alone.
struct FoundSetCountRequest {
  std::shared_ptr<FoundSetCountState> state;
  std::shared_ptr<DbConnectionLife> life;
  sqlite3* db = nullptr;
  int64_t generation = 0;
  int64_t notifyWindow = 0;
  std::u16string table;
  std::u16string whereText;  // FoundSetWhereClause, omissions included
  std::vector<SqlParam> params;
  std::u16string sortColumn;
  int64_t sortDirection = 0;
  std::u16string orderText;
  std::u16string omitTable;                  // the temporary table whereText reads; "" for none
  const std::atomic<int>* cancel = nullptr;  // the worker registry's flag (program shutdown)
  uint64_t rollbackMark = 0;                 // the connection's rollback count when it was made
  bool inTransaction = false;                // a transaction was open when it was made
  bool withoutTotal = false;                 // the table's total is the found count (CountedHere)
};

// 1 when nothing was started (no found set, no open connection, no table), else 0. Async
// starts a thread (or, when none can be made, counts here); otherwise counts here.
int StartFoundSetCount(FoundSet* fs, int64_t notifyWindow, bool async);
// The count of one request; publishes into request.state unless the request went stale.
void CountRowsThread(FoundSetCountRequest request);
// Makes the set's running count stale; returns the new generation.
int64_t NextFoundSetCountGeneration(FoundSet* fs);
bool FoundSetIsStaleCount(const FoundSetCountRequest& request);
// GUI thread: the index offers of the slow sorts the set's counts queued.
void FoundSetRunIndexOffers(FoundSet* fs);

// What moves when any table's rows may have changed: this connection's row changes, another
// connection's commits, the schema and this connection's rollbacks; empty inside a transaction.
std::vector<int64_t> FoundSetTableState(const FoundSetCountRequest& r);

// "5 of 10", or "1 of 3 (found) / 10 (total)" when the set is filtered; index is 0-based.
std::u16string FormatFoundSetCounter(int64_t index, int64_t found, int64_t total);

}  // namespace Dbb
