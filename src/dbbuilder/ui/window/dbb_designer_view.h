// The window's side of the layout designer: the designer each window owns, kept on the window's
// database and table while it is shown, the layout stored when the user leaves it, and the Edit
// commands that act on it.
#pragma once

#include <cstdint>

namespace Dbb {

struct DbbSession;

// The designer in the session's designer container (no table yet: it follows the window's table
// when it is shown).
void OpenDbbDesigner(DbbSession* session);
// The save a drag scheduled (the window's designer save timer): stores a still dirty layout.
void SaveScheduledDbbDesignerLayout(DbbSession* session);
// Points the designer at the open database (settings read again) and the window's table.
void SyncDbbDesigner(DbbSession* session);
// Stores a changed layout; a failure is shown in a box and the model stays dirty for the next save.
void LeaveDbbDesigner(DbbSession* session);
// Stores a changed layout and lets go of the database (it is about to close).
void DetachDbbDesigner(DbbSession* session);
void FreeDbbDesigner(DbbSession* session);
// Edit > Undo ... Ungroup (1020 to 1027) on the designer while it is shown; false otherwise.
bool RunDbbDesignerCommand(DbbSession* session, int command);
// The Edit items' states while the designer is shown.
bool DbbDesignerCommandEnabled(const DbbSession* session, int command);

}  // namespace Dbb
