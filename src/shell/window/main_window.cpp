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
#include "shell/wiring/ui_hooks.h"

namespace {

// One line of the menu table: a menu title, a submenu and its end, a separator, a command item
// (text from the command table) or an item with its own text.
enum MenuLine { kMenu, kSub, kEnd, kSep, kItem, kLiteral, kDisabledLiteral };
struct MenuEntrySpec {
  MenuLine line;
  int id;
  const char16_t* text;
};

constexpr MenuEntrySpec M(int id) { return {kItem, id, nullptr}; }
constexpr MenuEntrySpec Menu(const char16_t* title) { return {kMenu, 0, title}; }
constexpr MenuEntrySpec Sub(const char16_t* title) { return {kSub, 0, title}; }
constexpr MenuEntrySpec End() { return {kEnd, 0, nullptr}; }
constexpr MenuEntrySpec Sep() { return {kSep, 0, nullptr}; }

const MenuEntrySpec kMainMenu[] = {
    Menu(u"File"), M(1), M(2), Sub(u"Recent"), {kDisabledLiteral, 195, u"No recent files"}, End(), Sep(), M(134), Sep(),
    M(3), M(4), Sep(), Sub(u"Reopen with Encoding"), M(6), M(7), M(8), M(9), M(10), End(),
    Sub(u"Open with Encoding"), M(11), M(12), M(13), M(14), M(15), End(), Sub(u"Save with Encoding"), M(16), M(17),
    M(18), M(19), End(), Sub(u"Save BOM"), M(20), M(21), End(), Sep(), M(562), M(563), Sep(), M(5), Sep(), M(61),
    M(22),
    Menu(u"Edit"), M(23), M(24), Sep(), M(25), M(26), M(27), M(28), Sep(), Sub(u"Change Case"), M(581), M(582),
    M(583), End(), Sub(u"Bookmarks"), M(586), M(587), M(588), Sep(), M(589), End(), Sep(), M(584), M(585), Sep(),
    M(76), M(566),
    Menu(u"Search"), M(29), M(31), M(32), Sep(), M(33), M(34), M(35), Sep(), M(580), M(36), M(37), Sep(), M(43),
    Sep(), M(30),
    Menu(u"View"), Sub(u"Wrap"), M(38), M(39), M(40), M(41), End(), M(46), M(122), Sep(), Sub(u"Layout"), M(56),
    M(57), M(58), End(), Sub(u"Markdown"), M(86), M(87), M(88), M(42), End(), Sep(), M(120), M(121), M(118),
    Menu(u"CSV"), M(44), M(45), Sep(), M(50), M(51), M(206), Sep(), Sub(u"Sort Selected Column"), M(52), M(53),
    End(), Sep(), M(47), M(48), M(49), Sep(), M(101), M(102), M(566), Sep(), M(63), M(567), M(205), M(135), M(136),
    M(137), M(138), Sep(), M(565),
    Menu(u"Log"), M(564), M(571), M(572), Sep(), Sub(u"Severity Filter"), M(90), M(91), M(92), M(93), M(94), End(),
    Sep(), M(95), M(96), M(97), M(98),
    Menu(u"Tools"), Sub(u"Macro"), M(68), M(69), M(70), Sep(), M(140), M(141), M(142), M(143), Sep(), M(71), M(72),
    M(74), End(), Sub(u"Diff"), M(78), M(79), M(80), M(81), End(), Sub(u"Plugins"), M(574), M(575), Sep(), M(573),
    End(), Sub(u"Recipes"), M(576), M(577), M(578), Sep(), M(579), End(), Sep(), M(590), M(591), M(82), M(77),
    Menu(u"Window"), M(59), M(60), Sep(), M(62),
    Menu(u"Help"), M(84), M(574), Sep(), {kLiteral, 115, u"Check for Updates"}, Sep(), M(85),
};

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int Create(int made, int gadget) { return made == gadget ? gadget : -1; }

}  // namespace

int64_t ThemeBackgroundColor() {
  const int64_t bg = AppConfig.Theme.BgColor;
  return bg != 0 ? bg : ConfigRgb(30, 30, 30);
}

int OpenMainWindow(int width, int height) {
  if (width < kMainWindowMinWidth) width = kMainWindowMinWidth;
  if (height < kMainWindowMinHeight) height = kMainWindowMinHeight;
  const int flags = Ui::Window_Invisible | Ui::Window_SizeGadget | Ui::Window_MaximizeGadget |
                    Ui::Window_MinimizeGadget | Ui::Window_ScreenCentered;
  if (Ui::OpenWindow(kMainWindow, 0, 0, width, height, u"Quorvex", flags) != kMainWindow) return 0;
  Document_Core::TabDebugLog("Quorvex Main Window Created | WinID=" + std::to_string(kMainWindow));
  G_MainWindowCreatedHidden = Ui::IsWindowVisible(kMainWindow) ? 0 : 1;
  Ui::SetWindowMinimumSize(kMainWindow, kMainWindowMinWidth, kMainWindowMinHeight);
  ApplyDarkTitleBar(kMainWindow);
  SetMainWindowIcons(kMainWindow);
  ApplyMainWindowBackground();
  RegisterCommands();
  if (G_MainWindowSlots.ensureTrayIcon) G_MainWindowSlots.ensureTrayIcon(kMainWindow);
  return kMainWindow;
}

int MainWindowCreatedHidden() { return G_MainWindowCreatedHidden; }

int ApplyDarkTitleBar(int) { return 0; }

std::string FindAppIconPath() {
  const std::string folder = Platform_Folders::ExecutableDir() + "/";
  for (const std::string& candidate : {folder + "data/icons/quorvex.png", folder + "../data/icons/quorvex.png",
                                       folder + "../../data/icons/quorvex.png", std::string("data/icons/quorvex.png")})
    if (IsFile(candidate)) return candidate;
  return {};
}

void SetMainWindowIcons(int window) {
  if (!Ui::IsWindow(window)) return;
  const std::string path = FindAppIconPath();
  if (path.empty()) return;
  DestroyAppIcons();  // a window opened again replaces the handles of the one before
  G_AppIconLarge = Platform_Input::SetWindowIconFromFile(window, Utf8ToUtf16(path), true);
  G_AppIconSmall = Platform_Input::SetWindowIconFromFile(window, Utf8ToUtf16(path), false);
}

void DestroyAppIcons() {
  const int64_t large = G_AppIconLarge, small = G_AppIconSmall;
  G_AppIconLarge = G_AppIconSmall = 0;
  if (large) Platform_Input::DestroyIconHandle(large);
  if (small && small != large) Platform_Input::DestroyIconHandle(small);
}

int BuildMainMenu() {
  RegisterCommands();
  const int bar = Ui::CreateMenuBar(kMainWindow);
  if (bar == 0) return 0;
  G_MainMenuBar = bar;
  int menu = 0, outer = 0;
  for (const MenuEntrySpec& e : kMainMenu) {
    switch (e.line) {
      case kMenu: menu = outer = Ui::AddSubMenu(bar, e.text); break;
      case kSub: menu = Ui::AddSubMenu(outer, e.text); break;
      case kEnd: menu = outer; break;
      case kSep: Ui::AddMenuSeparator(menu); break;
      case kItem: Ui::AddMenuItem(menu, e.id, CommandMenuLabel(e.id)); break;
      case kLiteral: Ui::AddMenuItem(menu, e.id, e.text); break;
      case kDisabledLiteral:
        Ui::AddMenuItem(menu, e.id, e.text);
        Ui::EnableMenuItem(kMainWindow, e.id, false);
        break;
    }
  }
  InstallCommandShortcuts(kMainWindow);
  EditorSession* session = SessionManager::GetCurrentSession();
  UpdateModeMenuChecks(session);
  UpdateEncodingMenuChecks(session);
  BuildStatusPopupMenus();
  RefreshStatusPopupChecks();
  RebuildRecentFilesMenu();
  return 0;
}

void CreateSqlBar() {
  if (!Ui::IsWindow(kMainWindow)) return;
  CreateMainToolbar(kMainWindow);
  if (G_MainWindowSlots.measureEditorFontMetrics) G_MainWindowSlots.measureEditorFontMetrics();
  const int w = Ui::WindowWidth(kMainWindow), h = Ui::WindowHeight(kMainWindow);
  const int y0 = 28;
  const int eh = h - y0 - 24 < 1 ? 1 : h - y0 - 24;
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
  Ui::CanvasGadget(Gadget_VScrollPane1, at(w - 40, y0, 20, eh));
  Ui::HideGadget(Gadget_VScrollPane1, true);
  Ui::CanvasGadget(Gadget_HScrollPane0, at(0, y0 + eh - 14, w - 20, 14));
  Ui::CanvasGadget(Gadget_HScrollPane1, at(0, y0 + eh - 14, w - 20, 14));
  Ui::HideGadget(Gadget_HScrollPane1, true);
  if (G_MainWindowSlots.findBarCreate) G_MainWindowSlots.findBarCreate();

  if (Create(Ui::ContainerGadget(Gadget_SqlBar, at(0, 0, w, 32)), Gadget_SqlBar) > 0) {
    Ui::EditorGadget(Gadget_SqlField, at(0, 0, 100, 24, Gadget_SqlBar), Ui::Editor_SingleLine);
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
    for (const auto& b : buttons) {
      Ui::ButtonGadget(b.id, at(0, 0, b.width, 24, Gadget_SqlBar), b.text);
      if (b.tip) Ui::SetGadgetToolTip(b.id, b.tip);
    }
    Ui::TextGadget(92, at(0, 0, 100, 24, Gadget_SqlBar), u"");
    Ui::HideGadget(Gadget_SqlBar, true);
  }
  if (Create(Ui::ContainerGadget(103, at(0, 0, 320, 200)), 103) > 0) {
    Ui::CanvasGadget(104, at(0, 0, 320, 200, 103));
    Ui::HideGadget(103, true);
  }
  if (G_MainWindowSlots.applySqlBarTheme) G_MainWindowSlots.applySqlBarTheme();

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
  Ui::TextGadget(Gadget_StatusBar, at(0, y0 + eh, w, 24), u"", Ui::Text_Border);
  if (Create(Ui::ContainerGadget(Gadget_PaletteContainer, at(0, 0, 520, 280)), Gadget_PaletteContainer) > 0) {
    Ui::StringGadget(Gadget_PaletteInput, at(8, 8, 504, 24, Gadget_PaletteContainer), u"");
    Ui::CanvasGadget(Gadget_PaletteList, at(8, 44, 504, 228, Gadget_PaletteContainer));
    Ui::HideGadget(Gadget_PaletteContainer, true);
  }
  if (G_MainWindowSlots.applyCommandPaletteTheme) G_MainWindowSlots.applyCommandPaletteTheme();
  Ui::SetActiveGadget(Gadget_EditorCanvas);
}

int SqlCompletionMaxScroll(int itemCount) {
  const int rows = Ui::IsGadget(104) ? Ui::GadgetHeight(104) / 24 : 0;
  return itemCount - rows > 0 ? itemCount - rows : 0;
}

int FreeMainWindowGdiObject() { return 0; }

void ApplyMainWindowBackground() {
  if (!Ui::IsWindow(kMainWindow)) return;
  Ui::SetWindowColor(kMainWindow, int(ThemeBackgroundColor()));
  DrawFindClearButton(0);
}

void DrawFindClearButton(int hot) {
  constexpr int kClear = Gadget_FindClearButton;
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
