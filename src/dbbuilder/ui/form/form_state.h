// State helpers of a live form: putting back the field being edited, the dirty flag and its
// label, the style fonts of conditional formats, where the keyboard focus is (fields or the
// related area), the capture of a find request from the controls, and small readers.
// Every call accepts a null form. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/forms/state/dbb_form.h"

namespace Dbb {

// The field being edited (or of the focus column) gets its current value back; then the dirty
// label is recomputed.
void DBB_Form_RevertField(DbbForm* form);
// dirty = DbbFormHasUnsavedEdits (form_readback.h); shows or hides the label.
int DBB_Form_UpdateDirtyState(DbbForm* form);
// "Segoe UI" 9 bold and/or italic, loaded on first use; -1 when neither flag is set.
int DBB_Form_StyleFont(DbbForm* form, int bold, int italic);
int DBB_Form_FocusInRelated(DbbForm* form);
int DBB_Form_TogglePane(DbbForm* form);
void DBB_Form_HandleRelatedGridEvent(DbbForm* form, int eventType, int64_t a, int64_t b);
int DBB_Form_CaptureFindRequest(DbbForm* form);
std::u16string DBB_Form_LayoutKind(DbbForm* form);
int64_t DBB_Form_FocusColumn(DbbForm* form);
int64_t DBB_Form_FindRequestIndex(DbbForm* form);

// The first valid field bound to the column, null when none.
DbbFormField* DbbFormFieldOfColumn(DbbForm* form, int64_t column);
// The number a text starts with, as C reads one ("2x" is 2, "abc" 0).
double DbbLeadingNumber(const std::u16string& text);
// The item position whose stored value in option_values is the value; -1 none.
int64_t DbbFormOptionIndexOf(const DbbFormField& field, const std::u16string& value);
// Focuses the control of the first field bound to the column: 1 focused, 0 it has no control, -1
// no field is bound to it.
int DbbFormFocusFieldOfColumn(DbbForm* form, int64_t column);

}  // namespace Dbb
