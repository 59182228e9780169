// Find mode on a live form: the controls hold criteria instead of values, one set per find
// request (requests are OR-ed, the criteria of one request AND-ed). Entering blanks the
// controls; performing the find applies the requests to the table source's found set and shows
// its first record; leaving discards the requests. GUI thread only.
#pragma once

#include "dbbuilder/forms/state/dbb_form.h"

namespace Dbb {

int DBB_Form_IsFindMode(DbbForm* form);
// Check boxes unchecked, choices without selection, text fields empty in grey italic. 0.
int DBB_Form_ClearWidgets(DbbForm* form);
// Every field control back to the normal text colour and font. 0.
int DBB_Form_ResetFieldColours(DbbForm* form);
// 1 (0 without a form); already in find mode keeps the requests.
int DBB_Form_EnterFindMode(DbbForm* form, int fromList);
// 1 when not in find mode (nothing done), else 0; reload 1 shows the current record again.
int DBB_Form_LeaveFindMode(DbbForm* form, int reload);
// 1 when a find was applied; empty criteria leave find mode on the same record (0). While the
// found set's count runs on its worker (a count window is set), the controls are left empty and
// row 0 loads when the count's event reaches the window.
int DBB_Form_PerformFind(DbbForm* form);
// Enter (perform 1) or Esc (perform 0) in find mode: through the form's `find_end_handler` when
// one is set (the window, which returns to its list), else performed or left here. 0 outside
// find mode.
int DBB_Form_EndFind(DbbForm* form, int perform);
// In find mode: keeps the controls' criteria in the current request, appends an empty request
// that becomes the current one, empties the controls and focuses the first field. 1 when added,
// 0 outside find mode (nothing changes).
int DBB_Form_NewFindRequest(DbbForm* form);
// The number of find requests; 0 without a form.
int64_t DBB_Form_FindRequestCount(DbbForm* form);

}  // namespace Dbb
