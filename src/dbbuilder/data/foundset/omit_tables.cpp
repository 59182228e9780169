// Omitted-rows tables (see omit_tables.h).
#include "dbbuilder/data/foundset/omit_tables.h"

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <vector>

#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_workers.h"

namespace Dbb {

namespace {

// The life tells whether db is still open; it is asked before the pointer is used.
struct WaitingDrop {
  std::shared_ptr<DbConnectionLife> life;
  sqlite3* db = nullptr;
  std::u16string name;
};

std::mutex g_mutex;
// A name has an entry only while its count is above zero, so finding the name is enough to know
// that the table is being read.
std::map<std::u16string, int64_t> g_readers;  // under g_mutex
std::vector<WaitingDrop> g_waiting;           // under g_mutex

// A table that is already gone counts as dropped, because of IF EXISTS.
bool Drop(sqlite3* db, const std::u16string& name) {
  return DbExec(db, u"DROP TABLE IF EXISTS " + QuoteSqlIdent(name) + u";") == SQLITE_OK;
}

}  // namespace

void OmitTableAddReader(const std::u16string& name) {
  if (name.empty()) return;
  std::lock_guard<std::mutex> guard(g_mutex);
  ++g_readers[name];
}

void OmitTableRemoveReader(const std::u16string& name) {
  if (name.empty()) return;
  std::lock_guard<std::mutex> guard(g_mutex);
  auto it = g_readers.find(name);
  // Removing the entry at zero is what lets a waiting drop go ahead.
  if (it != g_readers.end() && --it->second <= 0) g_readers.erase(it);
}

int64_t OmitTableReaders(const std::u16string& name) {
  std::lock_guard<std::mutex> guard(g_mutex);
  auto it = g_readers.find(name);
  return it == g_readers.end() ? 0 : it->second;
}

void DropOmitTableWhenUnread(sqlite3* db, const std::shared_ptr<DbConnectionLife>& life, const std::u16string& name) {
  if (!db || name.empty() || !DbConnectionAlive(life)) return;
  {
    std::lock_guard<std::mutex> guard(g_mutex);
    // The lock covers the test and the queueing together; the drop itself runs after it is
    // released, so counts can register meanwhile.
    if (g_readers.count(name)) {
      g_waiting.push_back({life, db, name});
      return;
    }
  }
  if (!Drop(db, name)) {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_waiting.push_back({life, db, name});
  }
}

void DropUnreadOmitTables() {
  std::vector<WaitingDrop> ready;
  {
    std::lock_guard<std::mutex> guard(g_mutex);
    if (g_waiting.empty()) return;
    std::vector<WaitingDrop> still;
    for (WaitingDrop& w : g_waiting) {
      // An entry whose connection has closed goes into neither list and is forgotten here.
      if (!DbConnectionAlive(w.life)) continue;
      (g_readers.count(w.name) ? still : ready).push_back(std::move(w));
    }
    // The list is replaced before any drop runs, so a drop that fails below is added to the new
    // list and waits for the next call instead of being retried in this one.
    g_waiting.swap(still);
  }
  for (WaitingDrop& w : ready)
    if (!Drop(w.db, w.name)) {
      // Not droppable yet (a statement of the GUI thread may still read it): try again later.
      std::lock_guard<std::mutex> guard(g_mutex);
      g_waiting.push_back(std::move(w));
    }
}

}  // namespace Dbb
