// The macro, script and recipe commands that open a window: Edit Macro Steps, the macro's repeat
// count and hotkey, the last macro as a script, Run Script, the scripts folder, a script's
// hotkey, the plugins folder on the desktop, and the recipes' manager, run and new dialogs. RegisterScriptingWindowCommands
// registers them with the command table, once at start-up.
#pragma once

void RegisterScriptingWindowCommands();
