// The count split into rowid ranges (see found_set_parts.h).
#include "dbbuilder/data/foundset/found_set_parts.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <thread>

#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/data/sql/db_workers.h"
#include "platform/os/cache_line.h"

namespace Dbb {

namespace {

// What the parts share: the stop test, and the rows found so far (in steps, for the limit).
struct PartsRun {
  const DbWorkerScope& scope;
  int64_t rowIdLimit;
  // Each part adds its rows in batches of 1024 and its remainder at the end, so while the parts
  // run this lags behind the rows they hold; once every scan loop has ended normally it is exact.
  std::atomic<int64_t> found{0};
  std::atomic<bool> over{false};
  bool Stop() const { return over.load() || scope.Stopped(); }
};

// Every part is filled by its own thread; the alignment keeps two threads from writing to the same
// cache line as their vectors grow.
struct alignas(kCacheLine) Part {
  // Both ends are inclusive, as BETWEEN reads them.
  int64_t first = 0, last = 0;
  std::vector<int64_t> rowIds;
  // Stays false after a failed open, a failed statement or a stop, so the caller needs no separate
  // error from a part.
  bool done = false;
};

// A nonzero return makes SQLite interrupt the running statement, which also ends a scan that finds
// no matching rows and so never reaches the test in the row loop.
int StopPart(void* run) { return static_cast<const PartsRun*>(run)->Stop() ? 1 : 0; }

void ScanPart(const std::u16string& path, const FoundSetCountRequest& r, PartsRun& run, Part& part) {
  sqlite3* db = nullptr;
  if (DbOpen(path, true, &db) != SQLITE_OK) {
    DbClose(db);
    return;
  }
  DbBusyTimeout(db, 5000);
  sqlite3_progress_handler(db, kDbProgressSteps, StopPart, &run);
  {
    // The text continues the filter with AND, which is valid because CountInRowidParts refuses an
    // empty whereText. The range is written as literals, so the request's parameters keep their
    // numbers from 1. The enclosing block ends the statement before its connection is closed.
    DbStatement scan(db, u"SELECT rowid FROM " + QuoteSqlIdent(r.table) + r.whereText + u" AND rowid BETWEEN " +
                             FormatIntU16(part.first) + u" AND " + FormatIntU16(part.last) + u" ORDER BY rowid ASC;");
    if (scan.ok()) {
      BindSqlParams(scan.get(), r.params, 1);
      int64_t unreported = 0;
      int rc = SQLITE_ROW;
      while ((rc = scan.Step()) == SQLITE_ROW) {
        part.rowIds.push_back(DbColumnInt(scan.get(), 0));
        if (++unreported < 1024) continue;
        // fetch_add returns the sum before this batch, so the batch is added again for the test.
        // Exactly rowIdLimit rows still pass.
        if (run.found.fetch_add(unreported) + unreported > run.rowIdLimit) run.over = true;
        unreported = 0;
        if (run.Stop()) break;
      }
      part.done = rc == SQLITE_DONE && !run.Stop();
      if (run.found.fetch_add(unreported) + unreported > run.rowIdLimit) run.over = true;
    }
  }
  DbClose(db);
}

int64_t PartsFor(int64_t totalRows) {
  int64_t parts = G_FoundSetCountParts.load();
  if (parts <= 0) parts = std::min<int64_t>(kFoundSetMaxParts, int64_t(std::thread::hardware_concurrency()));
  // With the minimum at 100000, 250000 rows allow 2 parts and 150000 only 1, which the caller
  // answers with NotRun. An unknown processor count (0) ends the same way.
  return std::min(parts, totalRows / std::max<int64_t>(1, G_FoundSetPartMinRows.load()));
}

}  // namespace

PartedCount CountInRowidParts(const FoundSetCountRequest& r, const DbWorkerScope& scope, int64_t totalRows,
                              int64_t rowIdLimit, std::vector<int64_t>& rowIds) {
  rowIds.clear();
  const bool rowidOrder = r.orderText.empty() && (r.sortColumn.empty() || r.sortDirection == 0);
  const int64_t parts = PartsFor(totalRows);
  if (!rowidOrder || r.whereText.empty() || !r.omitTable.empty() || r.inTransaction || parts < 2) {
    return PartedCount::NotRun;
  }
  std::u16string path;
  {
    DbLock lock(r.db);
    const char* name = sqlite3_db_filename(r.db, "main");
    if (name && *name) path = Utf8ToUtf16(name);
  }
  // Taken before the bounds are read, so that a commit between them and the end of the scans shows
  // in the comparison below.
  const std::vector<int64_t> before = FoundSetTableState(r);
  if (scope.Stopped()) return PartedCount::Stale;  // the shared connection's reads stop too
  if (path.empty() || before.empty()) return PartedCount::NotRun;
  int64_t low = 0, high = 0;
  {
    // Two subqueries: each reads one end of the table; min and max side by side would scan it.
    const std::u16string table = QuoteSqlIdent(r.table);
    DbStatement bounds(r.db, u"SELECT (SELECT min(rowid) FROM " + table + u"), (SELECT max(rowid) FROM " + table + u");");
    // min gives NULL for an empty table.
    if (!bounds.Row() || DbColumnType(bounds.get(), 0) == kDbTypeNull) return PartedCount::NotRun;
    low = DbColumnInt(bounds.get(), 0);
    high = DbColumnInt(bounds.get(), 1);
  }
  // Equal rowid ranges, in unsigned steps so that no span of rowids overflows.
  std::vector<Part> ranges(static_cast<size_t>(parts));
  // Rowids 1 to 10 in 3 parts give step 3 and the ranges 1-4, 5-7 and 8-10; the last part takes
  // what the division leaves over.
  const uint64_t step = (uint64_t(high) - uint64_t(low)) / uint64_t(parts);
  for (int64_t i = 0; i < parts; ++i) {
    ranges[size_t(i)].first = i == 0 ? low : int64_t(uint64_t(low) + uint64_t(i) * step + 1);
    ranges[size_t(i)].last = i == parts - 1 ? high : int64_t(uint64_t(low) + uint64_t(i + 1) * step);
  }
  PartsRun run{scope, rowIdLimit};
  {
    std::vector<std::thread> threads;
    for (size_t i = 1; i < ranges.size(); ++i)
      threads.emplace_back([&, i] { ScanPart(path, r, run, ranges[i]); });
    // The calling thread scans the first range itself. The others hold references to locals of
    // this function, so they are joined before anything is evaluated.
    ScanPart(path, r, run, ranges[0]);
    for (std::thread& t : threads) t.join();
  }
  // Tested before the done flags: a stopped scope leaves parts unfinished too, and NotRun would
  // send the caller into a scan nobody needs.
  if (scope.Stopped()) return PartedCount::Stale;
  if (run.over.load() || FoundSetTableState(r) != before) return PartedCount::NotRun;
  size_t n = 0;
  for (const Part& p : ranges) {
    if (!p.done) return PartedCount::NotRun;
    n += p.rowIds.size();
  }
  rowIds.reserve(n);
  // The ranges ascend without overlapping, so joining them in order gives rowid order without a
  // sort.
  for (const Part& p : ranges) rowIds.insert(rowIds.end(), p.rowIds.begin(), p.rowIds.end());
  return PartedCount::Done;
}

}  // namespace Dbb
