// The main window's slots; see main_window_wiring.h.
#include "shell/wiring/main_window_wiring.h"

#include "core/document/document_hooks.h"
#include "core/document/io/document_snapshot.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/settings_record.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/batch/batch_convert_window.h"
#include "shell/assistant/ai_sql_client.h"
#include "shell/palette/command_palette.h"
#include "shell/window/control_numbers.h"
#include "shell/startup/editor_startup.h"
#include "shell/favorites/favorites_bar.h"
#include "shell/startup/main_loop.h"
#include "shell/window/main_window.h"
#include "shell/assistant/nl_sql_popup.h"
#include "shell/settings/preferences_window.h"
#include "shell/settings/settings_apply.h"
#include "shell/canvas/welcome_page.h"
#include "shell/bars/toolbar_icon_sets.h"
#include "shell/help/update_check.h"
#include "tabular/tabular_slots.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"

// Installs the main window's functions in the slots through which other modules call them. The
// welcome page, the favorites bar and the two assistant parts register themselves; the rest is
// assigned here directly. Assigning a slot runs nothing: the SQL bar, for one, is created only
// when its slot is called. The lambdas capture nothing and look up settings, windows and controls
// at each call, so they can be installed before the window exists.
void RegisterMainWindowSlots() {
  RegisterWelcomePage();
  RegisterFavoritesBar();
  G_EditorWindowSlots.createSqlBar = CreateSqlBar;
  G_EndProgramSlot = EndProgramWithCode;

  RegisterAiSqlClient();
  RegisterNlSqlPopup();

  // The setting is read at each call, so a later change to it counts without registering again.
  Document_Core::G_DocumentHooks.defaultMarkdownMode = [] { return G_DefaultMarkdownMode; };
  // The preview's web view is made on first use; until then there is none.
  G_SessionHooks.previewGadgetNumber = [] {
    // The preview's number is the editor canvas's plus 2. The context is tested before the gadget,
    // and 0 stands for "no preview".
    return int64_t(Ui::HasGuiContext() && Ui::IsGadget(Gadget_EditorCanvas + 2) ? Gadget_EditorCanvas + 2 : 0);
  };
  G_TableStateHooks.freeGadget = [](int64_t gadget) {
    // Table state can be released in a run without windows; there is then no control to free and
    // the call does nothing.
    if (Ui::HasGuiContext()) Ui::FreeGadget(int(gadget));
  };
  G_ViewShellSlots.layoutMainWindow = [](EditorSession* session) { LayoutMainWindow(session); };
  // Answers 1 only when the context, the main window and the canvas are all there, tested in that
  // order.
  G_HasMainEditorCanvasSlot = [] {
    return Ui::HasGuiContext() && Ui::IsWindow(kMainWindow) && Ui::IsGadget(Gadget_EditorCanvas) ? 1 : 0;
  };
}
