// The text tools' slots; see text_tools_wiring.h.
#include "app/text_tools_wiring.h"

#include "core/document/document_hooks.h"
#include "search/editor/lines/column_block.h"
#include "search/editor/lines/line_operations.h"
#include "search/ui/goto_line_dialog.h"
#include "search/ui/value_inspector_window.h"
#include "shell/commands/command_services.h"
#include "shell/startup/main_loop.h"
#include "view/editing/caret_editing.h"
#include "view/carets/selections.h"
#include "view/open/session_utilities.h"
#include "view/wiring/view_slots.h"

// Mostly thin adapters: each lambda gives a tool the exact signature its slot asks for.
void WireTextTools() {
  CommandServiceSlots& c = G_CommandServices;
  c.showSmartValueInspector = [](EditorSession* s) { ShowSmartValueInspector(s); };
  // Events that the inspector's window does not take itself go to the main loop, so the rest of
  // the shell keeps getting its input while the inspector is open.
  G_InspectorWindowSlots.routeOtherEvent = [](const Ui::UiEvent& e) { RouteMainLoopEvent(e); };
  ViewSearchSlots& v = G_ViewSearchSlots;
  v.putRectSelectionOnClipboard = [](EditorSession* s) { return PutTextOnClipboard(s); };
  v.pasteColumnBlock = [](EditorSession* s, const std::u16string& text) { return PasteColumnBlock(s, text); };
  v.dedentSelection = [](EditorSession* s) { DedentSelection(s); };
  // The hook carries only a session, so the second argument is fixed at 0 here.
  Document_Core::G_DocumentHooks.trimTrailingWhitespace = [](EditorSession* s) { TrimTrailingWhitespace(s, 0); };
}
