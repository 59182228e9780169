// The model of the search results panel: eight result sets, each a list of file groups (a file
// on disk, an archive entry or an open tab) with their matches, and the rows the panel's virtual
// list shows, projected from the groups by the filter text and the collapsed flags. A row is
// three numbers, never a string: the cell texts are formatted only for the rows on screen.
//
// Beside the sets, G_SearchResults is the flat list of every result added since the last clear
// (the completion handlers and the replace-from-results command count and walk it).
//
// Set indices outside 0..7 (callers pass -1) mean the active set; out-of-range rows, groups and
// matches answer empty texts and 0. The model mutex guards claiming, clearing, projecting, the
// collapsed flags and the appends; readers take no lock. GUI thread, except that a self-check
// may drive the model directly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "search/editor/results/store/block_list.h"

struct EditorSession;

inline constexpr int kSearchResultSetCount = 8;
inline constexpr size_t kSearchPreviewLimit = 220;  // longer previews keep 217 characters + "..."

struct SearchMatch {
  int64_t position = 0;  // characters into the text that was searched
  int64_t length = 0;
  int64_t line = 0;      // 0-based
  int64_t column = 0;    // 0-based, in characters
  std::u16string preview;
  int64_t entry = -1;    // its index in G_SearchResults when it has one there
};
using SearchMatchList = BlockList<SearchMatch>;

enum SearchGroupKind : int64_t { kGroupOpenTab = 1, kGroupFile = 2 };

struct SearchFileGroup {
  std::u16string path;
  std::u16string displayName;  // the path when none was given
  int64_t encoding = 0;        // to reopen the file with (0 automatic)
  std::u16string entryKey;     // the entry inside an archive; "" for plain files
  int64_t kind = kGroupFile;
  EditorSession* session = nullptr;  // kind 1 only
  int64_t tabIndex = -1;
  int64_t collapsed = 0;
  // The first column of its match rows; empty: the file name of the display name.
  std::u16string rowLabel;
  SearchMatchList matches;  // in blocks: a million appends never move what is there
};

struct SearchResultRow {
  uint8_t kind = 0;  // 1 file row, 0 match row
  int64_t group = 0;
  int64_t match = -1;  // -1 on a file row
};

struct SearchResultSet {
  int64_t serial = 0;  // 0: never claimed
  std::u16string title;
  int64_t created = 0;  // the millisecond clock when claimed
  int64_t matchCount = 0;
  int64_t fileCount = 0;
  std::u16string filterText;
  std::vector<SearchFileGroup> groups;
  BlockList<SearchResultRow> rows;  // in blocks: growing by a slice's rows never copies the rest
  // What the rows already show of an unfiltered projection: the groups projected and the matches
  // of the last of them. While matches are only appended to the last group or to new groups, the
  // next projection appends their rows instead of starting over (a search feeding a million
  // results refreshes the list once per slice).
  bool appendable = false;
  int64_t projectedGroups = 0;
  int64_t projectedInLast = 0;
};

enum SearchEntryKind : int64_t { kEntryTabMatch = 1, kEntryFileMatch = 2 };

struct SearchResultEntry {
  int64_t kind = kEntryFileMatch;
  int64_t tabIndex = -1;
  EditorSession* session = nullptr;
  std::u16string displayName;
  std::u16string path;
  std::u16string entryKey;
  int64_t encoding = 0;
  int64_t position = 0, length = 0, line = 0, column = 0;
  // A file match's preview. A tab match (Find All) keeps its preview once, in its panel match.
  std::u16string preview;
};
using SearchResultList = BlockList<SearchResultEntry>;

inline SearchResultList G_SearchResults;
// Empties G_SearchResults; a big list is freed on a helper thread (DisposeAside), so that a new
// search does not wait for a million strings to be released.
void DiscardSearchResults();

// Runs `release` on a helper thread (here when none can be had) once fewer than
// kSearchResultReleasesAtOnce are under way; until then it waits, so old lists never pile up.
// Any thread.
inline constexpr int kSearchResultReleasesAtOnce = 4;
void ReleaseAside(const std::function<void()>& release);
// The releases under way now.
int SearchResultReleasesUnderWay();

// Frees a big container on a helper thread (nothing in it may be shared): its strings and its
// blocks, most of them made on other threads, never on the GUI thread's time.
template <class Container>
void DisposeAside(Container&& items) {
  using Held = std::decay_t<Container>;
  auto held = std::make_shared<Held>(std::move(items));
  ReleaseAside([held] { Held().swap(*held); });
}

// The out values of SearchPanel_GetMatch.
struct SearchMatchInfo {
  std::u16string path;
  std::u16string entryKey;
  int64_t encoding = 0;
  int64_t position = 0, length = 0, line = 0, column = 0;
  std::u16string preview;
  EditorSession* session = nullptr;
  int64_t tabIndex = -1;
  int64_t kind = 0;
  std::u16string displayName;
};

// A preview as stored: 220 characters at most (217 + "..."), "(empty)" for an empty line when
// emptyMark is set.
std::u16string PrepareSearchPreview(std::u16string_view text, bool emptyMark);

void SearchPanel_Init();
int SearchPanel_BeginResultSet(const std::u16string& title);
void SearchPanel_AddMatch(int set, const std::u16string& path, const std::u16string& displayName,
                          const std::u16string& entryKey, int64_t encoding, int64_t position, int64_t length,
                          int64_t line, int64_t column, const std::u16string& preview, int64_t kind,
                          EditorSession* session, int64_t tabIndex, int64_t entry = -1);
// A block of matches of one open tab, taken over whole as its group's next block (a search
// feeding a million matches moves no match); their previews must be prepared already.
void SearchPanel_AddTabMatches(int set, const std::u16string& path, const std::u16string& displayName,
                               int64_t encoding, EditorSession* session, int64_t tabIndex,
                               std::vector<SearchMatch>&& matches);
void SearchPanel_RebuildRows(int set, const std::u16string& filterText);
void SearchPanel_ToggleGroup(int set, int64_t group);
void SearchPanel_ExpandAll(int set);
void SearchPanel_CollapseAll(int set);
int64_t SearchPanel_GetRowCount(int set);
int64_t SearchPanel_GetMatchCount(int set);
int64_t SearchPanel_GetFileCount(int set);
int SearchPanel_GetActiveSet();
void SearchPanel_SetActiveSet(int index);
std::u16string SearchPanel_GetSetTitle(int index);
// The G_SearchResults index of a row's match (-1 for a file row, a row out of range or a match
// without one), and the row that shows an entry (-1 when none does).
int64_t SearchPanel_EntryOfRow(int set, int64_t row);
int64_t SearchPanel_RowOfEntry(int set, int64_t entry);
// The first match row of the projection, -1 when there is none.
int64_t SearchPanel_FirstMatchRow(int set);
int SearchPanel_GetRowInfo(int set, int64_t row, int64_t* kind, int64_t* group, int64_t* match);
int SearchPanel_GetMatch(int set, int64_t group, int64_t match, SearchMatchInfo* out);
// A match whose column is below 0 shows "-" in the column cell (output rows that have none).
std::u16string SearchPanel_FormatRowText(int set, int64_t row, int column);
// Sets the first column of a group's match rows (see SearchFileGroup::rowLabel).
void SearchPanel_SetGroupRowLabel(int set, int64_t group, const std::u16string& label);
// Takes one match out of its group (the group goes when it empties) and moves the later matches
// of that group by `delta` characters (a replacement changed the text before them). Answers 1
// when the match existed.
int SearchPanel_RemoveMatch(int set, int64_t group, int64_t match, int64_t delta);
void SearchPanel_ClearSet(int set);
void SearchPanel_ClearActiveSet();
void SearchPanel_ClearAll();
// Read access for the export and the checks (the resolved set).
const SearchResultSet& SearchPanel_Set(int set);

// The millisecond clock of the set stamps (the program's elapsed-time clock); tests replace it.
int64_t SearchPanelElapsedMs();
inline int64_t (*G_SearchPanelClock)() = SearchPanelElapsedMs;
