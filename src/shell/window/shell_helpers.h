// Small shell operations other modules call: docking the status line at the bottom of the main
// window, and opening a file or activating the tab that already shows it. GUI thread only.
#pragma once

#include <string>

struct EditorSession;

struct StatusBarPlace {
  int x = 0, y = 0, width = 1, height = 24;
};
// The status line's place in a client area of the given size: full width, 24 pixels high at the
// bottom (y 0 when the window is lower than that). Sizes below 1 count as 1.
StatusBarPlace StatusBarPlaceFor(int clientWidth, int clientHeight);
// Moves the status line (control 25) there, only when its place differs. Non-positive sizes mean
// the main window's client size.
void DockStatusBar(int clientWidth, int clientHeight);

// 1 or the open's result: the tab already open on the path is activated, else the file opens
// (into the pristine only tab or a new one). Nothing for an empty path.
int OpenOrActivateFile(EditorSession* session, const std::string& path);
