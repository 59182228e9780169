// The found set's operations (see found_set.h); its count is in found_set_count.cpp and its
// keyset pages in found_set_paging.cpp.
#include "dbbuilder/data/foundset/found_set.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "core/text/number_text.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/foundset/found_set_count.h"
#include "dbbuilder/data/foundset/omit_tables.h"
#include "dbbuilder/data/foundset/order_text.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/data/sql/db_workers.h"

namespace Dbb {

namespace {

// Holds a set of table rows as a definition: a table, a WHERE text with its parameters, omitted
// rowids and an order. A changed condition or order starts a count, whose result is published in a
// state guarded by countMutex; readers wait for it and then take their numbers from there. In mode
// 1 the published list also supplies the rowids, otherwise a keyset page is fetched. Omissions go
// into the WHERE text as a list, or through a temporary table once the list is long. Each wait
// first checks that a rollback has not undone that table.
std::atomic<int64_t> g_omitTableCounter{0};

// The order text as the table can take it: rewritten from its keys, or refused (rowid order).
std::u16string CheckedOrderText(sqlite3* db, const std::u16string& table, const std::u16string& text) {
  std::u16string normalised;
  // The order text is later put into the ORDER BY unquoted, so only the form rebuilt by the parser
  // is let through.
  if (ParseFoundSetOrderText(db, table, text, &normalised)) return normalised;
  DbbLog(1, u"Found set of table '" + table + u"': ignored the sort order '" + text +
                u"', which is not a list of this table's columns with ASC or DESC; rows stay in rowid order.");
  return u"";
}

}  // namespace

// Kind 1 binds an integer, 2 a double and any other kind text. The result is the next free index,
// so a caller can go on binding after it: three parameters from index 1 return 4.
int BindSqlParams(sqlite3_stmt* stmt, const std::vector<SqlParam>& params, int first) {
  int index = first;
  for (const SqlParam& p : params) {
    if (p.kind == 1) {
      DbBindInt(stmt, index, p.intValue);
    } else if (p.kind == 2) {
      DbBindDouble(stmt, index, p.realValue);
    } else {
      DbBindText(stmt, index, p.text);
    }
    ++index;
  }
  return index;
}

// The atomic counter gives each call its own name within the process, whichever thread asks.
std::u16string NewOmitTableName() { return u"_dbb_omitted_" + FormatIntU16(++g_omitTableCounter); }

std::u16string FoundSetWhereClause(const FoundSetDefinition& def) {
  std::u16string w;
  // The brackets keep an OR inside the clause together. Without them, "a = 1 OR b = 2" followed by
  // AND would apply the omissions to the second half only.
  if (!def.whereClause.empty()) w = u"(" + def.whereClause + u")";
  if (!def.omittedRowIds.empty()) {
    std::u16string o;
    // The omissions add no placeholders in either form, so the definition's parameters keep their
    // indexes.
    if (def.omitTableCreated) {
      o = u"rowid NOT IN (SELECT rowid FROM " + QuoteSqlIdent(def.omitTableName) + u")";
    } else {
      o = u"rowid NOT IN (";
      for (size_t i = 0; i < def.omittedRowIds.size(); ++i) o += (i ? u", " : u"") + FormatIntU16(def.omittedRowIds[i]);
      o += u")";
    }
    w = w.empty() ? o : w + u" AND " + o;
  }
  return w.empty() ? u"" : u" WHERE " + w;
}

std::u16string FoundSetWhereClause(const FoundSet* fs) { return fs ? FoundSetWhereClause(fs->Definition()) : u""; }

std::u16string BuildOrderByClause(const std::u16string& column, int64_t direction, const std::u16string& orderText) {
  // The rowid after an order text keeps rows of equal keys in one order for counts and pages.
  if (!orderText.empty()) return u" ORDER BY " + orderText + u", rowid ASC";
  // Direction 2 is descending and any other nonzero value ascending. The rowid runs the same way
  // as the column, so descending order is the exact reverse of ascending, ties included.
  if (!column.empty() && direction != 0) {
    const std::u16string s = direction == 2 ? u" DESC" : u" ASC";
    return u" ORDER BY " + QuoteSqlIdent(column) + s + u", rowid" + s;
  }
  return u" ORDER BY rowid ASC";
}

FoundSet* NewFoundSet(sqlite3* db, const std::u16string& table, int64_t notifyWindow) {
  if (!db) return nullptr;
  DropUnreadOmitTables();
  auto* fs = new FoundSet(db, table);
  fs->SetNotifyWindow(notifyWindow);
  // Without a table there is nothing to count yet; SetTable starts the count later.
  if (!table.empty()) StartFoundSetCount(fs, notifyWindow, notifyWindow > 0);
  return fs;
}

FoundSet* NewRelatedFoundSet(sqlite3* db, const std::u16string& table) {
  if (!db) return nullptr;
  DropUnreadOmitTables();
  auto* fs = new FoundSet(db, table);
  // No count starts here. The flag makes later recounts run on the calling thread instead of in
  // the background.
  fs->SetCountedHere(true);
  return fs;
}

FoundSet::FoundSet(sqlite3* db, const std::u16string& table)
    : db_(db), life_(DbConnectionLifeOf(db)), count_(std::make_shared<FoundSetCountState>()) {
  def_.tableName = table;
  def_.omitTableName = NewOmitTableName();
}

FoundSet::~FoundSet() = default;

// The stored pointer may outlast its connection, so the methods here ask this one and handle null.
sqlite3* FoundSet::Db() const { return DbConnectionAlive(life_) ? db_ : nullptr; }

FoundSetCounts FoundSet::Published() const {
  std::lock_guard<std::mutex> guard(count_->countMutex);
  return count_->published;
}

// The object deletes itself, so the caller's pointer is dead afterwards. The generation moves on
// first, then the wait gives running count threads a limited time to finish before the omit table
// is let go.
int64_t FoundSet::Free() {
  NextFoundSetCountGeneration(this);
  {
    std::unique_lock<std::mutex> lock(count_->countMutex);
    count_->changed.wait_for(lock, std::chrono::milliseconds(kFoundSetFreeWaitMs),
                             [this] { return count_->threads == 0; });
  }
  DropOmitTable();
  DropUnreadOmitTables();
  delete this;
  return 0;
}

// The rowids stay in omittedRowIds, so the rows remain omitted: the WHERE text falls back to the
// written-out list.
void FoundSet::DropOmitTable() {
  if (!def_.omitTableCreated) return;
  DropOmitTableWhenUnread(Db(), life_, def_.omitTableName);
  def_.omitTableCreated = false;
  def_.omitTableFilled = 0;
  // A count may still read the old table; later omissions go to a table of their own.
  def_.omitTableName = NewOmitTableName();
}

void FoundSet::ClearOmissions() {
  DropOmitTable();
  def_.omittedRowIds.clear();
}

void FoundSet::RecountInBackground() { StartFoundSetCount(this, notifyWindow_, !countedHere_); }

void FoundSet::SetTable(const std::u16string& table) {
  // Rowids of the old table would hide unrelated rows in the new one.
  ClearOmissions();
  def_.tableName = table;
  def_.whereClause.clear();
  def_.params.clear();
  def_.sortColumn.clear();
  def_.sortDirection = 0;
  // The order text survives a change of table only if the new table has its columns too.
  if (!def_.orderText.empty()) def_.orderText = CheckedOrderText(Db(), table, def_.orderText);
  RecountInBackground();
}

void FoundSet::Find(const std::u16string& clause, const std::vector<SqlParam>& params) {
  def_.whereClause = clause;
  def_.params = params;
  ClearOmissions();
  RecountInBackground();
}

void FoundSet::Constrain(const std::u16string& clause, const std::vector<SqlParam>& params) {
  if (def_.whereClause.empty()) return Find(clause, params);
  if (clause.empty()) return;  // no condition narrows nothing
  // Both sides are bracketed so that an OR in either keeps its meaning. The new parameters go
  // behind the old ones because their placeholders come later in the text.
  def_.whereClause = u"(" + def_.whereClause + u") AND (" + clause + u")";
  def_.params.insert(def_.params.end(), params.begin(), params.end());
  RecountInBackground();
}

void FoundSet::Extend(const std::u16string& clause, const std::vector<SqlParam>& params) {
  if (def_.whereClause.empty()) return;  // every row is found already
  if (clause.empty()) {
    // Extending by "no condition" adds every row.
    def_.whereClause.clear();
    // Parameters must go with their clause, or they would be bound to placeholders that no longer
    // exist.
    def_.params.clear();
  } else {
    def_.whereClause = u"(" + def_.whereClause + u") OR (" + clause + u")";
    def_.params.insert(def_.params.end(), params.begin(), params.end());
  }
  RecountInBackground();
}

void FoundSet::ShowAll() {
  def_.whereClause.clear();
  def_.params.clear();
  ClearOmissions();
  RecountInBackground();
}

void FoundSet::AppendOmissions(const std::vector<int64_t>& rowIds) {
  def_.omittedRowIds.insert(def_.omittedRowIds.end(), rowIds.begin(), rowIds.end());
  // Past the limit the rowids move to the temporary table, which keeps the SQL text short. If that
  // fails, the list goes on being used.
  if (int64_t(def_.omittedRowIds.size()) > kFoundSetOmitListLimit) OmitRows();
}

void FoundSet::OmitRecord(int64_t position) { OmitRecords(position, 1); }

void FoundSet::OmitRecords(int64_t position, int64_t count) {
  if (count < 1 || position < 0) return;
  // Positions mean the set as it is now defined: whatever a view shows it read after this wait.
  WaitForCount(kFoundSetWaitMs);
  bool countMode1 = false, pending = false;
  std::vector<int64_t> taken;
  {
    // Mode 1 edits the published list in place, without a recount.
    std::lock_guard<std::mutex> guard(count_->countMutex);
    FoundSetCounts& p = count_->published;
    pending = count_->countPending;
    if (p.countMode == 1) {
      countMode1 = true;
      const int64_t have = int64_t(p.rowIds.size());
      if (position >= p.foundCount || position >= have) return;
      // Cuts the request to what the list holds: with 10 rowids, position 8 and count 5 give
      // min(5, 2) = 2.
      const int64_t n = std::min(count, have - position);
      taken.assign(p.rowIds.begin() + position, p.rowIds.begin() + position + n);
      p.rowIds.erase(p.rowIds.begin() + position, p.rowIds.begin() + position + n);
      p.foundCount = std::max<int64_t>(0, p.foundCount - n);
    }
  }
  // The lock is released by now, so the SQL that AppendOmissions may run does not hold up a count
  // that wants to publish.
  if (countMode1) {
    AppendOmissions(taken);
    // A count that outlasted the wait was asked before these omissions: it would bring them back.
    if (pending) RecountInBackground();
    return;
  }
  const int64_t found = FoundCount();
  if (position >= found) return;
  std::vector<int64_t> rows;
  // The rowids are read while the old definition still stands; once the omissions are added, the
  // same positions mean other rows.
  FetchRowIds(position, std::min(count, found - position), rows);
  rows.erase(std::remove(rows.begin(), rows.end(), int64_t(0)), rows.end());
  if (rows.empty()) return;
  AppendOmissions(rows);
  RecountInBackground();
}

// Fills the table from the list, starting at omitTableFilled: with 1000 rowids stored and 1002
// listed, only the last two are inserted. OR IGNORE lets a rowid that was omitted twice pass.
bool FoundSet::OmitRows() {
  sqlite3* db = Db();
  if (!db) return false;
  if (def_.omitTableName.empty()) def_.omitTableName = NewOmitTableName();
  const std::u16string table = QuoteSqlIdent(def_.omitTableName);
  if (!def_.omitTableCreated) {
    if (DbExec(db, u"CREATE TEMP TABLE IF NOT EXISTS " + table + u" (rowid INTEGER PRIMARY KEY);") != SQLITE_OK)
      return false;
    def_.omitTableCreated = true;
  }
  // A savepoint, not a transaction: inside a caller's transaction this must not commit its work,
  // and on a read-only file only the temporary table is written.
  bool ok = DbExec(db, u"SAVEPOINT dbb_omit_rows;") == SQLITE_OK;
  if (ok) {
    DbStatement insert(db, u"INSERT OR IGNORE INTO " + table + u" (rowid) VALUES (?);");
    ok = insert.ok();
    for (size_t i = def_.omitTableFilled; ok && i < def_.omittedRowIds.size(); ++i) {
      DbBindInt(insert.get(), 1, def_.omittedRowIds[i]);
      ok = insert.Run();
      insert.Reset();
    }
  }
  if (!ok) DbExec(db, u"ROLLBACK TO dbb_omit_rows;");
  // ROLLBACK TO undoes the work but leaves the savepoint open, so the release is needed after a
  // failure as well.
  DbExec(db, u"RELEASE dbb_omit_rows;");
  if (!ok) {
    // A table that misses rows must not decide: the written-out list does.
    DropOmitTable();
    return false;
  }
  def_.omitTableFilled = def_.omittedRowIds.size();
  // Remembered so that EnsureOmitTable can tell whether a rollback has happened since the table
  // was filled.
  def_.omitTableMark = DbRollbackCount(life_);
  return true;
}

// A rollback may have removed rows or the table itself. The whole list is put in again under the
// same name; CREATE IF NOT EXISTS and OR IGNORE cope with whatever is left.
void FoundSet::EnsureOmitTable() {
  if (!def_.omitTableCreated || DbRollbackCount(life_) == def_.omitTableMark) return;
  def_.omitTableCreated = false;  // it may be gone altogether: made again when it is
  def_.omitTableFilled = 0;
  OmitRows();
}

void FoundSet::SetSort(const std::u16string& column, int64_t direction, int64_t keyKind) {
  // An order text takes precedence over a sort column, so leaving it would hide the new sort.
  def_.orderText.clear();
  def_.sortColumn = column;
  def_.sortDirection = direction;
  def_.sortKeyKind = keyKind;
  RecountInBackground();
}

std::u16string FoundSet::SortColumn() const { return def_.sortColumn; }

int64_t FoundSet::SortDirection() const { return def_.sortDirection; }

int64_t FoundSet::FoundCount() {
  // Must come before the lock: WaitForCount takes the same mutex, which a thread cannot lock
  // twice.
  WaitForCount(kFoundSetWaitMs);
  std::lock_guard<std::mutex> guard(count_->countMutex);
  return count_->published.foundCount;
}

int64_t FoundSet::TotalCount() {
  WaitForCount(kFoundSetWaitMs);
  std::lock_guard<std::mutex> guard(count_->countMutex);
  return count_->published.totalCount;
}

int64_t FoundSet::CountMode() {
  WaitForCount(kFoundSetWaitMs);
  std::lock_guard<std::mutex> guard(count_->countMutex);
  return count_->published.countMode;
}

bool FoundSet::IsFiltered() const { return !def_.whereClause.empty() || !def_.omittedRowIds.empty(); }

int64_t FoundSet::RowIdAt(int64_t position) {
  std::vector<int64_t> one;
  return FetchRowIds(position, 1, one) == 1 ? one[0] : 0;
}

// Returns how many rowids were stored, which can be fewer than asked for; a start outside the set
// gives 0 and an empty list.
int64_t FoundSet::FetchRowIds(int64_t start, int64_t count, std::vector<int64_t>& out) {
  out.clear();
  WaitForCount(kFoundSetWaitMs);
  int64_t n = 0;
  {
    std::lock_guard<std::mutex> guard(count_->countMutex);
    const FoundSetCounts& p = count_->published;
    if (count < 1 || start < 0 || start >= p.foundCount) return 0;
    n = std::min(count, p.foundCount - start);
    if (p.countMode == 1) {
      const int64_t have = std::max<int64_t>(0, std::min<int64_t>(n, int64_t(p.rowIds.size()) - start));
      out.assign(p.rowIds.begin() + start, p.rowIds.begin() + start + have);
      return have;
    }
  }
  // Runs after the lock is released, since it reads the database.
  return FetchKeysetPage(start, n, out);
}

std::u16string FoundSet::WhereText() const { return def_.whereClause; }

int64_t FoundSet::OmittedCount() const { return int64_t(def_.omittedRowIds.size()); }

std::u16string FoundSet::OmitTableName() const { return def_.omitTableName; }

// The window applies to this count only; the stored one stays as it was.
void FoundSet::Recount(int64_t notifyWindow) { StartFoundSetCount(this, notifyWindow, !countedHere_); }

bool FoundSet::IsCounting() const {
  std::lock_guard<std::mutex> guard(count_->countMutex);
  return count_->countPending;
}

void FoundSet::WaitForCount(int64_t timeoutMs) {
  // Whoever waits reads the set next, through its WHERE text too.
  EnsureOmitTable();
  bool again = false;
  {
    std::unique_lock<std::mutex> lock(count_->countMutex);
    auto done = [this] { return !count_->countPending; };
    if (count_->countPending) ++G_FoundSetBlockingWaits;
    // A timeout of 0 or less waits without limit. When a positive one runs out, the count stays
    // pending and the earlier published result is what callers read.
    if (timeoutMs > 0) {
      count_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    } else {
      count_->changed.wait(lock, done);
    }
    const FoundSetCounts& p = count_->published;
    // The last count failed, or read inside a transaction that was rolled back since.
    const bool failed = count_->countFailed && !count_->failureRetried;
    // A failed count is repeated once, not at every wait, which failureRetried ensures. A
    // provisional result is repeated when a rollback came after it, for example when its mark is 3
    // and the connection now says 4.
    again = !count_->countPending && (failed || (p.provisional && DbRollbackCount(life_) != p.rollbackMark));
    if (failed) count_->failureRetried = true;
  }
  // Counted here, on the thread that rolls back, nothing can come between.
  if (again) StartFoundSetCount(this, 0, false);
  FoundSetRunIndexOffers(this);
  DropUnreadOmitTables();
}

// The counterpart of SetSort: the column sort is cleared, and the count runs on the calling
// thread. Refused text leaves both empty, which means rowid order.
void FoundSet::SetOrderText(const std::u16string& text) {
  def_.orderText = CheckedOrderText(Db(), def_.tableName, text);
  def_.sortColumn.clear();
  def_.sortDirection = 0;
  StartFoundSetCount(this, 0, false);
}

std::u16string FoundSet::OrderText() const {
  if (!def_.orderText.empty()) return def_.orderText;
  if (!def_.sortColumn.empty() && def_.sortDirection != 0) {
    const std::u16string s = def_.sortDirection == 2 ? u" DESC" : u" ASC";
    return QuoteSqlIdent(def_.sortColumn) + s + u", rowid" + s;
  }
  return u"rowid ASC";
}

// Returns null once the connection is gone; otherwise the caller owns the copy. It has its own
// count state and omit table name, so changing or freeing one set leaves the other's definition
// alone.
FoundSet* FoundSet::Clone() const {
  sqlite3* db = Db();
  if (!db) return nullptr;
  auto* clone = new FoundSet(db, def_.tableName);
  clone->countedHere_ = countedHere_;
  FoundSetDefinition& c = clone->def_;
  c.whereClause = def_.whereClause;
  c.params = def_.params;
  c.sortColumn = def_.sortColumn;
  c.sortDirection = def_.sortDirection;
  c.sortKeyKind = def_.sortKeyKind;
  c.orderText = def_.orderText;
  c.omittedRowIds = def_.omittedRowIds;
  // The clone's own table, filled from its own list (a copy made with CREATE ... AS SELECT would
  // lose the primary key that keeps the table free of duplicates).
  if (def_.omitTableCreated) clone->OmitRows();
  // Started last, because the count needs the complete definition, omissions included.
  if (!c.tableName.empty()) StartFoundSetCount(clone, 0, false);
  return clone;
}

}  // namespace Dbb
