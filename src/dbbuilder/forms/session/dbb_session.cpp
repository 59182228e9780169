// The DB Builder sessions; see dbb_session.h.
#include "dbbuilder/forms/session/dbb_session.h"

#include "core/text/number_text.h"
#include "dbbuilder/data/sql/db_access.h"

namespace Dbb {

// Keeps the open sessions in a vector of key and pointer pairs, searched linearly by the window
// number's decimal text, so the opening order survives. The map stores pointers and deletes no
// session. The two counter functions work as a pair: one records the connection's state in the
// session, the other compares against it.
std::u16string DbbSessionKey(int64_t window) { return FormatIntU16(window); }

void DbbSessionMap::Add(int64_t window, DbbSession* session) {
  const std::u16string key = DbbSessionKey(window);
  for (auto& entry : entries_)
    if (entry.first == key) {
      // A window already present keeps its place and gets the new pointer, so First() is not
      // disturbed by a repeated Add.
      entry.second = session;
      return;
    }
  entries_.emplace_back(key, session);
}

DbbSession* DbbSessionMap::Remove(int64_t window) {
  const std::u16string key = DbbSessionKey(window);
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (it->first == key) {
      DbbSession* session = it->second;
      entries_.erase(it);
      // Returns at once, because erase has invalidated the iterator.
      return session;
    }
  return nullptr;
}

DbbSession* DbbSessionMap::Find(int64_t window) const {
  const std::u16string key = DbbSessionKey(window);
  for (const auto& entry : entries_)
    if (entry.first == key) return entry.second;
  return nullptr;
}

DbbSession* DbbSessionMap::First() const { return entries_.empty() ? nullptr : entries_.front().second; }

std::vector<DbbSession*> DbbSessionMap::Sessions() const {
  std::vector<DbbSession*> out;
  out.reserve(entries_.size());
  for (const auto& entry : entries_) out.push_back(entry.second);
  return out;
}

int64_t DbbSessionCount() { return G_DbbSessionMap.Count(); }

void SyncDbbSessionCounters(DbbSession* session) {
  if (!session) return;
  session->data_version = G_DbbDatabase ? DbDataVersion(G_DbbDatabase) : 0;
  session->commit_count = G_DbbDatabase ? int64_t(DbCommitCount()) : 0;
}

bool DbbSessionOutOfDate(const DbbSession* session) {
  if (!session || !G_DbbDatabase) return false;
  // Both counters are needed: SQLite's data_version does not move for commits made on the same
  // connection.
  return DbDataVersion(G_DbbDatabase) != session->data_version || int64_t(DbCommitCount()) != session->commit_count;
}

}  // namespace Dbb
