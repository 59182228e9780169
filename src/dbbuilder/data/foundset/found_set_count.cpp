// The found-set count (see found_set_count.h for its rules, cited here by number).
#include "dbbuilder/data/foundset/found_set_count.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

#include "core/text/number_text.h"
#include "core/work/worker_registry.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/foundset/found_set_parts.h"
#include "dbbuilder/data/foundset/omit_tables.h"
#include "dbbuilder/data/foundset/sort_index_offer.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/data/sql/db_workers.h"

namespace Dbb {

namespace {

enum class CountOutcome { Done, Stale, Failed };

// A statement that does not prepare because of what it names counts as no rows (rule 4); any
// other failure to prepare (busy, interrupted, out of memory) is a failed step.
bool NamesSomethingMissing(const DbStatement& s) { return !s.ok() && s.code() == SQLITE_ERROR; }

void ReadAnchorKey(sqlite3_stmt* s, int column, FoundSetAnchor& a) {
  a.keyType = DbColumnType(s, column);
  switch (a.keyType) {
    case SQLITE_INTEGER:
      a.keyInt = DbColumnInt(s, column);
      break;
    case SQLITE_FLOAT:
      a.keyReal = DbColumnDouble(s, column);
      break;
    case SQLITE_TEXT:
      a.keyText = DbColumnText(s, column);
      break;
    case SQLITE_BLOB: {
      const char* bytes = static_cast<const char*>(DbColumnBlob(s, column));
      a.keyBlob.assign(bytes ? bytes : "", size_t(DbColumnBytes(s, column)));
      break;
    }
    default:
      break;
  }
}

// True while a transaction is open on the connection (the GUI thread's, seen by this read too).
bool InTransaction(sqlite3* db) {
  DbLock lock(db);
  return sqlite3_get_autocommit(db) == 0;
}

}  // namespace

// Empty inside a transaction, whose rows a rollback may still take back: nothing is kept from
// there.
std::vector<int64_t> FoundSetTableState(const FoundSetCountRequest& r) {
  if (r.inTransaction || InTransaction(r.db)) return {};
  std::vector<int64_t> state;
  {
    DbLock lock(r.db);
    state.push_back(int64_t(sqlite3_total_changes64(r.db)));
  }
  for (const char16_t* pragma : {u"PRAGMA data_version;", u"PRAGMA schema_version;"}) {
    DbStatement s(r.db, pragma);
    if (!s.Row()) return {};
    state.push_back(DbColumnInt(s.get(), 0));
  }
  state.push_back(int64_t(r.rollbackMark));
  return state;
}

namespace {

// Keeps the table's rows counted in state `before`, when nothing moved while they were counted.
void KeepTableTotal(const FoundSetCountRequest& r, const std::vector<int64_t>& before, int64_t total) {
  if (before.empty() || FoundSetTableState(r) != before) return;
  std::lock_guard<std::mutex> guard(r.state->countMutex);
  r.state->knownTotal = total;
  r.state->knownTotalTable = r.table;
  r.state->knownTotalState = before;
}

// The table's rows: the kept number when the connection's state is still the one it was
// counted in, else a COUNT(*) (then kept). -1 and `missing` set when the table is gone; -2 when
// the count failed.
int64_t TableTotal(const FoundSetCountRequest& r, bool& missing) {
  missing = false;
  const std::vector<int64_t> before = FoundSetTableState(r);
  if (!before.empty()) {
    std::lock_guard<std::mutex> guard(r.state->countMutex);
    if (r.state->knownTotal >= 0 && r.state->knownTotalTable == r.table && r.state->knownTotalState == before)
      return r.state->knownTotal;
  }
  DbStatement count(r.db, u"SELECT COUNT(*) FROM " + QuoteSqlIdent(r.table) + u";");
  if (NamesSomethingMissing(count)) {
    missing = true;
    return -1;
  }
  if (!count.Row()) return -2;
  const int64_t total = DbColumnInt(count.get(), 0);
  KeepTableTotal(r, before, total);
  return total;
}

// One pass of the count: the total, then one scan of the set in its order (invariant 1 of
// found_set.h) that yields the rowids, the anchors and the NULL keys together (or the same scan
// split into rowid ranges, found_set_parts.h).
CountOutcome RunCount(const FoundSetCountRequest& r, const DbWorkerScope& scope, FoundSetCounts& out, bool& scanned) {
  scanned = false;
  out = FoundSetCounts{};
  if (scope.Stopped()) return CountOutcome::Stale;
  const bool sorted = !r.orderText.empty() || (!r.sortColumn.empty() && r.sortDirection != 0);
  const int64_t rowIdLimit = sorted ? G_FoundSetSortedRowIdLimit.load() : G_FoundSetRowIdLimit.load();
  const int64_t spacing = std::max<int64_t>(1, G_FoundSetAnchorSpacing.load());
  out.anchorSpacing = spacing;
  // Anything rolled back since the request was made (the omitted-rows table may have gone with
  // it) makes this count no result.
  out.rollbackMark = r.rollbackMark;
  out.provisional = r.inTransaction || InTransaction(r.db);
  const std::u16string table = QuoteSqlIdent(r.table);
  int64_t total = -1;
  // An unfiltered scan counts the whole table: what it counts is kept as the total for the
  // filtered counts that follow (a quick find then scans the table once, not twice).
  std::vector<int64_t> unfilteredState;
  if (!r.whereText.empty() && !r.withoutTotal) {
    bool missing = false;
    total = TableTotal(r, missing);
    if (missing) return CountOutcome::Done;
    if (total < 0) return scope.Stopped() ? CountOutcome::Stale : CountOutcome::Failed;
  } else if (r.whereText.empty()) {
    unfilteredState = FoundSetTableState(r);
  }
  if (scope.Stopped()) return CountOutcome::Stale;

  if (std::vector<int64_t> ids; total >= 0) {
    switch (CountInRowidParts(r, scope, total, rowIdLimit, ids)) {
      case PartedCount::Stale:
        return CountOutcome::Stale;
      case PartedCount::Done:
        scanned = true;
        out.foundCount = int64_t(ids.size());
        out.totalCount = total;
        out.rowIds = std::move(ids);
        out.countMode = 1;
        return CountOutcome::Done;
      case PartedCount::NotRun:
        break;
    }
  }

  const bool keyed = r.orderText.empty() && !r.sortColumn.empty() && r.sortDirection != 0;
  const std::u16string key = keyed ? QuoteSqlIdent(r.sortColumn) : u"rowid";
  DbStatement scan(r.db, u"SELECT rowid, " + key + u" FROM " + table + r.whereText +
                             BuildOrderByClause(r.sortColumn, r.sortDirection, r.orderText) + u";");
  if (NamesSomethingMissing(scan)) {
    out.totalCount = total < 0 ? 0 : total;
    return CountOutcome::Done;
  }
  BindSqlParams(scan.get(), r.params, 1);
  sqlite3_stmt* s = scan.get();
  int64_t n = 0;
  int rc = SQLITE_ROW;
  for (;;) {
    if (n % kFoundSetStaleCheckRows == 0 && scope.Stopped()) return CountOutcome::Stale;
    rc = scan.Step();
    if (rc != SQLITE_ROW) break;
    const int64_t rowid = DbColumnInt(s, 0);
    if (n < rowIdLimit) {
      out.rowIds.push_back(rowid);
    } else if (n == rowIdLimit) {
      out.rowIds = std::vector<int64_t>();  // anchors from here on: give the memory back
    }
    if (n % spacing == 0) {
      FoundSetAnchor a;
      a.position = n;
      a.rowId = rowid;
      ReadAnchorKey(s, 1, a);
      out.anchors.push_back(std::move(a));
    }
    if (keyed && DbColumnType(s, 1) == SQLITE_NULL) ++out.nullKeys;
    ++n;
  }
  if (rc != SQLITE_DONE) return scope.Stopped() ? CountOutcome::Stale : CountOutcome::Failed;
  scanned = true;
  if (r.whereText.empty()) KeepTableTotal(r, unfilteredState, n);
  out.foundCount = n;
  out.totalCount = total < 0 ? n : total;
  out.provisional = out.provisional || InTransaction(r.db);
  if (n <= rowIdLimit) {
    out.countMode = 1;
    out.anchors.clear();
  } else {
    out.countMode = 2;
  }
  return CountOutcome::Done;
}

}  // namespace

int64_t FoundSetNowMs() {
  if (G_FoundSetClockForTest) return G_FoundSetClockForTest();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t NextFoundSetCountGeneration(FoundSet* fs) { return fs ? ++fs->CountState()->countGeneration : 0; }

bool FoundSetIsStaleCount(const FoundSetCountRequest& r) {
  return !r.state || r.generation != r.state->countGeneration.load() || (r.cancel && r.cancel->load());
}

void CountRowsThread(FoundSetCountRequest r) {
  if (G_FoundSetCountStartForTest) G_FoundSetCountStartForTest();
  FoundSetCountState& state = *r.state;
  const int64_t start = FoundSetNowMs();
  bool cleared = false, scanned = false;
  {
    DbWorkerScope scope(r.life, [&r] { return FoundSetIsStaleCount(r); });
    FoundSetCounts counts;
    CountOutcome outcome = CountOutcome::Failed;
    for (int attempt = 0; attempt < 2 && scope.ok(); ++attempt) {
      outcome = RunCount(r, scope, counts, scanned);
      // What a rolled-back transaction showed the scan is not a result either. Nor is a second
      // try here: the rollback may have taken rows of the omitted-rows table along, which only
      // the GUI thread fills again, in the wait that counts once more after a failure (rule 4).
      if (outcome != CountOutcome::Stale && DbRollbackCount(r.life) != counts.rollbackMark) {
        outcome = CountOutcome::Failed;
        break;
      }
      if (outcome != CountOutcome::Failed) break;
    }
    // Every statement of the count is finalized: whoever sees it end may drop the table.
    OmitTableRemoveReader(r.omitTable);
    std::lock_guard<std::mutex> guard(state.countMutex);
    // The final staleness check is made under the lock (rule 5). A count of the current request
    // stopped by the connection's close is over all the same: it published nothing.
    if (!FoundSetIsStaleCount(r)) {
      if (outcome == CountOutcome::Done) state.published = std::move(counts);
      state.countFailed = outcome != CountOutcome::Done;
      state.countPending = false;
      cleared = true;
    }
    const int64_t elapsed = FoundSetNowMs() - start;
    if (scanned && !r.sortColumn.empty() && r.sortDirection != 0 && elapsed >= kFoundSetIndexOfferMs)
      state.slowSorts.push_back({r.table, r.sortColumn, elapsed, r.notifyWindow});
    state.changed.notify_all();
  }
  if (cleared && r.notifyWindow > 0 && G_DbbPostWindowEvent)
    G_DbbPostWindowEvent(r.notifyWindow, kFoundSetCountEvent, 0, kFoundSetCountEventType);
}

int StartFoundSetCount(FoundSet* fs, int64_t notifyWindow, bool async) {
  if (!fs || !fs->Db()) return 1;
  const FoundSetDefinition& def = fs->Definition();
  FoundSetCountState& state = *fs->CountState();
  const int64_t generation = NextFoundSetCountGeneration(fs);
  // A set of one parent's rows has none before its first find: the whole table is never read.
  if (def.tableName.empty() || (fs->CountedHere() && def.whereClause.empty())) {
    std::lock_guard<std::mutex> guard(state.countMutex);
    state.published = FoundSetCounts{};
    state.countPending = false;
    state.changed.notify_all();
    return 1;
  }
  DropUnreadOmitTables();
  ReapFinishedWorkers();
  fs->EnsureOmitTable();

  FoundSetCountRequest r;
  r.state = fs->CountState();
  r.life = fs->Life();
  r.db = fs->Db();
  r.generation = generation;
  r.notifyWindow = notifyWindow;
  r.table = def.tableName;
  r.whereText = FoundSetWhereClause(def);
  r.params = def.params;
  r.sortColumn = def.sortColumn;
  r.sortDirection = def.sortDirection;
  r.orderText = def.orderText;
  if (def.omitTableCreated && !def.omittedRowIds.empty()) r.omitTable = def.omitTableName;
  r.rollbackMark = DbRollbackCount(r.life);
  r.inTransaction = InTransaction(r.db);
  r.withoutTotal = fs->CountedHere();
  OmitTableAddReader(r.omitTable);
  {
    std::lock_guard<std::mutex> guard(state.countMutex);
    state.countPending = true;
    if (async) {
      ++state.threads;
      state.failureRetried = false;
    }
  }
  if (async) {
    const bool started = StartRegisteredWorker([r](WorkerHandle& handle) mutable {
      std::shared_ptr<FoundSetCountState> keep = r.state;  // the record lives until this thread ends
      r.cancel = &handle.cancel;
      CountRowsThread(std::move(r));
      std::lock_guard<std::mutex> guard(keep->countMutex);
      --keep->threads;
      keep->changed.notify_all();
    });
    if (started) return 0;
    std::lock_guard<std::mutex> guard(state.countMutex);
    --state.threads;
  }
  CountRowsThread(std::move(r));
  FoundSetRunIndexOffers(fs);
  return 0;
}

void FoundSetRunIndexOffers(FoundSet* fs) {
  if (!fs || !fs->Db()) return;
  std::vector<FoundSetSlowSort> sorts;
  {
    std::lock_guard<std::mutex> guard(fs->CountState()->countMutex);
    sorts.swap(fs->CountState()->slowSorts);
  }
  for (const FoundSetSlowSort& s : sorts) OfferSortIndex(fs->Db(), s.table, s.column, s.elapsedMs, s.window);
}

std::u16string FormatFoundSetCounter(int64_t index, int64_t found, int64_t total) {
  const std::u16string s = index < 0 || found < 1 ? u"0" : FormatIntU16(index + 1);
  if (found != total) return s + u" of " + FormatIntU16(found) + u" (found) / " + FormatIntU16(total) + u" (total)";
  return s + u" of " + FormatIntU16(total);
}

}  // namespace Dbb
