// Hands the settings file, the hotkeys and the engine library setting to the modules that reach
// them through slots (start-up, the command services, the analytical engine's loader). Run once
// at start-up.
#pragma once

void RegisterSettingsSlots();
