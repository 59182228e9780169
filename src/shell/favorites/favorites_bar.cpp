// The favourites bar; see favorites_bar.h.
#include "shell/favorites/favorites_bar.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "core/document/settings_record.h"
#include "core/text/json_text.h"
#include "core/text/text_utf.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/window/control_numbers.h"
#include "shell/favorites/favorite_files.h"
#include "shell/favorites/favorites_layout.h"
#include "shell/settings/settings_file.h"
#include "shell/window/shell_helpers.h"

namespace {

// Draws the list of favourite files as a strip of chips, runs the mouse actions on them and edits
// the list. One file-wide state holds the canvas, its font, its place and the last layout, in
// which chip i stands for list entry i. Edits end in Changed, which stores the list and redraws. A
// redraw measures and lays out the chips, fits the canvas to them, paints, and posts a size event
// when the height changed. Mouse positions are scaled to device pixels and tested against the last
// layout.
struct FavoritesBarState {
  int gadget = -1;
  int y = 0, width = 1;
  // A redraw compares deviceHeight to see whether the strip grew or shrank; logicalHeight sizes
  // the gadget. Both are 0 while there is nothing to show.
  int deviceHeight = 0, logicalHeight = 0;
  // An index into chips, so it is reset where entries are removed or replaced and the indices
  // shift.
  int hover = -1;
  int font = -1;
  std::vector<ChipRect> chips;
};
FavoritesBarState g_bar;

// Colours are packed as red + 256 * green + 65536 * blue, so kBorder is red 80, green 80, blue
// 100.
constexpr int kBorder = 80 + 256 * 80 + 65536 * 100, kFill = 50 + 256 * 50 + 65536 * 60;
constexpr int kHoverBorder = 110 + 256 * 110 + 65536 * 140, kHoverFill = 65 + 256 * 65 + 65536 * 80;
constexpr int kLabel = 220 + 256 * 220 + 65536 * 220;

// The order matters: the gadget is asked about only once a number was given and a GUI exists.
bool StripThere() { return g_bar.gadget >= 0 && Ui::HasGuiContext() && Ui::IsGadget(g_bar.gadget); }

// Where "Segoe UI" is not installed the runtime gives the desktop's UI font in its place.
void LoadStripFont() {
  if (!Ui::IsFont(g_bar.font)) g_bar.font = Ui::LoadFont(Ui::Any, u"Segoe UI", 9);
}

// Measures with the font of the drawing in progress, so it belongs between StartDrawingCanvas and
// StopDrawing.
int Measure(const std::u16string& text) { return Ui::TextWidth(text); }

// The layout is in device pixels (logical sizes times the display scale); the canvas draws and
// measures in its own logical units, so widths go up by the scale and positions come back down.
void Layout() {
  const double scale = Ui::DisplayScale();
  std::vector<int> widths;
  // A label 41 units wide at scale 1.5 goes in as 61 device pixels; the fraction is dropped.
  for (const std::string& path : G_FavoriteFiles) widths.push_back(int(Measure(FavoriteChipLabel(path)) * scale));
  // Label widths and text height go in as device pixels, but the strip's width as a logical size,
  // which the layout scales itself.
  const FavoritesBarLayout l = LayoutFavoritesBar(widths, int(Ui::TextHeight(u"Mg") * scale), g_bar.width, scale);
  g_bar.chips = l.chips;
  g_bar.deviceHeight = l.deviceHeight;
  g_bar.logicalHeight = l.logicalHeight;
}

// Expects an open drawing with the strip font chosen and chips that Layout has just filled.
void Paint() {
  const double scale = Ui::DisplayScale();
  auto L = [scale](int device) { return int(device / scale); };
  // A theme colour of 0 counts as unset and gives the dark grey 30, 30, 30.
  const int bg = int(AppConfig.Theme.BgColor != 0 ? AppConfig.Theme.BgColor : 30 + 256 * 30 + 65536 * 30);
  Ui::Box(0, 0, Ui::GadgetWidth(g_bar.gadget), Ui::GadgetHeight(g_bar.gadget), bg);
  // The inset is at least 1, or the border would vanish: at scale 1.25 one logical pixel rounds to
  // 1 device pixel, and 1 / 1.25 truncates to 0.
  const int r5 = L(ScaledPx(5, scale)), r4 = L(ScaledPx(4, scale)), in = std::max(1, L(ScaledPx(1, scale)));
  const int padLabel = ScaledPx(10, scale);
  for (size_t i = 0; i < g_bar.chips.size() && i < G_FavoriteFiles.size(); ++i) {
    const ChipRect& c = g_bar.chips[i];
    const int x = L(c.x), y = L(c.y), w = L(c.width), h = L(c.height);
    const bool hovered = int(i) == g_bar.hover;
    Ui::SetDrawingMode(Ui::Draw_Antialias);
    Ui::RoundBox(x, y, w, h, r5, r5, hovered ? kHoverBorder : kBorder);
    // Drawn over the first box and inset on each side, so that a rim of the border colour stays
    // visible.
    Ui::RoundBox(x + in, y + in, w - 2 * in, h - 2 * in, r4, r4, hovered ? kHoverFill : kFill);
    Ui::SetDrawingMode(Ui::Draw_Default);
    // Shortening matters chiefly for a chip the layout capped to the strip's width; the padding on
    // both sides is taken off first.
    const std::u16string label =
        ShortenChipLabel(FavoriteChipLabel(G_FavoriteFiles[i]), L(c.width - 2 * padLabel), Measure);
    Ui::DrawText(x + (w - Measure(label)) / 2, y + (h - Ui::TextHeight(label)) / 2, label, kLabel);
  }
}

// Also turns away the -1 of a missed hit test, so a hit can be passed on unchecked.
bool ValidIndex(int index) { return index >= 0 && index < int(G_FavoriteFiles.size()); }

// Call this after the list has been edited. It saves even without a strip, as the redraw then
// returns at once.
void Changed() {
  StoreFavoriteFiles();
  DrawFavoritesBar();
}

}  // namespace

void CreateFavoritesBar(int y) {
  // A second call does nothing while the strip exists.
  if (StripThere() || !Ui::IsWindow(kMainWindow)) return;
  g_bar.y = y;
  g_bar.width = std::max(1, Ui::WindowWidth(kMainWindow));
  g_bar.gadget = Ui::CanvasGadget(Ui::Any, Ui::Place{kMainWindow, -1, 0, y, g_bar.width, 1});
  if (g_bar.gadget < 0) return;
  // Starts hidden and 1 high; the redraw shows it and gives it its height if there are favourites.
  Ui::HideGadget(g_bar.gadget, true);
  DrawFavoritesBar();
}

void SetFavoritesBarPlacement(int y, int width) {
  g_bar.y = y;
  g_bar.width = std::max(1, width);
  if (!StripThere()) return;
  // Uses the height of the last layout for now. The redraw wraps the chips for the new width and
  // corrects the height; repeating the call with the same width changes nothing more, so no
  // further size event is posted.
  Ui::ResizeGadget(g_bar.gadget, 0, g_bar.y, g_bar.width, std::max(1, g_bar.logicalHeight));
  DrawFavoritesBar();
}

int GetFavoritesBarHeight() { return StripThere() && !G_FavoriteFiles.empty() ? g_bar.logicalHeight : 0; }

int FavoritesBarGadget() { return StripThere() ? g_bar.gadget : -1; }

void DrawFavoritesBar() {
  if (!StripThere()) return;
  LoadStripFont();
  // Kept before Layout overwrites it, for the comparison at the end.
  const int before = g_bar.deviceHeight;
  if (G_FavoriteFiles.empty()) {
    g_bar.deviceHeight = g_bar.logicalHeight = 0;
    g_bar.chips.clear();
    g_bar.hover = -1;
    Ui::HideGadget(g_bar.gadget, true);
    Ui::ResizeGadget(g_bar.gadget, 0, g_bar.y, g_bar.width, 1);
    // Asked for only when the strip had a height, so redrawing an empty bar causes no new layout.
    if (before != 0) RequestMainWindowLayout();
    return;
  }
  if (!Ui::IsGadgetVisible(g_bar.gadget)) Ui::HideGadget(g_bar.gadget, false);
  // This first drawing only measures, since text sizes need an open drawing. The canvas is resized
  // between the two drawings, so that Paint fills the final size.
  if (!Ui::StartDrawingCanvas(g_bar.gadget)) return;
  if (Ui::IsFont(g_bar.font)) Ui::DrawingFont(g_bar.font);
  Layout();
  Ui::StopDrawing();
  const int height = std::max(1, g_bar.logicalHeight);
  // Skipped when size and place already fit, as in a redraw for a hover change.
  if (Ui::GadgetHeight(g_bar.gadget) != height || Ui::GadgetWidth(g_bar.gadget) != g_bar.width ||
      Ui::GadgetY(g_bar.gadget) != g_bar.y)
    Ui::ResizeGadget(g_bar.gadget, 0, g_bar.y, g_bar.width, height);
  if (!Ui::StartDrawingCanvas(g_bar.gadget)) return;
  // Chosen again for the new drawing, so that Paint measures with the font Layout used.
  if (Ui::IsFont(g_bar.font)) Ui::DrawingFont(g_bar.font);
  Paint();
  Ui::StopDrawing();
  if (g_bar.deviceHeight != before) RequestMainWindowLayout();
}

void AddFavoriteFile(const std::string& path) {
  // The test compares normalised paths, so another spelling of a listed file is not added; the
  // path itself is stored as given.
  if (path.empty() || IsFavoriteFile(path)) return;
  G_FavoriteFiles.push_back(path);
  Changed();
}

int RemoveFavoriteAt(int index) {
  if (!ValidIndex(index)) return 1;
  G_FavoriteFiles.erase(G_FavoriteFiles.begin() + index);
  // The entries after the removed one move down by one, so the old hover index could mark the
  // wrong chip.
  g_bar.hover = -1;
  Changed();
  return 0;
}

int MoveFavoriteLeft(int index) {
  if (index < 1 || index >= int(G_FavoriteFiles.size())) return 1;
  std::swap(G_FavoriteFiles[size_t(index - 1)], G_FavoriteFiles[size_t(index)]);
  Changed();
  return 0;
}

int MoveFavoriteRight(int index) {
  // The size is made signed before 1 is taken off: an empty list gives -1 and refuses every index.
  if (index < 0 || index >= int(G_FavoriteFiles.size()) - 1) return 1;
  std::swap(G_FavoriteFiles[size_t(index)], G_FavoriteFiles[size_t(index + 1)]);
  Changed();
  return 0;
}

int CopyFavoritePath(int index) {
  if (!ValidIndex(index)) return 1;
  Ui::SetClipboardText(Utf8ToUtf16(G_FavoriteFiles[size_t(index)]));
  return 0;
}

void OpenFavoriteAt(int index) {
  if (ValidIndex(index)) OpenOrActivateFile(nullptr, G_FavoriteFiles[size_t(index)]);
}

// Takes device pixels; a caller with a mouse position scales it first.
int HitTestFavoritesBar(int x, int y) { return HitTestChips(g_bar.chips, x, y); }

void ShowFavoritesContextMenu(int index, int x, int y) {
  if (!ValidIndex(index) || !StripThere()) return;
  const int menu = Ui::CreatePopupMenu();
  if (!menu) return;
  Ui::AddMenuItem(menu, 1, u"Remove from Favorites");
  Ui::AddMenuSeparator(menu);
  Ui::AddMenuItem(menu, 2, u"Move Left");
  Ui::AddMenuItem(menu, 3, u"Move Right");
  Ui::AddMenuSeparator(menu);
  Ui::AddMenuItem(menu, 4, u"Copy Path");
  Ui::EnableItemOfMenu(menu, 2, index > 0);
  Ui::EnableItemOfMenu(menu, 3, index < int(G_FavoriteFiles.size()) - 1);
  // The strip starts at the window's left edge, so only y needs the strip's offset to become a
  // window position.
  const int chosen = Ui::DisplayPopupMenu(menu, kMainWindow, x, g_bar.y + y);
  Ui::FreeMenu(menu);
  // The actions check the index again, so a list that shrank while the menu was open is not read
  // past its end.
  switch (chosen) {
    case 1: RemoveFavoriteAt(index); break;
    case 2: MoveFavoriteLeft(index); break;
    case 3: MoveFavoriteRight(index); break;
    case 4: CopyFavoritePath(index); break;
    default: break;
  }
}

void HandleFavoritesBarEvent(int eventType, int gadget, int x, int y) {
  // The state holds -1 while there is no strip; without the first test an event with gadget -1
  // would match it.
  if (gadget < 0 || gadget != g_bar.gadget) return;
  // The chips are laid out in device pixels; the mouse comes in logical ones.
  const double scale = Ui::DisplayScale();
  // At scale 1.5 a mouse at 10, 7 is tested as the device point 15, 10.
  const int dx = int(x * scale), dy = int(y * scale);
  switch (eventType) {
    case Ui::TypeLeftClick: OpenFavoriteAt(HitTestFavoritesBar(dx, dy)); break;
    case Ui::TypeRightClick:
      // The menu gets the unscaled position, as it is placed in logical units.
      if (const int hit = HitTestFavoritesBar(dx, dy); hit >= 0) ShowFavoritesContextMenu(hit, x, y);
      break;
    case Ui::TypeMouseMove:
      // Redraws only when the mouse enters another chip or leaves one, not on every move.
      if (const int hit = HitTestFavoritesBar(dx, dy); hit != g_bar.hover) {
        g_bar.hover = hit;
        DrawFavoritesBar();
      }
      break;
    case Ui::TypeMouseLeave:
      if (g_bar.hover != -1) {
        g_bar.hover = -1;
        DrawFavoritesBar();
      }
      break;
    default: break;
  }
}

void StoreFavoriteFiles() {
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& path : G_FavoriteFiles) list.push_back(path);
  // With the replace handler, bytes that are not valid UTF-8 become replacement characters; the
  // default handler would throw and nothing would be saved.
  SetFavoriteFilesJson(Utf8ToUtf16(list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
  SaveConfigState();
}

// Only fills the list: it neither saves nor redraws, so a caller that wants the strip updated
// draws it afterwards.
void ReplaceFavoriteFiles(std::vector<std::u16string> files) {
  G_FavoriteFiles.clear();
  g_bar.hover = -1;
  for (const std::u16string& file : files) {
    const std::string path = Utf16ToUtf8(file);
    // The list was emptied first, so this tests against the entries already accepted, which is how
    // the first of several equal paths wins.
    if (!path.empty() && !IsFavoriteFile(path)) G_FavoriteFiles.push_back(path);
  }
}

void RequestMainWindowLayout() {
  // Posted rather than called, so the new layout does not run inside the redraw that asked for it.
  if (Ui::HasGuiContext() && Ui::IsWindow(kMainWindow)) Ui::PostEvent(Ui::Ev_SizeWindow, kMainWindow, 0, 0);
}

void FreeFavoritesBar() {
  if (StripThere()) Ui::FreeGadget(g_bar.gadget);
  if (Ui::IsFont(g_bar.font)) Ui::FreeFont(g_bar.font);
  // Resetting comes after the frees, which need the old numbers; afterwards CreateFavoritesBar can
  // build a new strip.
  g_bar = FavoritesBarState{};
  G_FavoriteFiles.clear();
}

// A reference into the live state: the next layout changes what it shows.
const std::vector<ChipRect>& FavoriteChipRects() { return g_bar.chips; }
int FavoritesHoverIndex() { return g_bar.hover; }

void RegisterFavoritesBar() {
  G_ReplaceFavoriteFiles = [](std::vector<std::u16string> files) { ReplaceFavoriteFiles(std::move(files)); };
  G_DrawFavoritesBar = [] { DrawFavoritesBar(); };
}
