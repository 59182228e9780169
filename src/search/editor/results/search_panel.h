// The search results panel around its model (search_results.h): feeding file matches, the
// refresh of the list, header and set chooser, the reset before a new search, the panel's
// control events and the keys of its list, and the row access the editor's result activation
// uses (core/document/search_result_open.h). The controls are reached through
// G_SearchPanelUi (search_slots.h). GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// One file match into G_SearchResults and the active set. refresh: re-project the list now.
int AddSearchResult(const std::u16string& path, int64_t encoding, int64_t position, int64_t length, int64_t line,
                    int64_t column, const std::u16string& lineText, int refresh, const std::u16string& displayName,
                    const std::u16string& entryKey);

void RefreshSearchResultsList();
// Projects the rows of the matches added since the last projection, without updating the list
// (RefreshSearchResultsList does that): a step that hands on many results makes their rows within
// its own time. With the panel's filter set nothing is done (the refresh rebuilds the rows).
void ProjectNewSearchResultRows();
void SearchPanel_RefreshHeader();
int ScheduleSearchResultsRefresh(int64_t delayMs);
void ClearResultsForNewOperation();
// The length of G_SearchResults (the status line's count).
int64_t SearchResultsCount();

// The panel's controls.
enum SearchPanelControl : int {
  Gadget_ResultSetChooser = 94,
  Gadget_ResultsFilter = 95,
  Gadget_ResultsHeader = 96,
  Gadget_ResultsCollapse = 97,
  Gadget_ResultsExpand = 98,
  Gadget_ResultsExport = 99,
  Gadget_ResultsClear = 100,
};
// A control event of the panel: the chooser's new selection (or -1), the filter's change, a
// button click. Answers 1 when the gadget is one of the panel's.
int SearchPanel_HandleControl(int gadget, int64_t chooserIndex);
// A selection change, click or double-click in the list (row -1: none selected).
void SearchPanel_ActivateListRow(int64_t row, int updateStatus);
// Enter and Space in the list; answers 1 when the key was consumed.
int SearchPanel_HandleListKey(int key, int64_t selectedRow);
inline constexpr int kPanelKeyEnter = 13;
inline constexpr int kPanelKeySpace = 32;

// After Replace applied to the match of a row: that result leaves the list, the later results of
// its document move by `delta`, the row at the same index is selected (the last when past the
// end) and an emptied list hides the panel.
void RemoveAppliedResult(int64_t row, int64_t delta);

// Fills the result-row hooks of the editor's activation and the status line's count.
void RegisterSearchPanelHooks();
