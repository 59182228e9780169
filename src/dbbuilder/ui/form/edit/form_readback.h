// Reading a form field's control back into the text a record stores, staging it in the form's
// table source, and the field's on-validate rule. A field is staged only when its read-back
// differs from what the load put into the control, so visiting fields stages nothing. In find
// mode the controls hold criteria: they are captured into the current request instead.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/forms/state/dbb_form.h"

namespace Dbb {

struct ExprContext;

// The control's value as the record stores it, by render type: "" for no date, "yyyy-mm-dd
// hh:ii:ss" for a date and time, a check set's stored values joined with ",", a parent key for a
// foreign-key combo ("" for typed text matching none), "" while the serial preview shows.
std::u16string DbbFormReadBack(const DbbFormField& field);

// Remembers, for every field, what the control reads back right after a load.
void DbbFormNoteLoadedReadBack(DbbForm* form);

// The field's on-validate rule against the context: 1 passes (no rule, it cannot be evaluated
// — then one warning is logged — or its result passes), 0 fails with *message the rule's own
// text, else the field's message, else "Validation failed for field '<label>'.".
int DbbFormCheckRule(const DbbFormField& field, const ExprContext* context, std::u16string* message);

// Reads back, stages and checks the field bound to the column; 1 valid.
int DBB_Form_CollectAndValidate(DbbForm* form, int64_t column);
// The one test of unsaved work on a form, for its "* Uncommitted Edits" label and for every close:
// staged edits of the current row, or a field whose control holds what the record does not
// (typed and not read back yet, or read back and refused). Focus or a click alone is no edit.
bool DbbFormFieldHasUnstagedEdit(const DbbFormField& field);
bool DbbFormHasUnsavedEdits(const DbbForm* form);
// Reads back every field holding an unstaged edit, as leaving it would; the first field the
// source refused (still holding its text), or null.
DbbFormField* DbbFormStageTypedFields(DbbForm* form);

}  // namespace Dbb
