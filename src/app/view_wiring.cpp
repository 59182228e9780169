// The shell's view services; see view_wiring.h.
#include "app/view_wiring.h"

#include "shell/command_services.h"
#include "view/display_rows.h"
#include "view/split_panes.h"
#include "view/viewport_cache.h"
#include "view/word_wrap.h"

void WireViewIntoShell() {
  CommandServiceSlots& services = G_CommandServices;
  services.setWordWrapMode = [](EditorSession* session, int mode) { SetWordWrapMode(session, mode); };
  // The menu commands say what they did in the status bar.
  services.toggleSplitView = [](EditorSession* session, int mode) { ToggleSplitView(session, mode, 1); };
  services.invalidateViewportCache = [](EditorSession* session) { InvalidateViewportCache(session); };
  services.resetDisplayRowCaches = [](EditorSession* session) { ResetDisplayRowCaches(session); };
}
