// The Band Properties dialog of the Report Designer; see report_designer_window.h.
#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/reports/ui/canvas/design_window.h"
#include "dbbuilder/reports/designer/report_designer_context.h"
#include "dbbuilder/reports/ui/designer/report_designer_window.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

// Shows one band row's settings in a modal form and passes them to
// DBB_ReportDesigner_SetBandProperties when OK is clicked. That call's result is returned; a bad
// row index, a window that did not open, Cancel and the close box all give 0. The gadgets are read
// inside the event handler, before it ends the dialog, and nothing is written to the context until
// then.
int64_t DBB_ReportDesigner_BandProperties(int64_t parent, ReportDesignerContext* c, int64_t rowIndex) {
  if (!c || rowIndex < 0 || rowIndex >= int64_t(c->band_rows.size())) return 0;
  // A copy, because the handler still reads row.group_field while passing c to a call that may
  // change band_rows.
  const DesignerBandRow row = c->band_rows[size_t(rowIndex)];
  const int window = OpenDesignWindow(parent, 360, 260, u"Band Properties - " + row.name, 0);
  if (window < 0) return 0;
  const auto at = [window](int x, int y, int w, int h) { return Ui::Place{window, -1, x, y, w, h}; };
  Ui::TextGadget(Ui::Any, at(20, 20, 100, 20), u"Height (DIPs):");
  const int height = Ui::StringGadget(Ui::Any, at(130, 18, 90, 24), FormatDoubleU16(row.height, 1));
  // These ids stay -1 unless the row is a group header.
  int breakColumn = -1, descending = -1, repeat = -1, keep = -1;
  const bool header = row.kind == kBandGroupHeader;
  if (header) {
    Ui::TextGadget(Ui::Any, at(20, 55, 100, 20), u"Break Column:");
    breakColumn = Ui::StringGadget(Ui::Any, at(130, 53, 200, 24), row.group_field);
    descending = Ui::CheckBoxGadget(Ui::Any, at(130, 85, 200, 22), u"Sort Descending");
    repeat = Ui::CheckBoxGadget(Ui::Any, at(130, 115, 200, 22), u"Repeat on every page");
    keep = Ui::CheckBoxGadget(Ui::Any, at(130, 145, 200, 22), u"Keep with next");
    // Letter case is ignored: "desc" ticks the box, while an empty or other direction leaves it
    // clear.
    Ui::SetGadgetState(descending, AsciiUpperCopy(row.sort_direction) == u"DESC");
    Ui::SetGadgetState(repeat, row.repeat_on_every_page != 0);
    Ui::SetGadgetState(keep, row.keep_with_next != 0);
  }
  const int ok = Ui::ButtonGadget(Ui::Any, at(160, 220, 80, 26), u"OK", Ui::Button_Default);
  const int cancel = Ui::ButtonGadget(Ui::Any, at(250, 220, 80, 26), u"Cancel");
  int64_t result = 0;
  Ui::ModalDialog dialog;
  dialog.window = window;
  dialog.owner = parent > 0 ? int(parent) : -1;
  dialog.onEvent = [&](const Ui::UiEvent& e) {
    if (e.kind == Ui::Ev_CloseWindow) return int(Ui::Modal_End);
    if (e.kind != Ui::Ev_Gadget || e.type != Ui::TypeLeftClick) return int(Ui::Modal_Continue);
    if (e.gadget == cancel) return int(Ui::Modal_End);
    if (e.gadget != ok) return int(Ui::Modal_Continue);
    // Testing header first keeps the -1 ids away from the gadget calls. Other rows hand back their
    // own group_field and false for the three flags.
    result = DBB_ReportDesigner_SetBandProperties(
        c, rowIndex, Ui::GetGadgetText(height), header ? Ui::GetGadgetText(breakColumn) : row.group_field,
        header && Ui::GetGadgetState(descending) != 0, header && Ui::GetGadgetState(repeat) != 0,
        header && Ui::GetGadgetState(keep) != 0);
    return int(Ui::Modal_End);
  };
  Ui::RunModalDialog(dialog);
  return result;
}

}  // namespace Dbb
