// The event dispatcher; see fm_loop.h.
#include "filemanager/ui/loop/fm_loop.h"

#include <cmath>

#include "core/text/text_utf.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/ui/commands/fm_commands.h"
#include "filemanager/ui/dialogs/fm_find_dialog.h"
#include "filemanager/ui/draw/fm_panel_draw.h"
#include "filemanager/ui/ftp/fm_ftp_connect.h"
#include "filemanager/ui/ftp/fm_ftp_listing.h"
#include "filemanager/ui/loop/fm_dialog_events.h"
#include "filemanager/ui/panels/fm_panel_rows.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/sync/fm_sync_dialog.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

using namespace Ui;

// These ids link FmShortcutTable, which maps keys to them, with Menu(), which runs them. A command
// needs an entry in both, since Menu() ignores an id it has no case for.
enum Command : int {
  Cmd_Reload = 2002, Cmd_Tab = 2003, Cmd_Enter = 2004, Cmd_Back = 2005, Cmd_View = 2006, Cmd_Edit = 2007,
  Cmd_MkDir = 2008, Cmd_Quit = 2009, Cmd_Mask = 2012, Cmd_Filter = 2013, Cmd_Escape = 2014, Cmd_Copy = 2015,
  Cmd_Move = 2016, Cmd_Rename = 2017, Cmd_Delete = 2018, Cmd_DeleteNow = 2019, Cmd_CopyPaths = 2020,
  Cmd_FindFiles = 2030, Cmd_LeftDrive = 2035, Cmd_RightDrive = 2036, Cmd_Disconnect = 2037, Cmd_Help = 2038,
  Cmd_Sync = 2039,
};

// How long typed letters are kept after the last one. The timer is set again after each letter and
// each Backspace that leaves some text.
constexpr int kTypeAheadMs = 1500;
// Commands typed while the active panel lists a folder wait for its rows, as a user typing ahead
// means them (F4 on the file the folder opens with, Backspace from it); at most this many.
constexpr size_t kHeldCommands = 256;
// Oldest first. RunHeldCommands takes from the front, and new commands join at the back.
std::vector<int> g_heldCommands;
constexpr int kMaskSaveMs = 500;

FmPanel& Active() { return G_FmPanels[ActivePanel]; }

void NotAvailable(const char16_t* command) { SetFmStatus(std::u16string(command) + u": not available in this build."); }

// The help slot may be empty, in which case the status line says so.
void Help() {
  if (G_FmWindowSlots.openHelp) G_FmWindowSlots.openHelp(u"file-manager", FmIds::Window);
  else NotAvailable(u"Help");
}

// The number is that of the function key, so 5 copies as F5 does. Key 9 and numbers outside the
// bar do nothing. `quit` is only ever set here, so the caller must start it at 0.
void RunKeyBarKey(int key, int& quit) {
  switch (key) {
    case 1: Help(); break;
    case 2: StartFolderSync(); break;
    case 3: ViewOrEditCurrentFile(true); break;
    case 4: ViewOrEditCurrentFile(false); break;
    case 5: StartCopy(); break;
    case 6: StartMove(); break;
    case 7: ShowCreateDirectoryDialog(); break;
    case 8: StartDelete(false); break;
    case 10: quit = 1; break;
    default: break;
  }
}

// The text is cleared before the info line is drawn, so the line no longer shows it. The timer
// belongs to the window and is shared by both panels.
void StopTypeAhead(int p) {
  G_FmPanels[p].QuickSearch.clear();
  RemoveWindowTimer(FmIds::Window, FmIds::TypeAheadTimer);
  DrawPanelInfoLine(p);
}

// Backspace does one thing per press, in this order: shorten the typed search, do nothing while a
// bar is open, leave the search results, go to the parent folder.
void GoUpOrBack() {
  FmPanel& panel = Active();
  const int p = int(ActivePanel);
  if (!panel.QuickSearch.empty()) {
    panel.QuickSearch.pop_back();
    // Once the last letter is gone the search ends and the cursor stays where it is. Otherwise the
    // search runs again with the shorter text.
    if (panel.QuickSearch.empty()) {
      StopTypeAhead(p);
      return;
    }
    RunTypeAhead(p);
    AddWindowTimer(FmIds::Window, FmIds::TypeAheadTimer, kTypeAheadMs);
    DrawPanelInfoLine(p);
    return;
  }
  // While the mask or filter is being edited, Backspace must not take the panel out of its folder.
  if (panel.MaskEditing || panel.FilterEditing) return;
  if (panel.SearchMode) {
    panel.SearchMode = false;
    LoadPanel(p, panel.SavedPath, panel.SavedName);
    return;
  }
  std::string parent, name;
  // The name returned with the parent is passed as the entry to select, so the cursor lands on the
  // folder just left. Where there is no parent, nothing happens.
  if (ParentOfPanelPath(panel.Path, parent, name)) LoadPanel(p, parent, name);
}

// The mask's text outlives its bar, while the filter's text is cleared with it when dropFilter is
// set. Rows and focus are not touched, so callers refresh the list when the filter goes.
void CloseBar(int p, bool dropFilter) {
  FmPanel& panel = G_FmPanels[p];
  panel.MaskEditing = false;
  if (dropFilter) {
    panel.FilterEditing = false;
    panel.FilterText.clear();
  }
  HideGadget(panel.EditLabelGadget, true);
  HideGadget(panel.EditGadget, true);
}

void SaveMaskNow() {
  // Removing the timer first keeps the delayed save from writing the same state once more.
  RemoveWindowTimer(FmIds::Window, FmIds::MaskSaveTimer);
  SaveFileManagerState();
}

void Escape() {
  // A running folder comparison takes the key first. Each press then undoes one thing only, and
  // search results come before typed letters here, the reverse of Backspace.
  if (CancelFolderCompare()) return;
  FmPanel& panel = Active();
  const int p = int(ActivePanel);
  if (panel.SearchMode) {
    panel.SearchMode = false;
    LoadPanel(p, panel.SavedPath, panel.SavedName);
  } else if (!panel.QuickSearch.empty()) {
    StopTypeAhead(p);
  } else if (panel.MaskEditing) {
    // No refresh is needed, because EditFieldChange has already applied the mask at each change
    // and closing the bar keeps it. The filter branch must refresh, since its text is dropped.
    CloseBar(p, false);
    SaveMaskNow();
    SetActiveGadget(panel.ListGadget);
    DrawPanelInfoLine(p);
  } else if (panel.FilterEditing) {
    CloseBar(p, true);
    RefreshPanelView(p, "");
    SetActiveGadget(panel.ListGadget);
    DrawPanelInfoLine(p);
  }
}

void Enter() {
  FmPanel& panel = Active();
  const int p = int(ActivePanel);
  if (panel.MaskEditing) {
    CloseBar(p, false);
    RefreshPanelView(p, "");
    SaveMaskNow();
    SetActiveGadget(panel.ListGadget);
    DrawPanelInfoLine(p);
  } else if (panel.FilterEditing) {
    // The bar stays open and the filter stays in force; only the focus moves to the list.
    SetActiveGadget(panel.ListGadget);
  } else if (panel.View && panel.View->CursorIndex >= 0) {
    OnPanelRowActivate(*panel.View, panel.View->CursorIndex);
  }
}

void OpenDriveList(int gadget) {
  if (!IsGadget(gadget)) return;
  SetActiveGadget(gadget);
  OpenComboList(gadget);
}

// Alt+F7: the dialog over the active panel's folder, its selection and the other panel's folder.
void OpenFindFiles() {
  const FmPanel& active = Active();
  const FmPanel& other = G_FmPanels[1 - ActivePanel];
  // A panel showing results searches from the folder it showed before.
  std::vector<std::string> selected;
  GetSelectedPaths(active, selected, nullptr);
  FindFilesDialog(active.SearchMode ? active.SavedPath : active.Path, selected,
                  other.SearchMode ? other.SavedPath : other.Path);
}

int Menu(int id) {
  int quit = 0;
  switch (id) {
    case Cmd_Tab: SetActivePanel(1 - ActivePanel); break;
    case Cmd_Enter: Enter(); break;
    case Cmd_Back: GoUpOrBack(); break;
    case Cmd_Escape: Escape(); break;
    case Cmd_Reload: LoadPanel(ActivePanel, Active().Path, PanelCursorName(ActivePanel)); break;
    case Cmd_Mask: ShowMaskEditor(ActivePanel); break;
    case Cmd_Filter: ToggleFilterEditor(ActivePanel); break;
    case Cmd_CopyPaths: CopySelectedPathsToClipboard(); break;
    case Cmd_Disconnect: DisconnectPanelFtp(ActivePanel, false, ""); break;
    case Cmd_Help: Help(); break;
    case Cmd_Sync: {
      const int focus = GetActiveGadget();
      const bool field = focus == FmIds::LeftPath || focus == FmIds::RightPath || focus == FmIds::LeftEdit ||
                         focus == FmIds::RightEdit;
      // F2 is ignored while the focus is in a path or edit field, or while search letters are
      // typed. Key 2 of the function-key bar starts the sync without this test.
      if (!field && Active().QuickSearch.empty()) StartFolderSync();
      break;
    }
    case Cmd_View: ViewOrEditCurrentFile(true); break;
    case Cmd_Edit: ViewOrEditCurrentFile(false); break;
    case Cmd_Copy: StartCopy(); break;
    case Cmd_Move: StartMove(); break;
    case Cmd_Rename: StartRename(); break;
    case Cmd_MkDir: ShowCreateDirectoryDialog(); break;
    case Cmd_Delete: StartDelete(false); break;
    case Cmd_DeleteNow: StartDelete(true); break;
    case Cmd_FindFiles: OpenFindFiles(); break;
    case Cmd_LeftDrive: OpenDriveList(FmIds::LeftDrive); break;
    case Cmd_RightDrive: OpenDriveList(FmIds::RightDrive); break;
    case Cmd_Quit: quit = 1; break;
    default: break;
  }
  return quit;
}

// Translates a gadget event type into the panel view's own kind. Zero marks types the view does
// not handle, such as focus and character input.
int ViewKind(int type) {
  switch (type) {
    case TypeLeftButtonDown: return FmView_LeftDown;
    case TypeLeftButtonUp: return FmView_LeftUp;
    case TypeLeftDoubleClick: return FmView_LeftDoubleClick;
    case TypeMouseMove: return FmView_MouseMove;
    case TypeMouseWheel: return FmView_Wheel;
    case TypeKeyDown: return FmView_KeyDown;
    default: return 0;
  }
}

void PanelCanvasEvent(int p, const UiEvent& e) {
  FmPanel& panel = G_FmPanels[p];
  // The panel is made active before the event goes on, so a click in the other panel already acts
  // on the active one.
  if (p != ActivePanel && (e.type == TypeLeftButtonDown || e.type == TypeFocus)) SetActivePanel(p);
  // Type-ahead belongs to the panel's focus: left behind, it would swallow F2 and the next letter.
  if (e.type == TypeLostFocus && !panel.QuickSearch.empty()) StopTypeAhead(p);
  // Control characters and 127 are no search text. Backspace (8) and Return (13), for instance,
  // arrive as shortcuts instead.
  if (e.type == TypeInput && e.character >= 32 && e.character != 127) {
    char16_t units[2];
    const int c = e.character;
    if (c >= 0x10000) {
      // Characters above 0xFFFF are stored as a UTF-16 surrogate pair. For 0x1F600 the offset is
      // 0xF600, which gives 0xD83D and 0xDE00.
      units[0] = char16_t(0xD800 + ((c - 0x10000) >> 10));
      units[1] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
      panel.QuickSearch.append(units, 2);
    } else {
      panel.QuickSearch.push_back(char16_t(c));
    }
    RunTypeAhead(p);
    AddWindowTimer(FmIds::Window, FmIds::TypeAheadTimer, kTypeAheadMs);
    DrawPanelInfoLine(p);
  }
  if (!panel.View) return;
  const int kind = ViewKind(e.type);
  if (kind == 0) return;
  const double s = FM_DisplayScale();
  // Mouse positions are scaled to the units the panel view works in and rounded: at a scale of
  // 1.5, position 101 becomes 151.5 and then 152.
  const int64_t x = int64_t(std::lround(e.mouseX * s)), y = int64_t(std::lround(e.mouseY * s));
  const int64_t detail = kind == FmView_Wheel ? e.wheelNotches : kind == FmView_KeyDown ? e.keyCode : 0;
  // The shape is remembered so that the gadget's cursor is changed only when the event altered it,
  // not at every mouse move.
  const int shape = panel.View->MouseShape;
  FilePanelHandleEvent(*panel.View, kind, x, y, detail);
  if (panel.View->MouseShape != shape)
    SetGadgetCursor(panel.ListGadget, panel.View->MouseShape == FmShape_ResizeColumn ? Cursor_SizeWE : Cursor_Arrow);
}

// One edit gadget serves both the mask and the filter, and the editing flag decides which of them
// gets the text. With neither flag set the change is ignored. Only the mask schedules a save.
void EditFieldChange(int p) {
  FmPanel& panel = G_FmPanels[p];
  const std::string text = Utf16ToUtf8(GetGadgetText(panel.EditGadget));
  if (panel.MaskEditing) {
    panel.Mask = text;
    RefreshPanelView(p, "");
    // Applied at once; written at most every 500 ms (and when the bar or window closes).
    if (!HasWindowTimer(FmIds::Window, FmIds::MaskSaveTimer)) AddWindowTimer(FmIds::Window, FmIds::MaskSaveTimer, kMaskSaveMs);
  } else if (panel.FilterEditing) {
    panel.FilterText = text;
    RefreshPanelView(p, "");
  }
}

void DriveChange(int p) {
  FmPanel& panel = G_FmPanels[p];
  // Choosing the entry already shown does nothing; otherwise it would throw the panel back to the
  // drive's root or connect again.
  if (GetGadgetState(panel.DriveGadget) == int64_t(GetGadgetProperty(panel.DriveGadget, kFmShownDriveProperty))) return;
  const std::string t = Utf16ToUtf8(GetGadgetText(panel.DriveGadget));
  if (t.empty()) return;
  if (t == "[Disconnect FTP]") {
    DisconnectPanelFtp(p, false, "");
  } else if (t.rfind("FTP", 0) == 0) {
    ConnectPanelFtp(p, t);
  } else if (IsFtpPanel(panel)) {
    // A drive chosen on an FTP panel has to end the session first, so its root is handed to the
    // disconnect and not loaded directly.
    DisconnectPanelFtp(p, false, DriveEntryRoot(t));
  } else {
    LoadPanel(p, DriveEntryRoot(t), "");
  }
}

// The commands held for a listing, in order, until one starts another listing; 1 when one quits.
int RunHeldCommands() {
  int quit = 0;
  // The pending test is repeated before each command. With Backspace and F4 held, Backspace starts
  // listing the parent, and F4 waits until those rows have arrived.
  while (!quit && !g_heldCommands.empty() && !PanelListingPending(ActivePanel)) {
    const int id = g_heldCommands.front();
    // The command is taken off the list before it runs, so changes it makes to the list cannot
    // cause the wrong entry to be erased.
    g_heldCommands.erase(g_heldCommands.begin());
    quit = Menu(id);
  }
  return quit;
}

int Gadget(const UiEvent& e) {
  int quit = 0;
  switch (e.gadget) {
    case FmIds::LeftList: PanelCanvasEvent(0, e); break;
    case FmIds::RightList: PanelCanvasEvent(1, e); break;
    case FmIds::LeftEdit:
    case FmIds::RightEdit:
      if (e.type == TypeChange) EditFieldChange(e.gadget == FmIds::RightEdit ? 1 : 0);
      break;
    case FmIds::LeftDrive:
    case FmIds::RightDrive:
      if (e.type == TypeChange) DriveChange(e.gadget == FmIds::RightDrive ? 1 : 0);
      break;
    case FmIds::KeyBar:
      if (e.type == TypeLeftButtonUp) {
        const double s = FM_DisplayScale();
        // Both the click position and the bar's width are scaled, so FunctionKeyAt compares like
        // with like.
        RunKeyBarKey(FunctionKeyAt(int64_t(std::lround(e.mouseX * s)), FM_ScaleX(GadgetWidth(FmIds::KeyBar))), quit);
      }
      break;
    default: break;
  }
  return quit;
}

}  // namespace

const std::vector<FmShortcut>& FmShortcutTable() {
  // Built once and kept, so the returned reference stays valid. VK_F1 + n stands for the key
  // F(n+1): VK_F1 + 4 is F5, and KeyAlt | (VK_F1 + 6) is Alt+F7.
  static const std::vector<FmShortcut> table = {
      {VK_Tab, Cmd_Tab},           {VK_Return, Cmd_Enter},         {VK_Back, Cmd_Back},
      {VK_Escape, Cmd_Escape},     {KeyCtrl | 'R', Cmd_Reload},    {KeyCtrl | 'F', Cmd_Mask},
      {KeyCtrl | 'S', Cmd_Filter}, {KeyCtrl | 'C', Cmd_CopyPaths}, {KeyCtrl | KeyShift | 'F', Cmd_Disconnect},
      {VK_F1, Cmd_Help},           {VK_F1 + 1, Cmd_Sync},          {VK_F1 + 2, Cmd_View},
      {VK_F1 + 3, Cmd_Edit},       {VK_F1 + 4, Cmd_Copy},          {VK_F1 + 5, Cmd_Move},
      {KeyShift | (VK_F1 + 5), Cmd_Rename}, {VK_F1 + 6, Cmd_MkDir}, {VK_F1 + 7, Cmd_Delete},
      {KeyShift | (VK_F1 + 7), Cmd_DeleteNow}, {KeyAlt | (VK_F1 + 6), Cmd_FindFiles},
      {KeyAlt | VK_F1, Cmd_LeftDrive}, {KeyAlt | (VK_F1 + 1), Cmd_RightDrive}, {VK_F1 + 9, Cmd_Quit},
  };
  return table;
}

void RunTypeAhead(int p) {
  FmPanel& panel = G_FmPanels[p];
  if (!panel.View) return;
  const int64_t row = TypeAheadRow(panel.View->Entries, panel.QuickSearch, FilePanelTypeAheadKeys(*panel.View));
  // Without a match the cursor stays put, and the typed text is kept.
  if (row >= 0) FilePanelSetCursor(*panel.View, row);
}

void ForgetHeldFmCommands() { g_heldCommands.clear(); }

int FileManagerLoop(int kind, const UiEvent& e) {
  if (HandleFmWorkerEvent(kind)) return 0;
  if (kind == Event_FtpCertificateChecked) {
    FinishCertificateCheck();
    return 0;
  }
  if (kind == Event_FmSettingsNotice) {
    ShowFmSettingsNotice();
    return 0;
  }
  if (kind == Event_FtpListingDone) {
    FinishRemoteListings();
    return 0;
  }
  if (kind == Event_PanelRowsReady) {
    // The rows must be taken over first: that is what ends the pending listing, and
    // RunHeldCommands runs nothing while one is pending.
    FinishPanelRows();
    return RunHeldCommands();
  }
  if (kind == Ev_Menu && e.window == FmIds::Window) {
    // Commands held earlier go before the new one, which keeps the order they were typed in. If
    // one of them quits, the new one is dropped. If one starts a listing, the new one is held
    // behind it.
    if (const int quit = RunHeldCommands()) return quit;
    if (PanelListingPending(ActivePanel) && g_heldCommands.size() < kHeldCommands) {
      g_heldCommands.push_back(e.menu);
      return 0;
    }
  }
  // Events of other windows end here whether or not a dialog took them, so the cases below deal
  // with the main window alone.
  if (e.window != FmIds::Window) {
    HandleFmDialogEvent(kind, e);
    return 0;
  }
  switch (kind) {
    case Ev_SizeWindow: LayoutFileManager(WindowWidth(FmIds::Window), WindowHeight(FmIds::Window)); return 0;
    case Ev_CloseWindow:
      // Commands still waiting are dropped, or they would run in the window when it is next
      // opened.
      g_heldCommands.clear();
      return 1;
    case Ev_Menu: return Menu(e.menu);
    case Ev_Gadget: return Gadget(e);
    case Ev_Timer:
      // Timer events carry the timer's id in the menu field. This timer is removed as it fires, so
      // it marks a single pause in typing.
      if (e.menu == FmIds::TypeAheadTimer) {
        RemoveWindowTimer(FmIds::Window, FmIds::TypeAheadTimer);
        Active().QuickSearch.clear();
        DrawPanelInfoLine(ActivePanel);
      } else if (e.menu == FmIds::MaskSaveTimer) {
        SaveMaskNow();
      }
      return 0;
    case FmIds::EventPanelColumnsResized: {
      FmPanel& panel = G_FmPanels[e.gadget == FmIds::RightList ? 1 : 0];
      if (panel.View) {
        // The widths are copied from the view into the panel before the state is saved, so the
        // panel's record is up to date by then.
        FilePanelGetColumnWidths(*panel.View, panel.ColumnWidths);
        SaveFileManagerState();
      }
      return 0;
    }
    default: return 0;
  }
}
