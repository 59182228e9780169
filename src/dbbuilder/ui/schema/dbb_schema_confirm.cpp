// The schema change confirmations; see dbb_schema_confirm.h.
#include "dbbuilder/ui/schema/dbb_schema_confirm.h"

#include <functional>
#include <memory>

#include "core/text/number_text.h"
#include "dbbuilder/data/schema/alter_ops.h"
#include "dbbuilder/ui/dialogs/dbb_dialog_window.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

// Passed to both dialog windows and to the option set inside the second one, so the options sit on
// the same colour as the window around them.
constexpr int kConfirmBackground = DbbRgb(42, 42, 42);

// A read-only list of rows of texts.
using Rows = std::vector<std::vector<std::u16string>>;
// The list asks for its cells through a callback after this function has returned, so the rows
// move into a shared block that the callback itself holds; a reference to the parameter would
// dangle.
void FillList(int list, Rows rows) {
  auto shared = std::make_shared<Rows>(std::move(rows));
  Ui::SetVirtualListProvider(list, [shared](int64_t row, int column) -> std::u16string {
    // The sign is tested before the cast, since -1 as size_t would be a huge index. With 3 rows,
    // rows 0 to 2 pass and row 3 gives empty text.
    if (row < 0 || size_t(row) >= shared->size()) return {};
    const auto& cells = (*shared)[size_t(row)];
    return column >= 0 && size_t(column) < cells.size() ? cells[size_t(column)] : std::u16string();
  });
  Ui::SetVirtualListRowCount(list, int64_t(shared->size()));
}

bool OpenOwner(int64_t owner) { return owner > 0 && Ui::IsWindow(int(owner)); }

// The confirmation's loop: its close box ends it, a click goes to onClick (true ends).
void RunConfirmation(int window, int64_t owner, std::function<bool(int gadget)> onClick) {
  // The handler captures onClick and the callers' locals by reference, which holds because the
  // loop runs inside this call and the callers read their result only after it.
  Ui::ModalDialog dialog;
  dialog.window = window;
  dialog.owner = int(owner);
  dialog.onEvent = [&](const Ui::UiEvent& e) {
    // onClick isn't called here, so closing the window leaves the caller's result at its initial
    // value: false for the references, kConvertAbort for the conversions.
    if (e.kind == Ui::Ev_CloseWindow) return int(Ui::Modal_End);
    if (e.kind != Ui::Ev_Gadget || e.type != Ui::TypeLeftClick) return int(Ui::Modal_Continue);
    return onClick(e.gadget) ? int(Ui::Modal_End) : int(Ui::Modal_Continue);
  };
  Ui::RunModalDialog(dialog);
}

}  // namespace

bool DBB_LayoutReferencesDialog(int64_t owner, const std::vector<DbbSchemaReference>& references) {
  if (!OpenOwner(owner)) return true;
  const int window = OpenDbbDialogWindow(owner, 540, 340, u"Layout References Warning", kConfirmBackground);
  if (window < 0) return true;
  DbbDialogLabel(window, 20, 15, 500, 35,
                 u"The following " + FormatIntU16(int64_t(references.size())) +
                     u" layout or action reference(s) exist for the modified column(s).\n"
                     u"Modifying or dropping them may break bindings:");
  const int list = Ui::VirtualListGadget(Ui::Any, Ui::Place{window, -1, 20, 55, 500, 180},
                                         {u"Layout Name", u"Kind", u"Match", u"Description"}, {140, 80, 110, 150});
  // The cells follow the order of the column headings above, as the provider finds them by
  // position alone.
  Rows rows;
  for (const DbbSchemaReference& r : references) rows.push_back({r.source_name, r.source_kind, r.ref_kind, r.description});
  FillList(list, std::move(rows));
  const int proceed = Ui::ButtonGadget(Ui::Any, Ui::Place{window, -1, 290, 250, 125, 28}, u"Proceed Anyway");
  const int cancel = Ui::ButtonGadget(Ui::Any, Ui::Place{window, -1, 425, 250, 95, 28}, u"Cancel");
  bool result = false;
  RunConfirmation(window, owner, [&](int gadget) {
    // Set on each left click that reaches it, but the loop ends only on the two buttons: Proceed
    // Anyway leaves true, Cancel false.
    result = gadget == proceed;
    return gadget == proceed || gadget == cancel;
  });
  return result;
}

int DBB_ConversionFailuresDialog(int64_t owner, const std::u16string& table,
                                 const std::vector<DbbConversionIssue>& issues) {
  if (!OpenOwner(owner)) return kConvertAbort;
  const int window = OpenDbbDialogWindow(owner, 520, 360, u"Conversion Failures - " + table, kConfirmBackground);
  if (window < 0) return kConvertAbort;
  DbbDialogLabel(window, 20, 15, 480, 40,
                 u"Warning: " + FormatIntU16(int64_t(issues.size())) +
                     u" row(s) cannot be converted to the new type.\nChoose how to resolve row conversion failures:");
  const int list = Ui::VirtualListGadget(Ui::Any, Ui::Place{window, -1, 20, 60, 480, 130},
                                         {u"Row ID", u"Offending Value", u"Reason"}, {80, 160, 220});
  Rows rows;
  for (const DbbConversionIssue& issue : issues) {
    // The label above counts all issues while the list stops at the limit: with 120 issues it says
    // 120 and shows the first 50.
    if (rows.size() >= size_t(kConversionListLimit)) break;
    rows.push_back({FormatIntU16(issue.row_id), issue.value, issue.message});
  }
  FillList(list, std::move(rows));
  // The options are placed relative to this set: rows at 0, 26 and 52, each 22 high, fill its
  // height of 74 exactly.
  const int set = DbbDialogOptionSet(window, 25, 205, 460, 74, kConfirmBackground);
  const int abort = DbbDialogOptionIn(window, set, 0, 0, 460, 22, u"Abort migration (no changes will be applied)");
  const int toNull = DbbDialogOptionIn(window, set, 0, 26, 460, 22, u"Set failing values to NULL");
  const int keepText = DbbDialogOptionIn(window, set, 0, 52, 460, 22, u"Keep failing values as TEXT");
  // Preselected, so Confirm without a choice changes nothing.
  Ui::SetGadgetState(abort, 1);
  const int confirm = Ui::ButtonGadget(Ui::Any, Ui::Place{window, -1, 380, 290, 120, 28}, u"Confirm");
  int result = kConvertAbort;
  RunConfirmation(window, owner, [&](int gadget) {
    if (gadget != confirm) return false;
    // The options are read only on Confirm. Abort needs no branch, as result already holds it.
    if (Ui::GetGadgetState(toNull)) result = kConvertNull;
    else if (Ui::GetGadgetState(keepText)) result = kConvertKeepText;
    return true;
  });
  return result;
}

}  // namespace Dbb
