// The shell's hook registrations; see shell_hooks.h.
#include "shell/wiring/shell_hooks.h"

#include "core/document/io/disk_space.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/search_result_open.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/window/control_numbers.h"
#include "shell/bars/status_messages.h"
#include "shell/wiring/ui_hooks.h"
#include "shell/startup/ui_stall_stats.h"
#include "shell/window/window_title.h"
#include "shell/commands/command_states.h"
#include "shell/commands/recent_files_menu.h"
#include "shell/startup/session_registry.h"
#include "shell/commands/tab_close.h"
#include "shell/canvas/welcome_links.h"

// Connects the core's hooks to the shell at start-up. Four groups of hooks register themselves
// first; then the document, session, search result and background hooks are filled one by one.
// Most of the lambdas are thin adapters that fit a hook's signature to a shell function, adding a
// fixed duration, the current session or a changed argument order. They look up the session, tab
// context and controls when called, so the hooks hold no pointer that could go stale when tabs
// change.
void RegisterShellHooks() {
  RegisterEditorSessionHooks();
  RegisterCommandStateHooks();
  RegisterRecentFilesMenuHooks();
  RegisterWelcomeLinkHooks();
  Document_Core::G_DocumentHooks.closeActiveTab = CloseEditorTab;
  // The active tab context is fetched at each call, so the new session goes to the context that is
  // active then and not to the one at start-up.
  Document_Core::G_DocumentHooks.newSession = [] { return SessionManager::NewSession(GetActiveTabContext()); };

  // The window's title and status line; each answers nothing until the window is up.
  auto& d = Document_Core::G_DocumentHooks;
  // This hook has no duration of its own, so its messages get 2500 milliseconds; the timed hooks
  // below pass on the caller's time.
  d.setStatusText = [](const std::u16string& text) { ShowStatusMessage(text, 2500); };
  d.mainWindowExists = [] { return Ui::HasGuiContext() && Ui::IsWindow(kMainWindow) ? 1 : 0; };
  // The hook takes no session; the title is made for whichever one is current at the moment of the
  // call.
  d.updateMainWindowTitle = [] { UpdateMainWindowTitle(CurrentSession()); };
  d.refreshStatusBar = [] { UpdateStatusBar(); };
  Document_Core::G_ShowTimedStatusText = [](const std::u16string& text, int64_t ms) { ShowStatusMessage(text, ms); };
  Document_Core::G_SearchResultHooks.showTimedStatus = [](const std::u16string& text, int64_t ms) {
    ShowStatusMessage(text, ms);
  };
  // The hook gives the tab context first and the session second, while SetActiveSession takes them
  // the other way round.
  G_SessionHooks.setActiveSession = [](TabContext* tab, EditorSession* session) { SetActiveSession(session, tab); };
  G_SessionHooks.updateWindowTitle = [] { UpdateMainWindowTitle(CurrentSession()); };
  // The GUI context is tested first in these two, so both can be asked in a run without windows
  // and answer false.
  G_SessionHooks.editorCanvasExists = [] { return Ui::HasGuiContext() && Ui::IsGadget(Gadget_EditorCanvas); };
  G_SessionHooks.statusLineExists = [] { return Ui::HasGuiContext() && Ui::IsGadget(Gadget_StatusBar); };
  G_BackgroundStepSlots.updateStallStatistics = UpdateUiStallStats;
}
