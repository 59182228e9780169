// Start-up wiring of the search tools into the shell: their engines and the results panel's
// window code, the panel's visibility, the cancel command's hold on their tasks and the filter
// command. Runs after the main window's own registration, whose control set-up it extends.
#pragma once

void WireSearchTools();
