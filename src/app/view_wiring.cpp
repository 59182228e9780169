// The shell's view services; see view_wiring.h.
#include "app/view_wiring.h"

#include "selfcheck/check_results.h"
#include "shell/command_services.h"
#include "shell/command_states.h"
#include "shell/panel_visibility.h"
#include "shell/session_registry.h"
#include "shell/ui_hooks.h"
#include "shell/window_title.h"
#include "view/display_rows.h"
#include "view/split_panes.h"
#include "view/view_slots.h"
#include "view/viewport_cache.h"
#include "view/word_motion.h"
#include "view/word_wrap.h"

void WireViewIntoShell() {
  CommandServiceSlots& services = G_CommandServices;
  services.setWordWrapMode = [](EditorSession* session, int mode) { SetWordWrapMode(session, mode); };
  // The menu commands say what they did in the status bar.
  services.toggleSplitView = [](EditorSession* session, int mode) { ToggleSplitView(session, mode, 1); };
  services.invalidateViewportCache = [](EditorSession* session) { InvalidateViewportCache(session); };
  services.resetDisplayRowCaches = [](EditorSession* session) { ResetDisplayRowCaches(session); };
  // What the view asks of the shell.
  ViewShellSlots& shell = G_ViewShellSlots;
  shell.updateModeMenuChecks = [] { UpdateModeMenuChecks(CurrentSession()); };
  shell.updateMainWindowTitle = [](EditorSession* session) { UpdateMainWindowTitle(session); };
  shell.updateCommandStates = [] { UpdateCommandStates(CurrentSession()); };
  shell.updateStatusBar = [] { UpdateStatusBar(); };
  shell.requestStatusRefresh = [] { RequestStatusRefresh(); };
  G_FindPrevWordStart = [](std::u16string_view line, int64_t position) { return FindPrevWordStart(line, position); };
}
