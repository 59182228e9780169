// The Page Setup dialog's window; see page_setup_dialog.h. Its decisions live in
// page_setup_values.h, so this file only moves values between them and the gadgets.
#include "dbbuilder/reports/ui/pagesetup/page_setup_dialog.h"

#include <string>

#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/model/report_names.h"
#include "dbbuilder/reports/ui/canvas/design_window.h"
#include "dbbuilder/reports/pagesetup/page_setup_values.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/gadgets/ui_scroll_area.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

// Shows the Page Setup window as a modal dialog and writes the record back when OK passes
// validation. A PageSetupWorking copy runs beside the gadgets: typed numbers are read into it,
// while a paper or orientation choice changes it first and is then written into the fields. The
// preview is drawn from that copy, so it has to be current before Redraw. Confirm takes the
// numbers from the fields again and the preset from the copy. Build must come before Layout and
// Redraw, which use the gadget ids it returns.
constexpr int kInnerWidth = 560, kInnerHeight = 440;

// The ids of one dialog's gadgets; -1 means not created. Fixed labels are left out because nothing
// addresses them after Build.
struct PageSetupGadgets {
  int window = -1, panel = -1, paper = -1, portrait = -1, landscape = -1, width = -1, height = -1;
  int left = -1, right = -1, top = -1, bottom = -1, scale = -1, preview = -1, status = -1, ok = -1, cancel = -1;
};

void Place(int gadget, const PageSetupRect& r) { Ui::ResizeGadget(gadget, r.x, r.y, r.width, r.height); }

// Moves only the outer pieces. The fields keep their fixed places inside the panel, which scrolls
// over its 280 x 430 inner area when the window is too small to show them.
void Layout(const PageSetupGadgets& g, int width, int height) {
  const PageSetupPlaces p = PageSetupLayoutFor(width, height);
  Place(g.panel, p.panel);
  Place(g.preview, p.preview);
  Place(g.status, p.status);
  Place(g.ok, p.ok);
  Place(g.cancel, p.cancel);
}

// The sizes and margins shown come from the working copy w; the record is used here just for its
// scale mode.
PageSetupGadgets Build(int window, const PageSetupWorking& w, const ReportPageSetup& record) {
  PageSetupGadgets g;
  g.window = window;
  const PageSetupPlaces p = PageSetupLayoutFor(kInnerWidth, kInnerHeight);
  g.panel = Ui::ScrollAreaGadget(Ui::Any, Ui::Place{window, -1, p.panel.x, p.panel.y, p.panel.width, p.panel.height},
                                 280, 430, 10);
  // Places a gadget in panel coordinates. It reads g.panel at the time of the call, so the panel
  // must exist before the first use.
  const auto at = [&](int x, int y, int width, int height) { return Ui::Place{window, g.panel, x, y, width, height}; };
  Ui::TextGadget(Ui::Any, at(10, 10, 90, 20), u"Paper Size:");
  g.paper = Ui::ComboBoxGadget(Ui::Any, at(105, 8, 165, 24));
  for (const char16_t* item : kPageSetupPaperItems) Ui::AddGadgetItem(g.paper, -1, item);
  Ui::TextGadget(Ui::Any, at(10, 42, 90, 20), u"Orientation:");
  g.portrait = Ui::OptionGadget(Ui::Any, at(105, 40, 80, 22), u"Portrait");
  g.landscape = Ui::OptionGadget(Ui::Any, at(190, 40, 85, 22), u"Landscape");
  Ui::TextGadget(Ui::Any, at(10, 72, 90, 20), u"Width (pt):");
  Ui::TextGadget(Ui::Any, at(10, 100, 90, 20), u"Height (pt):");
  g.width = Ui::StringGadget(Ui::Any, at(105, 70, 75, 22), PageSetupNumberText(w.width));
  g.height = Ui::StringGadget(Ui::Any, at(105, 98, 75, 22), PageSetupNumberText(w.height));
  Ui::TextGadget(Ui::Any, at(10, 132, 260, 20), u"Margins (Points):", Ui::Text_Center);
  // Pairs a label and a start value with the member that receives the new gadget's id, so one loop
  // builds the four rows and still fills g.
  const struct {
    const char16_t* label;
    double value;
    int* field;
  } margins[] = {{u"Left:", w.margin_left, &g.left},
                 {u"Right:", w.margin_right, &g.right},
                 {u"Top:", w.margin_top, &g.top},
                 {u"Bottom:", w.margin_bottom, &g.bottom}};
  // The rows start at y 158, 186, 214 and 242, and the Print Scale row follows at 276. Another
  // margin row would run into it unless the rows below move down.
  int y = 158;
  for (const auto& m : margins) {
    Ui::TextGadget(Ui::Any, at(10, y, 80, 20), m.label);
    *m.field = Ui::StringGadget(Ui::Any, at(95, y - 2, 65, 22), PageSetupNumberText(m.value));
    y += 28;
  }
  Ui::TextGadget(Ui::Any, at(10, 276, 90, 20), u"Print Scale:");
  g.scale = Ui::ComboBoxGadget(Ui::Any, at(105, 274, 165, 24));
  // The order of these two entries is a rule: position 1 is read and written as kScaleActualSize,
  // position 0 as kScaleFit.
  Ui::AddGadgetItem(g.scale, -1, u"Fit to Printable Area");
  Ui::AddGadgetItem(g.scale, -1, u"Actual Size (100%)");
  Ui::TextGadget(Ui::Any, Ui::Place{window, -1, 330, 12, 200, 20}, u"Page Preview:");
  g.preview = Ui::CanvasGadget(Ui::Any, Ui::Place{window, -1, p.preview.x, p.preview.y, p.preview.width,
                                                  p.preview.height});
  g.status = Ui::TextGadget(Ui::Any, Ui::Place{window, -1, p.status.x, p.status.y, p.status.width, p.status.height},
                            u"", Ui::Text_Wrap);
  g.ok = Ui::ButtonGadget(Ui::Any, Ui::Place{window, -1, p.ok.x, p.ok.y, 75, 26}, u"OK", Ui::Button_Default);
  g.cancel = Ui::ButtonGadget(Ui::Any, Ui::Place{window, -1, p.cancel.x, p.cancel.y, 75, 26}, u"Cancel");

  // The same index selects the list entry and is compared with kPageSetupCustomPaper, so the order
  // of kPageSetupPaperItems has to agree with both.
  const int paper = PageSetupPaperIndex(w.preset);
  Ui::SetGadgetState(g.paper, paper);
  Ui::SetGadgetState(PageSetupIsLandscape(w.orientation) ? g.landscape : g.portrait, 1);
  // A scale mode other than kScaleActualSize shows as the first entry, and OK then stores it as
  // kScaleFit.
  Ui::SetGadgetState(g.scale, record.scale_mode == kScaleActualSize ? 1 : 0);
  // Width and height can be typed for custom paper only; for the other entries the size follows
  // from the chosen paper and orientation.
  Ui::DisableGadget(g.width, paper != kPageSetupCustomPaper);
  Ui::DisableGadget(g.height, paper != kPageSetupCustomPaper);
  return g;
}

// The live preview and Confirm both read fields through this, so they understand the same text in
// the same way.
double Number(int field) { return PageSetupFieldNumber(Ui::GetGadgetText(field)); }

// The margins go out as left, top, right, bottom, not in the order of the fields on screen. All
// are doubles, so a swapped pair would compile and draw a wrong box.
void Redraw(const PageSetupGadgets& g, const PageSetupWorking& w) {
  DrawPageSetupPreview(g.preview, w.width, w.height, w.margin_left, w.margin_top, w.margin_right, w.margin_bottom);
}

void WriteSize(const PageSetupGadgets& g, const PageSetupWorking& w) {
  Ui::SetGadgetText(g.width, PageSetupNumberText(w.width));
  Ui::SetGadgetText(g.height, PageSetupNumberText(w.height));
}

// OK: the record written from the fields when they pass; false keeps the dialog open.
bool Confirm(const PageSetupGadgets& g, const PageSetupWorking& w, ReportPageSetup* record) {
  // All six numbers are read and checked before the record is touched, so a refused OK leaves it
  // exactly as it was.
  const double width = Number(g.width), height = Number(g.height);
  const double left = Number(g.left), top = Number(g.top), right = Number(g.right), bottom = Number(g.bottom);
  std::u16string message;
  if (!ValidatePageSetup(width, height, left, top, right, bottom, &message)) {
    Ui::SetGadgetText(g.status, message);
    return false;
  }
  // The preset comes from the working copy because the list itself yields just an index;
  // PageSetupChoosePaper has kept the copy in step.
  record->preset = w.preset;
  record->orientation = Ui::GetGadgetState(g.landscape) ? u"landscape" : u"portrait";
  record->width = width;
  record->height = height;
  record->margin_left = left;
  record->margin_top = top;
  record->margin_right = right;
  record->margin_bottom = bottom;
  record->scale_mode = Ui::GetGadgetState(g.scale) == 1 ? kScaleActualSize : kScaleFit;
  // The mode is stored as a value and as a name; both must be set together or they would disagree.
  record->scale_mode_name = std::u16string(ScaleModeName(record->scale_mode));
  return true;
}

}  // namespace

int64_t PageSetupDialog(int64_t parent, ReportPageSetup* record) {
  if (!record) return 0;
  // Edits go into this copy, so Cancel or closing the window needs no undo of the record.
  PageSetupWorking working = PageSetupWorkingFrom(*record);
  const int window = OpenDesignWindow(parent, kInnerWidth, kInnerHeight, u"Page Setup", Ui::Window_SizeGadget);
  if (window < 0) return 0;
  Ui::SetWindowMinimumSize(window, 540, 420);
  const PageSetupGadgets g = Build(window, working, *record);
  Layout(g, kInnerWidth, kInnerHeight);
  Redraw(g, working);
  int64_t result = 0;
  Ui::ModalDialog dialog;
  dialog.window = window;
  dialog.owner = parent > 0 ? int(parent) : -1;
  // The handler captures locals by reference. That holds because RunModalDialog returns before
  // this function does.
  dialog.onEvent = [&](const Ui::UiEvent& e) {
    if (e.kind == Ui::Ev_CloseWindow) return int(Ui::Modal_End);
    if (e.kind == Ui::Ev_SizeWindow) {
      Layout(g, Ui::WindowWidth(window), Ui::WindowHeight(window));
      // The canvas has a new size after the layout, so the sheet must be scaled and drawn anew.
      Redraw(g, working);
      return int(Ui::Modal_Continue);
    }
    if (e.kind != Ui::Ev_Gadget) return int(Ui::Modal_Continue);
    if (e.gadget == g.paper && e.type == Ui::TypeChange) {
      const int index = int(Ui::GetGadgetState(g.paper));
      Ui::DisableGadget(g.width, index != kPageSetupCustomPaper);
      Ui::DisableGadget(g.height, index != kPageSetupCustomPaper);
      // The call stands first so that it runs for custom paper too and the working copy learns of
      // the choice. The fields are then left alone, and the user starts from the size already
      // shown.
      if (PageSetupChoosePaper(&working, index, Ui::GetGadgetState(g.landscape) != 0) &&
          index != kPageSetupCustomPaper)
        WriteSize(g, working);
    } else if ((e.gadget == g.portrait || e.gadget == g.landscape) && e.type == Ui::TypeLeftClick) {
      PageSetupChooseOrientation(&working, Ui::GetGadgetState(g.landscape) != 0);
      // Both fields are rewritten even when they are disabled, since an orientation change can
      // alter width and height together.
      WriteSize(g, working);
    } else if ((e.gadget == g.width || e.gadget == g.height) && e.type == Ui::TypeChange) {
      working.width = Number(g.width);
      working.height = Number(g.height);
    } else if ((e.gadget == g.left || e.gadget == g.right || e.gadget == g.top || e.gadget == g.bottom) &&
               e.type == Ui::TypeChange) {
      working.margin_left = Number(g.left);
      working.margin_right = Number(g.right);
      working.margin_top = Number(g.top);
      working.margin_bottom = Number(g.bottom);
    } else if (e.gadget == g.ok && e.type == Ui::TypeLeftClick) {
      if (Confirm(g, working, record)) {
        result = 1;
        return int(Ui::Modal_End);
      }
      return int(Ui::Modal_Continue);
    } else if (e.gadget == g.cancel && e.type == Ui::TypeLeftClick) {
      return int(Ui::Modal_End);
    } else {
      // Events that changed nothing leave here. The branches that changed the working copy fall
      // through to the one Redraw below.
      return int(Ui::Modal_Continue);
    }
    Redraw(g, working);
    return int(Ui::Modal_Continue);
  };
  dialog.onShown = [&] { Redraw(g, working); };
  Ui::RunModalDialog(dialog);
  return result;
}

void DrawPageSetupPreview(int canvas, double width, double height, double left, double top, double right,
                          double bottom) {
  // The id is tested for being alive before its kind is asked, so a stale id or another kind of
  // gadget is ignored.
  if (canvas < 0 || !Ui::IsGadget(canvas) || Ui::GadgetKindOf(canvas) != Ui::Gadget_Canvas) return;
  const int cw = Ui::GadgetWidth(canvas), ch = Ui::GadgetHeight(canvas);
  const PageSetupPreviewGeometry p = PageSetupPreviewFor(cw, ch, width, height, left, top, right, bottom);
  // Leaving here needs no clean-up: drawing has not started and the font is loaded later.
  if (!Ui::StartDrawingCanvas(canvas)) return;
  // Later boxes cover earlier ones, so the order counts: backdrop, shadow shifted by 3 pixels,
  // white sheet, its outline, then the margin box.
  Ui::Box(0, 0, cw, ch, Ui::Rgb(35, 38, 46));
  Ui::Box(p.sheetX + 3, p.sheetY + 3, p.sheetWidth, p.sheetHeight, Ui::Rgb(20, 22, 26));
  Ui::Box(p.sheetX, p.sheetY, p.sheetWidth, p.sheetHeight, Ui::Rgb(255, 255, 255));
  DesignOutline(p.sheetX, p.sheetY, p.sheetWidth, p.sheetHeight, Ui::Rgb(180, 185, 195));
  if (p.hasMarginBox) {
    const int bw = p.boxRight - p.boxLeft, bh = p.boxBottom - p.boxTop;
    Ui::Box(p.boxLeft, p.boxTop, bw, bh, Ui::Rgb(238, 245, 255));
    DesignOutline(p.boxLeft, p.boxTop, bw, bh, Ui::Rgb(120, 160, 220));
  }
  const int font = LoadDesignFont(9);
  Ui::DrawingFont(font);
  Ui::DrawText(16, ch - 18, p.caption, Ui::Rgb(160, 165, 175));
  // The font is deselected and drawing stopped before it is freed, so it is not released while the
  // canvas still uses it. A negative id means that loading failed and there is nothing to free.
  Ui::DrawingFont(-1);
  Ui::StopDrawing();
  if (font >= 0) Ui::FreeFont(font);
}

}  // namespace Dbb
