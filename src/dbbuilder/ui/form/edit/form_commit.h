// The commit of a form's record: pending field edits read back, the fields' on-validate rules,
// the on-save trigger, then the record's and every portal's staged rows written in one BEGIN
// IMMEDIATE transaction paired with the globals' transaction, and the record reloaded. Nothing
// staged is a no-op without a transaction. GUI thread only.
#pragma once

#include <string>

#include "dbbuilder/forms/state/dbb_form.h"

namespace Dbb {

// 1 committed or nothing to commit; 0 refused, cancelled or failed, the reason in *errorOut
// (when given). showMessages 1 lets the failure show its box.
int DBB_Form_CommitRecord(DbbForm* form, std::u16string* errorOut, int showMessages);

// 1 when a portal's source holds a staged row.
int DBB_Form_PortalsDirty(DbbForm* form);

}  // namespace Dbb
