// Keeping the related grids on the current record: every portal of the form and the related
// panel list only the rows whose foreign key holds the current record's key; and the routing of
// a portal canvas's events to its grid. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/forms/state/dbb_form.h"

namespace Dbb {

// The form's current record's value of the column (raw), "" when the record is outside the
// form source's rows (unsaved or missing) or the column index is below 0.
std::u16string DbbFormParentValue(DbbForm* form, int64_t column);

// The column of the form source a portal's rows refer to: `parent_key_column` in any letter
// case, else the primary key's.
int64_t DbbPortalParentColumn(DbbForm* form, const DbbFormPortal& portal);

// Filters the related source to foreign key = parent value (an empty value matches no row),
// puts the grid's cursor on the first row (or nowhere without rows) and repaints. The row count.
int64_t DbbFilterRelatedRows(DbbTableSource* source, DbbGridContext* grid, const std::u16string& foreignKeyColumn,
                             const std::u16string& parentValue);

// The portal index of the canvas that carries the gadget properties, -1 when it names none.
int64_t DBB_Form_PortalIndexByGadget(DbbForm* form, int gadget);
// The record of the active portal (DBB_Form_ActivePortal) when its index is valid, else null.
DbbFormPortal* DBB_Form_ActivePortalRecord(DbbForm* form);
// Makes the portal active and gives its grid the keyboard: 0 done, 1 bad index.
int DBB_Form_SelectPortal(DbbForm* form, int64_t index);
// Hands an event to the portal's grid (x, y -1: read from the canvas): 0 done, 1 bad index.
int DBB_Form_ForwardPortalEvent(DbbForm* form, int64_t index, int eventType, int x, int y);
// The event filter of a portal canvas: the form and index come from the canvas's properties,
// so a canvas whose index is past the (rebuilt) list is ignored. Never consumes the event.
bool DBB_PortalGridEvent(int gadget, int eventType);

}  // namespace Dbb
