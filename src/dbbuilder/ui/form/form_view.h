// The form view of a DB Builder window: the form record's creation and end, the (re)build of the
// view for a table (navigation bar, body, widgets from the stored form layout or the default
// form) and the bar's buttons.
//
// Navigation bar, in the form's container (pixels):
//   "Record n of m" 16,11 160x20 | "* Uncommitted Edits" 180,11 (hidden while clean) |
//   "< Prev" 350,8 | "Next >" 415,8 | "Save" 485,8 | "Revert" 555,8 | body 0,45 below them.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/forms/state/dbb_form.h"

namespace Dbb {

// A new form in the container; with a source the view is built at once. Null when it cannot be
// allocated.
DbbForm* DBB_Form_New(int container, int64_t window, DbbTableSource* source);
// Tears the view down and frees the form.
void DBB_Form_Destroy(DbbForm* form);
// Rebuilds the view for the source; null (no table, a closed database) leaves it empty.
void DBB_FormWindow(DbbForm* form, DbbTableSource* source);
// The same with the form layout given (a script's goToLayout): 1 when the layout built the form,
// 0 when the text is not a form layout and the default form shows instead.
int DBB_FormWindowWithLayout(DbbForm* form, DbbTableSource* source, const std::u16string& layoutJson);

// A gadget of the navigation bar was used: Prev and Next commit staged edits first and then
// show the neighbour record, Save commits, Revert puts the record back. False when the gadget is
// not one of the bar's buttons.
bool DBB_Form_HandleBarEvent(DbbForm* form, int gadget, int eventType);

}  // namespace Dbb
