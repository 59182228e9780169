// The SQL bar's history and saved queries; see sql_history_list.h.
#include "sql/bar/sql_history_list.h"

#include <algorithm>
#include <chrono>

#include "core/document/recent_files.h"
#include "core/text/ascii_text.h"
#include "core/text/text_case.h"
#include "sql/bar/sql_history.h"

namespace {

// Maintains the global history with its parallel list of run times, and the saved queries, and
// steps through a private copy of the history for recall. Adding, clearing, saving and deleting
// mark the settings dirty; filling the history from a list of entries does not. Recall sees a
// history change only after RebuildSqlHistoryArray has copied it, which also resets the position,
// so the entries do not shift in the middle of stepping.
std::vector<std::u16string> g_recall;
size_t g_position = 0;  // g_recall.size() while nothing is shown

std::u16string Trimmed(std::u16string_view text) { return std::u16string(TrimBlanks(text)); }

}  // namespace

void AddSqlHistoryEntry(std::u16string_view query) {
  std::u16string t = Trimmed(query);
  if (t.empty()) return;
  std::vector<int64_t>& ranAt = G_SqlHistoryRanAt;
  // The times may be shorter than the history. Padding with 0 first makes the index found below
  // valid in both lists.
  ranAt.resize(G_SqlHistory.size(), 0);
  // The match is exact, so queries that differ only in letter case or inner blanks stay separate
  // entries.
  auto same = std::find(G_SqlHistory.begin(), G_SqlHistory.end(), t);
  if (same != G_SqlHistory.end()) {
    ranAt.erase(ranAt.begin() + (same - G_SqlHistory.begin()));
    G_SqlHistory.erase(same);
  }
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  // The system clock can be set back, so the stamp never falls below the current front: with front
  // 5000 and now 4000 it is 5000. MergeSqlHistory sorts by these times, and a smaller stamp would
  // move the newest query behind older ones.
  ranAt.insert(ranAt.begin(), ranAt.empty() ? now : std::max(now, ranAt.front()));
  G_SqlHistory.insert(G_SqlHistory.begin(), std::move(t));
  if (G_SqlHistory.size() > kSqlHistoryLimit) G_SqlHistory.resize(kSqlHistoryLimit);
  // Cuts the times to the same length, so the entry dropped from the history loses its time too.
  ranAt.resize(G_SqlHistory.size());
  Document_Core::MarkSettingsDirty();
}

void ClearSqlHistory() {
  G_SqlHistory.clear();
  G_SqlHistoryRanAt.clear();
  Document_Core::MarkSettingsDirty();
}

std::vector<SqlHistoryEntry> SqlHistoryEntries() {
  std::vector<SqlHistoryEntry> entries;
  entries.reserve(G_SqlHistory.size());
  for (size_t i = 0; i < G_SqlHistory.size(); ++i)
    entries.push_back({G_SqlHistory[i], i < G_SqlHistoryRanAt.size() ? G_SqlHistoryRanAt[i] : 0});
  return entries;
}

// Takes the entries as they are: no trimming, no removal of duplicates and no limit.
void SetSqlHistoryEntries(const std::vector<SqlHistoryEntry>& entries) {
  G_SqlHistory.clear();
  G_SqlHistoryRanAt.clear();
  for (const SqlHistoryEntry& e : entries) {
    G_SqlHistory.push_back(e.query);
    G_SqlHistoryRanAt.push_back(e.ranAt);
  }
}

void SaveSqlQuery(std::u16string_view name, std::u16string_view query) {
  std::u16string n = Trimmed(name), q = Trimmed(query);
  if (n.empty() || q.empty()) return;
  // The key is made before n is moved from. Saving "daily" over "Daily" keeps the entry's place in
  // the list but takes the new spelling and query.
  const std::u16string key = Utf16ToUpper(n);
  auto same = std::find_if(G_SqlSavedQueries.begin(), G_SqlSavedQueries.end(),
                           [&](const SqlSavedQuery& s) { return Utf16ToUpper(s.name) == key; });
  if (same != G_SqlSavedQueries.end()) *same = SqlSavedQuery{std::move(n), std::move(q)};
  else G_SqlSavedQueries.push_back(SqlSavedQuery{std::move(n), std::move(q)});
  Document_Core::MarkSettingsDirty();
}

void DeleteSavedSqlQuery(std::u16string_view name) {
  const std::u16string key = Utf16ToUpper(TrimBlanks(name));
  if (key.empty()) return;
  const auto same = std::find_if(G_SqlSavedQueries.begin(), G_SqlSavedQueries.end(),
                                 [&](const SqlSavedQuery& s) { return Utf16ToUpper(s.name) == key; });
  if (same == G_SqlSavedQueries.end()) return;
  G_SqlSavedQueries.erase(same);
  Document_Core::MarkSettingsDirty();
}

void CopySqlHistory(std::vector<std::u16string>& list) { list = G_SqlHistory; }
void CopySavedSqlQueries(std::vector<SqlSavedQuery>& list) { list = G_SqlSavedQueries; }

void RebuildSqlHistoryArray() {
  // The history can be longer than the limit when it was set from entries, so the copy is cut here
  // as well.
  g_recall.assign(G_SqlHistory.begin(), G_SqlHistory.begin() + std::min(G_SqlHistory.size(), kSqlHistoryLimit));
  g_position = g_recall.size();
}

// With 3 entries, Up gives 0, 1, 2 and then stays at 2, still answering true. Down from 0 sets the
// position to 3, which yields the empty text; one more Down answers false and leaves text alone.
bool StepSqlHistoryRecall(bool older, std::u16string* text) {
  const size_t count = g_recall.size();
  if (count == 0) return false;
  if (older) {
    g_position = g_position >= count ? 0 : std::min(g_position + 1, count - 1);
  } else {
    if (g_position >= count) return false;
    g_position = g_position == 0 ? count : g_position - 1;
  }
  *text = g_position < count ? g_recall[g_position] : std::u16string();
  return true;
}

int SqlHistoryRecallPosition() { return g_position < g_recall.size() ? int(g_position) : -1; }
