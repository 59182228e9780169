// A found set: the rows of one table that a view works with, in the order the user asked for.
//
// It holds no row data, only what defines the set (the find condition with its bound values,
// the omitted rowids, the sort) and, after each count, either every rowid of the set in order
// (up to kFoundSetRowIdLimit rows, or kFoundSetSortedRowIdLimit in a sort's order: count mode 1)
// or one keyset anchor every
// kFoundSetAnchorSpacing rows (count mode 2), from which a page query starts instead of counting
// from the first row. Counting runs on a thread of its own (found_set_count.h); the operations
// that read counts, positions and pages wait for it first.
//
// Invariants (the tests cite them):
//   1. One order for counts and pages: BuildOrderByClause decides both. No sort, or a sort column
//      with direction 0, is rowid order; an order text orders both and its pages use LIMIT and
//      OFFSET; a sort column orders by (column, rowid), its NULL keys first when ascending and
//      last when descending, as SQLite sorts them.
//   2. In count mode 1 the published rowIds hold exactly foundCount rowids; in mode 2 anchors[i]
//      is the row at position i * anchorSpacing, with its key as stored. A publication read
//      inside a transaction that was rolled back afterwards is counted again before it is used.
//   3. The WHERE text of the set is (find condition) AND (the omissions): the omitted rowids
//      written out while there are at most kFoundSetOmitListLimit of them, then the temporary
//      table omitTableName, which from then on holds every omitted rowid.
//   4. Names reach SQL only through QuoteSqlIdent; values only as bound parameters. A find
//      condition comes only from the find-request builder and this program's own code; an order
//      text (report files) is parsed into columns of the table and rewritten, never passed on.
//
// GUI thread only, except the count (found_set_count.h). Each operation is a virtual member in
// slot order (the operations table); the free functions with the operations' names accept a
// null found set and answer the neutral value.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbbuilder/data/sql/db_statement_cache.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Dbb {

struct DbConnectionLife;
struct FoundSetCountState;

inline constexpr int64_t kFoundSetRowIdLimit = 100000;  // rows kept as rowids; beyond it, anchors
// A sorted set keeps its order as rowids up to here (8 bytes a row): a page of an order that no
// index serves would otherwise sort the table again for every page.
inline constexpr int64_t kFoundSetSortedRowIdLimit = 16000000;
inline constexpr int64_t kFoundSetAnchorSpacing = 1000;
inline constexpr int64_t kFoundSetOmitListLimit = 100;  // omitted rowids written out in the WHERE text
inline constexpr int64_t kFoundSetWaitMs = 30000;       // what readers wait for a pending count

// One bound value of a find condition: kind 1 integer, 2 real, anything else text.
struct SqlParam {
  int64_t kind = 3;
  std::u16string text;
  int64_t intValue = 0;
  double realValue = 0;
};

// Binds params[i] to placeholder first + i; returns first + the number of params.
int BindSqlParams(sqlite3_stmt* stmt, const std::vector<SqlParam>& params, int first);

// The row at `position` of the set and its sort key as stored (its storage class in keyType:
// 1 integer, 2 real, 3 text, 4 blob, 5 NULL), so a page query binds exactly that value.
struct FoundSetAnchor {
  int64_t position = 0;
  int64_t rowId = 0;
  int64_t keyType = 5;
  std::u16string keyText;
  int64_t keyInt = 0;
  double keyReal = 0;
  std::string keyBlob;
};

// The count's thresholds: rows kept as rowids, and rows between anchors. Tests lower them to
// reach anchor mode with few rows; they are set only while no count runs.
inline std::atomic<int64_t> G_FoundSetRowIdLimit{kFoundSetRowIdLimit};
inline std::atomic<int64_t> G_FoundSetSortedRowIdLimit{kFoundSetSortedRowIdLimit};
inline std::atomic<int64_t> G_FoundSetAnchorSpacing{kFoundSetAnchorSpacing};
// Waits that found a count still running, so the caller blocked on it; tests read it to show
// that a view's step never waits for a count.
inline std::atomic<int64_t> G_FoundSetBlockingWaits{0};

// What a count publishes.
struct FoundSetCounts {
  int64_t countMode = 1;   // 1: rowIds; 2: anchors
  int64_t foundCount = 0;  // rows in the set
  int64_t totalCount = 0;  // rows in the table
  std::vector<int64_t> rowIds;
  std::vector<FoundSetAnchor> anchors;
  int64_t anchorSpacing = kFoundSetAnchorSpacing;  // rows between anchors
  int64_t nullKeys = 0;                            // rows of the set whose sort key is NULL (sort column only)
  // Counted while a transaction was open on the connection: valid only as long as that
  // transaction is not rolled back (the connection's rollback count still rollbackMark).
  bool provisional = false;
  uint64_t rollbackMark = 0;
};

// What defines the set; GUI thread only.
struct FoundSetDefinition {
  std::u16string tableName;
  std::u16string whereClause;  // without WHERE; "" = all rows
  std::vector<SqlParam> params;
  std::u16string sortColumn;           // "" = none
  int64_t sortDirection = 0;           // 0 none, 1 ascending, 2 descending
  int64_t sortKeyKind = 3;             // 1 integer, 2 real, else text: the kind the caller declared
  std::u16string orderText;            // normalised "\"col\" ASC, ..."; "" = none
  std::vector<int64_t> omittedRowIds;  // in omission order
  bool omitTableCreated = false;
  std::u16string omitTableName;  // "_dbb_omitted_" + a program-wide counter
  size_t omitTableFilled = 0;    // omittedRowIds written to the table so far
  uint64_t omitTableMark = 0;    // the connection's rollback count when they were written
};

class FoundSet {
 public:
  FoundSet(sqlite3* db, const std::u16string& table);
  virtual ~FoundSet();
  FoundSet(const FoundSet&) = delete;
  FoundSet& operator=(const FoundSet&) = delete;

  // The operations, in slot order.
  virtual int64_t Free();  // 0: stops the count, drops the omitted-rows table, deletes this
  virtual void SetTable(const std::u16string& table);
  virtual void Find(const std::u16string& clause, const std::vector<SqlParam>& params);
  virtual void Constrain(const std::u16string& clause, const std::vector<SqlParam>& params);
  virtual void Extend(const std::u16string& clause, const std::vector<SqlParam>& params);
  virtual void ShowAll();
  virtual void OmitRecord(int64_t position);
  virtual void OmitRecords(int64_t position, int64_t count);
  virtual void SetSort(const std::u16string& column, int64_t direction, int64_t keyKind);
  virtual std::u16string SortColumn() const;
  virtual int64_t SortDirection() const;
  virtual int64_t FoundCount();
  virtual int64_t TotalCount();
  virtual bool IsFiltered() const;
  virtual int64_t RowIdAt(int64_t position);
  // The rowids of positions start .. start + count - 1 (cut to the set); returns how many.
  virtual int64_t FetchRowIds(int64_t start, int64_t count, std::vector<int64_t>& out);
  virtual int64_t CountMode();
  virtual std::u16string WhereText() const;
  virtual int64_t OmittedCount() const;
  virtual std::u16string OmitTableName() const;
  virtual void Recount(int64_t notifyWindow);
  virtual bool IsCounting() const;
  virtual void WaitForCount(int64_t timeoutMs);
  virtual void SetOrderText(const std::u16string& text);
  virtual std::u16string OrderText() const;
  virtual FoundSet* Clone() const;

  // Not in the table: the connection while it is open (null once closed), the definition, the
  // latest publication (a copy, taken under the count mutex) and the count's shared record.
  sqlite3* Db() const;
  const std::shared_ptr<DbConnectionLife>& Life() const { return life_; }
  const FoundSetDefinition& Definition() const { return def_; }
  FoundSetCounts Published() const;
  const std::shared_ptr<FoundSetCountState>& CountState() const { return count_; }
  // Fills the omitted-rows table with the omitted rowids not in it yet (creating it first); false
  // when a statement failed, and then the written-out list stays in charge.
  bool OmitRows();
  // The table is written inside whatever transaction the connection has open, so a rollback of
  // that transaction takes its rows (or the table itself) away: after one, it is filled again.
  // GUI thread, before anything reads the table.
  void EnsureOmitTable();
  // The window whose event 0x10064 tells it that a count started by a change of the set ended
  // (0: none). A view that reads the set only once that event came never waits for a count.
  void SetNotifyWindow(int64_t window) { notifyWindow_ = window; }
  int64_t NotifyWindow() const { return notifyWindow_; }
  // Counted on the calling thread and without the table's total (the total is the found count):
  // the few rows of one parent record, which an index on the key finds at once; a thread would
  // only add its start and the wait for it, and the table's COUNT(*) would read the whole table.
  void SetCountedHere(bool here) { countedHere_ = here; }
  bool CountedHere() const { return countedHere_; }

 private:
  void DropOmitTable();
  void ClearOmissions();
  void RecountInBackground();
  void AppendOmissions(const std::vector<int64_t>& rowIds);
  int64_t FetchKeysetPage(int64_t start, int64_t n, std::vector<int64_t>& out);

  sqlite3* db_ = nullptr;
  std::shared_ptr<DbConnectionLife> life_;
  FoundSetDefinition def_;
  std::shared_ptr<FoundSetCountState> count_;
  DbStatementCache pageStatements_;  // the keyset page queries, parsed once
  // The page of rowids read last in rowid order, and what it was read under (the count's
  // generation, the set's size, the connection's changes and rollbacks): paging on, a page that
  // starts inside it takes the rows they share from it and reads only those after its last rowid.
  struct LastRowidPage {
    int64_t generation = -1, foundCount = -1, changes = -1;
    uint64_t rollbacks = 0;
    int64_t start = 0;
    std::vector<int64_t> rowIds;
  } lastRowidPage_;
  int64_t notifyWindow_ = 0;
  bool countedHere_ = false;
};

// " WHERE " + condition (find condition and omissions), or "" for all rows.
std::u16string FoundSetWhereClause(const FoundSet* fs);
std::u16string FoundSetWhereClause(const FoundSetDefinition& def);
// " ORDER BY " + the order of invariant 1.
std::u16string BuildOrderByClause(const std::u16string& column, int64_t direction, const std::u16string& orderText);
// A fresh "_dbb_omitted_" + counter name.
std::u16string NewOmitTableName();

// Null without a connection. A non-empty table is counted at once on the calling thread, or, with
// a notify window, on a thread of its own whose end that window hears of (event 0x10064), so that
// a window opening a big table does not wait for the count.
FoundSet* NewFoundSet(sqlite3* db, const std::u16string& table, int64_t notifyWindow = 0);
// A set of the rows of one parent record (a portal, the related-records panel): empty and not
// counted until its first find, and counted here (SetCountedHere). Null without a connection.
FoundSet* NewRelatedFoundSet(sqlite3* db, const std::u16string& table);

// The operations by name; each answers 0, "" or nothing for a null found set.
inline int64_t FreeFoundSet(FoundSet* fs) { return fs ? fs->Free() : 0; }
inline void FoundSetSetTable(FoundSet* fs, const std::u16string& table) {
  if (fs) fs->SetTable(table);
}
inline void FoundSetFind(FoundSet* fs, const std::u16string& clause, const std::vector<SqlParam>& params) {
  if (fs) fs->Find(clause, params);
}
inline void FoundSetConstrain(FoundSet* fs, const std::u16string& clause, const std::vector<SqlParam>& params) {
  if (fs) fs->Constrain(clause, params);
}
inline void FoundSetExtend(FoundSet* fs, const std::u16string& clause, const std::vector<SqlParam>& params) {
  if (fs) fs->Extend(clause, params);
}
inline void FoundSetShowAll(FoundSet* fs) {
  if (fs) fs->ShowAll();
}
inline void FoundSetOmitRecord(FoundSet* fs, int64_t position) {
  if (fs) fs->OmitRecord(position);
}
inline void FoundSetOmitRecords(FoundSet* fs, int64_t position, int64_t count) {
  if (fs) fs->OmitRecords(position, count);
}
inline void FoundSetSetSort(FoundSet* fs, const std::u16string& column, int64_t direction, int64_t keyKind) {
  if (fs) fs->SetSort(column, direction, keyKind);
}
inline std::u16string FoundSetSortColumn(const FoundSet* fs) { return fs ? fs->SortColumn() : u""; }
inline int64_t FoundSetSortDirection(const FoundSet* fs) { return fs ? fs->SortDirection() : 0; }
inline int64_t FoundSetFoundCount(FoundSet* fs) { return fs ? fs->FoundCount() : 0; }
inline int64_t FoundSetTotalCount(FoundSet* fs) { return fs ? fs->TotalCount() : 0; }
inline bool FoundSetIsFiltered(const FoundSet* fs) { return fs && fs->IsFiltered(); }
inline int64_t FoundSetRowIdAt(FoundSet* fs, int64_t position) { return fs ? fs->RowIdAt(position) : 0; }
inline int64_t FoundSetFetchRowIds(FoundSet* fs, int64_t start, int64_t count, std::vector<int64_t>& out) {
  if (!fs) {
    out.clear();
    return 0;
  }
  return fs->FetchRowIds(start, count, out);
}
inline int64_t FoundSetCountMode(FoundSet* fs) { return fs ? fs->CountMode() : 0; }
inline std::u16string FoundSetWhereText(const FoundSet* fs) { return fs ? fs->WhereText() : u""; }
inline int64_t FoundSetOmittedCount(const FoundSet* fs) { return fs ? fs->OmittedCount() : 0; }
inline std::u16string FoundSetOmitTableName(const FoundSet* fs) { return fs ? fs->OmitTableName() : u""; }
inline void FoundSetRecount(FoundSet* fs, int64_t notifyWindow) {
  if (fs) fs->Recount(notifyWindow);
}
inline bool FoundSetIsCounting(const FoundSet* fs) { return fs && fs->IsCounting(); }
inline int64_t WaitForFoundSetCount(FoundSet* fs, int64_t timeoutMs) {
  if (fs) fs->WaitForCount(timeoutMs);
  return 0;
}
inline void FoundSetSetOrderText(FoundSet* fs, const std::u16string& text) {
  if (fs) fs->SetOrderText(text);
}
inline std::u16string FoundSetOrderText(const FoundSet* fs) { return fs ? fs->OrderText() : u""; }
inline FoundSet* FoundSetClone(const FoundSet* fs) { return fs ? fs->Clone() : nullptr; }

}  // namespace Dbb
