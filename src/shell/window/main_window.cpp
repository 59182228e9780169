// Opening the main window, its menu bar and its controls; see main_window.h.
#include "shell/window/main_window.h"

#include <sys/stat.h>

#include "core/document/settings_record.h"
#include "core/document/theme_colors.h"
#include "core/files/file_safety.h"
#include "core/text/text_utf.h"
#include "platform/os/folders.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "platform/ui/windows/window_helpers.h"
#include "shell/commands/command_states.h"
#include "shell/commands/command_table.h"
#include "shell/window/control_numbers.h"
#include "shell/bars/main_toolbar.h"
#include "shell/window/main_window_slots.h"
#include "shell/commands/recent_files_menu.h"
#include "shell/startup/session_registry.h"
#include "shell/bars/status_bar_fields.h"
#include "shell/wiring/ui_hooks.h"
#include "logs/rules/highlight_alerts.h"
#include "view/ui/editor_canvas.h"
#include "shell/palette/command_palette.h"

namespace {

// One line of the menu table: a menu title, a submenu and its end, a separator, a command item
// (text from the command table) or an item with its own text.
enum MenuLine { kMenu, kSub, kEnd, kSep, kItem, kLiteral, kDisabledLiteral };
// One row of the table that BuildMainMenu walks. Fields a row kind doesn't use are 0 or null:
// titles and separators have no ID, and a kItem row has no text because its label is looked up
// when the menu is built.
struct MenuEntrySpec {
  MenuLine line;
  int id;
  const char16_t* text;
};

// Stores only the ID, so the commands must be registered before the table is walked.
constexpr MenuEntrySpec M(int id) { return {kItem, id, nullptr}; }
constexpr MenuEntrySpec Menu(const char16_t* title) { return {kMenu, 0, title}; }
constexpr MenuEntrySpec Sub(const char16_t* title) { return {kSub, 0, title}; }
// Closes a submenu; the rows after it go to the enclosing top-level menu again.
constexpr MenuEntrySpec End() { return {kEnd, 0, nullptr}; }
constexpr MenuEntrySpec Sep() { return {kSep, 0, nullptr}; }

// Row order is menu order. Each Sub needs its End, or the rows meant for the top-level menu land
// in the submenu; a new Menu row starts afresh. A command may stand in two menus under the same
// ID, as Cmd_SmartValueInspector does in Edit and CSV.
const MenuEntrySpec kMainMenu[] = {
    Menu(u"File"),
    M(Cmd_New),
    M(Cmd_Open),
    Sub(u"Recent"),
    {kDisabledLiteral, Cmd_FirstRecentFile, u"No recent files"},
    End(),
    Sep(),
    M(Cmd_AddToFavorites),
    Sep(),
    M(Cmd_Save),
    M(Cmd_SaveAs),
    Sep(),
    Sub(u"Reopen with Encoding"),
    M(Cmd_ReopenAutoDetect),
    M(Cmd_ReopenUtf8),
    M(Cmd_ReopenUtf16Le),
    M(Cmd_ReopenUtf16Be),
    M(Cmd_ReopenAnsi),
    End(),
    Sub(u"Open with Encoding"),
    M(Cmd_OpenAutoDetect),
    M(Cmd_OpenUtf8),
    M(Cmd_OpenUtf16Le),
    M(Cmd_OpenUtf16Be),
    M(Cmd_OpenAnsi),
    End(),
    Sub(u"Save with Encoding"),
    M(Cmd_SaveUtf8),
    M(Cmd_SaveUtf16Le),
    M(Cmd_SaveUtf16Be),
    M(Cmd_SaveAnsi),
    End(),
    Sub(u"Save BOM"),
    M(Cmd_SaveUtf8Bom),
    M(Cmd_SaveUtf16Bom),
    End(),
    Sep(),
    M(Cmd_BatchConvert),
    M(Cmd_SplitMergeDatasets),
    Sep(),
    M(Cmd_Print),
    Sep(),
    M(Cmd_Close),
    M(Cmd_Exit),
    Menu(u"Edit"),
    M(Cmd_Undo),
    M(Cmd_Redo),
    Sep(),
    M(Cmd_Cut),
    M(Cmd_Copy),
    M(Cmd_Paste),
    M(Cmd_SelectAll),
    Sep(),
    Sub(u"Change Case"),
    M(Cmd_Uppercase),
    M(Cmd_Lowercase),
    M(Cmd_TitleCase),
    End(),
    Sub(u"Bookmarks"),
    M(Cmd_ToggleBookmark),
    M(Cmd_NextBookmark),
    M(Cmd_PreviousBookmark),
    Sep(),
    M(Cmd_ClearAllBookmarks),
    End(),
    Sep(),
    M(Cmd_TrimTrailingWhitespace),
    M(Cmd_RemoveDuplicateLines),
    Sep(),
    M(Cmd_FormatJsonToNewTab),
    M(Cmd_SmartValueInspector),
    Menu(u"Search"),
    M(Cmd_Find),
    M(Cmd_FindNext),
    M(Cmd_FindPrevious),
    Sep(),
    M(Cmd_Replace),
    M(Cmd_ReplaceAll),
    M(Cmd_ApplySelectedResult),
    Sep(),
    M(Cmd_GoToLine),
    M(Cmd_SetLineRange),
    M(Cmd_ClearLineRange),
    Sep(),
    M(Cmd_FilterAsYouType),
    Sep(),
    M(Cmd_CommandPalette),
    Menu(u"View"),
    Sub(u"Wrap"),
    M(Cmd_NoWrap),
    M(Cmd_WrapByCharacters),
    M(Cmd_WrapByWindow),
    M(Cmd_WrapByPage),
    End(),
    M(Cmd_ToggleIndentGuides),
    M(Cmd_ToggleWordWrap),
    Sep(),
    Sub(u"Layout"),
    M(Cmd_SplitOff),
    M(Cmd_SplitVertical),
    M(Cmd_SplitHorizontal),
    End(),
    Sub(u"Markdown"),
    M(Cmd_MarkdownEditorOnly),
    M(Cmd_MarkdownSplit),
    M(Cmd_MarkdownPreviewOnly),
    M(Cmd_WrapLongLines),
    End(),
    Sep(),
    M(Cmd_IncreaseFontSize),
    M(Cmd_DecreaseFontSize),
    M(Cmd_ResetFontSize),
    Menu(u"CSV"),
    M(Cmd_CsvTableMode),
    M(Cmd_LiveTail),
    Sep(),
    M(Cmd_FilterColumn),
    M(Cmd_ClearColumnFilter),
    M(Cmd_CopyColumnFilterAsCli),
    Sep(),
    Sub(u"Sort Selected Column"),
    M(Cmd_SortAscending),
    M(Cmd_SortDescending),
    End(),
    Sep(),
    M(Cmd_ExtractSelectedColumn),
    M(Cmd_HideSelectedColumn),
    M(Cmd_UnhideAllColumns),
    Sep(),
    M(Cmd_ToggleFreezeHeader),
    M(Cmd_EditCell),
    M(Cmd_SmartValueInspector),
    Sep(),
    M(Cmd_ExportFilteredRows),
    M(Cmd_ExportSanitized),
    M(Cmd_CopyLastExportAsCli),
    M(Cmd_SqlQuery),
    M(Cmd_JoinFiles),
    M(Cmd_CompareCsvFiles),
    M(Cmd_ClearCsvDiffHighlighting),
    Sep(),
    M(Cmd_DataProfiler),
    Menu(u"Log"),
    M(Cmd_LogReport),
    M(Cmd_HighlightRules),
    M(Cmd_CorrelateLogs),
    Sep(),
    Sub(u"Severity Filter"),
    M(Cmd_LogFilterOff),
    M(Cmd_LogFilterErrorsOnly),
    M(Cmd_LogFilterIncidents),
    M(Cmd_LogFilterProduction),
    M(Cmd_LogFilterAllLevels),
    End(),
    Sep(),
    M(Cmd_NextError),
    M(Cmd_PreviousError),
    M(Cmd_NextWarning),
    M(Cmd_PreviousWarning),
    Menu(u"Tools"),
    Sub(u"Macro"),
    M(Cmd_StartMacroRecording),
    M(Cmd_StopMacroRecording),
    M(Cmd_PlayLastMacro),
    Sep(),
    M(Cmd_RunScript),
    M(Cmd_OpenScriptsFolder),
    M(Cmd_ShowLastMacroAsScript),
    M(Cmd_AssignScriptHotkey),
    Sep(),
    M(Cmd_SaveMacro),
    M(Cmd_LoadMacro),
    M(Cmd_SetMacroRepeat),
    End(),
    Sub(u"Diff"),
    M(Cmd_DiffWithFile),
    M(Cmd_SideBySideDiff),
    M(Cmd_PreviousDiffHunk),
    M(Cmd_NextDiffHunk),
    End(),
    Sub(u"Plugins"),
    M(Cmd_BrowsePluginCatalog),
    M(Cmd_OpenPluginsFolder),
    Sep(),
    M(Cmd_ReloadPlugins),
    End(),
    Sub(u"Recipes"),
    M(Cmd_RecipesManager),
    M(Cmd_RunRecipe),
    M(Cmd_NewRecipe),
    Sep(),
    M(Cmd_OpenRecipesFolder),
    End(),
    Sep(),
    M(Cmd_DbBuilder),
    M(Cmd_FileManager),
    M(Cmd_Preferences),
    M(Cmd_CancelOperation),
    Menu(u"Window"),
    M(Cmd_NextFile),
    M(Cmd_PreviousFile),
    Sep(),
    M(Cmd_CloseAll),
    Menu(u"Help"),
    M(Cmd_HelpContents),
    M(Cmd_BrowsePluginCatalog),
    Sep(),
    {kLiteral, Cmd_CheckForUpdates, u"Check for Updates"},
    Sep(),
    M(Cmd_About),
};

// stat follows symbolic links, so a link to a regular file counts; a folder or a failed lookup
// does not.
bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Turns a creation result into the gadget's number or -1, so callers can test for a value above 0
// before adding children: a result of 0 for gadget 88 gives -1.
int Create(int made, int gadget) { return made == gadget ? gadget : -1; }

}  // namespace

// A stored colour of 0 counts as not set and gives the dark grey 30, 30, 30.
int64_t ThemeBackgroundColor() {
  const int64_t bg = AppConfig.Theme.BgColor;
  return bg != 0 ? bg : ConfigRgb(30, 30, 30);
}

// Returns the window number, or 0 when the window could not be opened, in which case none of the
// later steps run. Sizes under the minimum are raised first. The window is created invisible, and
// its menu and controls are not made here but by BuildMainMenu and CreateSqlBar.
int OpenMainWindow(int width, int height) {
  if (width < kMainWindowMinWidth) width = kMainWindowMinWidth;
  if (height < kMainWindowMinHeight) height = kMainWindowMinHeight;
  const int flags = Ui::Window_Invisible | Ui::Window_SizeGadget | Ui::Window_MaximizeGadget |
                    Ui::Window_MinimizeGadget | Ui::Window_ScreenCentered;
  if (Ui::OpenWindow(kMainWindow, 0, 0, width, height, u"Quorvex", flags) != kMainWindow) return 0;
  Document_Core::TabDebugLog("Quorvex Main Window Created | WinID=" + std::to_string(kMainWindow));
  // Asks the window itself instead of relying on the flag passed above, so this records the state
  // it really came up in.
  G_MainWindowCreatedHidden = Ui::IsWindowVisible(kMainWindow) ? 0 : 1;
  Ui::SetWindowMinimumSize(kMainWindow, kMainWindowMinWidth, kMainWindowMinHeight);
  ApplyDarkTitleBar(kMainWindow);
  SetMainWindowIcons(kMainWindow);
  // This also asks for the find bar's clear button to be redrawn, which does nothing while that
  // gadget doesn't exist.
  ApplyMainWindowBackground();
  RegisterCommands();
  HighlightAlertRules::EnsureTrayIcon(kMainWindow);
  return kMainWindow;
}

int MainWindowCreatedHidden() { return G_MainWindowCreatedHidden; }

int ApplyDarkTitleBar(int) { return 0; }

// The first regular file wins. For a program in /a/b/c the order is /a/b/c/data/icons,
// /a/b/data/icons, /a/data/icons and then data/icons under the current directory. An empty result
// means no icon was found.
std::string FindAppIconPath() {
  const std::string folder = Platform_Folders::ExecutableDir() + "/";
  for (const std::string& candidate : {folder + "data/icons/quorvex.png", folder + "../data/icons/quorvex.png",
                                       folder + "../../data/icons/quorvex.png", std::string("data/icons/quorvex.png")})
    if (IsFile(candidate)) return candidate;
  return {};
}

// The path is looked up before the old handles are destroyed, so when no icon file is found the
// existing icons stay in place.
void SetMainWindowIcons(int window) {
  if (!Ui::IsWindow(window)) return;
  const std::string path = FindAppIconPath();
  if (path.empty()) return;
  DestroyAppIcons();  // a window opened again replaces the handles of the one before
  G_AppIconLarge = Platform_Input::SetWindowIconFromFile(window, Utf8ToUtf16(path), true);
  G_AppIconSmall = Platform_Input::SetWindowIconFromFile(window, Utf8ToUtf16(path), false);
}

// The globals are zeroed before the handles are destroyed, so a second call finds nothing to free.
// Large and small may be the same handle: if both are 7, it is destroyed once.
void DestroyAppIcons() {
  const int64_t large = G_AppIconLarge, small = G_AppIconSmall;
  G_AppIconLarge = G_AppIconSmall = 0;
  if (large) Platform_Input::DestroyIconHandle(large);
  if (small && small != large) Platform_Input::DestroyIconHandle(small);
}

// Walks the table with two handles: outer is the current top-level menu, and menu is where the
// next row goes. For File, Sub Recent, its placeholder, End, Sep, the placeholder is added to
// Recent, End sets menu back to File, and the separator lands in File.
int BuildMainMenu() {
  RegisterCommands();
  const int bar = Ui::CreateMenuBar(kMainWindow);
  if (bar == 0) return 0;
  G_MainMenuBar = bar;
  int menu = 0, outer = 0;
  for (const MenuEntrySpec& e : kMainMenu) {
    switch (e.line) {
      case kMenu: menu = outer = Ui::AddSubMenu(bar, e.text); break;
      // Attached to outer and not to menu, so submenus go one level deep; a second Sub without an
      // End between would become a sibling.
      case kSub: menu = Ui::AddSubMenu(outer, e.text); break;
      case kEnd: menu = outer; break;
      case kSep: Ui::AddMenuSeparator(menu); break;
      case kItem: Ui::AddMenuItem(menu, e.id, CommandMenuLabel(e.id)); break;
      case kLiteral: Ui::AddMenuItem(menu, e.id, e.text); break;
      case kDisabledLiteral:
        Ui::AddMenuItem(menu, e.id, e.text);
        // The item is disabled by its ID, so it has to be added first.
        Ui::EnableMenuItem(kMainWindow, e.id, false);
        break;
    }
  }
  InstallCommandShortcuts(kMainWindow);
  EditorSession* session = SessionManager::GetCurrentSession();
  // The check marks and states are set after the loop, when the items they concern exist.
  UpdateModeMenuChecks(session);
  UpdateEncodingMenuChecks(session);
  BuildStatusBarPopupMenus();
  UpdateStatusBarMenuStates();
  RebuildRecentFilesMenu();
  return 0;
}

// Creates the main window's controls, not just the SQL bar. Positions are starting values, and
// many controls begin at 0, 0. Each container is made before its children, which name it as their
// parent, and is hidden once filled. If a container can't be made, its children are skipped; the
// event code checks that gadgets exist before using them.
void CreateSqlBar() {
  if (!Ui::IsWindow(kMainWindow)) return;
  CreateMainToolbar(kMainWindow);
  MeasureEditorFontMetrics();
  const int w = Ui::WindowWidth(kMainWindow), h = Ui::WindowHeight(kMainWindow);
  const int y0 = 28;
  // The editor gets what is left between the 28 high tab bar and the 24 high status bar: a height
  // of 600 gives 548, and a height of 40 would give -12, raised to 1.
  const int eh = h - y0 - 24 < 1 ? 1 : h - y0 - 24;
  // Builds a placement in the main window; without a parent argument the control sits directly on
  // the window. Widths and heights are kept at 1 or more, so a window 20 wide still gives a valid
  // tab bar.
  auto at = [](int x, int y, int width, int height, int parent = -1) {
    return Ui::Place{kMainWindow, parent, x, y, width < 1 ? 1 : width, height < 1 ? 1 : height};
  };
  Ui::CanvasGadget(Gadget_TabBar, at(0, 0, w - 20, 28), Ui::Canvas_Keyboard);
  Ui::CanvasGadget(Gadget_EditorCanvas, at(0, y0, w - 20, eh), Ui::Canvas_Keyboard | Ui::Canvas_ClaimTab);
  Ui::SetCanvasTabCapture(Gadget_EditorCanvas, kMainWindow, 0x1006E, 0x1006F);
  Ui::CanvasGadget(Layout_PreviewSplitter, at(w - 1, y0, 5, eh));
  Ui::HideGadget(Layout_PreviewSplitter, true);
  // The preview's web view (19) is made on first use: the browser engine would cost start-up.
  Ui::CanvasGadget(Gadget_VScrollPane0, at(w - 20, y0, 20, eh));
  // The second pane's scroll bars are made now but start hidden; the first pane's are visible from
  // the start.
  Ui::CanvasGadget(Gadget_VScrollPane1, at(w - 40, y0, 20, eh));
  Ui::HideGadget(Gadget_VScrollPane1, true);
  Ui::CanvasGadget(Gadget_HScrollPane0, at(0, y0 + eh - 14, w - 20, 14));
  Ui::CanvasGadget(Gadget_HScrollPane1, at(0, y0 + eh - 14, w - 20, 14));
  Ui::HideGadget(Gadget_HScrollPane1, true);
  // With this slot empty no find bar is made here.
  if (G_MainWindowSlots.findBarCreate) G_MainWindowSlots.findBarCreate();

  if (Create(Ui::ContainerGadget(Gadget_SqlBar, at(0, 0, w, 32)), Gadget_SqlBar) > 0) {
    Ui::EditorGadget(Gadget_SqlField, at(0, 0, 100, 24, Gadget_SqlBar), Ui::Editor_SingleLine);
    // The IDs must lie in the ranges that HandleMainWindowGadgetEvent passes to the SQL bar (88 to
    // 92, 101 to 105, 107 to 117); a button outside them would not reach that handler. ClickAway
    // lists the same controls, so a new one may need adding there too.
    const struct {
      int id, width;
      const char16_t* text;
      const char16_t* tip;
    } buttons[] = {{90, 50, u"Run", nullptr},
                   {107, 52, u"AI", u"Generate SQL query from natural language prompt via AI Assistant"},
                   {101, 55, u"History", nullptr},
                   {102, 50, u"Save", nullptr},
                   {105, 65, u"Copy CLI", u"Copy SQL query as Quorvex CLI command (runs via DuckDB analytical engine)"},
                   {108, 28, u"\u2922", u"Toggle expanded multi-line view of the SQL query bar"},
                   {91, 50, u"Close", nullptr}};
    // All buttons start at the same spot and differ only in width, so they overlap until something
    // lays them out.
    for (const auto& b : buttons) {
      Ui::ButtonGadget(b.id, at(0, 0, b.width, 24, Gadget_SqlBar), b.text);
      if (b.tip) Ui::SetGadgetToolTip(b.id, b.tip);
    }
    Ui::TextGadget(92, at(0, 0, 100, 24, Gadget_SqlBar), u"");
    Ui::HideGadget(Gadget_SqlBar, true);
  }
  // The completion popup sits directly on the window and not in the SQL bar, so the bar's 32 pixel
  // height doesn't confine it. Its canvas fills the container, and SqlCompletionMaxScroll reads
  // that canvas's height.
  if (Create(Ui::ContainerGadget(103, at(0, 0, 320, 200)), 103) > 0) {
    Ui::CanvasGadget(104, at(0, 0, 320, 200, 103));
    Ui::HideGadget(103, true);
  }
  // Comes after the SQL bar and the popup, so the controls to be coloured already exist.
  if (G_MainWindowSlots.applySqlBarTheme) G_MainWindowSlots.applySqlBarTheme();

  // The panel's 170 pixels are a 30 pixel strip of controls above a list of 140. The strip's
  // controls stand 5 pixels apart: Collapse starts at 540, is 65 wide and ends at 605, and Expand
  // starts at 610.
  if (Create(Ui::ContainerGadget(Gadget_ResultsPanel, at(0, 0, w, 170)), Gadget_ResultsPanel) > 0) {
    Ui::ComboBoxGadget(94, at(4, 3, 140, 24, Gadget_ResultsPanel));
    Ui::TextGadget(96, at(150, 6, 200, 20, Gadget_ResultsPanel), u"0 matches in 0 files");
    Ui::StringGadget(95, at(355, 3, 180, 24, Gadget_ResultsPanel), u"");
    Ui::ButtonGadget(97, at(540, 3, 65, 24, Gadget_ResultsPanel), u"Collapse");
    Ui::ButtonGadget(98, at(610, 3, 60, 24, Gadget_ResultsPanel), u"Expand");
    Ui::ButtonGadget(99, at(675, 3, 55, 24, Gadget_ResultsPanel), u"Export");
    Ui::ButtonGadget(100, at(735, 3, 50, 24, Gadget_ResultsPanel), u"Clear");
    Ui::VirtualListGadget(Gadget_SearchResultsList, at(0, 30, w, 140, Gadget_ResultsPanel),
                          {u"File / Group", u"Line", u"Column", u"Preview"}, {300, 70, 70, 900});
    Ui::HideGadget(Gadget_ResultsPanel, true);
  }
  // Starts where the editor area ends: in a window 600 high that is 28 + 548 = 576, and its 24
  // pixels reach the bottom edge.
  Ui::TextGadget(Gadget_StatusBar, at(0, y0 + eh, w, 24), u"", Ui::Text_Border);
  // An 8 pixel margin runs round the palette: 504 is 520 less two margins, and the list ends at 44
  // + 228 = 272 of 280.
  if (Create(Ui::ContainerGadget(Gadget_PaletteContainer, at(0, 0, 520, 280)), Gadget_PaletteContainer) > 0) {
    Ui::StringGadget(Gadget_PaletteInput, at(8, 8, 504, 24, Gadget_PaletteContainer), u"");
    Ui::CanvasGadget(Gadget_PaletteList, at(8, 44, 504, 228, Gadget_PaletteContainer));
    Ui::HideGadget(Gadget_PaletteContainer, true);
  }
  ApplyCommandPaletteColors();
  // Done last, so that typing goes to the document and not to a control created along the way.
  Ui::SetActiveGadget(Gadget_EditorCanvas);
}

// Only whole rows of 24 pixels count: a canvas 200 high shows 8, so 20 items can scroll by 12 and
// 5 items by 0. Without the canvas the row count is 0 and the result is the item count itself.
int SqlCompletionMaxScroll(int itemCount) {
  const int rows = Ui::IsGadget(104) ? Ui::GadgetHeight(104) / 24 : 0;
  return itemCount - rows > 0 ? itemCount - rows : 0;
}

int FreeMainWindowGdiObject() { return 0; }

// The clear button paints its own background from the theme, so it is redrawn along with the
// window colour, in its normal state.
void ApplyMainWindowBackground() {
  if (!Ui::IsWindow(kMainWindow)) return;
  Ui::SetWindowColor(kMainWindow, int(ThemeBackgroundColor()));
  DrawFindClearButton(0);
}

// Paints the background, then a cross in the hot or the normal icon colour. Each diagonal is drawn
// twice, one pixel apart, to make the stroke thicker; the cross spans x 4 to 14 and y 5 to 14,
// which fits the 18 by 20 button.
void DrawFindClearButton(int hot) {
  constexpr int kClear = Gadget_FindClearButton;
  // StartDrawingCanvas stands last in the test, so a missing or hidden button returns before any
  // drawing is begun, and every drawing that is begun reaches StopDrawing.
  if (!Ui::IsGadget(kClear) || !Ui::IsGadgetVisible(kClear) || !Ui::StartDrawingCanvas(kClear)) return;
  const ThemeConfig& t = AppConfig.Theme;
  Ui::Box(0, 0, Ui::GadgetWidth(kClear), Ui::GadgetHeight(kClear), int(t.BgColor));
  const int color = int(hot ? t.ToolbarIconHotFgColor : t.ToolbarIconFgColor);
  Ui::LineXY(4, 5, 13, 14, color);
  Ui::LineXY(5, 5, 14, 14, color);
  Ui::LineXY(13, 5, 4, 14, color);
  Ui::LineXY(14, 5, 5, 14, color);
  Ui::StopDrawing();
}
