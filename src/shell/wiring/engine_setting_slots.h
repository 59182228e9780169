// The settings the engines ask through slots (the analytical engine's library), apart from the
// windows' settings: the command-line program fills them without the rest of the shell.
#pragma once

void RegisterEngineSettingSlots();
