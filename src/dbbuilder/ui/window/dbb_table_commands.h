// The Table and File menu's table dialogs of a DB Builder window: Field Options (1008), Import
// Records (1009) and Edit Schema (1033), with the reload of the windows after them.
// GUI thread only.
#pragma once

#include "dbbuilder/forms/session/dbb_session.h"

namespace Dbb {

// The options of the grid's current column (0 without one); the source reloads after a save.
int OpenDbbFieldOptions(DbbSession* session);
// An import into the window's table; every window on that table shows the new rows.
int OpenDbbImportWizard(DbbSession* session);
// The schema of the window's table; afterwards every window's table list is filled again, the
// changed tables reload, and the window says which tables changed ("Schema Updated").
int OpenDbbEditSchema(DbbSession* session);

}  // namespace Dbb
