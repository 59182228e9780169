// What a DB Builder window does with its list-layout view: reading the table's list layout when
// a table is shown, deciding whether the form view shows the list or the form, and repainting
// the canvas with whichever of the grid and the list it shows. GUI thread only.
#pragma once

#include "dbbuilder/forms/session/dbb_session.h"

namespace Dbb {

// True in the form view while the list view holds a layout: the canvas shows the list.
bool DbbListShown(const DbbSession* session);
// The list view on the session's source; the table's layout read into it when its newest layout
// is a list, else the view left without one (so the form view shows the form).
void LoadDbbListLayout(DbbSession* session);
// Puts the list on the canvas (the form's container hidden) at the grid's current record.
void ShowDbbList(DbbSession* session);
// The canvas repainted by its owner: the list while it is shown, else the grid.
void RepaintDbbCanvas(DbbSession* session);

}  // namespace Dbb
