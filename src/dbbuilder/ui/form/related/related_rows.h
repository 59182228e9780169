// New, copied, deleted and committed rows of a form's related grids (a portal, or the related panel when
// no portal is given). New rows take the table source's new-record values (auto-enter, presets,
// made-up values for required columns) with the foreign key preset to the parent's key and are
// written by its commit, so the grid's and the form's new rows follow one set of rules inside one
// transaction. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/forms/state/dbb_form.h"

namespace Dbb {

// Inserts a row of the source whose column holds the value and puts the grid on it: the new
// rowid, or 0 when nothing was inserted (interactive: the failure was shown, in "DB Builder -
// Record Error" unless the source showed its own box). valueType is the preset's type (3 text).
int64_t DBB_Form_InsertRecordWithAutoEnter(DbbTableSource* source, DbbGridContext* grid, const std::u16string& column,
                                           const std::u16string& value, int valueType, int interactive,
                                           int64_t window);

// The portal an add or duplicate without a named portal acts on: the active one, else the one
// at active_portal, else the first; null without portals.
DbbFormPortal* DbbFormTargetPortal(DbbForm* form);
// The table source of the form's related rows: the target portal's, else the related panel's
// (a form without portals); null when it has neither.
DbbTableSource* DbbFormRelatedSource(DbbForm* form);

// Adds a child row of the current record to the portal (null: the target portal, or the
// related panel when the form has no portals). Non-zero when a row was added.
int64_t DBB_AddRelatedRecord(DbbForm* form, DbbFormPortal* portal, int interactive);
// Copies the related grid's current row with fresh auto-enter values and a new key: 1 done.
int DBB_DuplicateRelatedRow(DbbForm* form, DbbFormPortal* portal);
// Deletes the selected row of the portal (null: the target portal, or the related panel when the
// form has no portals). With confirm and a visible window the user is asked first. A refusal
// by the database leaves the row and says why. 1 when a row was deleted.
int DBB_DeleteRelatedRecord(DbbForm* form, DbbFormPortal* portal, int confirm);
// Commits the staged edits of the related grid's current row: 1 when nothing failed.
int DBB_CommitRelatedEdits(DbbForm* form, DbbFormPortal* portal);

}  // namespace Dbb
