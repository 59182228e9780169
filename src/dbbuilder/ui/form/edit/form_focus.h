// Where the keyboard is on a live form: the field events (lookup choices), Tab and Shift+Tab
// through the fields and the portals that allow editing (then the related grid), the current
// field, which portal holds the focus, and fitting the widgets to the window on resize.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/forms/state/dbb_form.h"

namespace Dbb {

// Gives the field's control the focus as its current field (focus_column, editing) and selects
// a text field's whole text.
void DbbFormFocusField(DbbForm* form, DbbFormField* field);

// A value chosen for a field's lookup: shown, read back and staged when it differs from the
// control's text. 1 when it changed the field.
int DbbFormApplyLookupChoice(DbbForm* form, DbbFormField* field, const std::u16string& chosen);

// The bound event handler of a field control or "..." button.
void DBB_Form_FieldEvent(DbbForm* form, int gadget, int eventType);

// backward 0: Tab (next field, then the editable portals, then around); 1: Shift+Tab.
int DBB_Form_MoveFocus(DbbForm* form, int backward);

// Focuses the field the user was last in (else the first in tab order). 1 without fields.
int DBB_Form_FocusCurrentField(DbbForm* form);

// The portal that holds (or last held) the focus, -1 none.
int64_t DBB_Form_ActivePortal(DbbForm* form);

// Lays the form out for its container's new size: anchored fields follow the width.
void DBB_Form_Resize(DbbForm* form, int width, int height);

}  // namespace Dbb
