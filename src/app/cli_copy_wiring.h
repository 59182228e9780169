// Start-up wiring of the command line's copy helpers: copy-as-command-line in the menus, the find
// bar and the join wizard, and the record of the last export.
#pragma once

void WireCliCopy();
