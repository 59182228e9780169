// The toolbar row of a DB Builder window as the window needs it now: the table list, the table
// switch and the record counter, and the Edit menu's state. The views (grid, form, designer,
// list layout) join these steps when they land; until then a window shows its table through its
// table source alone.
#pragma once

#include <string>

#include "dbbuilder/forms/session/dbb_session.h"

namespace Dbb {

// Refills the table combo with the user tables in name order; keeps the current table selected,
// else selects and switches to the first one. Nothing without a database.
void FillDbbTableList(DbbSession* session);
// Retargets (or makes) the session's table source for that table.
void SwitchDbbTable(const std::u16string& table, DbbSession* session);
// "<position> of <rows>" from the table source, "0 of 0" without one.
void UpdateDbbCounter(DbbSession* session);
// The Edit items 1020 to 1027 follow the designer; without one they are disabled, and their
// shortcuts exist only while they are enabled, so Ctrl+Z reaches a text field.
void UpdateDbbEditMenu(DbbSession* session);

}  // namespace Dbb
