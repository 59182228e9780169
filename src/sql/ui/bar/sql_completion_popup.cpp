// The SQL bar's popup; see sql_completion_popup.h.
#include "sql/ui/bar/sql_completion_popup.h"

#include <algorithm>
#include <string>

#include "core/document/settings_record.h"
#include "sql/bar/sql_completion_list.h"
#include "sql/ui/bar/sql_bar_colors.h"
#include "sql/ui/bar/sql_bar_run.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "platform/ui/windows/window_helpers.h"

namespace {

using namespace SqlPopupGadgets;

// The literals in DrawItem and SqlAutocompleteDraw (a highlight 20 high, a badge 16 high, a
// separator at y + 23) fit a row of 24, so changing the row height means changing them too.
constexpr int kRow = kSqlCompletionRowHeight;
// Kept apart from the panel's own state: it is set even while the panel does not exist.
int g_visible = 0;

bool Live(int gadget) { return Ui::HasGuiContext() && Ui::IsGadget(gadget); }

// a × (100 - i) / 100 + b × i / 100 per channel.
int Blend(int64_t a, int64_t b, int i) {
  // Each channel is masked before it is mixed, so none carries into its neighbour. With a = 200, b
  // = 100 and i = 16 a channel becomes (200 * 84 + 100 * 16) / 100 = 184; fractions are dropped.
  auto mix = [&](int shift) { return int((((a >> shift) & 255) * (100 - i) + ((b >> shift) & 255) * i) / 100) << shift; };
  return mix(0) | mix(8) | mix(16);
}

// The label cut to the room, "..." at its end when it had to be cut.
std::u16string FitLabel(const std::u16string& label, int room) {
  if (Ui::TextWidth(label) <= room) return label;
  std::u16string cut = label;
  while (!cut.empty() && Ui::TextWidth(cut + u"...") > room) cut.pop_back();
  return cut + u"...";
}

// ThemePalette fills these by position, so the order here and the order of its list must change
// together.
struct Palette {
  int bg, fg, border, separator, selected, hovered, selectedText, badge, badgeText, none, thumb;
};

// Built anew at each draw, so changed theme colours show at the next redraw.
Palette ThemePalette() {
  const ThemeConfig& t = AppConfig.Theme;
  const int64_t bg = t.CommandPaletteListBgColor, fg = t.CommandPaletteListTextColor;
  return {int(bg),
          int(fg),
          Blend(bg, fg, 16),
          Blend(bg, fg, 10),
          Blend(bg, t.SelectionColor, 58),
          Blend(bg, t.SelectionColor, 34),
          Blend(fg, t.CaretColor, 42),
          Blend(bg, fg, 20),
          Blend(fg, t.CaretColor, 26),
          Blend(bg, fg, 46),
          Blend(bg, t.CaretColor, 48)};
}

void DrawScrollBar(const Palette& p, int w, int h, int rows) {
  const SqlCompletionList& list = G_SqlCompletion;
  const int count = int(list.shown.size());
  if (count <= rows) return;
  const int track = std::max(12, h - 8);
  // The thumb's share of the track is the share of rows in view: track 232 with 10 of 40 rows
  // gives 58.
  const int thumb = std::clamp(track * rows / count, 16, track);
  const int maxTop = SqlCompletionMaxTop(list, rows);
  // At the last scroll position the thumb ends exactly where the track does: 4 + (232 - 58) = 178,
  // and 178 + 58 = 236 = 4 + 232.
  const int thumbTop = 4 + (maxTop > 0 ? (track - thumb) * list.top / maxTop : 0);
  Ui::Box(w - 4, 4, 2, track, p.separator);
  Ui::Box(w - 4, thumbTop, 2, thumb, p.thumb);
}

void DrawItem(const Palette& p, int index, int y, int w, int textHeight) {
  const SqlCompletionList& list = G_SqlCompletion;
  const SqlCompletionItem& item = list.shown[size_t(index)];
  const bool selected = index == list.selected;
  if (selected) Ui::RoundBox(3, y + 2, w - 6, 20, 4, 4, p.selected);
  else if (index == list.hover) Ui::RoundBox(3, y + 2, w - 6, 20, 4, 4, p.hovered);
  int labelRight = w - 18;
  if (!item.kind.empty()) {
    const int kindWidth = Ui::TextWidth(item.kind);
    const int badgeWidth = kindWidth + 10;
    // The badge is placed from the right edge, and the label gets what is left. With w = 320 and a
    // kind 30 wide, the badge is 40 wide at 270, the label ends at 262 and has 252 to fill from
    // its start at 10.
    const int bx = w - badgeWidth - 10;
    Ui::RoundBox(bx, y + 4, badgeWidth, 16, 4, 4, p.badge);
    Ui::DrawText(bx + (badgeWidth - kindWidth) / 2, y + 4 + (16 - textHeight) / 2, item.kind, p.badgeText);
    labelRight = bx - 8;
  }
  Ui::DrawText(10, y + (kRow - textHeight) / 2, FitLabel(item.label, labelRight - 10), selected ? p.selectedText : p.fg);
}

}  // namespace

int SqlCompletionVisible() { return g_visible; }
int SqlCompletionMode() { return g_visible ? G_SqlCompletion.mode : 0; }

int SqlCompletionVisibleRows() {
  if (!Live(kCanvas)) return 1;
  return std::max(1, Ui::GadgetHeight(kCanvas) / kRow);
}

void HideSqlCompletionPopup() {
  if (Live(kPanel)) Ui::HideGadget(kPanel, true);
  g_visible = 0;
  G_SqlCompletion.mode = kSqlPopupClosed;
}

void ShowSqlCompletionPopup(int mode, EditorSession* session, std::u16string_view text, int64_t caret) {
  SqlCompletionList& list = G_SqlCompletion;
  list.mode = mode;
  if (mode == kSqlPopupComplete) {
    SqlAutocomplete(session, text, caret, list.candidates, list.word);
  } else {
    if (mode == kSqlPopupHistory) BuildSqlHistoryItems(list.candidates);
    else BuildSavedQueryItems(list.candidates);
    // Only completions replace a word at the caret; a word left from an earlier completion must
    // not stay with history or saved items.
    list.word = {};
  }
  // Completions are narrowed by the word at the caret, the other two modes by the whole text
  // passed in.
  SqlAutocompleteUpdate(list, mode == kSqlPopupComplete ? std::u16string_view(list.word.text) : text);
  if (list.shown.empty() && mode == kSqlPopupComplete) {
    HideSqlCompletionPopup();
    return;
  }
  g_visible = 1;
  if (!Live(kPanel)) return;
  // The panel keeps its last size and place here; LayoutSqlCompletionPopup fits it to the new
  // number of items.
  Ui::HideGadget(kPanel, false);
  Platform_Input::BringGadgetToTop(kPanel);
  SqlAutocompleteDraw();
}

void LayoutSqlCompletionPopup(int x, int y, int width) {
  if (!Live(kPanel)) return;
  const int window = Ui::GadgetWindow(kPanel);
  const int windowWidth = Ui::WindowWidth(window), windowHeight = Ui::WindowHeight(window);
  const int h = SqlCompletionPanelHeight(G_SqlCompletion);
  int w = std::max(width, 320);
  if (windowWidth > 0) {
    // Staying inside the window wins over the minimum width: with x = 8, a window 300 wide allows
    // only 284.
    w = std::min(w, std::max(1, windowWidth - 2 * x));
    x = std::clamp(x, 0, std::max(0, windowWidth - w));
  }
  // Below the field when the window has room there, else above the bar.
  if (windowHeight > 0 && y + h > windowHeight && Live(SqlBarGadgets::kBar)) {
    // With the bar at 560 and a panel 200 high, the top lands at 360. If the room above is too
    // small as well, the panel rests on the window's bottom edge, or starts at 0 when it is taller
    // than the window.
    const int above = Ui::GadgetY(SqlBarGadgets::kBar) - h;
    y = above >= 0 ? above : std::max(0, windowHeight - h);
  }
  Ui::ResizeGadget(kPanel, x, y, w, h);
  if (Live(kCanvas)) Ui::ResizeGadget(kCanvas, 0, 0, w, h);
  SqlAutocompleteDraw();
}

// Reads the bar's and field's current geometry, so it belongs after they have been laid out.
void PlaceSqlCompletionPopup() {
  if (!Live(SqlBarGadgets::kBar) || !Live(SqlBarGadgets::kField)) return;
  LayoutSqlCompletionPopup(8, Ui::GadgetY(SqlBarGadgets::kBar) + Ui::GadgetHeight(SqlBarGadgets::kBar),
                           Ui::GadgetWidth(SqlBarGadgets::kField));
}

void SqlAutocompleteDraw() {
  if (!Live(kCanvas)) return;
  const int w = Ui::GadgetWidth(kCanvas), h = Ui::GadgetHeight(kCanvas);
  if (w < 1 || h < 1 || !Ui::StartDrawingCanvas(kCanvas)) return;
  SqlCompletionList& list = G_SqlCompletion;
  const int rows = SqlCompletionVisibleRows();
  // The list may have shrunk or the canvas changed height since the last draw, so the state is
  // clamped before top is used as an index.
  ClampSqlCompletionState(list, rows);
  const Palette p = ThemePalette();
  Ui::DrawingFont(-1);
  Ui::SetDrawingMode(Ui::Draw_Default);
  Ui::Box(0, 0, w, h, p.border);
  Ui::Box(1, 1, w - 2, h - 2, p.bg);
  const int textHeight = Ui::TextHeight(u"Ag");
  if (list.shown.empty()) {
    Ui::DrawText(10, 5, u"No matches", p.none);
  } else {
    const int last = std::min(list.top + rows, int(list.shown.size()));
    for (int i = list.top; i < last; ++i) {
      const int y = (i - list.top) * kRow;
      if (y >= h) break;
      DrawItem(p, i, y, w, textHeight);
      // No line after the last row drawn, nor on the border: in a canvas 240 high the tenth row's
      // line would fall on 239.
      if (i + 1 < last && y + 23 < h - 1) Ui::LineXY(6, y + 23, w - 7, y + 23, p.separator);
    }
    DrawScrollBar(p, w, h, rows);
  }
  Ui::StopDrawing();
}

int SqlCompletionItemAtCanvasY(int y) {
  const int height = Live(kCanvas) ? Ui::GadgetHeight(kCanvas) : SqlCompletionPanelHeight(G_SqlCompletion);
  return SqlCompletionItemAtY(G_SqlCompletion, y, height);
}

void MoveSqlCompletionSelectionShown(int delta) {
  if (G_SqlCompletion.shown.empty()) return;
  MoveSqlCompletionSelection(G_SqlCompletion, delta, SqlCompletionVisibleRows());
  SqlAutocompleteDraw();
}

void AcceptSqlCompletion(int queryField) {
  std::u16string text;
  int64_t caret = 0;
  if (Live(queryField) &&
      ApplySqlCompletion(G_SqlCompletion, Ui::GetGadgetText(queryField), &text, &caret)) {
    // The caret counts in the new text, so the text is set first. When nothing could be applied
    // the field stays as it was, yet the popup still closes.
    Ui::SetGadgetText(queryField, text);
    Ui::SetEditorSelection(queryField, caret, caret);
    RecolorSqlBar(queryField);
  }
  HideSqlCompletionPopup();
}

void HandleSqlCompletionCanvasEvent(const Ui::UiEvent& event) {
  if (!g_visible || !Live(kCanvas)) return;
  const int index = SqlCompletionItemAtCanvasY(event.mouseY);
  if (event.type == Ui::TypeMouseMove) {
    // Mouse moves within one row change nothing, so they cost no redraw.
    if (index != G_SqlCompletion.hover) {
      G_SqlCompletion.hover = index;
      SqlAutocompleteDraw();
    }
  } else if (event.type == Ui::TypeMouseLeave) {
    if (G_SqlCompletion.hover != -1) {
      G_SqlCompletion.hover = -1;
      SqlAutocompleteDraw();
    }
  } else if (event.type == Ui::TypeLeftClick && index >= 0) {
    // AcceptSqlCompletion inserts the selected item, not the hovered one, so the clicked row is
    // selected first. The focus then goes back to the field for further typing.
    G_SqlCompletion.selected = index;
    AcceptSqlCompletion(SqlBarGadgets::kField);
    if (Live(SqlBarGadgets::kField)) Ui::SetActiveGadget(SqlBarGadgets::kField);
  }
}
