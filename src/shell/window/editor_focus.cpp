// The editor's focus; see editor_focus.h.
#include "shell/window/editor_focus.h"

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "shell/window/control_numbers.h"

// Chooses between two focus targets: the cell editor wins only if edit mode is active, its ID is
// above zero and the gadget exists; a null session falls through to the canvas.
void FocusEditorView(EditorSession* s) {
  if (!Ui::HasGuiContext() || !Ui::IsGadget(Gadget_EditorCanvas)) return;
  if (s && TableModeOf(s).CsvEditModeActive && TableModeOf(s).CsvEditGadgetID > 0 && Ui::IsGadget(int(TableModeOf(s).CsvEditGadgetID))) {
    Ui::SetActiveGadget(int(TableModeOf(s).CsvEditGadgetID));
    return;
  }
  Ui::SetActiveGadget(Gadget_EditorCanvas);
}
