// The controls of a form layout's widgets that bind no column: buttons, static texts, lines and
// boxes, the tab control, placeholders for unbound fields and unknown types, and portals (a grid
// of the related table on a canvas, or the broken-portal notice when its relationship is gone).
// GUI thread only.
#pragma once

#include <cstdint>

#include "dbbuilder/forms/state/dbb_form.h"
#include "dbbuilder/ui/form/layout/layout_widget.h"

struct sqlite3;

namespace Dbb {

// The widget's control in the form's body (-1 when none was made). A "button" gets the form and
// its action as click handler; an unbound "field" is logged.
int DbbFormMakeStaticControl(DbbForm* form, const DbbLayoutWidget& widget);

// Appends the widget's DbbFormPortal and makes its canvas and grid. Until the portal is filtered
// by its parent record it shows no related rows.
void DbbFormMakePortal(DbbForm* form, const DbbLayoutWidget& widget, sqlite3* db);

// Frees the portals of an earlier build (grids, sources, canvases); portal_count becomes 0.
void DbbFormReleasePortals(DbbForm* form);

}  // namespace Dbb
