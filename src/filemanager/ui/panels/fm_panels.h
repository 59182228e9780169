// The two panels of the file manager window: loading a local or FTP folder into a panel,
// re-filtering and sorting, header clicks, opening rows, the busy state, the path field, the
// drive selector and the mask and filter bars. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filemanager/view/fm_panel.h"

struct FindFilesResults;

// Index 0 left, 1 right.
extern FmPanel G_FmPanels[2];
bool IsPanelIndex(int64_t p);

// A local folder is listed at once; a remote one on a worker (fm_ftp_listing.h), and the panel
// is "busy" until FinishPanelLoad gets the answer.
void LoadPanel(int64_t p, std::string path, const std::string& selectName);
// A listing made ready for its panel away from the GUI thread: the entries, and the visible rows
// filtered and sorted by the settings it holds (the panel and its view share them).
struct FmPreparedRows {
  FmRowList Entries;
  FmRowList Visible;
  std::string Mask, FilterText;
  int64_t SortColumn = 0;
  bool SortDescending = false;
  bool Prepared = false;
  // The row the cursor is to go to, found among Visible with the rest of the work (a search of
  // 200,000 names on the window thread cost a frame's time): -1 when it is not there.
  std::string SelectName;
  int64_t SelectRow = -1;
  FmTypeAheadKeys TypeAheadKeys;  // of Visible
};
// The panel's mask, filter and sort, copied for PrepareFmRows, and the row to select:
// `selectName`, else the one at the cursor now (GUI thread).
FmPreparedRows PanelRowSettings(int64_t p, const std::string& selectName = {});
// Filters and sorts rows.Entries into Visible; when nothing is hidden the two share one sorted
// copy; finds SelectName's row. Touches no panel (any thread).
void PrepareFmRows(FmPreparedRows& rows);
// The row of `name` in the rows the view took from `rows`' preparation: the one found then when
// it is still that name's, else searched.
int64_t PreparedRowOf(const FmPanelView& view, const FmPreparedRows& rows, const std::string& name);
// The rest of a load once the folder `path` was listed (ok 1, rows.Entries) or not (ok 0, the
// error's code and message): the rows shown with `selectName` at the cursor (the prepared ones
// moved in when the panel's mask, filter and sort are still theirs), the failure shown, or for a
// server-certificate failure (60 or 1002) the certificate check started.
void FinishPanelLoad(int64_t p, const std::string& path, const std::string& selectName, int ok, FmPreparedRows rows,
                     int64_t errorCode, const std::string& error);
// The panel shows no rows but `text` ("Access Denied / Drive Not Ready" when empty), and its path
// field path + " [" + text + "]"; Path keeps the folder shown before.
void ShowPanelFailure(int64_t p, const std::string& path, std::string text);
void RefreshPanelView(int64_t p, std::string selectName);
void OnPanelHeaderClick(FmPanelView& view, int64_t column);
void OnPanelRowActivate(FmPanelView& view, int64_t row);
// A panel stays busy while its remote listing runs, whatever `busy` says.
// A panel showing Find Files results after an operation: the hits that still exist, sizes read again.
void RefreshSearchResultsPanel(int64_t p);
void SetPanelBusy(int64_t p, bool busy);
// Shows Find Files hits in place of the panel's folder (search-results mode): each row is named
// by its path below the searched folder and remembers its full path; Escape or Backspace returns
// to the folder shown before the first search. Nothing happens without hits or a view.
void ShowSearchResultsInPanel(int64_t p, const FindFilesResults& results);
void UpdatePanelPathField(int64_t p);
void UpdateDriveSelector(int64_t p);
// The gadget property holding the entry UpdateDriveSelector selected.
inline constexpr char kFmShownDriveProperty[] = "fm_shown_drive";
void ShowMaskEditor(int64_t p);
void ToggleFilterEditor(int64_t p);
// The Name of the view's cursor row; empty when none.
std::string PanelCursorName(int64_t p);
// Resets both panels to empty records (the window's build and the tests).
void ResetFmPanels();
