// The file manager's event dispatcher: window 70's size, close, shortcuts, gadgets and timers,
// the panels' type-ahead, the function-key bar's clicks and the column-resize event. Commands
// that later work brings (copy, move, delete, FTP, Find Files, ...) say so in the status line.
// GUI thread only.
#pragma once

#include <vector>

#include "platform/ui/input/ui_events.h"

struct FmShortcut {
  int key;  // a full key code (ui_keys.h)
  int id;   // the menu event it arrives as
};
const std::vector<FmShortcut>& FmShortcutTable();

// Handles one event; 1 when the mode must quit.
int FileManagerLoop(int kind, const Ui::UiEvent& event);
// The type-ahead search of a panel over its visible rows.
void RunTypeAhead(int p);
// Commands typed while the active panel lists a folder wait for its rows; the window closing
// drops them.
void ForgetHeldFmCommands();
