// Panel and bar drawing; see fm_panel_draw.h.
#include "filemanager/ui/draw/fm_panel_draw.h"

#include <cmath>
#include <ctime>

#include "core/text/text_utf.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/ui/draw/fm_file_icons.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

// Device pixels to the canvas's logical units, and text measured back in device pixels.
int L(int64_t device) { return int(std::lround(double(device) / FM_DisplayScale())); }
// The result depends on the font in use, so the drawing font must be set before measuring. At a
// scale of 1.5 a text 40 logical units wide counts as 60.
int64_t DeviceTextWidth(std::u16string_view t) {
  return int64_t(std::lround(Ui::TextWidth(std::u16string(t)) * FM_DisplayScale()));
}
int64_t DeviceTextHeight(const std::u16string& t) { return int64_t(std::lround(Ui::TextHeight(t) * FM_DisplayScale())); }

// Converts both edges and subtracts, instead of converting the width, so neighbouring boxes meet
// exactly. At a scale of 1.5, boxes at 0 and 10, each 10 wide, become 0 to 7 and 7 to 13; a
// converted width of 7 would make the second end at 14.
void BoxD(int64_t x, int64_t y, int64_t w, int64_t h, int64_t color) { Ui::Box(L(x), L(y), L(x + w) - L(x), L(y + h) - L(y), int(color)); }
void OutlineD(int64_t x, int64_t y, int64_t w, int64_t h, int64_t color) {
  Ui::SetDrawingMode(Ui::Draw_Outlined);
  BoxD(x, y, w, h, color);
  // The mode outlasts the call, so it is put back; otherwise later boxes would be drawn as
  // outlines too.
  Ui::SetDrawingMode(Ui::Draw_Default);
}
void LineD(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t color) { Ui::LineXY(L(x1), L(y1), L(x2), L(y2), int(color)); }
void TextD(int64_t x, int64_t y, const std::u16string& t, int64_t color) { Ui::DrawText(L(x), L(y), t, int(color)); }

// The row's icon at (x, y), size device pixels square: the width it took, 0 when it has none
// (the ".." row never has one).
int64_t DrawRowIcon(const FmEntry& e, int64_t x, int64_t y, int64_t size) {
  if (e.IsParent) return 0;
  const int image = FM_FileIcon(e.Ext, e.IsDir != 0, size);
  if (image < 0) return 0;
  Ui::DrawImageScaled(image, L(x), L(y), L(x + size) - L(x), L(y + size) - L(y));
  return size;
}

std::u16string DateText(int64_t modified) {
  const time_t t = time_t(modified);
  struct tm tm {};
  // Dates are shown in UTC, so 86400 reads "1970-01-02 00:00". A time that cannot be converted
  // gives an empty text.
  if (!gmtime_r(&t, &tm)) return {};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min);
  return Utf8ToUtf16(buf);
}

void DrawRows(const FmPanelView& v, const FmPalette& pal, const int64_t xs[4], const int64_t ws[4]) {
  const int64_t W = v.CanvasWidth, H = v.CanvasHeight, S = v.ScrollBarWidth;
  const int64_t vis = FilePanelVisibleRows(v);
  const int64_t mg = DeviceTextHeight(u"Mg");
  auto measure = [](std::u16string_view t) { return DeviceTextWidth(t); };
  for (int64_t r = 0;; ++r) {
    const int64_t row = v.TopIndex + r, y = v.HeaderHeight + r * v.RowHeight;
    // Stops past the visible count, at the end of the list, or at the first row that would not fit
    // whole. With a header of 20, rows of 20 and a canvas of 110, the fourth row ends at 100 and
    // is drawn; the fifth would end at 120 and is not.
    if (r > vis || row >= int64_t(v.Entries.size()) || y + v.RowHeight > H) break;
    const FmEntry& e = v.Entries[size_t(row)];
    const bool marked = IsMarked(v.Marks, row) == 1, cursor = row == v.CursorIndex;
    // The cursor wins over a mark, and a mark over the stripes. A marked row under the cursor
    // still shows its mark by the text colour. Stripes go by the index in the list, not the
    // position on screen, so they move with the entries when scrolling.
    const int64_t back = cursor ? (v.Active ? pal.CursorBackActive : pal.CursorBack)
                         : marked ? pal.MarkedBack
                         : (row % 2) ? pal.RowAltBack
                                     : pal.PanelBack;
    BoxD(0, y, W - S, v.RowHeight, back);
    if (cursor) OutlineD(0, y, W - S, v.RowHeight, v.Active ? pal.CursorFrameActive : pal.CursorFrame);
    const int64_t color = marked ? pal.MarkedText : e.IsDir ? pal.DirText : pal.FileText;
    const int64_t ty = y + int64_t(std::lround(double(v.RowHeight - mg) / 2));
    const int64_t iconSize = FM_ScaleY(16);
    const int64_t icon = DrawRowIcon(e, xs[0] + FM_ScaleX(4), y + (v.RowHeight - iconSize) / 2, iconSize);
    // At a scale of 1 the name starts 24 pixels in when there is an icon (4 + 16 + 4) and 6
    // without one. The same offset is taken off the width the name may fill: in a column of 200,
    // 200 - 24 - 4 leaves 172.
    const int64_t offset = icon ? FM_ScaleX(4) + icon + FM_ScaleX(4) : FM_ScaleX(6);
    TextD(xs[0] + offset, ty, FitTextToWidth(FmShownName(e.Name), ws[0] - offset - FM_ScaleX(4), measure), color);
    if (!e.IsDir) TextD(xs[1] + FM_ScaleX(4), ty, FitTextToWidth(Utf8ToUtf16(e.Ext), ws[1] - FM_ScaleX(8), measure), color);
    const std::u16string size = FmSizeText(e);
    TextD(xs[2] + ws[2] - DeviceTextWidth(size) - FM_ScaleX(6), ty, size, color);
    // A time below 1 counts as unknown and leaves the column blank, as does the parent row.
    if (e.Modified >= 1 && !e.IsParent) TextD(xs[3] + FM_ScaleX(6), ty, DateText(e.Modified), color);
    for (int i = 0; i < 3; ++i) LineD(xs[i] + ws[i] - 1, y, xs[i] + ws[i] - 1, y + v.RowHeight - 1, pal.ColumnLine);
  }
}

}  // namespace

// Returns null when the canvas does not exist. The caller owns the view and gives it back through
// FreeFilePanel, which also frees the font loaded here.
FmPanelView* CreateFilePanel(int canvas, int window) {
  if (!Ui::IsGadget(canvas)) return nullptr;
  auto* v = new FmPanelView();
  InitFilePanelView(*v, canvas, window);
  v->Font = Ui::LoadFont(Ui::Any, u"Segoe UI", 9);
  // Text can be measured only between starting and stopping a drawing, with the panel's font
  // selected. If drawing cannot start, the text height stays as InitFilePanelView left it.
  if (Ui::StartDrawingCanvas(canvas)) {
    if (Ui::IsFont(int(v->Font))) Ui::DrawingFont(int(v->Font));
    SetFilePanelTextHeight(*v, DeviceTextHeight(u"Mg"));
    Ui::StopDrawing();
  }
  SyncFilePanelSize(*v);
  // Lets code that holds only the view ask for a repaint without calling the drawing code by name.
  v->Redraw = [](FmPanelView& view) { DrawFilePanel(view); };
  return v;
}

void FreeFilePanel(FmPanelView* view) {
  if (!view) return;
  if (Ui::IsFont(int(view->Font))) Ui::FreeFont(int(view->Font));
  delete view;
}

void SyncFilePanelSize(FmPanelView& v) {
  // Gadget sizes are logical units, while the view's layout works in device pixels.
  v.CanvasWidth = FM_ScaleX(Ui::GadgetWidth(int(v.Canvas)));
  v.CanvasHeight = FM_ScaleY(Ui::GadgetHeight(int(v.Canvas)));
}

void DrawFilePanel(FmPanelView& v) {
  if (!Ui::IsGadget(int(v.Canvas))) return;
  // The size is read again on every draw, so a resized canvas is laid out at its present size.
  SyncFilePanelSize(v);
  if (!Ui::StartDrawingCanvas(int(v.Canvas))) return;
  const FmPalette& pal = FM_ThemePalette();
  if (Ui::IsFont(int(v.Font))) Ui::DrawingFont(int(v.Font));
  const int64_t W = v.CanvasWidth, H = v.CanvasHeight, S = v.ScrollBarWidth;
  BoxD(0, 0, W, H, pal.PanelBack);
  int64_t xs[4], ws[4];
  FilePanelColumnLayout(v, xs, ws);
  BoxD(0, 0, W - S, v.HeaderHeight, v.Active ? pal.HeaderBackActive : pal.HeaderBack);
  for (int i = 0; i < 4; ++i) {
    const std::u16string& title = v.Columns[i].Title;
    const int64_t tw = DeviceTextWidth(title);
    // Alignment 1 puts the title at the right edge: a column at 300, 80 wide, with a title of 30
    // starts it at 300 + 80 - 30 - 6 = 344. Other values start it at 306.
    const int64_t x = v.Columns[i].Align == 1 ? xs[i] + ws[i] - tw - FM_ScaleX(6) : xs[i] + FM_ScaleX(6);
    TextD(x, int64_t(std::lround(double(v.HeaderHeight - DeviceTextHeight(title)) / 2)), title, pal.HeaderText);
    LineD(xs[i] + ws[i] - 1, 0, xs[i] + ws[i] - 1, v.HeaderHeight, pal.GridLine);
  }
  LineD(0, v.HeaderHeight - 1, W - S, v.HeaderHeight - 1, pal.GridLine);
  // A message takes the place of the rows, while the header and the scroll bar are still drawn.
  if (!v.Message.empty()) {
    TextD(FM_ScaleX(12), v.HeaderHeight + FM_ScaleY(16), v.Message, pal.ErrorText);
  } else {
    DrawRows(v, pal, xs, ws);
  }
  // Drawn after the rows and the message, so text that runs too far to the right is covered by the
  // track.
  BoxD(W - S, 0, S, H, pal.ScrollTrack);
  LineD(W - S, 0, W - S, H, pal.GridLine);
  FmThumb t;
  if (FilePanelThumb(v, true, t))
    BoxD(W - S + FM_ScaleX(2), t.y, S - FM_ScaleX(4), t.height, v.ThumbDragging ? pal.ThumbDragBack : pal.ThumbBack);
  // Comes last, because the backgrounds above would paint over the frame.
  if (v.Active) OutlineD(0, 0, W, H, pal.ActiveFrame);
  Ui::StopDrawing();
}

void DrawCanvasLine(int canvas, int64_t back, const std::u16string& text, int64_t x, int64_t y, int64_t color, int font,
                    bool topLine, int64_t lineColor) {
  if (!Ui::IsGadget(canvas) || Ui::GadgetWidth(canvas) <= 0 || Ui::GadgetHeight(canvas) <= 0) return;
  if (!Ui::StartDrawingCanvas(canvas)) return;
  Ui::DrawingFont(Ui::IsFont(font) ? font : -1);
  // Unlike the panel drawing, this works in logical units throughout, so x and y are passed on
  // unscaled.
  Ui::Box(0, 0, Ui::GadgetWidth(canvas), Ui::GadgetHeight(canvas), int(back));
  if (topLine) Ui::LineXY(0, 0, Ui::GadgetWidth(canvas), 0, int(lineColor));
  // A negative colour means no text: only the background and the optional top line are drawn.
  if (color >= 0 && !text.empty()) Ui::DrawText(int(x), int(y), text, int(color));
  Ui::StopDrawing();
}

std::u16string FunctionKeyLabel(int key, bool* enabled) {
  // The operations arrive with the transfers' work; until then nothing is running.
  const bool idle = true;
  bool on = true;
  std::u16string label;
  switch (key) {
    case 1: label = u"Help"; break;
    case 2:
      // Sync needs a path in both panels and at least one panel that is not FTP. Otherwise the key
      // loses its label as well as its enabled state.
      on = !(IsFtpPanel(G_FmPanels[0]) && IsFtpPanel(G_FmPanels[1])) && idle && !G_FmPanels[0].Path.empty() &&
           !G_FmPanels[1].Path.empty();
      if (on) label = u"Sync";
      break;
    case 3: label = u"View"; break;
    case 4: label = u"Edit"; break;
    case 5: label = u"Copy"; on = idle; break;
    case 6: label = u"Move"; on = idle; break;
    case 7: label = u"MkDir"; break;
    case 8: label = u"Delete"; on = idle; break;
    case 9: on = false; break;
    case 10: label = u"Quit"; break;
    default: on = false; break;
  }
  // The pointer may be null when only the label is wanted.
  if (enabled) *enabled = on;
  return label;
}

void DrawFunctionKeyBarOn(int canvas, int font) {
  if (!Ui::IsGadget(canvas) || Ui::GadgetWidth(canvas) <= 0 || Ui::GadgetHeight(canvas) <= 0) return;
  if (!Ui::StartDrawingCanvas(canvas)) return;
  const FmPalette& pal = FM_ThemePalette();
  Ui::DrawingFont(Ui::IsFont(font) ? font : -1);
  const int64_t W = FM_ScaleX(Ui::GadgetWidth(canvas)), H = FM_ScaleY(Ui::GadgetHeight(canvas));
  BoxD(0, 0, W, H, pal.KeyBarBack);
  const double cell = double(W) / 10.0;
  for (int k = 1; k <= 10; ++k) {
    // Each width is the difference of two rounded edges, so the ten cells fill the bar without
    // gaps. For a width of 805 a cell is 80.5: the first runs from 0 to 81 and the second from 81
    // to 161, 81 and 80 wide.
    const int64_t x0 = std::lround((k - 1) * cell), w = std::lround(k * cell) - x0;
    // The face leaves one pixel free on each side of the cell. The lines that follow lie on its
    // own edge pixels, light at the top and left and dark at the right and bottom, which makes the
    // key look raised.
    BoxD(x0 + 1, 2, w - 2, H - 4, pal.KeyFace);
    BoxD(x0 + 1, 2, w - 2, 1, pal.KeyHighlight);
    BoxD(x0 + 1, 2, 1, H - 4, pal.KeyHighlight);
    BoxD(x0 + w - 2, 2, 1, H - 4, pal.KeyShadow);
    BoxD(x0 + 1, H - 3, w - 2, 1, pal.KeyShadow);
    bool on = false;
    const std::u16string label = FunctionKeyLabel(k, &on);
    const std::u16string number = Utf8ToUtf16(std::to_string(k));
    // The number is drawn even for a key without a label, in the disabled colour when the key is
    // off.
    TextD(x0 + FM_ScaleX(4), FM_ScaleY(4), number, on ? pal.KeyNumberText : pal.KeyDisabledText);
    if (!label.empty())
      TextD(x0 + FM_ScaleX(6) + DeviceTextWidth(number), FM_ScaleY(4), label, on ? pal.KeyLabelText : pal.KeyDisabledText);
  }
  Ui::StopDrawing();
}
