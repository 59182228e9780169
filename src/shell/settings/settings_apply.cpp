// Settings into the running editor; see settings_apply.h.
#include "shell/settings/settings_apply.h"

#include "core/document/session/editor_session.h"
#include "core/document/recent_files.h"
#include "core/document/settings_record.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/state/table_state.h"
#include "core/text/number_text.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_states.h"
#include "shell/window/control_numbers.h"
#include "shell/window/main_window.h"
#include "shell/window/main_window_slots.h"
#include "shell/settings/preferences_window.h"
#include "shell/startup/session_registry.h"
#include "shell/bars/status_messages.h"
#include "shell/wiring/ui_hooks.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/rows/display_rows.h"
#include "view/rows/word_wrap.h"
#include "view/paint/viewport_cache.h"
#include "view/ui/editor_canvas.h"
#include "shell/palette/command_palette.h"
#include "shell/bars/toolbar_icon_sets.h"

namespace {

// Set by the first notice in LoadWithFallback and cleared by ResetEditorFonts, so previews and
// zoom steps that load the same missing face again do not repeat the message.
bool g_toldFontMissing = false;

int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }
int64_t Bit(int64_t v) { return v != 0 ? 1 : 0; }
// An unknown mode becomes 0 and is not moved to the nearest one: 4 gives 0, not 3.
int64_t WrapMode(int64_t v) { return v < 0 || v > 3 ? 0 : v; }
// Below 1 means unset and gives 4, while large values are capped: 0 gives 4, 1 stays 1, 20 gives
// 16.
int64_t TabSize(int64_t v) { return v < 1 ? 4 : v > 16 ? 16 : v; }

// The limits come from AppConfig, so a new configuration must be in place there before a size is
// bounded by it. Crossed limits collapse onto the minimum: with a minimum of 12 and a maximum of
// 8, every size becomes 12.
int64_t BoundedFontSize(int64_t size) {
  const EditorConfig& e = AppConfig.Editor;
  return Clamp(size, e.FontMinSize, e.FontMaxSize < e.FontMinSize ? e.FontMinSize : e.FontMaxSize);
}

// A face at a size, counted only when installed; -1 otherwise.
int LoadInstalled(const std::u16string& face, int64_t size, int flags) {
  const int f = Ui::LoadFont(Ui::Any, face, double(size), flags);
  if (f < 0) return -1;
  // A valid handle alone does not show that the face is installed, since the toolkit may have put
  // another one in its place.
  if (!Ui::FontIsSubstitute(f)) return f;
  // The caller receives -1 and never learns this handle, so the substitute has to be freed here.
  Ui::FreeFont(f);
  return -1;
}

// The faces the settings start with. Where they are not installed (a Linux system has neither),
// the system's own font of that kind (fontconfig's "monospace" for the editor) is the default, and
// nothing needs saying: only names the user chose are worth a message when missing.
bool StartingFontPair(const std::u16string& face, const std::u16string& fallback) {
  return face == u"Consolas" && fallback == u"Courier New";
}

// The face, else the fallback, else the system's font of that kind (the status line says so
// once). -1 only when no font can be made at all.
int LoadWithFallback(const std::u16string& face, const std::u16string& fallback, int64_t size, int systemFlags) {
  int f = LoadInstalled(face, size, systemFlags);
  if (f < 0) f = LoadInstalled(fallback, size, systemFlags);
  if (f >= 0) return f;
  // Both names failed as installed faces, so this load bypasses LoadInstalled and accepts the
  // substitute; systemFlags tells the toolkit which kind of font to look for.
  f = Ui::LoadFont(Ui::Any, face, double(size), systemFlags);
  // The starting pair passes silently and leaves the flag unset, so a missing face chosen later is
  // still announced.
  if (f >= 0 && !g_toldFontMissing && !StartingFontPair(face, fallback)) {
    g_toldFontMissing = true;
    ShowStatusMessage(u"Font: neither \"" + face + u"\" nor \"" + fallback + u"\" is installed; using " +
                          Ui::FontFamily(f) + u".",
                      5000);
  }
  return f;
}

// In CSV table mode a session's grid state is reset keeping the first visible column.
void RefreshCsvGrids() {
  for (EditorSession* s : G_SessionList)
    if (s && TableModeOf(s).CsvTableMode) ResetCsvGridState(s, 1);
}

// The live values from a bounded editor record (the wrap mode only when asked: the preview
// switches it through the mode change).
void TakeLiveValues(const EditorConfig& e, bool wrapMode) {
  if (wrapMode) G_WordWrapMode = e.WrapMode;
  G_WrapCharsColumn = e.WrapCharsColumn;
  G_WrapPageColumn = e.WrapPageColumn;
  G_MarkdownPreviewWrap = e.MarkdownPreviewWrap;
  G_DefaultMarkdownMode = e.DefaultMarkdownMode;
  G_TabSize = e.TabSize;
  G_UseSpacesForTabs = e.UseSpacesForTabs;
  G_ShowIndentGuides = e.ShowIndentGuides;
}

// Works in place, so the bounded values are also the ones a later save writes. The two wrap
// columns have a lower limit only: 0 becomes 120 or 100, while 5000 stays. The font size is
// bounded by AppConfig's limits and not by those of the record passed in; both callers pass
// AppConfig.Editor itself.
void BoundEditorValues(EditorConfig& e) {
  e.FontSize = BoundedFontSize(e.FontSize);
  e.WrapMode = WrapMode(e.WrapMode);
  if (e.WrapCharsColumn < 1) e.WrapCharsColumn = 120;
  if (e.WrapPageColumn < 1) e.WrapPageColumn = 100;
  e.MarkdownPreviewWrap = Bit(e.MarkdownPreviewWrap);
  if (e.DefaultMarkdownMode < 0 || e.DefaultMarkdownMode > 2) e.DefaultMarkdownMode = 1;
  e.TabSize = TabSize(e.TabSize);
  e.UseSpacesForTabs = Bit(e.UseSpacesForTabs);
  e.ShowIndentGuides = Bit(e.ShowIndentGuides);
}

void MeasureFont() {
  MeasureEditorFontMetrics();
}

}  // namespace

// The record is bounded before it is copied, so the live values and AppConfig agree afterwards and
// SyncSettingsFromUi finds nothing to take back until one of them changes. No font is loaded here,
// only its size is set.
int ApplyConfigToGlobals(int updateSessions) {
  ConfigNormalize();
  BoundEditorValues(AppConfig.Editor);
  G_EditorFontSize = AppConfig.Editor.FontSize;
  G_FontSizeSetting = AppConfig.font_size;
  TakeLiveValues(AppConfig.Editor, true);
  if (updateSessions) RefreshCsvGrids();
  return 0;
}

int ApplyPreferencesToEditor(EditorSession* session) {
  // Kept for the last step, because the calls in between may mark the settings changed.
  const int dirty = Document_Core::G_ConfigDirty;
  // The old values have to be read before TakeLiveValues overwrites the columns; the comparisons
  // below decide from them whether the rows must be built again.
  const int64_t wrapMode = G_WordWrapMode, charsColumn = G_WrapCharsColumn, pageColumn = G_WrapPageColumn;
  // The session may still be null after this, so the session steps below test it while the fonts,
  // colours and live values are applied regardless.
  if (!session) session = SessionManager::ValidateSession(SessionManager::GetCurrentSession());

  // The whole record is replaced first because the bounding and both font loaders read AppConfig
  // and not the draft.
  AppConfig = G_PreferencesDraft;
  ConfigNormalize();
  BoundEditorValues(AppConfig.Editor);
  AppConfig.Csv.GridV2Enabled = 1;
  // The bounded record goes back into the draft, so both hold the same values: a tab size still at
  // 40 after ConfigNormalize ends as 16 in each.
  G_PreferencesDraft = AppConfig;

  // The live size moves only with a successful load, so G_EditorFontSize keeps describing the font
  // held in G_EditorFont.
  if (LoadEditorFont(AppConfig.Editor.FontSize)) {
    G_EditorFontSize = AppConfig.Editor.FontSize;
    MeasureFont();
  }
  if (G_TabBarFont >= 0) Ui::FreeFont(G_TabBarFont);
  // LoadTabBarFont returns early while a font is loaded, so without this reset a new face or size
  // would not be picked up.
  G_TabBarFont = -1;
  LoadTabBarFont();

  // The wrap mode is left out here: SetWordWrapMode below makes that switch for the session.
  TakeLiveValues(AppConfig.Editor, false);
  const int64_t newMode = AppConfig.Editor.WrapMode;
  if (newMode != wrapMode && session) {
    SetWordWrapMode(session, newMode);
  } else {
    if (!session) G_WordWrapMode = newMode;
    // Same mode but another column, say 120 before and 100 now: the cached rows were broken for
    // the old column and must go. When the mode changed as well, the branch above has handled the
    // session.
    if (session && (charsColumn != G_WrapCharsColumn || pageColumn != G_WrapPageColumn)) {
      ResetDisplayRowCaches(session);
      InvalidateViewportCache(session);
    }
  }
  RefreshCsvGrids();

  ApplyCommandPaletteColors();
  if (G_MainWindowSlots.applySqlBarTheme) G_MainWindowSlots.applySqlBarTheme();
  if (Ui::IsWindow(kMainWindow)) {
    ApplyMainWindowBackground();
    RefreshToolbarTheme(0);
    if (session) {
      LayoutMainWindow(session);
      UpdateModeMenuChecks(session);
      UpdateCommandStates(session);
    }
  }
  if (G_SessionHooks.drawTabBar) G_SessionHooks.drawTabBar();
  if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
  UpdateStatusBar();
  Document_Core::G_ConfigDirty = dirty;
  return 0;
}

// The reverse of TakeLiveValues, plus the font size. The version stamp alone does not count as a
// change, so a run in which no value moved leaves the settings-changed flag as it was.
int SyncSettingsFromUi() {
  EditorConfig& e = AppConfig.Editor;
  AppConfig.ConfigVersion = kConfigVersion;
  bool changed = false;
  auto take = [&changed](int64_t& field, int64_t live) {
    if (field != live) {
      field = live;
      changed = true;
    }
  };
  // Flags are compared as 0 or 1, so a stored 1 and a live 5 count as equal and do not cause a
  // save.
  auto takeFlag = [&changed](int64_t& field, int64_t live) {
    if (Bit(field) != Bit(live)) {
      field = Bit(live);
      changed = true;
    }
  };
  take(e.FontSize, G_EditorFontSize);
  take(e.WrapMode, G_WordWrapMode);
  take(e.WrapCharsColumn, G_WrapCharsColumn);
  take(e.WrapPageColumn, G_WrapPageColumn);
  takeFlag(e.MarkdownPreviewWrap, G_MarkdownPreviewWrap);
  take(e.DefaultMarkdownMode, G_DefaultMarkdownMode < 0 || G_DefaultMarkdownMode > 2 ? 1 : G_DefaultMarkdownMode);
  take(e.TabSize, G_TabSize);
  takeFlag(e.UseSpacesForTabs, G_UseSpacesForTabs);
  takeFlag(e.ShowIndentGuides, G_ShowIndentGuides);
  if (changed) Document_Core::MarkSettingsDirty();
  return 0;
}

// Replaces only the font handle. The callers set G_EditorFontSize and measure the font afterwards,
// which they must do for the view to match it.
int LoadEditorFont(int64_t size) {
  const EditorConfig& e = AppConfig.Editor;
  // Empty names fall back to the starting pair, for which LoadWithFallback gives no notice.
  const std::u16string face = e.FontName.empty() ? u"Consolas" : e.FontName;
  const std::u16string fallback = e.FontFallbackName.empty() ? u"Courier New" : e.FontFallbackName;
  const int f = LoadWithFallback(face, fallback, BoundedFontSize(size), Ui::Font_Monospace);
  if (f < 0) return 0;
  // The old font is freed only after the new one exists, so a failed load returns 0 with the
  // previous font still usable.
  if (G_EditorFont >= 0 && Ui::IsFont(G_EditorFont)) Ui::FreeFont(G_EditorFont);
  G_EditorFont = f;
  return 1;
}

int LoadTabBarFont() {
  if (G_TabBarFont >= 0 && Ui::IsFont(G_TabBarFont)) return 1;
  const EditorConfig& e = AppConfig.Editor;
  const std::u16string face = e.TabBarFontName.empty() ? u"Consolas" : e.TabBarFontName;
  const std::u16string fallback = e.TabBarFontFallbackName.empty() ? u"Courier New" : e.TabBarFontFallbackName;
  int64_t size = e.TabBarFontSize;
  // A size below the minimum means "as the editor": with a minimum of 6, a tab-bar size of 0 and
  // an editor size of 11, the tabs use 11.
  if (size < e.FontMinSize) size = e.FontSize;
  if (size > e.FontMaxSize) size = e.FontMaxSize;
  G_TabBarFont = LoadWithFallback(face, fallback, size, 0);
  return G_TabBarFont >= 0 ? 1 : 0;
}

int ApplyEditorFontSize(EditorSession* session, int64_t size, int announce) {
  size = BoundedFontSize(size);
  // The comparison follows the bounding, so zooming past the limit is a quiet success: at a
  // maximum of 40, a request for 41 becomes 40 and changes nothing. The font test still forces a
  // load when the size matches but no font is held.
  if (size == G_EditorFontSize && G_EditorFont >= 0 && Ui::IsFont(G_EditorFont)) return 1;
  if (!LoadEditorFont(size)) {
    if (announce) ShowStatusMessage(u"Font: cannot apply size " + FormatIntU16(size) + u".", 2500);
    return 0;
  }
  G_EditorFontSize = size;
  // Unlike the preview, this is a lasting change: the record follows the live size and the
  // settings are marked for saving.
  AppConfig.Editor.FontSize = size;
  Document_Core::MarkSettingsDirty();
  MeasureFont();
  if (session) {
    // Rows and viewport were built with the old character measures, so they are dropped before the
    // layout.
    ResetDisplayRowCaches(session);
    InvalidateViewportCache(session);
  }
  LayoutMainWindow(session);
  if (announce) ShowStatusMessage(u"Font: " + FormatIntU16(size) + u"pt.", 2500);
  return 1;
}

// Returns 0 whatever happens. The session is marked for a full redraw even when the size was
// already in use or could not be loaded.
int ReapplyEditorFont(int64_t size) {
  EditorSession* session = SessionManager::GetCurrentSession();
  if (!session) return 0;
  ApplyEditorFontSize(session, size, 1);
  MarkSessionChanged(session, kDirtyAll);
  return 0;
}

// Sets the record and its live copy together; the loaded editor font and the settings-changed flag
// stay as they are.
int SetConfigFontSize(int64_t size) {
  AppConfig.font_size = size;
  G_FontSizeSetting = size;
  return 0;
}

int ToggleIndentGuides(EditorSession* session) {
  G_ShowIndentGuides = G_ShowIndentGuides ? 0 : 1;
  AppConfig.Editor.ShowIndentGuides = G_ShowIndentGuides;
  // Without this, the next preview would copy the draft over AppConfig and undo the toggle.
  G_PreferencesDraft.Editor.ShowIndentGuides = G_ShowIndentGuides;
  Document_Core::MarkSettingsDirty();  // the exit save keeps it
  if (IsPreferencesWindowOpen()) SetPreferenceCheckBox(317, int(G_ShowIndentGuides));
  UpdateModeMenuChecks(session);
  if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
  return 0;
}

void ResetEditorFonts() {
  // The context is tested before the handle, so a reset without a GUI makes no toolkit call and
  // still forgets the handles below.
  if (G_EditorFont >= 0 && Ui::HasGuiContext() && Ui::IsFont(G_EditorFont)) Ui::FreeFont(G_EditorFont);
  if (G_TabBarFont >= 0 && Ui::HasGuiContext() && Ui::IsFont(G_TabBarFont)) Ui::FreeFont(G_TabBarFont);
  G_EditorFont = G_TabBarFont = -1;
  G_EditorFontSize = G_FontSizeSetting = 10;
  g_toldFontMissing = false;
}
