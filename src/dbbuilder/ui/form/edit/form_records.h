// Record-level operations of a live form besides loading and committing: reverting the record,
// deleting it (after its on-delete trigger and the user's confirmation), reverting a portal or
// related-grid row, and the form triggers' calling rule with its nesting limit. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/forms/state/dbb_form.h"

namespace Dbb {

// Drops the current record's staged edits and loads it again (a never-saved record goes, the
// new last record shows). 1 without a form or source, else 0.
int DBB_Form_RevertRecord(DbbForm* form);

// Deletes the current record; confirm 1 asks first. A new record is only discarded. A refused
// DELETE keeps the record and its edits and says why. 1 when a record went.
int DBB_DeleteRecord(DbbForm* form, int confirm);

// Closes the open cell editor of the portal (null: the focused one, else the related grid)
// without staging, or else discards its current row's edits. 1 without source or grid, else 0.
int DBB_Form_RevertPortalRow(DbbForm* form, DbbFormPortal* portal);

// Runs a form trigger through the script runner: 1 go on, 0 cancel. A blank script is 1 without
// running; at ten nested triggers the next one is 0 without running.
int DBB_Form_RunTrigger(DbbForm* form, const std::u16string& name, const std::u16string& script, int64_t arg);

}  // namespace Dbb
