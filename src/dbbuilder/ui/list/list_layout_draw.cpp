// Painting the list layout: the header band, as many body bands as fit (one per record from
// TopRow), the footer band, and each band's widgets with their Hide-When, conditional formats
// and templates evaluated per record; see list_layout_view.h. Lengths are layout units: the
// runtime scales the canvas for the display.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/text/ascii_text.h"
#include "core/text/text_case.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/expr/expr_eval.h"
#include "dbbuilder/data/expr/expr_template.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/grid/fitting_text.h"
#include "dbbuilder/ui/list/list_layout_geometry.h"
#include "dbbuilder/ui/list/list_layout_view.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace Dbb {

namespace {

constexpr int kFieldFill = Ui::Rgb(38, 38, 38);
constexpr int kBorder = Ui::Rgb(65, 70, 80);
constexpr int kButtonFill = Ui::Rgb(52, 56, 64);
constexpr int kButtonBorder = Ui::Rgb(85, 95, 110);
constexpr int kButtonText = Ui::Rgb(230, 235, 245);
constexpr int kCheckMark = Ui::Rgb(80, 160, 255);
constexpr int kArrow = Ui::Rgb(150, 155, 165);
constexpr int kUnknownOutline = Ui::Rgb(180, 100, 40);
constexpr int kPad = 6;

// The default mode is restored at once, because later Box calls are meant to fill and would
// otherwise draw only a frame.
void Outline(int x, int y, int w, int h, int color) {
  Ui::SetDrawingMode(Ui::Draw_Outlined);
  Ui::Box(x, y, w, h, color);
  Ui::SetDrawingMode(Ui::Draw_Default);
}

// What one frame reads once: the columns by lower-case name and the font's text height.
struct Frame {
  DbbListLayoutView* view = nullptr;
  DbbTableSource* source = nullptr;
  std::unordered_map<std::u16string, int64_t> columns;  // first column of each lower-case name
  // Stays 0 in DBB_ListFieldText, which resolves text without placing it.
  int textHeight = 0;

  // The lookup ignores case and answers -1 for a name the source does not have.
  int64_t Column(const std::u16string& binding) const {
    auto it = columns.find(Utf16ToLower(binding));
    return it == columns.end() ? -1 : it->second;
  }
};

void LoadColumns(Frame* f) {
  DbbColumn column;
  // emplace keeps an existing entry, so of "Name" and "NAME" the column with the lower index is
  // found.
  for (int64_t c = 0, n = DbbTableSource_ColumnCount(f->source); c < n; ++c)
    if (DbbTableSource_GetColumn(f->source, c, &column)) f->columns.emplace(Utf16ToLower(column.Name), c);
}

// Hidden when the expression answers a true value; null, errors and failures show the widget.
bool Hidden(const DbbListWidget& w, const ExprContext* c) {
  if (!w.HideWhenExpr || !c) return false;
  ExprValue v;
  if (!ExprEvaluate(w.HideWhenExpr.get(), c, &v)) return false;
  switch (v.kind) {
    case Value_Integer:
    case Value_Boolean: return v.intValue != 0;
    case Value_Real: return v.realValue != 0.0;
    // Only an empty text and "0" count as false; a text such as "false" hides the widget.
    case Value_Text: return !v.text.empty() && v.text != u"0";
    default: return false;
  }
}

// Halves round away from zero: a height of 20 and a text of 15 give 3. Text taller than the widget
// gives a negative offset, which the field, choice and static text branches clamp.
int CenteredTop(int h, int textHeight) { return int(std::lround((h - textHeight) / 2.0)); }

// The text a text or field widget shows.
std::u16string FieldText(const Frame& f, const DbbListWidget& w, int64_t r, const ExprContext* c) {
  // A template comes before a binding and a binding before the label. Header and footer bands pass
  // row -1, so a bound widget there falls back to its label.
  if (!w.Template.empty() && c) return ExprMergeTemplate(w.Template, c);
  if (!w.Binding.empty() && f.source && r >= 0) {
    const int64_t col = f.Column(w.Binding);
    return col < 0 ? u"[Unresolved: " + w.Binding + u"]" : DbbTableSource_CellText(f.source, r, col);
  }
  if (w.Label.empty() && w.Type == u"field") return u"[Unbound Field]";
  return w.Label;
}

bool Checked(const Frame& f, const DbbListWidget& w, int64_t r) {
  if (w.Binding.empty() || !f.source || r < 0) return false;
  const int64_t col = f.Column(w.Binding);
  if (col < 0) return false;
  // Reads the value and not the display text, then ignores case and outer blanks: " Yes " is
  // checked, "2" is not.
  const std::u16string raw = Utf16ToLower(TrimBlanks(DbbTableSource_CellValue(f.source, r, col)));
  return raw == u"1" || raw == u"true" || raw == u"yes";
}

// The widget's position is relative to its band, whose top is added here. It is not const because
// the conditional format evaluation is given its Logged member to write to.
void DrawWidget(const Frame& f, DbbListWidget& w, int top, int64_t r, const ExprContext* c) {
  if (Hidden(w, c)) return;
  const int x = int(w.X), y = top + int(w.Y), width = int(w.Width), h = int(w.Height);
  int fill = kFieldFill, text = f.view->Colors.TextColor;
  if (!w.Rules.empty() && c) {
    DbbFormatResult format;
    if (EvalConditionalFormat(&w.Rules, c, &format, &w.Logged)) {
      // -1 means that the rules set no such colour, so fill and text can be overridden separately.
      if (format.fill_color != -1) fill = int(format.fill_color);
      if (format.text_color != -1) text = int(format.text_color);
    }
  }
  const int th = f.textHeight;
  const std::u16string& type = w.Type;
  if (type == u"text" || type == u"field") {
    Ui::Box(x, y, width, h, fill);
    Outline(x, y, width, h, kBorder);
    const std::u16string shown = DBB_ListCutText(FieldText(f, w, r, c), width - 2 * kPad);
    if (!shown.empty()) Ui::DrawText(x + kPad, y + std::max(CenteredTop(h, th), 2), shown, text);
  } else if (type == u"button") {
    Ui::Box(x, y, width, h, kButtonFill);
    Outline(x, y, width, h, kButtonBorder);
    const std::u16string caption = DBB_ListCutText(w.Label.empty() ? u"Button" : w.Label, width - 4);
    if (!caption.empty()) {
      // Centred, but never starting less than two pixels from the left edge when the caption fills
      // the button.
      const int tx = std::max(x + (width - Ui::TextWidth(caption)) / 2, x + 2);
      Ui::DrawText(tx, y + (h - th) / 2, caption, kButtonText);
    }
  } else if (type == u"checkbox") {
    const int s = 14;  // the box side
    // The box is 14 units and centred vertically; its mark is inset by 3 on each side, which
    // leaves 8 by 8. The label starts 20 units in.
    const int by = y + (h - s) / 2;
    Ui::Box(x, by, s, s, fill);
    Outline(x, by, s, s, kBorder);
    if (Checked(f, w, r)) Ui::Box(x + 3, by + 3, s - 6, s - 6, kCheckMark);
    const std::u16string label = DBB_ListCutText(w.Label, width - s - 6);
    if (!label.empty()) Ui::DrawText(x + s + 6, y + CenteredTop(h, th), label, text);
  } else if (type == u"choice" || type == u"dropdown") {
    Ui::Box(x, y, width, h, fill);
    Outline(x, y, width, h, kBorder);
    std::u16string shown = w.Label;
    if (!w.Binding.empty() && f.source && r >= 0) {
      const int64_t col = f.Column(w.Binding);
      // An unknown column shows as empty here, where a field would name the unresolved binding.
      shown = col < 0 ? u"" : DbbTableSource_CellText(f.source, r, col);
    }
    const int ty = std::max(CenteredTop(h, th), 2);
    // Besides the left padding, 18 units are kept for the arrow: a width of 100 leaves 76 for the
    // text.
    shown = DBB_ListCutText(shown, width - kPad - 18);
    if (!shown.empty()) Ui::DrawText(x + kPad, y + ty, shown, text);
    Ui::DrawText(x + width - 14, y + ty, u"v", kArrow);
  } else if (type == u"static_text") {
    const std::u16string shown =
        DBB_ListCutText(!w.Template.empty() && c ? ExprMergeTemplate(w.Template, c) : w.Label, width);
    if (!shown.empty()) Ui::DrawText(x, y + std::max(CenteredTop(h, th), 0), shown, text);
  } else if (type == u"static_rect") {
    Outline(x, y, width, h, kBorder);
  } else if (type == u"static_line") {
    Ui::LineXY(x, y, x + width, y, kBorder);
  } else {
    // A widget of an unknown type still gets an outline, so it can be seen on the layout.
    Outline(x, y, width, h, kUnknownOutline);
  }
}

void DrawBand(const Frame& f, std::vector<DbbListWidget>& widgets, int top, int64_t r, const ExprContext* c) {
  // The list order is the paint order: where widgets overlap, the later one covers the earlier.
  for (DbbListWidget& w : widgets) DrawWidget(f, w, top, r, c);
}

}  // namespace

std::u16string DBB_ListFieldText(DbbListLayoutView* view, const DbbListWidget& widget, int64_t row,
                                 const ExprContext* context) {
  Frame f;
  f.view = view;
  f.source = view ? view->Source : nullptr;
  LoadColumns(&f);
  return FieldText(f, widget, row, context);
}

ListGeometry ListGeometryOf(const DbbListLayoutView* view, int canvasHeight) {
  ListGeometry g;
  // A band that is switched off takes no height, whatever height is stored for it.
  g.hh = view->HasHeader ? int(view->HeaderHeight) : 0;
  g.fh = view->HasFooter ? int(view->FooterHeight) : 0;
  // At least 1, because DBB_ListVisibleRowCount divides by it.
  g.bh = std::max(int(view->BodyHeight), 1);
  g.ft = canvasHeight - g.fh;
  return g;
}

int64_t DBB_ListVisibleRowCount(DbbListLayoutView* view) {
  if (!view || !Ui::IsGadget(int(view->Canvas)) || view->BodyHeight < 1) return 1;
  const int H = Ui::GadgetHeight(int(view->Canvas));
  const ListGeometry g = ListGeometryOf(view, H);
  // With a canvas of 600, a header of 40, a footer of 30 and bodies of 50, 530 units hold 10 whole
  // bands. The minimum of one body height keeps the answer at 1 or more.
  const int64_t a = std::max<int64_t>(int64_t(H) - g.hh - g.fh, g.bh);
  return std::max<int64_t>(1, a / g.bh);
}

std::u16string DBB_ListCutText(const std::u16string& text, int m) {
  if (m <= 0) return u"";
  if (FittingPrefixLength(text, u"", m) == text.size()) return text;
  const int dots = Ui::TextWidth(u"...");
  // When the dots would use up the whole width, a single dot marks the cut instead.
  if (dots >= m) return u".";
  // The dots' width is taken off first: with 100 units and dots of 12, the prefix may use 88.
  return text.substr(0, FittingPrefixLength(text, u"", m - dots)) + u"...";
}

int DBB_DrawLayout(DbbListLayoutView* view) {
  if (!view || !Ui::IsGadget(int(view->Canvas))) return 1;
  if (!Ui::StartDrawingCanvas(int(view->Canvas))) return 0;
  const DbbListColors& k = view->Colors;
  const int W = Ui::GadgetWidth(int(view->Canvas)), H = Ui::GadgetHeight(int(view->Canvas));
  Ui::Box(0, 0, W, H, k.Background);
  // The font is selected before the text height is measured, and all vertical centring depends on
  // that height.
  if (view->Font >= 0 && Ui::IsFont(int(view->Font))) Ui::DrawingFont(int(view->Font));
  Frame f;
  f.view = view;
  f.source = view->Source;
  f.textHeight = Ui::TextHeight(u"Ag");
  LoadColumns(&f);
  // The globals were loaded when the database became current; a paint only reads them.
  ExprContext c0;
  // The slot may be unset; expressions then run without the globals. This context never gets a
  // record, as it serves the header and footer.
  if (G_DbbGlobalsSlots.resolveGlobalForExpr) G_DbbGlobalsSlots.resolveGlobalForExpr(&c0);
  const ListGeometry g = ListGeometryOf(view, H);
  if (view->HasHeader && g.hh >= 1) {
    Ui::Box(0, 0, W, g.hh, k.BandBack);
    DrawBand(f, view->HeaderWidgets, 0, -1, &c0);
    Ui::LineXY(0, g.hh - 1, W, g.hh - 1, k.BandLine);
  }
  if (!f.source) {
    // The patch is cleared first because the header band may already have been painted at this
    // place.
    Ui::Box(20, 20, Ui::TextWidth(u"No table selected."), f.textHeight, k.Background);
    Ui::DrawText(20, 20, u"No table selected.", k.TextColor);
  } else if (DbbTableSource_ProvisionalRowCount(f.source) < 0 && DbbTableSource_IsCounting(f.source)) {
    // Rows read now would wait for the count; its event paints them.
    const int y = g.hh + 20;
    Ui::Box(20, y, Ui::TextWidth(u"Counting the records..."), f.textHeight, k.Background);
    Ui::DrawText(20, y, u"Counting the records...", k.TextColor);
  } else {
    // While a count runs, the top of a table just opened is known: the rows of that first page.
    const int64_t provisional = DbbTableSource_ProvisionalRowCount(f.source);
    const int64_t rows = DbbTableSource_ShownRowCount(f.source);
    const int64_t vis = DBB_ListVisibleRowCount(view);
    // Reads 32 rows ahead of and behind the view: TopRow 100 with 10 visible asks for 74 rows from
    // row 68.
    if (provisional < 0) DbbTableSource_FetchPage(f.source, std::max<int64_t>(view->TopRow - 32, 0), vis + 64);
    // A copy takes the record of each row, so the footer, painted after the loop with c0, sees
    // none of them.
    ExprContext c1 = c0;
    for (int64_t i = 0; i <= vis && view->TopRow + i < rows; ++i) {
      const int64_t row = view->TopRow + i;
      const int y = int(g.hh + i * g.bh);
      // With a footer, a band that would run into it is not started; without one, a cut-off last
      // band is drawn.
      if (view->HasFooter && y + g.bh > H - g.fh && i > 0) break;  // the first band always shows
      const int back = row == view->SelectedRow ? k.SelectedRowBack : (row & 1) ? k.OddRowBack : k.Background;
      Ui::Box(0, y, W, g.bh, back);
      ExprContextSetRecord(&c1, f.source, row);
      ExprContextSetRecordNumber(&c1, row + 1);
      DrawBand(f, view->BodyWidgets, y, row, &c1);
      Ui::LineXY(0, y + g.bh - 1, W, y + g.bh - 1, k.BandLine);
    }
  }
  if (view->HasFooter && g.fh >= 1) {
    // On a canvas too short for both bands the footer moves below the header: H 50, header 40 and
    // footer 30 put it at 40 and not at 20.
    const int fy = std::max(H - g.fh, g.hh);
    Ui::Box(0, fy, W, g.fh, k.BandBack);
    Ui::LineXY(0, fy, W, fy, k.BandLine);
    // Painted after the bodies, so the footer covers a first band that is too tall for the space
    // above it.
    DrawBand(f, view->FooterWidgets, fy, -1, &c0);
  }
  Ui::StopDrawing();
  return 0;
}

}  // namespace Dbb
