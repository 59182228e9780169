// Edit shortcuts in input fields; see edit_shortcut_routing.h.
#include "shell/commands/edit_shortcut_routing.h"

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "shell/commands/command_services.h"
#include "shell/window/control_numbers.h"
#include "shell/bars/find_bar_sync.h"
#include "shell/startup/session_registry.h"

namespace {

// The input field that should take an edit shortcut, -1 when the document should.
int EditTarget(int focused) {
  if (focused < 0) return -1;
  // Besides the SQL field itself, any gadget placed directly in its bar keeps the shortcut.
  if (focused == Gadget_SqlField || Ui::GadgetParent(focused) == Gadget_SqlBar) return focused;
  const FindBarGadgets& f = G_FindBarGadgets;
  if (focused == f.findField || (f.replaceField >= 0 && focused == f.replaceField)) return focused;
  if (focused == Gadget_PaletteInput) return focused;
  // The cell editor's number counts only while cell editing is on and the number is above 0, so a
  // leftover number cannot claim the focus.
  if (EditorSession* s = CurrentSession())
    if (TableModeOf(s).CsvEditModeActive && TableModeOf(s).CsvEditGadgetID > 0 && focused == int(TableModeOf(s).CsvEditGadgetID))
      return focused;
  // Any other text field (the results filter, a dialog's box) edits its own text too.
  const int kind = Ui::GadgetKindOf(focused);
  if (kind == Ui::Gadget_String || kind == Ui::Gadget_Editor) return focused;
  return -1;
}

}  // namespace

std::u16string FlattenToOneLine(const std::u16string& text) {
  std::u16string out;
  // A break is only remembered here and written as a blank once another character follows. So a
  // run of breaks gives one blank and those at either end vanish: "a\r\n\r\nb\n" becomes "a b".
  bool pendingBreak = false;
  for (char16_t c : text) {
    if (c == u'\r' || c == u'\n') {
      pendingBreak = true;
      continue;
    }
    if (pendingBreak && !out.empty()) out.push_back(u' ');
    pendingBreak = false;
    out.push_back(c);
  }
  return out;
}

int FocusedFieldTakesEditShortcut(int commandId) {
  // Commands outside 23..28 leave before the focus is looked at, and without a GUI context there
  // is no focus to ask for.
  if (commandId < Cmd_Undo || commandId > Cmd_SelectAll || !Ui::HasGuiContext()) return 0;
  return EditTarget(Ui::GetActiveGadget()) >= 0 ? 1 : 0;
}

int RouteEditShortcutToFocusedField(int commandId) {
  if (!FocusedFieldTakesEditShortcut(commandId)) return 0;
  const int target = EditTarget(Ui::GetActiveGadget());
  const bool sqlField = target == Gadget_SqlField;
  if (sqlField && commandId == Cmd_Paste) {
    // Flattened before insertion, because the SQL field holds a single line; other fields get the
    // plain paste request below.
    const std::u16string line = FlattenToOneLine(Ui::GetClipboardText());
    if (G_CommandServices.pasteIntoSqlBar)
      G_CommandServices.pasteIntoSqlBar(line);
    else if (Ui::GadgetKindOf(target) == Ui::Gadget_Editor)
      Ui::ReplaceEditorSelection(target, line);
  } else {
    // Must stay in the order of command ids 23..28, as the id less 23 is the index: Cut, 25, picks
    // entry 2. The range check in FocusedFieldTakesEditShortcut keeps the index within 0..5.
    static constexpr int kRequest[] = {Ui::EditRequest_Undo, Ui::EditRequest_Redo, Ui::EditRequest_Cut,
                                       Ui::EditRequest_Copy, Ui::EditRequest_Paste, Ui::EditRequest_SelectAll};
    Ui::GadgetEditRequest(target, kRequest[commandId - 23]);
  }
  // Copy and Select All leave the text as it was, so only the other commands need the colours
  // redone.
  if (sqlField && commandId != Cmd_Copy && commandId != Cmd_SelectAll && G_CommandServices.recolorSqlBar)
    G_CommandServices.recolorSqlBar(target);
  return 1;
}
