// The shell's hook registrations; see shell_hooks.h.
#include "shell/shell_hooks.h"

#include "core/document/document_hooks.h"
#include "shell/command_states.h"
#include "shell/recent_files_menu.h"
#include "shell/session_registry.h"
#include "shell/tab_close.h"
#include "shell/welcome_links.h"

// Connects the shell to the hook tables through four registration functions and two slots filled
// directly. The newSession lambda looks up the active tab context at each call, not once at
// registration.
void RegisterShellHooks() {
  RegisterEditorSessionHooks();
  RegisterCommandStateHooks();
  RegisterRecentFilesMenuHooks();
  RegisterWelcomeLinkHooks();
  Document_Core::G_DocumentHooks.closeActiveTab = CloseEditorTab;
  Document_Core::G_DocumentHooks.newSession = [] { return SessionManager::NewSession(GetActiveTabContext()); };
}
