// Start-up wiring of script runs: the Scripts menu, palette and Run Script commands, the abort
// of a running script, and the script output into the results panel.
#pragma once

void WireScriptRuns();
