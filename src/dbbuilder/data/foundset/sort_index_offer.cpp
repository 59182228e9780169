// The index offer after a slow sort (see sort_index_offer.h).
#include "dbbuilder/data/foundset/sort_index_offer.h"

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include "core/text/number_text.h"
#include "core/work/worker_registry.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/foundset/found_set_count.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

std::u16string Underscored(std::u16string text) {
  for (char16_t& c : text)
    if (c == u' ') c = u'_';
  return text;
}

// A LIKE pattern matching the text anywhere, its own % and _ taken literally.
std::u16string ContainsPattern(const std::u16string& text) {
  std::u16string out = u"%";
  for (char16_t c : text) {
    if (c == u'%' || c == u'_' || c == u'\\') out += u'\\';
    out += c;
  }
  return out + u"%";
}

bool IndexMentioningColumn(sqlite3* db, const std::u16string& table, const std::u16string& column) {
  // Only the column list counts: every offered index's own name begins with "idx".
  DbStatement s(db,
                u"SELECT 1 FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE AND "
                u"substr(sql, instr(sql, '(')) LIKE ? ESCAPE '\\';",
                {table, ContainsPattern(column)});
  return s.Row();
}

// The decisions asked this run whose rows a worker is still writing, by file and key: a second
// slow sort of the same column in the meantime is not asked again.
struct PendingDecisions {
  std::mutex mutex;
  std::condition_variable written;
  std::set<std::u16string> keys;
};

PendingDecisions& Pending() {
  static PendingDecisions pending;
  return pending;
}

bool IsPending(const std::u16string& fileKey) {
  std::lock_guard<std::mutex> guard(Pending().mutex);
  return Pending().keys.count(fileKey) > 0;
}

// `first` (the accepted index) runs before the row is written; when it fails nothing is written.
void WriteDecision(sqlite3* db, const std::u16string& key, const std::u16string& value, const std::u16string& first) {
  if (!first.empty() && DbExec(db, first) != SQLITE_OK) return;
  if (DbExec(db, DbbMetaTableSql(u"_dbb_settings")) == SQLITE_OK) SetDbbSetting(db, key, value);
}

// The row (and an accepted index before it) is written through a connection of the worker's own:
// the first write after the log was emptied waits for the disk (a sync of the log, hundreds of
// milliseconds on a busy machine), an index over millions of rows takes seconds, and the window's
// connection stays free for its pages meanwhile. A database without a file is written at once.
void StoreDecision(sqlite3* db, const std::u16string& key, const std::u16string& value,
                   const std::u16string& first = u"") {
  const std::u16string path = DbFileName(db, u"main");
  if (path.empty()) return WriteDecision(db, key, value, first);
  const std::u16string fileKey = path + u"\n" + key;
  {
    std::lock_guard<std::mutex> guard(Pending().mutex);
    Pending().keys.insert(fileKey);
  }
  const auto write = [path, key, value, first, fileKey](WorkerHandle&) {
    sqlite3* own = nullptr;
    if (DbOpen(path, false, &own) == SQLITE_OK) {
      DbBusyTimeout(own, 5000);
      WriteDecision(own, key, value, first);
    }
    DbClose(own);
    std::lock_guard<std::mutex> guard(Pending().mutex);
    Pending().keys.erase(fileKey);
    Pending().written.notify_all();
  };
  if (StartRegisteredWorker(write)) return;
  WorkerHandle here;
  write(here);
}

}  // namespace

void SettleSortIndexDecisions() {
  std::unique_lock<std::mutex> lock(Pending().mutex);
  Pending().written.wait(lock, [] { return Pending().keys.empty(); });
}

std::u16string SortIndexName(const std::u16string& table, const std::u16string& column) {
  return u"idx_" + Underscored(table) + u"_" + Underscored(column);
}

int OfferSortIndex(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t elapsedMs,
                   int64_t window) {
  if (!db || table.empty() || column.empty() || elapsedMs < kFoundSetIndexOfferMs || window == 0) return 0;
  if (DbIsReadOnly(db, u"main") || IndexMentioningColumn(db, table, column)) return 0;
  const std::u16string key = u"index_offer." + table + u"." + column;
  if (IsPending(DbFileName(db, u"main") + u"\n" + key)) return 0;
  // Without the settings table nothing was decided yet; the decision's write makes it.
  if (DbQueryInt(db, u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '_dbb_settings';", 0) > 0) {
    DbStatement seen(db, u"SELECT setting_val FROM _dbb_settings WHERE setting_key = ?;", {key});
    if (seen.Row() || seen.code() != 0) return 0;
  }
  bool yes = window == -1;
  if (!yes) {
    if (!G_DbbAskYesNo) return 0;
    yes = G_DbbAskYesNo(u"DB Builder - Index Recommendation",
                        u"Sorting '" + table + u"' by '" + column + u"' took " + FormatIntU16(elapsedMs) +
                            u" ms.\r\n\r\nWould you like to create an index on this column?\r\n\r\nTrade-offs:\r\n  + "
                            u"Faster repeat sorts and searches (< 10 ms)\r\n  - Slightly larger database file\r\n  - "
                            u"Marginally slower bulk inserts");
  }
  if (!yes) {
    StoreDecision(db, key, u"declined");
    return 0;
  }
  const std::u16string name = SortIndexName(table, column);
  StoreDecision(db, key, u"accepted",
                u"CREATE INDEX IF NOT EXISTS " + QuoteSqlIdent(name) + u" ON " + QuoteSqlIdent(table) + u" (" +
                    QuoteSqlIdent(column) + u");");
  return 1;
}

}  // namespace Dbb
