// Pages of a found set in count mode 2 (more than kFoundSetRowIdLimit rows): keyset paging from
// the nearest anchor at or before the page, so a page reads fewer rows past its anchor than lie
// between two anchors, wherever it lies in the set.
//
// A sort column orders its rows in two runs (invariant 1 of found_set.h): the rows with a NULL
// key (first when ascending, last when descending, in rowid order) and the rows with a value.
// The count tells how many keys are NULL, so each run is paged with a condition an index on the
// column serves directly: (key, rowid) >= or <= the anchor's for the values, and key IS NULL
// with the rowid for the NULL run. A page that crosses from one run into the other is read as
// two pieces. Without a sort the key is the rowid itself; an order text pages with LIMIT and
// OFFSET in its own order.
#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "dbbuilder/data/foundset/found_set.h"
#include "dbbuilder/data/foundset/found_set_count.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/data/sql/db_statement_cache.h"
#include "dbbuilder/data/sql/db_workers.h"

namespace Dbb {

namespace {

enum class Run { Rowids, Values, Nulls };

struct Piece {
  Run run;
  int64_t begin, end;  // positions of the page inside this run
  int64_t runBegin;    // first position of the run
  std::optional<FoundSetAnchor> anchor;
};

void BindAnchorKey(sqlite3_stmt* s, int index, const FoundSetAnchor& a) {
  switch (a.keyType) {
    case SQLITE_INTEGER:
      DbBindInt(s, index, a.keyInt);
      break;
    case SQLITE_FLOAT:
      DbBindDouble(s, index, a.keyReal);
      break;
    case SQLITE_TEXT:
      DbBindText(s, index, a.keyText);
      break;
    case SQLITE_BLOB:
      DbBindBlob(s, index, a.keyBlob.data(), int64_t(a.keyBlob.size()));
      break;
    default:
      DbBindNull(s, index);
      break;
  }
}

// The last anchor at or before `position` that lies inside the run, or null.
const FoundSetAnchor* AnchorFor(const FoundSetCounts& counts, int64_t position, int64_t runBegin, Run run) {
  const std::vector<FoundSetAnchor>& anchors = counts.anchors;
  if (anchors.empty()) return nullptr;
  int64_t i = std::min<int64_t>(position / std::max<int64_t>(1, counts.anchorSpacing), int64_t(anchors.size()) - 1);
  for (; i >= 0; --i) {
    const FoundSetAnchor& a = anchors[size_t(i)];
    if (a.position > position) continue;
    if (a.position < runBegin) return nullptr;
    const bool nullKey = a.keyType == SQLITE_NULL;
    if (run == Run::Rowids || (run == Run::Nulls) == nullKey) return &a;
    return nullptr;
  }
  return nullptr;
}

}  // namespace

int64_t FoundSet::FetchKeysetPage(int64_t start, int64_t n, std::vector<int64_t>& out) {
  sqlite3* db = Db();
  if (!db || n < 1) return 0;
  EnsureOmitTable();
  const std::u16string table = QuoteSqlIdent(def_.tableName);
  const std::u16string where = FoundSetWhereClause(def_);
  auto joinCondition = [&where](const std::u16string& condition) {
    return where.empty() ? u" WHERE " + condition : where + u" AND " + condition;
  };
  // Reads up to `limit` rowids of one statement into out; false when it did not run to its end.
  auto read = [&](sqlite3_stmt* s, int next, int64_t limit, int64_t offset) {
    if (!s) return false;
    DbBindInt(s, next, limit);
    DbBindInt(s, next + 1, offset);
    int rc = DbStep(s);
    for (; rc == SQLITE_ROW; rc = DbStep(s)) out.push_back(DbColumnInt(s, 0));
    DbStatementCache::Done(s);
    return rc == SQLITE_DONE;
  };

  if (!def_.orderText.empty()) {
    sqlite3_stmt* s = pageStatements_.Get(
        db, u"SELECT rowid FROM " + table + where +
                BuildOrderByClause(def_.sortColumn, def_.sortDirection, def_.orderText) + u" LIMIT ? OFFSET ?;");
    read(s, BindSqlParams(s, def_.params, 1), n, start);
    return int64_t(out.size());
  }

  const bool keyed = !def_.sortColumn.empty() && def_.sortDirection != 0;
  const bool desc = keyed && def_.sortDirection == 2;
  const std::u16string key = QuoteSqlIdent(def_.sortColumn);
  const std::u16string dir = desc ? u" DESC" : u" ASC";
  const std::u16string op = desc ? u" <= " : u" >= ";

  // The runs of the order that the page touches, with their anchors copied out of the
  // publication (only those: a large set has thousands).
  std::vector<Piece> pieces;
  std::unique_lock<std::mutex> lock(count_->countMutex);
  const FoundSetCounts& counts = count_->published;
  auto addRun = [&](Run run, int64_t runBegin, int64_t runEnd) {
    const int64_t b = std::max(start, runBegin), e = std::min(start + n, runEnd);
    if (b >= e) return;
    const FoundSetAnchor* a = AnchorFor(counts, b, runBegin, run);
    pieces.push_back({run, b, e, runBegin, a ? std::optional<FoundSetAnchor>(*a) : std::nullopt});
  };
  if (!keyed) {
    addRun(Run::Rowids, 0, counts.foundCount);
  } else if (!desc) {
    addRun(Run::Nulls, 0, counts.nullKeys);
    addRun(Run::Values, counts.nullKeys, counts.foundCount);
  } else {
    addRun(Run::Values, 0, counts.foundCount - counts.nullKeys);
    addRun(Run::Nulls, counts.foundCount - counts.nullKeys, counts.foundCount);
  }

  const int64_t foundCount = counts.foundCount;
  lock.unlock();

  // Paging on in rowid order: the rows this page shares with the one read last, then those after
  // its last rowid.
  LastRowidPage& last = lastRowidPage_;
  const int64_t changes = sqlite3_total_changes64(db);
  const uint64_t rollbacks = DbRollbackCount(life_);
  const int64_t generation = count_->countGeneration.load();
  const bool lastHolds = !keyed && last.generation == generation && last.foundCount == foundCount &&
                         last.changes == changes && last.rollbacks == rollbacks;
  const auto remember = [&] {
    if (keyed) return;
    last = {generation, foundCount, changes, rollbacks, start, out};
  };
  if (lastHolds && start >= last.start && start < last.start + int64_t(last.rowIds.size())) {
    const int64_t shared = std::min(n, last.start + int64_t(last.rowIds.size()) - start);
    out.assign(last.rowIds.begin() + (start - last.start), last.rowIds.begin() + (start - last.start + shared));
    const int64_t after = out.back();
    if (shared < n && after < INT64_MAX) {
      sqlite3_stmt* s = pageStatements_.Get(db, u"SELECT rowid FROM " + table + joinCondition(u"rowid >= ?") +
                                                    u" ORDER BY rowid ASC LIMIT ? OFFSET ?;");
      int next = BindSqlParams(s, def_.params, 1);
      DbBindInt(s, next++, after + 1);
      read(s, next, n - shared, 0);
    }
    remember();
    return int64_t(out.size());
  }

  for (const Piece& p : pieces) {
    const FoundSetAnchor* a = p.anchor ? &*p.anchor : nullptr;
    const int64_t offset = p.begin - (a ? a->position : p.runBegin);
    std::u16string condition, order;
    switch (p.run) {
      case Run::Rowids:
        condition = a ? u"rowid >= ?" : u"";
        order = u" ORDER BY rowid ASC";
        break;
      case Run::Values:
        condition = a ? u"(" + key + u", rowid)" + op + u"(?, ?)" : key + u" IS NOT NULL";
        order = u" ORDER BY " + key + dir + u", rowid" + dir;
        break;
      case Run::Nulls:
        condition = key + u" IS NULL" + (a ? u" AND rowid" + op + u"?" : u"");
        order = u" ORDER BY rowid" + dir;
        break;
    }
    sqlite3_stmt* s =
        pageStatements_.Get(db, u"SELECT rowid FROM " + table + (condition.empty() ? where : joinCondition(condition)) +
                                    order + u" LIMIT ? OFFSET ?;");
    int next = BindSqlParams(s, def_.params, 1);
    if (a && p.run == Run::Values) BindAnchorKey(s, next++, *a);
    if (a) DbBindInt(s, next++, a->rowId);
    const size_t before = out.size();
    const bool complete = read(s, next, p.end - p.begin, offset);
    // Rows changed since the count: what came is all this page can show.
    if (!complete || int64_t(out.size() - before) < p.end - p.begin) break;
  }
  remember();
  return int64_t(out.size());
}

}  // namespace Dbb
