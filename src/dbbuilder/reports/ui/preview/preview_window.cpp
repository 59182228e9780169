// The preview window: its gadgets, their layout, its events and its loop.
#include "dbbuilder/reports/ui/preview/preview_window.h"

#include <algorithm>

#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/foundset/found_set_count.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/reports/preview/report_preview.h"
#include "dbbuilder/reports/pdf/pdf_surface.h"
#include "dbbuilder/reports/pdf/report_pdf.h"
#include "dbbuilder/reports/ui/print/report_printing.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/gadgets/ui_scroll_area.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

// Opens a report preview, runs it as a modal loop and frees it when the loop ends. The
// ReportPreview holds the gadget ids, the pages and the current page and zoom; OpenPreviewWindow
// fills it, HandlePreviewEvent turns events into page, zoom, print and export calls on it, and
// ClosePreviewWindow releases it. New pages come from RebuildPreviewPages, and the OnPagesRebuilt
// hook refreshes the status and the canvas. The gadgets must exist before the first rebuild and
// layout.
constexpr int kMinWidth = 640, kMinHeight = 400;

// Not an owner: OpenReportPreview sets it around its loop and puts the outer value back, so it is
// null when no loop runs.
ReportPreview* g_running = nullptr;  // the preview whose loop runs, innermost

// The preview keeps gadget ids as int64_t while the runtime takes int.
int G(int64_t gadget) { return int(gadget); }

// Needs p->window to be set already. With a parent given, x and y count from that container; -1
// puts the gadget straight on the window.
Ui::Place At(const ReportPreview* p, int x, int y, int w, int h, int64_t parent = -1) {
  Ui::Place place;
  place.window = int(p->window);
  place.parent = int(parent);
  place.x = x;
  place.y = y;
  place.width = w;
  place.height = h;
  return place;
}

void OnPagesRebuilt(ReportPreview* p) {
  UpdatePreviewStatus(p);
  RedrawPreviewPage(p);
}

void CreateGadgets(ReportPreview* p, int W, int H) {
  p->first_button = Ui::ButtonGadget(Ui::Any, At(p, 8, 5, 30, 24), u"|<");
  p->prev_button = Ui::ButtonGadget(Ui::Any, At(p, 42, 5, 30, 24), u"<");
  p->page_field = Ui::StringGadget(Ui::Any, At(p, 76, 5, 40, 24), u"1", Ui::String_Numeric);
  p->page_total_label = Ui::TextGadget(Ui::Any, At(p, 120, 9, 65, 20), u"of 1");
  p->next_button = Ui::ButtonGadget(Ui::Any, At(p, 190, 5, 30, 24), u">");
  p->last_button = Ui::ButtonGadget(Ui::Any, At(p, 224, 5, 30, 24), u">|");
  p->zoom_label = Ui::TextGadget(Ui::Any, At(p, 268, 9, 45, 20), u"Zoom:");
  p->zoom_combo = Ui::ComboBoxGadget(Ui::Any, At(p, 316, 5, 75, 24), Ui::Combo_Editable);
  // Order and count must match kZoomSteps in preview_view.cpp: ZoomOfComboEntry turns position 3,
  // shown as 125%, into 1.25.
  for (const char16_t* step : {u"50%", u"75%", u"100%", u"125%", u"150%", u"200%"})
    Ui::AddGadgetItem(G(p->zoom_combo), -1, step);
  // Entry 2 is 100%.
  Ui::SetGadgetState(G(p->zoom_combo), 2);
  p->zoom_out_button = Ui::ButtonGadget(Ui::Any, At(p, 396, 5, 28, 24), u"-");
  p->zoom_in_button = Ui::ButtonGadget(Ui::Any, At(p, 428, 5, 28, 24), u"+");
  p->export_button = Ui::ButtonGadget(Ui::Any, At(p, 468, 5, 105, 24), u"Export PDF...");
  p->close_button = Ui::ButtonGadget(Ui::Any, At(p, W - 85, 5, 75, 24), u"Close");
  p->options_bar = Ui::ContainerGadget(Ui::Any, At(p, 8, 36, W - 16, 30));
  const int64_t bar = p->options_bar;
  p->pages_label = Ui::TextGadget(Ui::Any, At(p, 4, 5, 42, 20, bar), u"Pages:");
  p->from_field = Ui::StringGadget(Ui::Any, At(p, 50, 2, 38, 22, bar), u"", Ui::String_Numeric);
  p->to_label = Ui::TextGadget(Ui::Any, At(p, 92, 5, 18, 20, bar), u"to");
  p->to_field = Ui::StringGadget(Ui::Any, At(p, 114, 2, 38, 22, bar), u"", Ui::String_Numeric);
  p->copies_label = Ui::TextGadget(Ui::Any, At(p, 158, 5, 46, 20, bar), u"Copies:");
  p->copies_field = Ui::StringGadget(Ui::Any, At(p, 208, 2, 32, 22, bar), u"1", Ui::String_Numeric);
  // The start position exists for label sheets alone. Elsewhere its presence is tested by
  // start_field >= 0, or FieldText supplies a default.
  const bool labels = p->definition.label_grid.enabled != 0;
  if (labels) {
    p->start_label = Ui::TextGadget(Ui::Any, At(p, 246, 5, 60, 20, bar), u"Start pos:");
    p->start_field = Ui::StringGadget(Ui::Any, At(p, 310, 2, 32, 22, bar), u"1", Ui::String_Numeric);
  }
  // The start field ends at 310 + 32 = 342, so Print... follows at 348; without it the button
  // takes the free place at 246. LayoutPreviewWindow repeats both numbers, so change them
  // together.
  const int printX = labels ? 348 : 246;
  p->print_button = Ui::ButtonGadget(Ui::Any, At(p, printX, 1, 75, 24, bar), u"Print...");
  // The text begins 7 pixels after the 75 wide button and fills the rest of the bar. With W = 960
  // and no start field that is 960 - 16 - 246 - 82 - 6 = 610; the floor of 10 avoids a negative
  // width.
  p->options_status = Ui::TextGadget(Ui::Any, At(p, printX + 82, 5, std::max(10, W - 16 - printX - 82 - 6), 20, bar), u"");
  p->status_line = Ui::TextGadget(Ui::Any, At(p, 8, H - 24, W - 16, 20), u"Ready");
  // 70 pixels are taken above and 28 below. For H = 720 the area is 622 high and ends at 692, just
  // over the status line at 696.
  const int areaHeight = std::max(50, H - 98);
  p->scroll_area = Ui::ScrollAreaGadget(Ui::Any, At(p, 8, 70, W - 16, areaHeight), W - 16, areaHeight, 10);
  // The size is provisional: RedrawPreviewPage fits the canvas to the part of the sheet in view.
  p->canvas = Ui::CanvasGadget(Ui::Any, At(p, 10, 10, 595, 842, p->scroll_area));
}

// The absent text stands in for a gadget that does not exist, not for an empty field, which gives
// an empty string.
std::u16string FieldText(int64_t gadget, const char16_t* absent) {
  return gadget >= 0 && Ui::IsGadget(G(gadget)) ? Ui::GetGadgetText(G(gadget)) : std::u16string(absent);
}

int64_t FieldInteger(int64_t gadget) {
  const std::string text = Utf16ToUtf8(FieldText(gadget, u""));
  // Empty text or text without a leading number gives 0, and a number too large is held at the
  // int64_t limit. Callers handle 0: GoToPreviewPage raises it to page 1 and StartFieldChanged
  // ignores it.
  return std::strtoll(text.c_str(), nullptr, 10);
}

void SetOptionsStatus(ReportPreview* p, const std::u16string& text) {
  if (p->options_status >= 0) Ui::SetGadgetText(G(p->options_status), text);
}

void StartFieldChanged(ReportPreview* p) {
  const int64_t n = FieldInteger(p->start_field);
  ReportLabelGrid& grid = p->definition.label_grid;
  // The field counts from 1 and the index from 0: typing 5 stores 4. An unchanged value is
  // skipped, so losing the focus after typing does not build the pages a second time.
  if (n >= 1 && n - 1 != grid.start_cell_index) {
    grid.start_cell_index = n - 1;
    RebuildPreviewPages(p, u"", 1);
  }
}

int Message(const ReportPreview* p, const std::u16string& title, const std::u16string& text, int flags) {
  return Ui::MessageRequester(title, text, flags, G(p->window));
}

}  // namespace

// A work area of 1920 x 1080 gives 960 x 720 and one of 800 x 600 gives 760 x 560. The minimum is
// applied last, so it wins over a smaller area.
void PreviewWindowSize(int workWidth, int workHeight, int* width, int* height) {
  *width = std::max(kMinWidth, std::min(960, workWidth - 40));
  *height = std::max(kMinHeight, std::min(720, workHeight - 40));
}

void LayoutPreviewWindow(ReportPreview* p, int W, int H) {
  if (!p || p->window < 0) return;
  // The bound keeps Close to the right of Export PDF..., which ends at 468 + 105 = 573.
  Ui::ResizeGadget(G(p->close_button), std::max(W - 85, 588), 5, 75, 24);
  const int barWidth = std::max(100, W - 16);
  Ui::ResizeGadget(G(p->options_bar), 8, 36, barWidth, 30);
  const int printX = p->start_field >= 0 ? 348 : 246;
  Ui::ResizeGadget(G(p->options_status), printX + 82, 5, std::max(10, barWidth - printX - 82 - 6), 20);
  Ui::ResizeGadget(G(p->status_line), 8, H - 24, W - 16, 22);
  Ui::ResizeGadget(G(p->scroll_area), 8, 70, std::max(100, W - 16), std::max(50, H - 98));
  // The canvas covers just the visible part of the sheet, so a new area size means another part to
  // place and draw.
  RedrawPreviewPage(p);
}

// The caller owns the result and gives it back through ClosePreviewWindow; null means that nothing
// stays open.
ReportPreview* OpenPreviewWindow(int64_t parentWindow, const ReportDefinition* definition, DbbTableSource* source,
                                 int64_t firstPage) {
  ReportPreview* p = NewReportPreview(definition, source);
  if (!p) return nullptr;
  int ax = 0, ay = 0, aw = 0, ah = 0;
  Ui::DesktopWorkArea(&ax, &ay, &aw, &ah);
  int W = 0, H = 0;
  PreviewWindowSize(aw, ah, &W, &H);
  const std::u16string& name = p->definition.name;
  const std::u16string title = (name.empty() ? std::u16string(u"Report Preview") : name) + u" - Quorvex Report Viewer";
  const int window =
      Ui::OpenWindow(Ui::Any, 0, 0, W, H, title,
                     Ui::Window_SizeGadget | Ui::Window_MaximizeGadget | Ui::Window_MinimizeGadget |
                         Ui::Window_ScreenCentered,
                     int(parentWindow));
  // No window will ever release the preview in this case, so it is freed here.
  if (window < 0) {
    FreeReportPreview(p);
    return nullptr;
  }
  p->window = window;
  Ui::SetWindowMinimumSize(window, kMinWidth, kMinHeight);
  // Uses the size the window really has, which may differ from the one asked for.
  CreateGadgets(p, Ui::WindowWidth(window), Ui::WindowHeight(window));
  // Set before the first rebuild, and after the gadgets exist that the hook writes to.
  p->pages_rebuilt = OnPagesRebuilt;
  RebuildPreviewPages(p, u"", 1);
  // Must follow the rebuild, because the page is clamped to the page count: asked for earlier,
  // page 5 could end as page 1.
  GoToPreviewPage(p, firstPage);
  LayoutPreviewWindow(p, Ui::WindowWidth(window), Ui::WindowHeight(window));
  // A label sheet's cells against the selected printer's margins, when a printer is selected.
  p->print_warning = LabelMarginWarning(p->definition);
  if (!p->print_warning.empty()) SetOptionsStatus(p, p->print_warning);
  // Export PDF... needs the PDF library, which is opened on first use: a missing one is said
  // now, not after the user chose a file.
  const std::string pdfProblem = PdfLibraryProblem();
  if (!pdfProblem.empty()) {
    p->pdf_message = Utf8ToUtf16(pdfProblem);
    // UpdatePreviewStatus applies the same test at every refresh, so the button stays disabled
    // afterwards.
    Ui::DisableGadget(G(p->export_button), true);
    // Both messages share one line; joining them keeps the margin warning from being overwritten.
    SetOptionsStatus(p, p->print_warning.empty() ? p->pdf_message : p->print_warning + u"  " + p->pdf_message);
  }
  return p;
}

void RunPreviewPrint(ReportPreview* p) {
  if (!p) return;
  // The defaults matter for the start position: a report without labels has no such field and is
  // checked with 1.
  const PrintOptionsCheck check =
      CheckPrintOptions(p, FieldText(p->from_field, u""), FieldText(p->to_field, u""),
                        FieldText(p->copies_field, u"1"), FieldText(p->start_field, u"1"));
  SetOptionsStatus(p, check.message);
  // The code decides the way on: 3 and above refuses the job, 2 asks first, and lower codes print
  // at once. The message is in the status line in every case.
  if (check.code >= 3) {
    Message(p, u"Print Options", check.message, Ui::Msg_Ok | Ui::Msg_IconWarning);
    return;
  }
  if (check.code == 2 &&
      Message(p, u"Large Print Job Confirmation", check.message + u"\n\nDo you want to proceed with printing?",
              Ui::Msg_YesNo | Ui::Msg_IconQuestion) != Ui::Answer_Yes)
    return;
  if (!PrintReport(p, check.from_page, check.to_page, check.copies, check.start_index)) {
    SetOptionsStatus(p, p->print_message);
    return;
  }
  // The job has gone through by now; a margin warning is shown in place of the completion text and
  // does not stop anything.
  if (!p->print_warning.empty()) {
    SetOptionsStatus(p, p->print_warning);
    Message(p, u"Hardware Margin Warning", p->print_warning, Ui::Msg_Ok | Ui::Msg_IconWarning);
  } else {
    SetOptionsStatus(p, u"Print complete.");
  }
}

// True means that the window should close; OpenReportPreview turns it into the end of the loop.
bool HandlePreviewEvent(ReportPreview* p, const Ui::UiEvent& e) {
  if (!p || e.window != p->window) return false;  // other windows' events are let go
  if (e.kind == Ui::Ev_CloseWindow) return true;
  if (e.kind == Ui::Ev_SizeWindow) {
    LayoutPreviewWindow(p, Ui::WindowWidth(G(p->window)), Ui::WindowHeight(G(p->window)));
    return false;
  }
  if (e.kind != Ui::Ev_Gadget) return false;
  const int64_t g = e.gadget;
  if (e.type == Ui::TypeLeftClick) {
    if (g == p->close_button) return true;
    if (g == p->first_button) PreviewFirstPage(p);
    if (g == p->prev_button) PreviewPrevPage(p);
    if (g == p->next_button) PreviewNextPage(p);
    if (g == p->last_button) PreviewLastPage(p);
    if (g == p->zoom_in_button) PreviewZoomIn(p);
    if (g == p->zoom_out_button) PreviewZoomOut(p);
    if (g == p->export_button) ExportReportPdf(p);
    if (g == p->print_button) RunPreviewPrint(p);
  } else if (e.type == Ui::TypeLostFocus) {
    // The page is taken when the field loses the focus, not while typing, so entering 12 does not
    // jump to page 1 on the way. The clamped number is written back into the field.
    if (g == p->page_field) GoToPreviewPage(p, FieldInteger(p->page_field));
    if (g == p->start_field) StartFieldChanged(p);
  } else if (e.type == Ui::TypeChange) {
    if (g == p->scroll_area) RedrawPreviewPage(p);  // another part of the sheet came into view
    if (g == p->start_field) StartFieldChanged(p);
    if (g == p->zoom_combo) {
      // Only a chosen entry sets the zoom; the text written for another zoom leaves it alone.
      const int entry = int(Ui::GetGadgetState(G(p->zoom_combo)));
      const double zoom = ZoomOfComboEntry(entry);
      // The last test ends the round trip: SetPreviewZoom selects the entry itself, and a change
      // event from that finds the zoom already set.
      if (zoom > 0 && Ui::GetGadgetText(G(p->zoom_combo)) == Ui::GetGadgetItemText(G(p->zoom_combo), entry) &&
          zoom != p->zoom)
        SetPreviewZoom(p, zoom);
    }
  }
  return false;
}

void ClosePreviewWindow(ReportPreview* p) {
  if (!p) return;
  // The id is copied first because p is gone after the free. The window may have been closed
  // already, hence the IsWindow test.
  const int64_t window = p->window;
  FreeReportPreview(p);
  if (window >= 0 && Ui::IsWindow(int(window))) Ui::CloseWindow(int(window));
}

ReportPreview* RunningReportPreview() { return g_running; }

int64_t OpenReportPreview(int64_t parentWindow, const ReportDefinition* definition, DbbTableSource* source,
                          int64_t firstPage) {
  ReportPreview* p = OpenPreviewWindow(parentWindow, definition, source, firstPage);
  if (!p) return 0;
  // The one modal loop of the program's dialogs: the owner is disabled meanwhile, and what other
  // windows are sent that must not be lost (a shutdown signal, a worker's result) is kept and
  // posted again once the preview closed.
  Ui::ModalDialog dialog;
  dialog.window = int(p->window);
  dialog.owner = int(parentWindow);
  // The handler holds a plain pointer, which stays valid because the preview is freed after the
  // loop has returned.
  dialog.onEvent = [p](const Ui::UiEvent& e) { return HandlePreviewEvent(p, e) ? Ui::Modal_End : Ui::Modal_Continue; };
  // The source's count ends with an event to the window it was started for (the owner, whose
  // loop waits): the preview takes the rows from it, and the owner still hears of it afterwards.
  dialog.onOtherEvent = [p](const Ui::UiEvent& e) {
    if (e.kind == kFoundSetCountEvent && p->source && e.window == p->source->CountWindow) PreviewCountArrived(p);
    // Custom events are kept whether or not the preview used them, so the count event still
    // reaches its own window.
    return e.kind >= Ui::Ev_FirstCustom ? Ui::Modal_Keep : Ui::Modal_Continue;
  };
  ReportPreview* outer = g_running;
  g_running = p;
  Ui::RunModalDialog(dialog);
  // Restored before the preview is freed, so RunningReportPreview does not hand out a dead
  // pointer.
  g_running = outer;
  ClosePreviewWindow(p);
  return 1;
}

void OpenTableReportViewer(int64_t parentWindow, sqlite3* db, DbbTableSource* source) {
  ReportDefinition definition;
  std::u16string why;
  LoadViewerReport(db, DbbTableSource_TableName(source), &definition, &why);
  // A reason is shown but does not stop the viewer: it opens with whatever definition the load
  // left.
  if (!why.empty())
    Ui::MessageRequester(u"Validation Error", why, Ui::Msg_Ok | Ui::Msg_IconWarning, int(parentWindow));
  OpenReportPreview(parentWindow, &definition, source, 1);
  // The reset can wait until here because OpenReportPreview returns after its window has closed.
  ResetReportDefinition(&definition);
}

}  // namespace Dbb
