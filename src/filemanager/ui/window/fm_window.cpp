// The file manager window; see fm_window.h.
#include "filemanager/ui/window/fm_window.h"

#include <cstdio>
#include <mutex>
#include <sys/stat.h>

#include "core/files/path_identity.h"
#include "core/files/settings_writer.h"
#include "core/text/text_utf.h"
#include "filemanager/ftp/ftp_session.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/ops/fm_recovery.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/tools/find_files.h"
#include "filemanager/ui/dialogs/fm_dialog_frame.h"
#include "filemanager/ui/dialogs/fm_dialog_records.h"
#include "filemanager/ui/dialogs/fm_run_dialogs.h"
#include "filemanager/ui/draw/fm_file_icons.h"
#include "filemanager/ui/draw/fm_panel_draw.h"
#include "filemanager/ui/ftp/fm_ftp_connect.h"
#include "filemanager/ui/ftp/fm_ftp_listing.h"
#include "filemanager/ui/ftp/fm_ftp_manager.h"
#include "filemanager/ui/loop/fm_loop.h"
#include "filemanager/ui/panels/fm_panel_rows.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/sync/fm_sync_dialog.h"
#include "filemanager/window/fm_layout.h"
#include "filemanager/window/fm_settings.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

// All three ids hold the same face and size but are loaded and freed separately; -1 means not
// loaded. BuildFileManagerWindow fills them and CloseFileManager clears them.
int g_statusFont = -1, g_uiFont = -1, g_keyBarFont = -1;
// Kept beside the painted canvas because a resize has to paint the message again, and FmStatusText
// hands it out.
std::u16string g_status;
// A notice about the settings file waits until the window can show it in the status line.
std::u16string g_settingsNotice;
// A notice the settings writer's thread left for the window (Event_FmSettingsNotice).
std::mutex g_writerNoticeLock;
// Touched only under g_writerNoticeLock; empty means no notice is waiting. A second notice that
// arrives before the window picks up the first replaces it.
std::u16string g_writerNotice;

int LoadUiFont(int font) { return Ui::IsFont(font) ? font : Ui::LoadFont(Ui::Any, u"Segoe UI", 9); }
// Takes the id by reference so it falls back to -1: a second call then frees nothing, and the next
// LoadUiFont loads afresh.
void FreeUiFont(int& font) {
  if (Ui::IsFont(font)) Ui::FreeFont(font);
  font = -1;
}

void AddShortcuts() {
  for (const FmShortcut& s : FmShortcutTable()) Ui::AddKeyboardShortcut(FmIds::Window, s.key, s.id);
}

// Has to run before CreateGadgets and CreateViews, which take every panel gadget's id from
// G_FmPanels.
void ApplyPanelGadgets() {
  using namespace FmIds;
  FmPanel& l = G_FmPanels[0];
  l.ListGadget = LeftList, l.InfoGadget = LeftInfo, l.EditLabelGadget = LeftEditLabel, l.EditGadget = LeftEdit,
  l.DriveGadget = LeftDrive, l.PathGadget = LeftPath;
  FmPanel& r = G_FmPanels[1];
  r.ListGadget = RightList, r.InfoGadget = RightInfo, r.EditLabelGadget = RightEditLabel, r.EditGadget = RightEdit,
  r.DriveGadget = RightDrive, r.PathGadget = RightPath;
}

// Sizes here are placeholders, and LayoutFileManager sets the real ones. The panels must already
// hold their gadget ids and saved paths, since the path field is filled from panel.Path on
// creation.
void CreateGadgets() {
  using namespace FmIds;
  const int w = Window;
  for (int p = 0; p < 2; ++p) {
    FmPanel& panel = G_FmPanels[p];
    Ui::ComboBoxGadget(panel.DriveGadget, {w, -1, 0, 0, 50, 22});
    Ui::StringGadget(panel.PathGadget, {w, -1, 0, 0, 100, 22}, Utf8ToUtf16(panel.Path), Ui::String_ReadOnly);
    Ui::SetGadgetFont(panel.DriveGadget, g_uiFont);
    Ui::SetGadgetFont(panel.PathGadget, g_uiFont);
    Ui::CanvasGadget(panel.ListGadget, {w, -1, 0, 0, 100, 100}, Ui::Canvas_Keyboard);
    Ui::CanvasGadget(panel.InfoGadget, {w, -1, 0, 0, 100, 22});
    Ui::TextGadget(panel.EditLabelGadget, {w, -1, 0, 0, 45, 18}, u"Filter:");
    Ui::StringGadget(panel.EditGadget, {w, -1, 0, 0, 100, 20}, u"");
    Ui::HideGadget(panel.EditLabelGadget, true);
    Ui::HideGadget(panel.EditGadget, true);
    Ui::SetGadgetFont(panel.EditLabelGadget, g_uiFont);
    Ui::SetGadgetFont(panel.EditGadget, g_uiFont);
    if (p == 0) Ui::CanvasGadget(Divider, {w, -1, 0, 0, 4, 100});
  }
  Ui::CanvasGadget(Status, {w, -1, 0, 0, 100, 24});
  Ui::CanvasGadget(KeyBar, {w, -1, 0, 0, 100, 26});
}

// Needs the list canvases from CreateGadgets and the column widths from LoadFileManagerState. A
// panel whose view could not be created keeps a null View, which the layout, the save and
// SetActivePanel each test for.
void CreateViews() {
  for (int p = 0; p < 2; ++p) {
    FmPanel& panel = G_FmPanels[p];
    panel.View = CreateFilePanel(panel.ListGadget, FmIds::Window);
    if (!panel.View) continue;
    FilePanelSetColumnWidths(*panel.View, panel.ColumnWidths, 4);
    panel.View->OnRowActivate = OnPanelRowActivate;
    panel.View->OnHeaderClick = OnPanelHeaderClick;
    // Posts an event instead of acting inside the view's callback, so the resize is dealt with
    // when the event loop reaches it.
    panel.View->OnColumnsResized = [](FmPanelView& v) {
      Ui::PostEvent(FmIds::EventPanelColumnsResized, int(v.Window), int(v.Canvas), 0);
    };
  }
}

// The start path: an existing file opens its folder with the cursor on it.
void OpenStartPath(const std::string& given) {
  // With no path given, the active panel keeps the folder it already shows.
  if (given.empty()) return;
  const std::string startPath = Document_Core::LexicalAbsolutePath(given);
  struct stat st {};
  if (stat(startPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    // Splits after the last slash, so "/home/a/notes.txt" loads "/home/a/" with the cursor on
    // "notes.txt".
    const size_t slash = startPath.rfind('/');
    LoadPanel(ActivePanel, startPath.substr(0, slash + 1), startPath.substr(slash + 1));
    return;
  }
  // Folders come here, and so does a path that stat fails on; it is passed to LoadPanel unchanged.
  LoadPanel(ActivePanel, startPath, "");
}

}  // namespace

const std::u16string& FmStatusText() { return g_status; }

int FmUiFont() { return Ui::IsFont(g_uiFont) ? g_uiFont : -1; }

void LoadFileManagerState() {
  const FmSettingsState s = LoadFileManagerSettings(FileManagerSettingsPath());
  for (int p = 0; p < 2; ++p) {
    FmPanel& panel = G_FmPanels[p];
    panel.Path = s.Panels[p].Path;
    panel.LastLocalPath = s.Panels[p].Path;
    panel.SortColumn = s.Panels[p].SortColumn;
    // The direction is not part of what SaveFileManagerState writes, so a panel sorted descending
    // comes back ascending on the same column.
    panel.SortDescending = false;
    panel.Mask = s.Panels[p].Mask;
    for (int i = 0; i < 4; ++i) panel.ColumnWidths[i] = s.Panels[p].ColumnWidths[i];
  }
  ActivePanel = s.ActivePanel;
}

// Call it while the views still exist: the current column widths live in them and are read back
// first. A panel without a view saves the widths it last held.
void SaveFileManagerState() {
  FmSettingsState s;
  for (int p = 0; p < 2; ++p) {
    FmPanel& panel = G_FmPanels[p];
    if (panel.View) FilePanelGetColumnWidths(*panel.View, panel.ColumnWidths);
    s.Panels[p].Path = panel.Path;
    s.Panels[p].SortColumn = panel.SortColumn;
    s.Panels[p].Mask = panel.Mask;
    for (int i = 0; i < 4; ++i) s.Panels[p].ColumnWidths[i] = panel.ColumnWidths[i];
  }
  s.ActivePanel = ActivePanel;
  // Written by the settings writer's thread: the window never waits on the disk for it.
  QueueFileManagerSettings(FileManagerSettingsPath(), s, [](const std::u16string& text) {
    {
      // This callback runs on the writer's thread, so it only leaves the text under the lock and
      // posts an event; the status line is painted later on the GUI thread.
      std::lock_guard<std::mutex> lock(g_writerNoticeLock);
      g_writerNotice = text;
    }
    Ui::PostEvent(Event_FmSettingsNotice, FmIds::Window, 0, 0);
  });
}

// Swapping the text out empties the shared slot, so each notice is shown once. When
// CloseFileManager has already called this directly, the event still in the queue finds an empty
// text and returns.
void ShowFmSettingsNotice() {
  std::u16string text;
  {
    std::lock_guard<std::mutex> lock(g_writerNoticeLock);
    text.swap(g_writerNotice);
  }
  if (text.empty()) return;
  g_settingsNotice = text;
  if (IsFileManagerOpen()) SetFmStatus(text);
}

int EnterFileManagerMode() {
  if (FmModeActive) return 1;
  FmModeActive = 1;
  FM_LoadTheme("");
  // Operations that ended with failed items were reported then: the notice is for the ones a
  // crash cut short, and names what was cleaned.
  RecoverFmJournals();
  // Read after the recovery has run; BuildFileManagerWindow uses these counts to decide whether to
  // open the notice.
  const FmRecoveryCounts counts = FmLastRecoveryCounts();
  FmRecoveredJournalCount = counts.interrupted;
  FmRecoveredCleanedCount = counts.removed;
  return 1;
}

int ShowFileManager(const std::string& startPath) {
  if (!FmModeActive) EnterFileManagerMode();
  return OpenFileManager(startPath);
}

void LeaveFileManagerMode() {
  if (!FmModeActive) return;
  if (IsFileManagerOpen()) CloseFileManager();
  FmModeActive = 0;
}

// Blocks in its own event loop until FileManagerLoop returns nonzero. The window is built only
// when it is not open yet, and a build result of 0 ends the call with 1.
int OpenFileManager(const std::string& startPath) {
  if (!FmWindowOpen && BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650) == 0) {
    std::fprintf(stderr, "%s\n", kFmWindowFailed);
    return 1;
  }
  OpenStartPath(startPath);
  for (;;) {
    const int kind = Ui::WaitWindowEvent(-1);
    const Ui::UiEvent& e = Ui::CurrentEvent();
    if (FileManagerLoop(kind, e)) break;
  }
  CloseFileManager();
  return 0;
}

// Returns the window number, or 0 on failure. The order matters: panels are reset, then given
// gadget ids, then saved state, because the gadgets and views are created from those values. The
// folders load last, into views that already have their size.
int BuildFileManagerWindow(const std::u16string& title, int width, int height) {
  if (FmWindowOpen && Ui::IsWindow(FmIds::Window)) {
    Ui::ActivateWindow(FmIds::Window);
    return FmIds::Window;
  }
  if (!Ui::EnsureGuiContext() || Ui::DisplayUnavailable()) return 0;
  if (Ui::OpenWindow(FmIds::Window, 0, 0, width, height, title,
                     Ui::Window_SizeGadget | Ui::Window_MinimizeGadget | Ui::Window_MaximizeGadget |
                         Ui::Window_ScreenCentered) < 0)
    return 0;
  FM_SetDisplayScale(Ui::DisplayScale());
  g_statusFont = LoadUiFont(g_statusFont);
  g_uiFont = LoadUiFont(g_uiFont);
  g_keyBarFont = LoadUiFont(g_keyBarFont);
  Ui::SetWindowMinimumSize(FmIds::Window, 450, 300);
  AddShortcuts();
  ResetFmPanels();
  ApplyPanelGadgets();
  LoadFileManagerState();
  CreateGadgets();
  CreateViews();
  Ui::SetWindowSizeCallback(FmIds::Window, [](int, int w, int h) { LayoutFileManager(w, h); });
  // Called directly because the gadgets still have their placeholder sizes at this point.
  LayoutFileManager(width, height);
  LoadPanel(0, G_FmPanels[0].Path, "");
  LoadPanel(1, G_FmPanels[1].Path, "");
  SetActivePanel(ActivePanel);
  SetFmStatus(u"Ready");
  DrawFunctionKeyBar();
  FmWindowOpen = 1;
  // Shown once: the count is spent when the notice opens.
  if (FmRecoveredJournalCount > 0) {
    RecoveryNoticeDialog(FmRecoveredCleanedCount, FmRecoveredRemoteTargets());
    FmRecoveredJournalCount = 0;
    FmRecoveredCleanedCount = 0;
  }
  return FmIds::Window;
}

// Also serves as the repaint after a size change: each canvas is drawn again right after it is
// resized. Places whose gadget does not exist are skipped.
void LayoutFileManager(int width, int height) {
  if (!Ui::IsWindow(FmIds::Window)) return;
  const FmLayout l = ComputeFmLayout(width, height, G_FmPanels[0].DriveWidth, G_FmPanels[1].DriveWidth);
  for (const FmGadgetPlace& g : l.places) {
    if (!Ui::IsGadget(g.gadget)) continue;
    Ui::ResizeGadget(g.gadget, int(g.x), int(g.y), int(g.width), int(g.height));
    switch (g.gadget) {
      case FmIds::LeftList:
      case FmIds::RightList: {
        FmPanel& panel = G_FmPanels[g.gadget == FmIds::RightList ? 1 : 0];
        if (panel.View) {
          // The view must take the new canvas size first, since whether the cursor row is in view
          // depends on it; drawing comes last so it shows the corrected scroll position.
          SyncFilePanelSize(*panel.View);
          FilePanelEnsureCursorVisible(*panel.View);
          DrawFilePanel(*panel.View);
        }
        break;
      }
      case FmIds::LeftInfo: DrawPanelInfoLine(0); break;
      case FmIds::RightInfo: DrawPanelInfoLine(1); break;
      case FmIds::Divider: DrawCanvasLine(FmIds::Divider, FM_ThemePalette().DividerBack, u"", 0, 0, -1, -1, false, 0); break;
      case FmIds::Status: SetFmStatus(std::u16string(g_status)); break;  // a resize keeps the message shown
      case FmIds::KeyBar: DrawFunctionKeyBar(); break;
      default: break;
    }
  }
}

// The text is stored before the window test, so a message set while the window is closed is still
// what FmStatusText returns.
void SetFmStatus(const std::u16string& text) {
  g_status = text;
  if (!Ui::IsWindow(FmIds::Window)) return;
  const FmPalette& pal = FM_ThemePalette();
  const double s = FM_DisplayScale();
  DrawCanvasLine(FmIds::Status, pal.StatusBarBack, text, int64_t(FM_ScaleX(8) / s), int64_t(FM_ScaleY(4) / s),
                 pal.StatusText, g_statusFont, false, 0);
}

void DrawPanelInfoLine(int64_t p) {
  if (!IsPanelIndex(p)) return;
  const FmPanel& panel = G_FmPanels[p];
  if (!Ui::IsGadget(panel.InfoGadget)) return;
  const FmPalette& pal = FM_ThemePalette();
  bool accent = false;
  // PanelInfoText leaves ".." out of the count, so a folder with ".." and three files reads "3
  // items". A mask replaces the count, the text is blank while a mask or filter is edited, and
  // accent is set only for a quick search or search results.
  const std::u16string text = PanelInfoText(panel, &accent);
  const double s = FM_DisplayScale();
  DrawCanvasLine(panel.InfoGadget, pal.InfoBarBack, text, int64_t(FM_ScaleX(6) / s), int64_t(FM_ScaleY(2) / s),
                 accent ? pal.InfoAccentText : pal.InfoText, g_uiFont, true, pal.GridLine);
}

// An index that is not a panel changes nothing. Both views are told, so the old panel loses its
// active look in the same call, and the keyboard focus moves to the new panel's list.
void SetActivePanel(int64_t p) {
  if (!IsPanelIndex(p)) return;
  ActivePanel = p;
  if (G_FmPanels[0].View) FilePanelSetActive(*G_FmPanels[0].View, p == 0);
  if (G_FmPanels[1].View) FilePanelSetActive(*G_FmPanels[1].View, p == 1);
  if (Ui::IsGadget(G_FmPanels[p].ListGadget)) Ui::SetActiveGadget(G_FmPanels[p].ListGadget);
}

void DrawFunctionKeyBar() {
  if (!Ui::IsWindow(FmIds::Window)) return;
  DrawFunctionKeyBarOn(FmIds::KeyBar, Ui::IsFont(g_keyBarFont) ? g_keyBarFont : g_uiFont);
}

// Order is the point here: state is saved while the views exist, workers that may use a session
// are stopped before the sessions are freed, and the window goes before its fonts. The first test
// makes a repeated call harmless, as when LeaveFileManagerMode follows OpenFileManager.
void CloseFileManager() {
  if (!FmWindowOpen) return;
  Ui::RemoveWindowTimer(FmIds::Window, FmIds::MaskSaveTimer);
  SaveFileManagerState();
  FlushSettingsWrites();  // the panels' last state is in the file before the window is gone
  // The flush may just have left a notice, and the event loop may not run again to deliver it, so
  // it is fetched here.
  ShowFmSettingsNotice();
  CancelFindFiles();  // the worker touches no window; it ends at its next folder, entry or window
  EndFolderSync();    // a comparison may be listing through the panels' sessions: it ends first
  StopRemoteListings();  // a listing's worker holds its panel's session, freed below
  StopPanelRows();
  ForgetHeldFmCommands();
  JoinCertificateCheck();
  CloseFtpConnectionManager();
  CloseCertificateTrustDialog();
  G_CertPromptPanel = -1;
  // An operation that already ended is joined here too, not left to the next one.
  if (FmOperationBusy()) FmCancelOperation();
  const bool operationEnded = FmWaitOperationThread(2000) != 0;
  // An operation that outlived the wait may still use the panels' sessions: they stay, the
  // process ends, and the journal recovers the operation at the next start.
  for (FmPanel& panel : G_FmPanels) {
    if (panel.Session && operationEnded) {
      // Disconnect is an optional function pointer; it needs the session alive, so it comes before
      // the destroy.
      if (panel.Session->Disconnect) panel.Session->Disconnect(panel.Session);
      FtpSession_Destroy(panel.Session);
    }
    // Cleared even when a running operation keeps the session, so the panel no longer counts as an
    // FTP panel on that account.
    panel.Session = nullptr;
    FreeFilePanel(panel.View);
    // Code that tests View before drawing now skips this panel.
    panel.View = nullptr;
  }
  for (int dialog : {FmDialogIds::CreateDirectory, FmDialogIds::Target, FmDialogIds::Delete, FmDialogIds::Rename,
                     FmDialogIds::Progress, FmDialogIds::Conflict, FmDialogIds::Recovery, FmDialogIds::Summary, FmDialogIds::FindFiles})
    if (Ui::IsWindow(dialog)) Ui::CloseWindow(dialog);
  ResetFmDialogRecords();
  // Removed before the window closes, so no resize can start a layout while it is being taken
  // down.
  Ui::SetWindowSizeCallback(FmIds::Window, nullptr);
  Ui::CloseWindow(FmIds::Window);
  FreeUiFont(g_statusFont);
  FreeUiFont(g_uiFont);
  FreeUiFont(g_keyBarFont);
  FM_ReleaseIcons();
  // Cleared last: until here IsFileManagerOpen is true, which lets the settings notice above reach
  // the status line.
  FmWindowOpen = 0;
}

bool IsFileManagerOpen() { return FmWindowOpen != 0; }

// Returns 0 after a normal close and 1 when the window could not be opened; the mode is left in
// both cases.
int RunFileManagerMode(const std::string& startPath) {
  EnterFileManagerMode();
  const int code = ShowFileManager(startPath);
  LeaveFileManagerMode();
  return code;
}
