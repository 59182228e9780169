// The result-set model of the search results panel; see search_results.h.
#include "search/editor/results/search_results.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "core/text/number_text.h"
#include "core/text/text_case.h"
#include "core/work/background_op.h"

namespace {

// Keeps the result sets in a fixed array and turns their groups into the flat rows that the list
// reads by index. Matches are first filed under a group; they show up as rows only after the next
// projection, which either appends to the old rows or starts over. Changes that disturb rows
// already made must clear `appendable` first, or the projection would keep stale ones. Containers
// of lists above this many items are handed to helper threads, whose number is bounded by a shared
// counter.
constexpr int64_t kDisposeAsideAbove = 100000;

// The releases under way on helper threads, at most kSearchResultReleasesAtOnce: a user who runs
// Find All again and again never holds more than a few old lists. Made once and never freed: a
// helper may still be freeing while the program ends.
struct ReleasesUnderWay {
  // Guards `count`; `ended` is signalled after each decrease, so a caller waiting for a place
  // wakes up.
  std::mutex mutex;
  std::condition_variable ended;
  int count = 0;
};

ReleasesUnderWay& Releases() {
  static ReleasesUnderWay* releases = new ReleasesUnderWay;
  return *releases;
}

std::array<SearchResultSet, kSearchResultSetCount> g_sets;
int g_activeSet = 0;
// Starts at 1 because serial 0 marks a free set.
int64_t g_serialCounter = 1;
std::mutex g_modelMutex;

int64_t Now() { return G_SearchPanelClock(); }

// Indices 0 to 7 stand for themselves; -1 or 8 gives the active set, so the result is a valid
// array index as long as g_activeSet is one.
int Resolve(int set) { return set >= 0 && set < kSearchResultSetCount ? set : g_activeSet; }

SearchResultSet& SetAt(int set) { return g_sets[size_t(Resolve(set))]; }

// Empties the contents but leaves serial, title and creation time, so the set stays claimed. The
// caller holds the model mutex.
void ClearLocked(SearchResultSet& s) {
  s.appendable = false;
  s.projectedGroups = s.projectedInLast = 0;
  // Must be read before matchCount is zeroed on the next line.
  const bool big = s.matchCount > kDisposeAsideAbove;
  s.matchCount = 0;
  s.fileCount = 0;
  s.filterText.clear();
  std::pair<std::vector<SearchFileGroup>, BlockList<SearchResultRow>> old;
  old.first.swap(s.groups);
  old.second.swap(s.rows);
  // ReleaseAside may wait here with the model mutex held, so a release must never need that mutex
  // itself. A smaller pair is freed when `old` goes out of scope.
  if (big) DisposeAside(std::move(old));
}

bool Contains(const std::u16string& haystackLower, const std::u16string& needleLower) {
  return haystackLower.find(needleLower) != std::u16string::npos;
}

// The rows of group g from its match `from` on (unfiltered).
void AppendGroupRows(SearchResultSet& s, size_t g, size_t from, bool fileRow) {
  const SearchFileGroup& group = s.groups[g];
  if (fileRow) s.rows.push_back(SearchResultRow{1, int64_t(g), -1});
  if (group.collapsed) return;
  for (size_t m = from; m < group.matches.size(); ++m) s.rows.push_back(SearchResultRow{0, int64_t(g), int64_t(m)});
}

void RebuildLocked(SearchResultSet& s, const std::u16string& filterText) {
  const std::u16string needle = Utf16ToLower(filterText);
  const bool filtering = !needle.empty();
  // Appending is right only when the rows came from an unfiltered projection that nothing has
  // disturbed since. Example: with 2 groups projected and 3 matches in the last, which now has 5,
  // and one new group, this adds rows for matches 3 and 4, then the new group's file row and its
  // matches.
  if (!filtering && s.appendable && s.filterText.empty() && s.projectedGroups > 0 &&
      s.projectedGroups <= int64_t(s.groups.size())) {
    const size_t last = size_t(s.projectedGroups - 1);
    AppendGroupRows(s, last, size_t(s.projectedInLast), false);
    for (size_t g = last + 1; g < s.groups.size(); ++g) AppendGroupRows(s, g, 0, true);
  } else {
    // Kept as typed, not lowered, so that a toggle or a removal can project again with the same
    // filter. Those callers pass s.filterText itself, which this assignment leaves unchanged.
    s.filterText = filterText;
    s.rows.clear();
    for (size_t g = 0; g < s.groups.size(); ++g) {
      const SearchFileGroup& group = s.groups[g];
      // A hit in the name lets the whole group through: `passes` stays empty, and the loop below
      // reads that as "show every match".
      const bool nameMatches = filtering && Contains(Utf16ToLower(group.displayName), needle);
      // With a filter, a group shows only when its name or one of its previews holds it; the
      // previews are lowered once each.
      std::vector<uint8_t> passes;
      if (filtering && !nameMatches) {
        passes.resize(group.matches.size());
        bool any = false;
        for (size_t m = 0; m < group.matches.size(); ++m) {
          passes[m] = Contains(Utf16ToLower(group.matches[m].preview), needle) ? 1 : 0;
          any = any || passes[m];
        }
        if (!any) continue;
      }
      s.rows.push_back(SearchResultRow{1, int64_t(g), -1});
      // A collapsed group that passes the filter still shows its file row, only without match
      // rows.
      if (group.collapsed) continue;
      for (size_t m = 0; m < group.matches.size(); ++m)
        if (passes.empty() || passes[m]) s.rows.push_back(SearchResultRow{0, int64_t(g), int64_t(m)});
    }
  }
  // Filtered rows cannot be extended, so the first projection after the filter is cleared starts
  // over.
  s.appendable = !filtering;
  s.projectedGroups = int64_t(s.groups.size());
  // Counts the matches even when the last group is collapsed and gave no rows; expanding it forces
  // a full projection anyway.
  s.projectedInLast = s.groups.empty() ? 0 : int64_t(s.groups.back().matches.size());
}

// The text after the last "/" or "\".
std::u16string FileNamePart(const std::u16string& name) {
  const size_t cut = name.find_last_of(u"/\\");
  return cut == std::u16string::npos ? name : name.substr(cut + 1);
}

}  // namespace

void DiscardSearchResults() {
  SearchResultList old;
  // The swap leaves the global list empty at once; the old items are freed afterwards, here for a
  // small list or on a helper for a big one.
  old.swap(G_SearchResults);
  if (int64_t(old.size()) > kDisposeAsideAbove) DisposeAside(std::move(old));
}

void ReleaseAside(const std::function<void()>& release) {
  ReleasesUnderWay& r = Releases();
  {
    std::unique_lock<std::mutex> lock(r.mutex);
    // With four releases under way the caller blocks until one ends. The place is taken under the
    // same lock, so two waiting callers cannot both claim the last one.
    r.ended.wait(lock, [&r] { return r.count < kSearchResultReleasesAtOnce; });
    ++r.count;
  }
  // Copies `release`, since the caller's function object may be gone before the detached thread
  // runs. The reference to the counter stays valid because that object is never freed.
  auto run = [release, &r] {
    // Runs outside the lock, so several releases can proceed side by side. It must not throw: an
    // exception leaving a thread's function ends the program.
    release();
    std::lock_guard<std::mutex> lock(r.mutex);
    --r.count;
    r.ended.notify_all();
  };
  try {
    std::thread(run).detach();
  } catch (...) {
    // The place counted above is given back by run() in this case too.
    run();  // no thread: freed here
  }
}

int SearchResultReleasesUnderWay() {
  ReleasesUnderWay& r = Releases();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.count;
}

int64_t SearchPanelElapsedMs() { return G_ElapsedMsClock(); }

std::u16string PrepareSearchPreview(std::u16string_view text, bool emptyMark) {
  if (text.empty() && emptyMark) return u"(empty)";
  std::u16string out(text.substr(0, std::min(text.size(), kSearchPreviewLimit)));
  // Exactly 220 characters pass unchanged; 221 become the first 217 plus three dots, which is 220
  // again.
  if (text.size() > kSearchPreviewLimit) {
    out.resize(kSearchPreviewLimit - 3);
    out.append(3, u'.');
  }
  return out;
}

void SearchPanel_Init() {
  std::lock_guard<std::mutex> lock(g_modelMutex);
  for (SearchResultSet& s : g_sets) s = SearchResultSet{};
  g_activeSet = 0;
  // Restarts the numbering used in default titles; SearchPanel_ClearAll does not, so numbers go on
  // rising after it.
  g_serialCounter = 1;
}

int SearchPanel_BeginResultSet(const std::u16string& title) {
  std::lock_guard<std::mutex> lock(g_modelMutex);
  // Takes the lowest free set. When all eight are claimed, the one with the smallest creation time
  // is reused and its results are dropped; on equal times the lower index wins.
  int chosen = -1;
  for (int k = 0; k < kSearchResultSetCount && chosen < 0; ++k)
    if (g_sets[size_t(k)].serial == 0) chosen = k;
  if (chosen < 0) {
    chosen = 0;
    for (int k = 1; k < kSearchResultSetCount; ++k)
      if (g_sets[size_t(k)].created < g_sets[size_t(chosen)].created) chosen = k;
  }
  SearchResultSet& s = g_sets[size_t(chosen)];
  ClearLocked(s);
  s.serial = g_serialCounter++;
  s.title = title.empty() ? u"Results " + FormatIntU16(s.serial) : title;
  s.created = Now();
  g_activeSet = chosen;
  return chosen;
}

namespace {

// The set, claimed in place when free (neither made active nor cleared).
SearchResultSet& ClaimedSet(int set) {
  // An index of -1 resolves to the active set, so adding a match without beginning a set first
  // still lands in a claimed one.
  SearchResultSet& s = SetAt(set);
  if (s.serial == 0) {
    s.serial = g_serialCounter++;
    s.title = u"Search " + FormatIntU16(s.serial);
    s.created = Now();
  }
  return s;
}

// The group a match of (path, entry key, session) joins, made at the end when there is none.
// Under the model mutex.
SearchFileGroup& GroupLocked(SearchResultSet& s, const std::u16string& path, const std::u16string& displayName,
                             const std::u16string& entryKey, int64_t encoding, int64_t kind, EditorSession* session,
                             int64_t tabIndex) {
  // The last group first (results arrive file by file), then backwards. Tabs are told apart by
  // their session too: two untitled tabs share the empty path.
  for (size_t k = s.groups.size(); k-- > 0;) {
    SearchFileGroup& g = s.groups[k];
    if (g.path == path && g.entryKey == entryKey && (g.kind != kGroupOpenTab || g.session == session)) {
      // An earlier group grows: its rows sit amid the others, so the next projection starts over.
      if (k + 1 != s.groups.size()) s.appendable = false;
      return g;
    }
  }
  // Grows in larger steps than one at a time: room for 17 groups, then 51, then 119. Growing moves
  // the groups, so a reference to one must not be kept across the next add.
  if (s.groups.size() == s.groups.capacity()) s.groups.reserve(s.groups.size() * 2 + 17);
  SearchFileGroup g;
  g.path = path;
  g.displayName = displayName.empty() ? path : displayName;
  g.encoding = encoding;
  g.entryKey = entryKey;
  g.kind = kind;
  g.session = session;
  g.tabIndex = tabIndex;
  s.groups.push_back(std::move(g));
  ++s.fileCount;
  return s.groups.back();
}

}  // namespace

void SearchPanel_AddMatch(int set, const std::u16string& path, const std::u16string& displayName,
                          const std::u16string& entryKey, int64_t encoding, int64_t position, int64_t length,
                          int64_t line, int64_t column, const std::u16string& preview, int64_t kind,
                          EditorSession* session, int64_t tabIndex, int64_t entry) {
  SearchResultSet& s = ClaimedSet(set);
  // The preview is cut before the lock is taken, and an empty one stays empty because no mark is
  // asked for.
  SearchMatch match{position, length, line, column, PrepareSearchPreview(preview, false), entry};
  std::lock_guard<std::mutex> lock(g_modelMutex);
  GroupLocked(s, path, displayName, entryKey, encoding, kind, session, tabIndex).matches.push_back(std::move(match));
  ++s.matchCount;
}

void SearchPanel_AddTabMatches(int set, const std::u16string& path, const std::u16string& displayName,
                               int64_t encoding, EditorSession* session, int64_t tabIndex,
                               std::vector<SearchMatch>&& matches) {
  // Leaves before claiming, so an empty batch does not turn a free set into a used one.
  if (matches.empty()) return;
  SearchResultSet& s = ClaimedSet(set);
  std::lock_guard<std::mutex> lock(g_modelMutex);
  // The size has to be added before the vector is moved away on the next line.
  s.matchCount += int64_t(matches.size());
  GroupLocked(s, path, displayName, u"", encoding, kGroupOpenTab, session, tabIndex).matches.Adopt(std::move(matches));
}

void SearchPanel_RebuildRows(int set, const std::u16string& filterText) {
  std::lock_guard<std::mutex> lock(g_modelMutex);
  RebuildLocked(SetAt(set), filterText);
}

void SearchPanel_ToggleGroup(int set, int64_t group) {
  std::lock_guard<std::mutex> lock(g_modelMutex);
  SearchResultSet& s = SetAt(set);
  if (group >= 0 && group < int64_t(s.groups.size())) s.groups[size_t(group)].collapsed ^= 1;
  // Appending could only add rows at the end, while a toggle adds or removes them in the middle,
  // so the projection must start over.
  s.appendable = false;
  RebuildLocked(s, s.filterText);
}

static void SetAllCollapsed(int set, int64_t collapsed) {
  std::lock_guard<std::mutex> lock(g_modelMutex);
  SearchResultSet& s = SetAt(set);
  for (SearchFileGroup& g : s.groups) g.collapsed = collapsed;
  s.appendable = false;
  RebuildLocked(s, s.filterText);
}

void SearchPanel_ExpandAll(int set) { SetAllCollapsed(set, 0); }
void SearchPanel_CollapseAll(int set) { SetAllCollapsed(set, 1); }

int64_t SearchPanel_GetRowCount(int set) { return int64_t(SetAt(set).rows.size()); }
int64_t SearchPanel_GetMatchCount(int set) { return SetAt(set).matchCount; }
int64_t SearchPanel_GetFileCount(int set) { return SetAt(set).fileCount; }
int SearchPanel_GetActiveSet() { return g_activeSet; }

void SearchPanel_SetActiveSet(int index) {
  // An index out of range is ignored here instead of meaning the active set, which keeps
  // g_activeSet valid.
  if (index >= 0 && index < kSearchResultSetCount) g_activeSet = index;
}

std::u16string SearchPanel_GetSetTitle(int index) {
  const int k = Resolve(index);
  const SearchResultSet& s = g_sets[size_t(k)];
  // A set without a title is named by its place, not its serial: index 2 gives "Search 3".
  return s.title.empty() ? u"Search " + FormatIntU16(k + 1) : s.title;
}

int64_t SearchPanel_EntryOfRow(int set, int64_t row) {
  const SearchResultSet& s = SetAt(set);
  if (row < 0 || row >= int64_t(s.rows.size())) return -1;
  const SearchResultRow& r = s.rows[size_t(row)];
  if (r.kind != 0 || r.group < 0 || r.group >= int64_t(s.groups.size())) return -1;
  const SearchFileGroup& g = s.groups[size_t(r.group)];
  return r.match >= 0 && r.match < int64_t(g.matches.size()) ? g.matches[size_t(r.match)].entry : -1;
}

int64_t SearchPanel_RowOfEntry(int set, int64_t entry) {
  // File rows and matches without an entry answer -1 in the scan below, so a search for -1 would
  // wrongly find the first of them.
  if (entry < 0) return -1;
  const SearchResultSet& s = SetAt(set);
  for (size_t k = 0; k < s.rows.size(); ++k)
    if (SearchPanel_EntryOfRow(set, int64_t(k)) == entry) return int64_t(k);
  return -1;
}

int64_t SearchPanel_FirstMatchRow(int set) {
  const SearchResultSet& s = SetAt(set);
  for (size_t r = 0; r < s.rows.size(); ++r)
    if (s.rows[r].kind == 0) return int64_t(r);
  return -1;
}

int SearchPanel_GetRowInfo(int set, int64_t row, int64_t* kind, int64_t* group, int64_t* match) {
  const SearchResultSet& s = SetAt(set);
  if (row < 0 || row >= int64_t(s.rows.size())) return 0;
  const SearchResultRow& r = s.rows[size_t(row)];
  // Each out pointer may be null; on a row out of range none of them is written.
  if (kind) *kind = r.kind;
  if (group) *group = r.group;
  if (match) *match = r.match;
  return 1;
}

int SearchPanel_GetMatch(int set, int64_t group, int64_t match, SearchMatchInfo* out) {
  const SearchResultSet& s = SetAt(set);
  if (group < 0 || group >= int64_t(s.groups.size())) return 0;
  // Without `out` the call only tells whether the group exists.
  if (!out) return 1;
  const SearchFileGroup& g = s.groups[size_t(group)];
  SearchMatchInfo info;
  info.path = g.path;
  info.entryKey = g.entryKey;
  info.encoding = g.encoding;
  info.session = g.session;
  info.tabIndex = g.tabIndex;
  info.kind = g.kind;
  info.displayName = g.displayName;
  // A match out of range, such as the -1 of a file row, still answers 1: the group's fields are
  // filled and the match's fields keep their defaults.
  if (match >= 0 && match < int64_t(g.matches.size())) {
    const SearchMatch& m = g.matches[size_t(match)];
    info.position = m.position;
    info.length = m.length;
    info.line = m.line;
    info.column = m.column;
    info.preview = m.preview;
  }
  *out = std::move(info);
  return 1;
}

std::u16string SearchPanel_FormatRowText(int set, int64_t row, int column) {
  const SearchResultSet& s = SetAt(set);
  if (row < 0 || row >= int64_t(s.rows.size())) return {};
  const SearchResultRow& r = s.rows[size_t(row)];
  if (r.group < 0 || r.group >= int64_t(s.groups.size())) return {};
  const SearchFileGroup& g = s.groups[size_t(r.group)];
  if (r.kind == 1) {
    if (column != 0) return {};
    // The number is the group's full match count, even when a filter shows fewer rows.
    return (g.collapsed ? u"[+] " : u"[-] ") + g.displayName + u" (" + FormatIntU16(int64_t(g.matches.size())) +
           u" matches)";
  }
  if (r.match < 0 || r.match >= int64_t(g.matches.size())) return {};
  const SearchMatch& m = g.matches[size_t(r.match)];
  switch (column) {
    case 0: return u"    " + (g.rowLabel.empty() ? FileNamePart(g.displayName) : g.rowLabel);
    // Lines and columns are stored from 0 and shown from 1.
    case 1: return FormatIntU16(m.line + 1);
    case 2: return m.column < 0 ? u"-" : FormatIntU16(m.column + 1);
    case 3: return m.preview;
    default: return {};
  }
}

void SearchPanel_SetGroupRowLabel(int set, int64_t group, const std::u16string& label) {
  std::lock_guard<std::mutex> lock(g_modelMutex);
  SearchResultSet& s = SetAt(set);
  // No projection is needed, since rows hold only indices and the label is read when a cell is
  // formatted.
  if (group >= 0 && group < int64_t(s.groups.size())) s.groups[size_t(group)].rowLabel = label;
}

int SearchPanel_RemoveMatch(int set, int64_t group, int64_t match, int64_t delta) {
  std::lock_guard<std::mutex> lock(g_modelMutex);
  SearchResultSet& s = SetAt(set);
  if (group < 0 || group >= int64_t(s.groups.size())) return 0;
  SearchFileGroup& g = s.groups[size_t(group)];
  if (match < 0 || match >= int64_t(g.matches.size())) return 0;
  // Read before the erase, which takes the match away. Example: with matches at 10, 50 and 90,
  // removing 50 with delta 3 leaves 10 and moves 90 to 93.
  const int64_t at = g.matches[size_t(match)].position;
  g.matches.EraseAt(size_t(match));
  --s.matchCount;
  for (SearchMatch& m : g.matches)
    if (m.position > at) m.position += delta;
  if (g.matches.empty()) {
    // Later groups move down one index and `g` is no longer valid. Rows store group indices, so
    // the full projection below is needed.
    s.groups.erase(s.groups.begin() + group);
    --s.fileCount;
  }
  s.appendable = false;
  RebuildLocked(s, s.filterText);
  return 1;
}

void SearchPanel_ClearSet(int set) {
  std::lock_guard<std::mutex> lock(g_modelMutex);
  ClearLocked(SetAt(set));
}

void SearchPanel_ClearActiveSet() { SearchPanel_ClearSet(-1); }

void SearchPanel_ClearAll() {
  std::lock_guard<std::mutex> lock(g_modelMutex);
  for (SearchResultSet& s : g_sets) {
    ClearLocked(s);
    // Serial 0 makes the set free again, so the next search can take it without displacing
    // another.
    s.serial = 0;
    s.title.clear();
    s.created = 0;
  }
  g_activeSet = 0;
}

// Hands out the live set, not a copy: references to its groups or rows may not outlive the next
// change of the model.
const SearchResultSet& SearchPanel_Set(int set) { return SetAt(set); }
