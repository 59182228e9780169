// The SQL runner's slots; see sql_tools_wiring.h.
#include "app/sql/sql_tools_wiring.h"

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "sql/run/sql_run.h"
#include "shell/startup/session_registry.h"

void WireSqlTools() {
  G_SqlRunSlots.windowExists = [] {
    // Each hook is tested for being filled before it is called. The answer is yes only when main
    // window and editor canvas both exist; an unfilled hook counts as no.
    const auto& window = Document_Core::G_DocumentHooks.mainWindowExists;
    const auto& canvas = G_SessionHooks.editorCanvasExists;
    return window && window() && canvas && canvas();
  };
  G_SqlRunSlots.activateResultTab = [](EditorSession* s) { SessionManager::ActivateSession(G_ActiveTab, s); };
}
