// The highlight and alert rules' registration: painting asks the active set per row, the main
// window adds the tray icon, the main loop flushes waiting alerts and names rules painting turned
// off, and command 571 opens the rules dialog.
#pragma once

void WireHighlightRules();
