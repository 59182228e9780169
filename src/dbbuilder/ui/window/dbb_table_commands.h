// The Table and File menu's table dialogs of a DB Builder window: Field Options (1008), Import
// Records (1009), Edit Schema (1033) and the Relationship Graph (1034), with the reload of the
// windows after them.
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "dbbuilder/forms/session/dbb_session.h"

namespace Dbb {

// The options of the grid's current column (0 without one); the source reloads after a save.
int OpenDbbFieldOptions(DbbSession* session);
// An import into the window's table; every window on that table shows the new rows.
int OpenDbbImportWizard(DbbSession* session);
// The schema of the window's table; afterwards every window's table list is filled again, the
// changed tables reload, and the window says which tables changed ("Schema Updated").
int OpenDbbEditSchema(DbbSession* session);
// The relationship graph of the open database; each foreign key it adds or drops reloads the
// windows as a schema change does.
int OpenDbbRelationshipGraph(DbbSession* session);
// After a schema change: every window's table list filled again, the windows on a touched table
// (or on table, renamed: before holds the names before the change) reloaded.
void ReloadDbbWindowsAfterSchemaChange(const std::u16string& table, const std::vector<std::u16string>& before,
                                       const std::vector<std::u16string>& touched);

}  // namespace Dbb
