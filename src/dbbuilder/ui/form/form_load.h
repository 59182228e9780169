// Loading a record into a form: every field control shows the row's value as the user would
// type it (a currency amount for its minor units, a real in full with the user's separator), by
// render type; then the dirty label, portals, Hide-When and the on-record-load trigger follow.
// Each field keeps the exact text put into its control (control_text). GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/forms/state/dbb_form.h"

namespace Dbb {

// 0 loaded; 1 nothing done (no form or source, row outside the rows).
int DBB_Form_LoadRecord(DbbForm* form, int64_t row);

// The current record loaded again, held within the rows (the count or the file changed them); a
// form in find mode keeps the find request it shows. 0 loaded; 1 nothing done.
int DBB_Form_ReloadWithinRows(DbbForm* form);
// The form's source finished a count: the record shown stays as it is while it is still the
// record at its position (what is being typed in it is kept, the count may end at any moment),
// and only its counter changes; otherwise ReloadWithinRows.
int DBB_Form_CountArrived(DbbForm* form);

// A script set the column's value: the control of the first field bound to it shows the value as
// given (it is what the control holds now). The field's index, -1 when none is bound.
int64_t DbbFormShowFieldValue(DbbForm* form, int64_t column, const std::u16string& value);

// Attaches the file to the attachment field of the current (saved) record and shows it: 1 done.
int DBB_Form_AttachFile(DbbForm* form, int64_t fieldIndex, const std::u16string& path);

// The field shows again what the store holds for the current record (attachment, status,
// thumbnail; the notice and any playback error are cleared): 1 done, 0 invalid form or index.
int DbbFormReloadAttachment(DbbForm* form, int64_t fieldIndex);

// The text a text or number control gets for the cell: what the user would type to store it.
std::u16string DbbFormControlText(DbbTableSource* source, int64_t row, int64_t column, bool numberKind);

}  // namespace Dbb
