// The results panel's refresh, reset, control events and row hooks; see search_panel.h.
#include "search/editor/results/search_panel.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "core/document/background/progress_status.h"
#include "core/document/search_result_open.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "search/diff/diff_hunks.h"
#include "search/editor/find/replace_commands.h"
#include "search/editor/results/search_results.h"
#include "search/editor/results/search_results_export.h"
#include "search/editor/results/search_slots.h"
#include "view/wiring/view_calls.h"

namespace {

// Keeps two records of the search results in step, the flat list G_SearchResults and the grouped
// matches behind the panel, and connects them to the UI. Adding, removing and clearing go to both
// records; a refresh then projects the groups into rows, tells the list its row count and rewrites
// the header. The UI is reached through function slots tested before use, so the code also runs
// with no panel attached. RegisterSearchPanelHooks hands the same operations to the result opener,
// the progress status and the diff hunk list, which refer to results by list row.
EditorSession* ActiveSession() { return G_ActiveTab ? G_ActiveTab->activeSession : nullptr; }

void SetListRows(int64_t rows) {
  if (G_SearchPanelUi.setListRowCount) G_SearchPanelUi.setListRowCount(rows);
}

}  // namespace

// Prefers the timed message, which lasts kResultStatusMs; without that hook the text goes to the
// plain status message.
void SearchStatus(const std::u16string& text) {
  if (Document_Core::G_SearchResultHooks.showTimedStatus)
    Document_Core::G_SearchResultHooks.showTimedStatus(text, Document_Core::kResultStatusMs);
  else
    SetStatusMessage(text);
}

// Files the match in both records under one preview and returns 1. An empty displayName falls back
// to the path. With refresh 0 the rows and header stay as they were, so a caller adding many
// results refreshes once at the end.
int AddSearchResult(const std::u16string& path, int64_t encoding, int64_t position, int64_t length, int64_t line,
                    int64_t column, const std::u16string& lineText, int refresh, const std::u16string& displayName,
                    const std::u16string& entryKey) {
  const std::u16string preview = PrepareSearchPreview(lineText, true);
  const std::u16string name = displayName.empty() ? path : displayName;
  SearchResultEntry e;
  e.kind = kEntryFileMatch;
  e.displayName = name;
  e.path = path;
  e.entryKey = entryKey;
  e.encoding = encoding;
  e.position = position;
  e.length = length;
  e.line = line;
  e.column = column;
  e.preview = preview;
  G_SearchResults.push_back(std::move(e));
  // The last argument ties the panel match to its flat entry by zero-based index, so the push_back
  // has to come first: the first result gets 1 - 1 = 0.
  SearchPanel_AddMatch(-1, path, name, entryKey, encoding, position, length, line, column, preview, kGroupFile,
                       nullptr, -1, int64_t(G_SearchResults.size()) - 1);
  if (refresh) RefreshSearchResultsList();
  ShellRequestStatusRefresh();
  return 1;
}

// The rows are rebuilt before they are counted, since the list must be given the count under the
// current filter. No filter slot means an empty filter.
void RefreshSearchResultsList() {
  const std::u16string filter = G_SearchPanelUi.filterText ? G_SearchPanelUi.filterText() : std::u16string();
  SearchPanel_RebuildRows(-1, filter);
  SetListRows(SearchPanel_GetRowCount(-1));
  SearchPanel_RefreshHeader();
  ShellRequestStatusRefresh();
}

// Projects rows only while the filter is empty; under a filter it does nothing and the rows wait
// for a full refresh. It leaves the list's row count and the header to the caller.
void ProjectNewSearchResultRows() {
  const std::u16string filter = G_SearchPanelUi.filterText ? G_SearchPanelUi.filterText() : std::u16string();
  if (filter.empty()) SearchPanel_RebuildRows(-1, filter);
}

void SearchPanel_RefreshHeader() {
  // The side-by-side diff lists its hunks in the panel.
  const bool hunks = DiffHunkCount() > 0;
  if (G_SearchPanelUi.setHeaderText)
    G_SearchPanelUi.setHeaderText(CountedNoun(SearchPanel_GetMatchCount(-1), hunks ? u"hunk" : u"match",
                                          hunks ? u"hunks" : u"matches") +
                                  u" in " + CountedNoun(SearchPanel_GetFileCount(-1), u"file", u"files"));
  const std::u16string title = SearchPanel_GetSetTitle(-1);
  const std::u16string shown = G_SearchPanelUi.chooserText ? G_SearchPanelUi.chooserText() : std::u16string();
  // The chooser is refilled only when its text differs from the set's current title, so a refresh
  // that changes no title leaves the control alone.
  if (shown != title && G_SearchPanelUi.fillChooser) {
    std::vector<std::u16string> titles;
    for (int k = 0; k < kSearchResultSetCount; ++k) titles.push_back(SearchPanel_GetSetTitle(k));
    G_SearchPanelUi.fillChooser(titles, SearchPanel_GetActiveSet());
  }
}

// Refreshes before returning rather than queuing anything; the argument is ignored.
int ScheduleSearchResultsRefresh(int64_t) {
  RefreshSearchResultsList();
  return 0;
}

// The hunks are cleared before the header is refreshed, because the header picks its noun from
// DiffHunkCount. The panel is hidden only if it reports itself visible.
void ClearResultsForNewOperation() {
  DiscardSearchResults();
  ClearDiffHunks();
  SearchPanel_ClearActiveSet();
  SetListRows(0);
  SearchPanel_RefreshHeader();
  ShellRequestStatusRefresh();
  if (G_SearchShellSlots.resultsPanelVisible && G_SearchShellSlots.resultsPanelVisible() &&
      G_SearchShellSlots.setResultsPanelVisible)
    G_SearchShellSlots.setResultsPanelVisible(ActiveSession(), 0);
}

int64_t SearchResultsCount() { return int64_t(G_SearchResults.size()); }

// Returns 1 for a gadget it handles, even when nothing changes (a negative chooserIndex), and 0
// for any other.
int SearchPanel_HandleControl(int gadget, int64_t chooserIndex) {
  switch (gadget) {
    case Gadget_ResultSetChooser:
      if (chooserIndex >= 0) {
        SearchPanel_SetActiveSet(int(chooserIndex));
        RefreshSearchResultsList();
      }
      return 1;
    case Gadget_ResultsFilter:
      RefreshSearchResultsList();
      return 1;
    case Gadget_ResultsCollapse:
      // Collapsing alone leaves the projected rows stale; the refresh after it makes the change
      // show.
      SearchPanel_CollapseAll(-1);
      RefreshSearchResultsList();
      return 1;
    case Gadget_ResultsExpand:
      SearchPanel_ExpandAll(-1);
      RefreshSearchResultsList();
      return 1;
    case Gadget_ResultsExport:
      ExportSearchResultsCsv(-1, std::string(), kExportClipboard);
      SearchStatus(u"Exported " + FormatIntU16(SearchPanel_GetMatchCount(-1)) + u" search results to clipboard.");
      return 1;
    case Gadget_ResultsClear:
      ClearResultsForNewOperation();
      return 1;
    default:
      return 0;
  }
}

void SearchPanel_ActivateListRow(int64_t row, int updateStatus) {
  if (row < 0) return;
  // The hunk selection works on entries, not rows: group headers take rows too, so the row is
  // translated first.
  SelectDiffHunkByLine(SearchPanel_EntryOfRow(-1, row));
  Document_Core::OpenSearchResultRow(row, ActiveSession());
  if (updateStatus) ShellUpdateStatusBar();
}

// Enter is consumed even with no row selected. Space is consumed only on a group header (kind 1);
// elsewhere 0 tells the caller that the key was not used.
int SearchPanel_HandleListKey(int key, int64_t selectedRow) {
  if (key == kPanelKeyEnter) {
    if (selectedRow >= 0) Document_Core::OpenSearchResultRow(selectedRow, ActiveSession());
    return 1;
  }
  if (key == kPanelKeySpace) {
    int64_t kind = 0, group = 0;
    if (selectedRow >= 0 && SearchPanel_GetRowInfo(-1, selectedRow, &kind, &group, nullptr) && kind == 1) {
      SearchPanel_ToggleGroup(-1, group);
      RefreshSearchResultsList();
      return 1;
    }
  }
  return 0;
}

// Takes a match row (kind 0) out of both records and shifts the later matches of its document by
// delta. With delta 2, removing the match at 10 moves one at 40 to 42 and leaves one at 5.
void RemoveAppliedResult(int64_t row, int64_t delta) {
  int64_t kind = 0, group = 0, match = -1;
  if (!SearchPanel_GetRowInfo(-1, row, &kind, &group, &match) || kind != 0) return;
  SearchMatchInfo info;
  if (!SearchPanel_GetMatch(-1, group, match, &info)) return;
  // The flat list's entry of that match, and the later ones of the same document.
  for (size_t k = 0; k < G_SearchResults.size(); ++k) {
    SearchResultEntry& e = G_SearchResults[k];
    // Position alone is not enough: the same offset can occur in another file, entry or session.
    if (e.path == info.path && e.entryKey == info.entryKey && e.session == info.session && e.position == info.position) {
      G_SearchResults.EraseAt(k);
      for (SearchResultEntry& later : G_SearchResults)
        if (later.path == info.path && later.session == info.session && later.position > info.position)
          later.position += delta;
      // The erase invalidates e and the loop's place in the list, so the search must end here.
      break;
    }
  }
  SearchPanel_RemoveMatch(-1, group, match, delta);
  RefreshSearchResultsList();
  const int64_t rows = SearchPanel_GetRowCount(-1);
  // Keeps the selection at the same place, clamped to the new end: removing row 4 of 5 rows leaves
  // 4, so row 3 is selected.
  if (rows > 0 && G_SearchPanelUi.selectRow) G_SearchPanelUi.selectRow(std::min(row, rows - 1));
  if (SearchPanel_GetMatchCount(-1) == 0 && G_SearchShellSlots.setResultsPanelVisible)
    G_SearchShellSlots.setResultsPanelVisible(ActiveSession(), 0);
}

// The UI slots are looked up when a hook runs, not here, so the panel's UI may be attached before
// or after this call.
void RegisterSearchPanelHooks() {
  Document_Core::SearchResultHooks& h = Document_Core::G_SearchResultHooks;
  h.getRowInfo = [](int64_t row, int* isGroupHeader) {
    int64_t kind = 0;
    if (!SearchPanel_GetRowInfo(-1, row, &kind, nullptr, nullptr)) return 0;
    if (isGroupHeader) *isGroupHeader = kind == 1 ? 1 : 0;
    return 1;
  };
  // Returns 0 when the row yields no match; a null out merely asks whether there is one. Paths and
  // entry names cross over as UTF-8, while the panel holds UTF-16.
  h.getMatch = [](int64_t row, Document_Core::SearchResultMatch* out) {
    int64_t group = 0, match = -1;
    if (!SearchPanel_GetRowInfo(-1, row, nullptr, &group, &match)) return 0;
    SearchMatchInfo info;
    if (!SearchPanel_GetMatch(-1, group, match, &info)) return 0;
    if (out) {
      out->path = Utf16ToUtf8(info.path);
      out->entryName = Utf16ToUtf8(info.entryKey);
      out->encoding = info.encoding;
      out->sourceKind = info.kind == kGroupOpenTab ? 1 : 0;
      out->sourceSession = info.session;
      out->offset = info.position;
      out->length = info.length;
      out->line = info.line;
      out->column = info.column;
    }
    return 1;
  };
  // Flips the group's state only; the rows follow at the next refreshResultsList.
  h.toggleGroup = [](int64_t row) {
    int64_t group = 0;
    if (SearchPanel_GetRowInfo(-1, row, nullptr, &group, nullptr)) SearchPanel_ToggleGroup(-1, group);
  };
  h.refreshResultsList = [] { RefreshSearchResultsList(); };
  G_ProgressStatusSlots.searchResultsCount = [] { return SearchResultsCount(); };
  G_ResultListSlots.selectedRow = [] { return G_SearchPanelUi.selectedRow ? G_SearchPanelUi.selectedRow() : -1; };
  // The diff hunk list shows its hunks as the entries of one file group.
  DiffPanelSlots& diff = G_DiffPanelSlots;
  diff.clearResultsForNewOperation = ClearResultsForNewOperation;
  // Adds without a refresh, so the diff code calls refreshResultsList after its last hunk. The
  // return value is the list's new size, which is 1 for the first entry.
  diff.addResult = [](const std::string& path, int64_t position, int64_t length, int64_t line,
                      const std::u16string& preview) {
    AddSearchResult(Utf8ToUtf16(path), 0, position, length, line, 0, preview, 0, u"", u"");
    return int64_t(G_SearchResults.size());
  };
  diff.refreshResultsList = RefreshSearchResultsList;
  diff.listRowOfEntry = [](int64_t entry) { return SearchPanel_RowOfEntry(-1, entry); };
  diff.entryOfListRow = [](int64_t row) { return SearchPanel_EntryOfRow(-1, row); };
  diff.selectListRow = [](int64_t row) {
    if (G_SearchPanelUi.selectRow) G_SearchPanelUi.selectRow(row);
  };
  diff.selectedListRow = [] { return G_SearchPanelUi.selectedRow ? G_SearchPanelUi.selectedRow() : int64_t(-1); };
}
