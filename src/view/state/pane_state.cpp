// The panes' two questions, answered from the tab's pane state.
#include "view/state/pane_state.h"

#include <algorithm>

#include "view/state/view_metrics.h"

// Reads the split state and turns the active pane's pixel width into whole character cells.
int IsSplitViewActive(EditorSession* s) { return (s && PaneStateOf(s).splitMode != 0) ? 1 : 0; }

int64_t GetSessionTextColumns(EditorSession* s) {
  if (!s) return 1;
  const int64_t charWidth = std::max<int64_t>(1, G_CharWidth);
  const int64_t pane = IsSplitViewActive(s) ? PaneStateOf(s).activePane : 0;
  int64_t width = G_SessionHooks.textAreaWidthPx ? G_SessionHooks.textAreaWidthPx(s, pane) : 0;
  // Without the hook the width is 0 and becomes one cell; 805 pixels at 8 each give 100 columns.
  width = std::max(width, charWidth);
  return std::max<int64_t>(1, width / charWidth);
}
