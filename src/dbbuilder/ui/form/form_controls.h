// The form's field controls: their gadget event filter (focus, typing and the keys a field
// handles itself), tying controls and the form's containers to the form, and the teardown of a
// form's widgets.
//
// A tied control carries the gadget properties "DBB_Form" and "DBB_FieldCol" (canvases and the
// "..." button also "DBB_FieldIndex") and one filter, installed once ("DBB_OldProc" marks it).
// In the filter, focus-in starts an edit of the field and runs its on-enter trigger; focus-out
// reads it back, runs on-exit and shows the serial preview of an empty serial field; typing (a
// text change, a click on a check box) marks the field edited and refreshes the dirty label; Tab
// moves the focus, Enter advances (Ctrl+Enter commits), Esc puts back the field being edited or
// else the whole record. GUI thread only.
#pragma once

#include <cstdint>

#include "dbbuilder/forms/state/dbb_form.h"
#include "platform/ui/input/ui_events.h"

namespace Dbb {

// The filter body; true when the event was handled (kept from the control).
bool DBB_FieldControlProc(int gadget, const Ui::UiEvent& event);

// Ties a field control (and the "..." button) to the form: properties and, once, the filter.
void DbbFormTieControl(DbbForm* form, int gadget, int64_t column, int64_t fieldIndex, bool canvas);
void DbbFormTieLookupButton(DbbForm* form, int gadget, int64_t column, int64_t fieldIndex);
// The form's container and body: "DBB_Form" and, once, the container filter.
void DbbFormTieContainer(DbbForm* form, int gadget);

// Removes the filters and properties and frees every widget the form made; the form record
// stays (its fields array is reused by the next build). Returns 0.
int DBB_Form_Clear(DbbForm* form);

}  // namespace Dbb
