// Hands the main window, the Preferences dialog and the applied settings to the modules that
// reach them through slots (start-up, the command services, the main loop, the core's hooks).
// Run once at start-up.
#pragma once

void RegisterMainWindowSlots();
