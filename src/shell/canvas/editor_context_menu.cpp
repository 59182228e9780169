// The editor's context menu; see editor_context_menu.h.
#include "shell/canvas/editor_context_menu.h"

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_menus.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/window/control_numbers.h"
#include "view/carets/selections.h"

namespace {

// Builds a popup menu from what the session allows at that moment, shows it over the main window
// and passes the chosen id to the command table. The item states are read once, before the menu
// opens, so the caller must have settled caret and selection first.
bool IsTableView(const EditorSession* s) {
  return TableModeOf(s).CsvTableMode || TableModeOf(s).ParquetGridMode || TableModeOf(s).NdjsonGridMode;
}

}  // namespace

void ShowEditorContextMenu(EditorSession* s, int x, int y) {
  if (!s) return;
  ContextMenuItemStates states;
  GetContextMenuItemStates(s, &states);
  const int menu = Ui::CreatePopupMenu();
  if (!menu) return;
  struct Item {
    int id;
    const char16_t* text;
    int enabled;
  };
  // An entry with null text becomes a separator; the last one divides the editing items from the
  // inspector items added below.
  const Item editing[] = {{Cmd_Undo, u"Undo\tCtrl+Z", states.undo},
                          {Cmd_Redo, u"Redo\tCtrl+Y", states.redo},
                          {0, nullptr, 0},
                          {Cmd_Cut, u"Cut\tCtrl+X", states.cut},
                          {Cmd_Copy, u"Copy\tCtrl+C", states.copy},
                          {Cmd_Paste, u"Paste\tCtrl+V", states.paste},
                          {Cmd_Delete, u"Delete\tDel", states.remove},
                          {0, nullptr, 0},
                          {Cmd_SelectAll, u"Select All\tCtrl+A", 1},
                          {0, nullptr, 0}};
  for (const Item& item : editing) {
    if (!item.text) {
      Ui::AddMenuSeparator(menu);
      continue;
    }
    Ui::AddMenuItem(menu, item.id, item.text, item.enabled ? 0 : Ui::MenuItem_Disabled);
  }
  if (IsTableView(s)) {
    Ui::AddMenuItem(menu, Cmd_SmartValueInspector, u"Inspect Cell Value...\tShift+F2");
    Ui::AddMenuItem(menu, Cmd_DataProfiler, u"Interactive Data Profiler...");
  } else {
    Ui::AddMenuItem(menu, Cmd_SmartValueInspector, u"Inspect Value / Selection...\tShift+F2");
  }
  // The popup is placed in the main window's coordinates, so the canvas's own offset is added: x
  // 100 on a canvas starting at 40 gives 140.
  const int cx = x + (Ui::IsGadget(Gadget_EditorCanvas) ? Ui::GadgetX(Gadget_EditorCanvas) : 0);
  const int cy = y + (Ui::IsGadget(Gadget_EditorCanvas) ? Ui::GadgetY(Gadget_EditorCanvas) : 0);
  const int chosen = Ui::DisplayPopupMenu(menu, kMainWindow, cx, cy);
  // Freed before the command runs, since only the id is still needed and the command may open
  // windows or close the session.
  Ui::FreeMenu(menu);
  // A menu closed without a choice gives no positive id, and nothing runs.
  if (chosen > 0) ExecuteCommand(chosen, nullptr);
}
