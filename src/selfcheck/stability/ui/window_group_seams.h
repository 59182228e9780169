// Where the window groups reach the program's layout and message helper. Tests plant faults here
// (a layout that leaves a control out of place, a helper that swaps width and height) to show
// that the checks catch them with their own texts; empty members mean the program's own code.
#pragma once

#include <cstdint>
#include <functional>

struct EditorSession;

struct WindowGroupSeams {
  // Runs after the program's layout of the main window, each time a group lays it out.
  std::function<void(EditorSession*)> afterLayout;
  // Stands in for the group's call of HandleWindowSizeAndScroll (same window as main window, the
  // two bars as panes 0 and 1, the recording probes as its procedures).
  std::function<int64_t(int window, int message, int64_t first, int64_t second, int primary, int secondary)> handler;
};
inline WindowGroupSeams G_WindowGroupSeamsForTest;
