// Panel state on the window; see fm_panels.h.
#include "filemanager/ui/panels/fm_panels.h"

#include <curl/curl.h>

#include <algorithm>
#include <sys/stat.h>

#include "core/files/path_identity.h"
#include "core/text/text_utf.h"
#include "filemanager/ftp/ftp_requests.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/panels/fs_drives.h"
#include "filemanager/panels/fs_listing.h"
#include "filemanager/panels/fs_masks.h"
#include "filemanager/panels/fs_sorting.h"
#include "filemanager/tools/find_files.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/ui/commands/fm_commands.h"
#include "filemanager/ui/ftp/fm_ftp_connect.h"
#include "filemanager/ui/ftp/fm_ftp_listing.h"
#include "filemanager/ui/panels/fm_panel_rows.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

FmPanel G_FmPanels[2];

namespace {

std::string Trimmed(std::string s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

int64_t PanelOfView(const FmPanelView& view) { return &view == G_FmPanels[1].View ? 1 : 0; }

// The path field shows a long text from its start; its tip holds the text whole.
void SetPathFieldText(const FmPanel& panel, const std::string& text) {
  const std::u16string shown = Utf8ToUtf16(text);
  Ui::SetGadgetText(panel.PathGadget, shown);
  Ui::SetGadgetToolTip(panel.PathGadget, shown);
}

}  // namespace

void ShowPanelFailure(int64_t p, const std::string& path, std::string text) {
  if (!IsPanelIndex(p)) return;
  FmPanel& panel = G_FmPanels[p];
  DisposeFmRows(std::exchange(panel.Visible, {}));
  DisposeFmRows(std::exchange(panel.HiddenRows, {}));
  if (panel.View) DisposeFmRows(std::exchange(panel.View->Entries, {}));
  if (text.empty()) text = "Access Denied / Drive Not Ready";
  if (panel.View) FilePanelSetEntries(*panel.View, {}, Utf8ToUtf16(text));
  if (Ui::IsGadget(panel.PathGadget)) SetPathFieldText(panel, path + " [" + text + "]");
  DrawPanelInfoLine(p);
}

bool IsPanelIndex(int64_t p) { return p == 0 || p == 1; }

void ResetFmPanels() {
  for (FmPanel& p : G_FmPanels) p = FmPanel();
}

std::string PanelCursorName(int64_t p) {
  if (!IsPanelIndex(p) || !G_FmPanels[p].View) return {};
  FmEntry e;
  return FilePanelEntryAt(*G_FmPanels[p].View, G_FmPanels[p].View->CursorIndex, &e) ? e.Name : std::string();
}

void LoadPanel(int64_t p, std::string path, const std::string& selectName) {
  if (!IsPanelIndex(p)) return;
  FmPanel& panel = G_FmPanels[p];
  if (panel.Busy) return;
  path = Trimmed(std::move(path));
  if (path.empty()) return;
  const bool remote = IsFtpPath(path);
  // A relative path (".", "docs/") is taken against the current folder here, where it enters
  // the panel: going up, launching and the settings all need the absolute one.
  if (!remote) path = Document_Core::LexicalAbsolutePath(path);
  if (!remote && IsFtpPanel(panel)) {
    // A local path on an FTP panel: the disconnect (with the transfers' work) opens it.
    DisconnectPanelFtp(p, false, path);
    return;
  }
  path = PanelFolderPath(path);
  // The session lists by its own path form on a worker; the panel shows the display URL.
  if (panel.Session && remote) {
    if (!StartRemoteListing(p, path, selectName)) ShowPanelFailure(p, path, "");
    return;
  }
  // Listed, filtered and sorted on a worker; the panel shows its rows until the answer.
  StartLocalListing(p, path, selectName);
}

FmPreparedRows PanelRowSettings(int64_t p, const std::string& selectName) {
  FmPreparedRows rows;
  if (!IsPanelIndex(p)) return rows;
  const FmPanel& panel = G_FmPanels[p];
  rows.SelectName = selectName.empty() ? PanelCursorName(p) : selectName;
  rows.Mask = panel.Mask;
  rows.FilterText = panel.FilterText;
  rows.SortColumn = panel.SortColumn;
  rows.SortDescending = panel.SortDescending;
  return rows;
}

void PrepareFmRows(FmPreparedRows& rows) {
  if (Trimmed(rows.Mask).empty() && Trimmed(rows.FilterText).empty()) {
    // Every row is visible: the entries are sorted in place and shared (one copy of 200,000
    // rows, not two).
    rows.Visible = std::move(rows.Entries);
    SortFmEntries(rows.Visible.Mutable(), rows.SortColumn, rows.SortDescending ? 1 : 0);
    rows.Entries = rows.Visible;
  } else {
    std::vector<FmEntry>& visible = rows.Visible.Mutable();
    FilterFmEntries(rows.Entries, visible, rows.Mask, rows.FilterText);
    SortFmEntries(visible, rows.SortColumn, rows.SortDescending ? 1 : 0);
  }
  rows.SelectRow = -1;
  if (!rows.SelectName.empty())
    for (size_t i = 0; i < rows.Visible.size(); ++i)
      if (rows.Visible[i].Name == rows.SelectName) {
        rows.SelectRow = int64_t(i);
        break;
      }
  rows.TypeAheadKeys = MakeTypeAheadKeys(rows.Visible);
  rows.Prepared = true;
}

int64_t PreparedRowOf(const FmPanelView& view, const FmPreparedRows& rows, const std::string& name) {
  if (name.empty()) return -1;
  if (rows.Prepared && name == rows.SelectName) {
    const int64_t row = rows.SelectRow;
    if (row < 0) return -1;
    if (row < int64_t(view.Entries.size()) && view.Entries[size_t(row)].Name == name) return row;
  }
  return FilePanelFindName(view, name);
}

void FinishPanelLoad(int64_t p, const std::string& path, const std::string& selectName, int ok, FmPreparedRows rows,
                     int64_t errorCode, const std::string& error) {
  if (!IsPanelIndex(p)) return;
  FmPanel& panel = G_FmPanels[p];
  DisposeFmRows(std::exchange(panel.Entries, std::move(rows.Entries)));
  if (!ok) {
    DisposeFmRows(std::exchange(panel.Entries, {}));
    // The server's certificate was refused or no longer matches its pin: it is examined, and
    // the user decides in the trust window.
    const bool certificate = errorCode == CURLE_PEER_FAILED_VERIFICATION || errorCode == kFtpErrPinMismatch;
    if (certificate && panel.Session && StartCertificateCheck(p, path, selectName, error)) return;
    ShowPanelFailure(p, path, error);
    return;
  }
  const bool remote = IsFtpPath(path);
  panel.SearchMode = false;
  panel.Path = path;
  if (!remote) panel.LastLocalPath = path;
  UpdatePanelPathField(p);
  UpdateDriveSelector(p);
  if (!rows.Prepared || !panel.View) {
    RefreshPanelView(p, selectName);
    return;
  }
  // The rows made for the folder are shown; when the mask, filter or sort changed meanwhile,
  // they are made again from the new entries.
  const bool current = rows.Mask == panel.Mask && rows.FilterText == panel.FilterText &&
                       rows.SortColumn == panel.SortColumn && rows.SortDescending == panel.SortDescending;
  const std::string name = selectName.empty() ? PanelCursorName(p) : selectName;
  DisposeFmRows(std::exchange(panel.Visible, rows.Visible));
  if (panel.Busy) {
    DisposeFmRows(std::exchange(panel.HiddenRows, std::move(rows.Visible)));
  } else {
    DisposeFmRows(std::exchange(panel.View->Entries, {}));
    // Drawn once, with the cursor in place.
    FilePanelTakeEntries(
        *panel.View, std::move(rows.Visible),
        [&](const FmPanelView& view) {
          const int64_t row = PreparedRowOf(view, rows, name);
          return row < 0 ? 0 : row;
        },
        rows.TypeAheadKeys);
  }
  DrawPanelInfoLine(p);
  if (!current) RefreshPanelView(p, name);
}

void RefreshPanelView(int64_t p, std::string selectName) {
  if (!IsPanelIndex(p)) return;
  FmPanel& panel = G_FmPanels[p];
  // A folder's rows are made on a worker; Find Files results (as many as were found) here.
  if (!panel.SearchMode) {
    StartRowsRefresh(p, selectName, false);
    return;
  }
  if (selectName.empty()) selectName = PanelCursorName(p);
  std::vector<FmEntry>& visible = panel.Visible.Mutable();
  FilterFmEntries(panel.Entries, visible, panel.Mask, panel.FilterText);
  SortFmEntries(visible, panel.SortColumn, panel.SortDescending ? 1 : 0);
  if (panel.View) {
    FilePanelSetEntries(*panel.View, panel.Visible, panel.Busy ? u"busy" : u"");
    const int64_t row = FilePanelFindName(*panel.View, selectName);
    FilePanelSetCursor(*panel.View, row < 0 ? 0 : row);
  }
  DrawPanelInfoLine(p);
}

void OnPanelHeaderClick(FmPanelView& view, int64_t column) {
  FmPanel& panel = G_FmPanels[PanelOfView(view)];
  if (column == panel.SortColumn) {
    panel.SortDescending = !panel.SortDescending;
  } else {
    panel.SortColumn = column;
    panel.SortDescending = false;
  }
  // A folder's rows are sorted on a worker (filtering them again gives the same rows).
  if (!panel.SearchMode) {
    StartRowsRefresh(PanelOfView(view), PanelCursorName(PanelOfView(view)), true);
    return;
  }
  FmEntry cursor;
  const bool had = FilePanelEntryAt(view, view.CursorIndex, &cursor) == 1;
  SortFmEntries(panel.Visible.Mutable(), panel.SortColumn, panel.SortDescending ? 1 : 0);
  const std::u16string message = view.Message;
  FilePanelSetEntries(view, panel.Visible, message);
  if (had) {
    const int64_t row = FilePanelFindName(view, cursor.Name);
    if (row >= 0) FilePanelSetCursor(view, row);
  }
}

void OnPanelRowActivate(FmPanelView& view, int64_t row) {
  const int64_t p = PanelOfView(view);
  FmPanel& panel = G_FmPanels[p];
  FmEntry e;
  if (!FilePanelEntryAt(view, row, &e)) return;
  if (e.FromSearch) {
    panel.SearchMode = false;
    const size_t slash = e.FullPath.rfind('/');
    if (slash != std::string::npos) LoadPanel(p, e.FullPath.substr(0, slash + 1), e.FullPath.substr(slash + 1));
    return;
  }
  if (e.IsParent) {
    std::string parent, name;
    if (ParentOfPanelPath(panel.Path, parent, name)) LoadPanel(p, parent, name);
    return;
  }
  if (e.IsDir) {
    LoadPanel(p, panel.Path + e.Name + "/", "");
    return;
  }
  ViewOrEditCurrentFile(false);
}

void ShowSearchResultsInPanel(int64_t p, const FindFilesResults& results) {
  if (!IsPanelIndex(p) || results.Items.empty()) return;
  FmPanel& panel = G_FmPanels[p];
  if (!panel.View) return;
  if (!panel.SearchMode) {
    panel.SavedPath = panel.Path;
    panel.SavedName = PanelCursorName(p);
    panel.SearchMode = true;
  }
  ForgetPanelRows(p);
  panel.Path = "Search Results: " + std::to_string(results.Matches) + (results.Matches == 1 ? " hit" : " hits");
  UpdatePanelPathField(p);
  DisposeFmRows(std::exchange(panel.Entries, {}));
  std::vector<FmEntry> found;
  for (const FindFilesResult& item : results.Items) {
    FmEntry e;
    e.Name = item.RelPath;
    e.FullPath = item.FullPath;
    e.Ext = item.IsDir ? std::string() : FmEntryExtension(item.Name);
    e.Size = item.Size;
    e.Modified = item.Modified;
    e.Attributes = item.Attributes;
    e.IsDir = item.IsDir;
    e.FromSearch = true;
    found.push_back(std::move(e));
  }
  panel.Entries = std::move(found);
  DisposeFmRows(std::exchange(panel.Visible, panel.Entries));
  DisposeFmRows(std::exchange(panel.View->Entries, {}));
  FilePanelSetEntries(*panel.View, panel.Visible, u"");
  FilePanelSetCursor(*panel.View, 0);
  DrawPanelInfoLine(p);
}

void RefreshSearchResultsPanel(int64_t p) {
  if (!IsPanelIndex(p)) return;
  FmPanel& panel = G_FmPanels[p];
  if (!panel.SearchMode || !panel.View) return;
  const std::string cursor = PanelCursorName(p);
  // What an operation moved or deleted leaves the results; what it changed shows its new size.
  std::vector<FmEntry> kept;
  for (const FmEntry& e : panel.Entries) {
    struct stat st {};
    if (lstat(e.FullPath.c_str(), &st) != 0) continue;
    kept.push_back(e);
    if (S_ISREG(st.st_mode)) kept.back().Size = int64_t(st.st_size);
  }
  panel.Entries = std::move(kept);
  panel.Visible = panel.Entries;
  DisposeFmRows(std::exchange(panel.View->Entries, {}));
  FilePanelSetEntries(*panel.View, panel.Visible, u"");
  const int64_t row = FilePanelFindName(*panel.View, cursor);
  FilePanelSetCursor(*panel.View, row < 0 ? 0 : row);
  DrawPanelInfoLine(p);
}

void SetPanelBusy(int64_t p, bool busy) {
  if (!IsPanelIndex(p)) return;
  FmPanel& panel = G_FmPanels[p];
  // A listing's worker holds the session until its answer arrives (an operation's end clears
  // both panels).
  const bool was = panel.Busy;
  panel.Busy = busy || RemoteListingRunning(p);
  if (!panel.View || panel.Busy == was) return;
  // The view's rows wait aside while it shows "busy" (moved, not copied: a folder may hold
  // 200,000 of them).
  // The cursor comes back to the row it was on, so that the refresh after an operation keeps it.
  if (panel.Busy) {
    panel.HiddenCursor = panel.View->CursorIndex;
    panel.HiddenTop = panel.View->TopIndex;
    DisposeFmRows(std::exchange(panel.HiddenRows, std::exchange(panel.View->Entries, {})));
    FilePanelSetEntries(*panel.View, {}, u"busy");
  } else {
    panel.View->TopIndex = panel.HiddenTop;
    const int64_t cursor = panel.HiddenCursor;
    FilePanelTakeEntries(*panel.View, std::exchange(panel.HiddenRows, {}), [cursor](const FmPanelView&) { return cursor; });
  }
}

void UpdatePanelPathField(int64_t p) {
  if (!IsPanelIndex(p)) return;
  FmPanel& panel = G_FmPanels[p];
  if (!Ui::IsGadget(panel.PathGadget)) return;
  if (IsFtpPanel(panel)) {
    std::string text = panel.Path;
    if (text.rfind("[FTP] ", 0) != 0) text = "[FTP] " + text;
    SetPathFieldText(panel, text);
    const FmPalette& pal = FM_ThemePalette();
    Ui::SetGadgetColor(panel.PathGadget, Ui::Color_Back, int(pal.FtpPathBack));
    Ui::SetGadgetColor(panel.PathGadget, Ui::Color_Front, int(pal.FtpPathText));
  } else {
    SetPathFieldText(panel, panel.Path);
    Ui::SetGadgetColor(panel.PathGadget, Ui::Color_Back, -1);
    Ui::SetGadgetColor(panel.PathGadget, Ui::Color_Front, -1);
  }
}

void UpdateDriveSelector(int64_t p) {
  if (!IsPanelIndex(p)) return;
  FmPanel& panel = G_FmPanels[p];
  if (!Ui::IsGadget(panel.DriveGadget)) return;
  Ui::ClearGadgetItems(panel.DriveGadget);
  std::vector<std::string> drives;
  ListDrives(drives);
  const bool ftp = IsFtpPanel(panel);
  if (ftp) Ui::AddGadgetItem(panel.DriveGadget, -1, u"[Disconnect FTP]");
  for (const std::string& d : drives) Ui::AddGadgetItem(panel.DriveGadget, -1, Utf8ToUtf16(d));
  const int64_t selected = SelectedDriveEntry(drives, panel.Path, ftp, panel.ProfileName);
  Ui::SetGadgetState(panel.DriveGadget, selected);
  // The selector grows to show its entry whole (a long mount point); one too long for that is
  // cut, and the tip holds the whole text.
  const std::u16string shown = Ui::GetGadgetItemText(panel.DriveGadget, int(selected));
  Ui::SetGadgetToolTip(panel.DriveGadget, shown);
  const int64_t wanted = Ui::ComboWidthForText(panel.DriveGadget, shown);
  if (wanted != panel.DriveWidth) {
    panel.DriveWidth = wanted;
    if (Ui::IsWindow(FmIds::Window)) LayoutFileManager(Ui::WindowWidth(FmIds::Window), Ui::WindowHeight(FmIds::Window));
  }
  // The list opens wide enough for its longest entry ("FTP: <profile>"), never under 200.
  Ui::SetComboListMinimumWidth(panel.DriveGadget, std::max(Ui::ComboItemsTextWidth(panel.DriveGadget) + 24, 200));
  // The change events of this refill arrive later; the loop tells them from a choice by this.
  Ui::SetGadgetProperty(panel.DriveGadget, kFmShownDriveProperty, intptr_t(selected));
}

void ShowMaskEditor(int64_t p) {
  if (!IsPanelIndex(p)) return;
  FmPanel& panel = G_FmPanels[p];
  panel.MaskEditing = true;
  panel.FilterEditing = false;
  Ui::SetGadgetText(panel.EditLabelGadget, u"Mask:");
  Ui::SetGadgetText(panel.EditGadget, Utf8ToUtf16(panel.Mask));
  Ui::HideGadget(panel.EditLabelGadget, false);
  Ui::HideGadget(panel.EditGadget, false);
  Ui::SetActiveGadget(panel.EditGadget);
  Ui::GadgetEditRequest(panel.EditGadget, Ui::EditRequest_SelectAll);
  DrawPanelInfoLine(p);
}

void ToggleFilterEditor(int64_t p) {
  if (!IsPanelIndex(p)) return;
  FmPanel& panel = G_FmPanels[p];
  if (panel.FilterEditing) {
    panel.FilterEditing = false;
    panel.FilterText.clear();
    Ui::HideGadget(panel.EditLabelGadget, true);
    Ui::HideGadget(panel.EditGadget, true);
    RefreshPanelView(p, "");
    Ui::SetActiveGadget(panel.ListGadget);
    DrawPanelInfoLine(p);
    return;
  }
  panel.FilterEditing = true;
  panel.MaskEditing = false;
  Ui::SetGadgetText(panel.EditLabelGadget, u"Filter:");
  Ui::SetGadgetText(panel.EditGadget, Utf8ToUtf16(panel.FilterText));
  Ui::HideGadget(panel.EditLabelGadget, false);
  Ui::HideGadget(panel.EditGadget, false);
  Ui::SetActiveGadget(panel.EditGadget);
  Ui::GadgetEditRequest(panel.EditGadget, Ui::EditRequest_SelectAll);
  DrawPanelInfoLine(p);
}
