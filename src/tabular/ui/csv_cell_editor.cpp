// The grid cell editor's field; see csv_cell_editor.h.
#include "tabular/ui/csv_cell_editor.h"

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_windows.h"
#include "tabular/editor/grid/csv_cell_edit.h"
#include "view/ui/editor_canvas.h"
#include "view/wiring/view_settings.h"

namespace {

// The session whose open editor is this gadget, else null (a stale or foreign field).
EditorSession* EditingSession(EditorSession* s, int gadget) {
  // The pointer may outlive its tab, so it is looked up among the open sessions before its record
  // is read. Comparing the gadget keeps events of an earlier field from acting on a newer editor.
  s = FindOpenSession(s);
  return s && TableModeOf(s).CsvEditModeActive && TableModeOf(s).CsvEditGadgetID == gadget ? s : nullptr;
}

// Commits, then moves from the cell just committed.
void CommitAndMove(EditorSession* s, int direction) {
  // Copied before the commit, so the move starts at the edited cell whatever the commit does to
  // the record.
  const int64_t row = TableModeOf(s).CsvEditRow, column = TableModeOf(s).CsvEditColumn;
  CommitCsvCellEdit(s);
  CsvGridMoveCellCursor(s, row, column, direction);
}

// Directions as the keys use them: 0 down, 1 right, 2 left, 3 up. True means the key was used up
// here; other keys return false and are left to the field.
bool OnKey(EditorSession* s, const Ui::UiEvent& e) {
  const bool shift = (e.modifiers & Ui::ModShift) != 0;
  switch (e.keyCode) {
    case Ui::VK_Return:
      CommitAndMove(s, shift ? 3 : 0);
      return true;
    case Ui::VK_Tab:
      CommitAndMove(s, shift ? 2 : 1);
      return true;
    case Ui::VK_Up:
      CommitAndMove(s, 3);
      return true;
    case Ui::VK_Down:
      CommitAndMove(s, 0);
      return true;
    case Ui::VK_Escape:
      CancelCsvCellEdit(s);
      return true;
    default:
      return false;
  }
}

void OnFocusLost(EditorSession* s, int gadget, const Ui::UiEvent& e) {
  if (e.focusTo < 0) return;  // another application: the editor stays open
  if (TableModeOf(s).CsvEditRefocusOnce) {
    // Cleared before the focus is taken back, so the flag holds off one commit only and the next
    // focus loss commits normally.
    TableModeOf(s).CsvEditRefocusOnce = 0;
    Ui::SetActiveGadget(gadget);
    return;
  }
  CommitCsvCellEdit(s);
}

// x and y are relative to the canvas: a cell at x 30 on a canvas at 200 puts the field at 230.
// Returns the gadget, or 0 when there is no canvas or the field could not be made.
int64_t OpenField(EditorSession* s, int64_t x, int64_t y, int64_t w, int64_t h, const std::u16string& text,
                  int64_t background, int64_t foreground) {
  const int canvas = kEditorCanvasGadget;
  if (!Ui::IsGadget(canvas)) return 0;
  Ui::Place at;
  at.window = Ui::GadgetWindow(canvas);
  at.parent = Ui::GadgetParent(canvas);
  at.x = Ui::GadgetX(canvas) + int(x);
  at.y = Ui::GadgetY(canvas) + int(y);
  at.width = int(w);
  at.height = int(h);
  // Made after the canvas, the field lies above it.
  const int gadget = Ui::StringGadget(Ui::Any, at, text, Ui::String_JoinPastedLines | Ui::String_NoFrame);
  if (gadget < 0) return 0;
  if (G_EditorFont >= 0) Ui::SetGadgetFont(gadget, G_EditorFont);
  Ui::SetGadgetColor(gadget, Ui::Color_Back, int(background));
  Ui::SetGadgetColor(gadget, Ui::Color_Front, int(foreground));
  // The filter keeps the raw session pointer but only hands it to EditingSession, which checks it
  // anew for each event.
  Ui::SetGadgetEventFilter(gadget, [s, gadget](const Ui::UiEvent& e) {
    EditorSession* live = EditingSession(s, gadget);
    if (!live) return false;
    if (e.type == Ui::TypeKeyDown) return OnKey(live, e);
    if (e.type == Ui::TypeLostFocus) {
      OnFocusLost(live, gadget, e);
      return true;
    }
    return false;
  });
  Ui::SetActiveGadget(gadget);
  // With the whole text selected, typing replaces the cell's content.
  Ui::GadgetEditRequest(gadget, Ui::EditRequest_SelectAll);
  return gadget;
}

}  // namespace

void InstallCsvCellEditorControl() {
  CsvCellEditorControl& c = G_CsvCellEditorControl;
  c.open = OpenField;
  c.text = [](int64_t gadget) { return Ui::GetGadgetText(int(gadget)); };
  c.setText = [](int64_t gadget, const std::u16string& text) { Ui::SetGadgetText(int(gadget), text); };
  c.close = [](int64_t gadget) {
    const int g = int(gadget);
    Ui::SetGadgetEventFilter(g, nullptr);  // its own focus loss while it goes commits nothing
    // Asked before the field is freed, since afterwards it can no longer be the active gadget. The
    // canvas gets the focus only if the field had it, so a gadget the user has just clicked keeps
    // it.
    const bool hadFocus = Ui::GetActiveGadget() == g;
    Ui::FreeGadget(g);
    if (hadFocus && Ui::IsGadget(kEditorCanvasGadget)) Ui::SetActiveGadget(kEditorCanvasGadget);
  };
  c.exists = [](int64_t gadget) { return Ui::IsGadget(int(gadget)) ? 1 : 0; };
}
