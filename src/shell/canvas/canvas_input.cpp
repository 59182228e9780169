// The editor canvas's input; see canvas_input.h.
#include "shell/canvas/canvas_input.h"
#include "shell/canvas/editor_context_menu.h"
#include "shell/grid/csv_column_menu.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/slot_call.h"
#include "view/state/document_end.h"
#include "core/document/recent_files.h"
#include "core/work/background_op.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "view/editing/edit_queue.h"
#include "shell/startup/background_cancel.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_services.h"
#include "shell/window/control_numbers.h"
#include "shell/window/split_divider_drag.h"
#include "shell/settings/hotkeys.h"
#include "shell/startup/main_loop.h"
#include "shell/startup/session_registry.h"
#include "shell/bars/status_messages.h"
#include "view/carets/canvas_pointer.h"
#include "view/editing/caret_editing.h"
#include "view/carets/caret_motion.h"
#include "view/carets/caret_visibility.h"
#include "view/carets/live_tail_follow.h"
#include "view/editing/clipboard_edits.h"
#include "view/rows/display_rows.h"
#include "view/find/find_scope.h"
#include "view/grid/grid_columns.h"
#include "view/carets/pointer_selection.h"
#include "view/carets/selections.h"
#include "view/rows/split_panes.h"
#include "view/editing/tab_key.h"
#include "view/editing/typing_edits.h"
#include "shell/wiring/ui_hooks.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "tabular/editor/grid/csv_cell_edit.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "scripting/macros/macro_state.h"
#include "view/ui/editor_canvas.h"
#include "search/editor/find/find_options.h"
#include "shell/palette/command_palette.h"
#include "shell/settings/preferences_window.h"
#include "search/editor/find/find_commands.h"
#include "search/editor/find/mapped_find_next.h"
#include "shell/settings/settings_apply.h"
#include "shell/settings/settings_file.h"
#include "view/rows/session_view_layout.h"
#include "view/state/pane_state.h"

namespace {

// Turns the canvas's gadget events into calls on the caret, selection, grid, editing and scrolling
// code. HandleEditorCanvasEvent picks a handler by event type, and a key then passes a fixed row
// of filters: a running operation, the macro hotkey, the diff view, CtrlKey, the rectangle keys
// and last PlainKey. Typed characters have two ways in, QueueCanvasTypedCharacter and the
// TypeInput case, which share the same refusals. Three kinds of drag (selection, split divider,
// grid column resize) keep their state elsewhere, so press, move, release and focus loss must
// agree on which one is live and end it.
bool Busy() { return IsBackgroundOpRunning() != 0; }
bool PaletteShown() { return G_PaletteVisible != 0; }
bool Shift(int m) { return (m & Ui::ModShift) != 0; }
bool Ctrl(int m) { return (m & Ui::ModCtrl) != 0; }
bool Alt(int m) { return (m & Ui::ModAlt) != 0; }

// Fetched and validated anew for each event rather than kept between events, since a tab can be
// closed in the meantime. The result can be null, so handlers test it before reading any session
// state.
EditorSession* Current() { return SessionManager::ValidateSession(SessionManager::GetCurrentSession()); }

void RecordKeyStep(int keyCode, int modifiers) {
  RecordMacroKeyStep(keyCode, Shift(modifiers) ? 1 : 0, Ctrl(modifiers) ? 1 : 0, Alt(modifiers) ? 1 : 0);
}

// The selection drags and the split divider's: a drag lives from the press to the release (or a
// lost focus, or a busy tab).
void EndDrags(EditorSession* s) {
  // The selection drags belong to no session and end even when s is null; the divider's flag lives
  // in the session's layout and can only be cleared through it.
  EndEditorDrags();
  if (s && ViewLayoutOf(s).splitterDragActive) EndSplitterDrag(s);
}

void EndDragsAndHover(EditorSession* s) {
  EndDrags(s);
  // The final 1 marks the hover as ended; a real move in OnMouseMove passes 0 with the mouse
  // position.
  UpdateHoverTarget(s, 0, 0, 1);
}

void OnLeftPress(const Ui::UiEvent& e) {
  if (Busy()) {
    EndEditorDrags();
    return;
  }
  // The canvas takes the keyboard focus before the press is sorted out, so it has it even when the
  // press ends on a welcome row or on the divider.
  if (Ui::IsGadget(Gadget_EditorCanvas)) Ui::SetActiveGadget(Gadget_EditorCanvas);
  EditorSession* s = Current();
  // The welcome page (also shown with no tab at all) takes a press on one of its recent files.
  if (Document_Core::OpenWelcomeRecentFileAt(s, e.mouseX, e.mouseY)) {
    EndEditorDrags();
    return;
  }
  // Null is turned away only here, because the welcome rows above have to work without a session.
  if (!s) return;
  // The divider is tried before the text: otherwise a press on it would also place the caret in
  // the pane beneath.
  if (BeginSplitDividerDrag(s, e.mouseX, e.mouseY)) {
    EndEditorDrags();
    return;
  }
  // The gadget's width is multiplied by the display scale and cut to a whole number: 801 at a
  // scale of 1.5 is passed on as 1201. Without a canvas gadget it is 0.
  const int64_t width = Ui::IsGadget(Gadget_EditorCanvas) ? Ui::GadgetWidth(Gadget_EditorCanvas) : 0;
  HandleEditorLeftPress(e.mouseX, e.mouseY, e.modifiers, int64_t(double(width) * ViewDisplayScale()));
}

void OnLeftDoubleClick(const Ui::UiEvent& e) {
  EditorSession* s = Current();
  if (!s || Busy()) return;
  if (IsCsvGridActive(s)) {
    TableModeOf(s).CsvEditRefocusOnce = 1;  // the press's own focus change must not commit the new editor
    // The cell comes from the grid's cursor, not from the position of the double click. The
    // refocus flag has to be set before this call, as the focus change it guards against can
    // follow at once.
    StartCsvCellEdit(s, TableModeOf(s).CsvCursorRow, TableModeOf(s).CsvCursorColumn);
    return;
  }
  HandleEditorLeftDoubleClick(e.mouseX, e.mouseY);
}

void OnRightPress(const Ui::UiEvent& e) {
  EditorSession* s = Current();
  if (!s || Busy()) return;
  // A frozen header covers the first line height of the canvas. With a line height of 20, y from 0
  // to 19 opens the column menu, while 20 and below gets the editor's menu.
  if (IsCsvGridActive(s) && TableModeOf(s).CsvFreezeHeader && e.mouseY < G_LineHeight) {
    ShowCsvColumnMenu(s, e.mouseX, e.mouseY);
    RefreshActiveEditor();
    return;
  }
  // A right click inside the selection keeps it, so that Cut and Copy act on it. Outside, the
  // caret moves first, because the menu reads its item states from the selection as it is when it
  // opens.
  if (!IsPointInsideSelection(s, e.mouseX, e.mouseY)) PlaceCaretAtPoint(e.mouseX, e.mouseY, 0);
  ShowEditorContextMenu(s, e.mouseX, e.mouseY);
}

void OnLeftRelease(EditorSession* s) {
  EndDrags(s);
  // A column resize is not among the drags EndDrags knows, so it is finished separately here and
  // in OnFocusLost.
  if (s && IsCsvColumnResizing(s)) {
    FinishCsvColumnResize(s);
    RefreshActiveEditor();
  }
}

void OnMouseMove(const Ui::UiEvent& e) {
  EditorSession* s = Current();
  if (Busy()) {
    EndDragsAndHover(s);
    return;
  }
  UpdateHoverTarget(s, e.mouseX, e.mouseY, 0);
  if (!s) return;
  // The button state of the move itself decides whether a drag goes on. If the release never
  // reached the canvas, the first move without the button ends the resize or the divider drag.
  const bool held = (e.buttons & Ui::ButtonLeft) != 0;
  // The column resize, the divider and the selection drag are asked in turn, and the one that is
  // live keeps the move to itself. The grid's own mouse handling at the end sees only moves that
  // no drag took.
  if (IsCsvGridActive(s) && IsCsvColumnResizing(s)) {
    if (held) UpdateCsvColumnResize(s, e.mouseX);
    else FinishCsvColumnResize(s);
    RefreshActiveEditor();
    return;
  }
  if (ViewLayoutOf(s).splitterDragActive) {
    if (held) DragSplitDivider(s, e.mouseX, e.mouseY);
    else EndSplitterDrag(s);
    return;
  }
  if (HandleEditorDragMove(e.mouseX, e.mouseY, held ? 1 : 0)) return;
  HandleCsvGridMouseMove(s, e.mouseX, e.mouseY);
}

void OnFocusLost() {
  EditorSession* s = Current();
  EndDragsAndHover(s);
  if (s && IsCsvColumnResizing(s)) {
    FinishCsvColumnResize(s);
    RefreshActiveEditor();
  }
}

// Ctrl with a letter or digit, Ctrl+Shift+P, Ctrl+Page keys: 1 when taken; *record says whether
// the key is a macro step. The letters and the digit go without Shift and Alt: the keys of
// commands that cannot run reach the canvas (Ctrl+Shift+Z with nothing to redo, Ctrl+Shift+X
// without a column filter, Ctrl+Alt+A outside a log), and must not undo, cut or select.
int CtrlKey(EditorSession* s, int key, int modifiers, bool* record) {
  // With Alt held nothing is taken here, so Ctrl+Alt+Shift with an arrow still gets to the
  // rectangle keys.
  if (Alt(modifiers)) return 0;
  switch (key) {
    case 'P':
      if (!Shift(modifiers)) return 0;
      *record = false;
      if (PaletteShown())
        HideCommandPalette(1);
      else
        ShowCommandPalette();
      return 1;
    // Handled before Shift is refused below, so Ctrl+Shift+Page Up switches tabs as well. PlainKey
    // therefore gets the page keys only without Ctrl, or with Ctrl and Alt together.
    case Ui::VK_Prior:
    case Ui::VK_Next:
      *record = false;
      Hook_CycleTab(GetActiveTabContext(), key == Ui::VK_Prior ? -1 : 1);
      return 1;
    default: break;
  }
  if (Shift(modifiers)) return 0;
  switch (key) {
    case 'Z': UndoEdit(); return 1;
    case 'Y': RedoEdit(); return 1;
    case 'A': SelectAllText(); return 1;
    case 'C': CopySelectionToClipboard(); return 1;
    case 'X': CutSelection(); return 1;
    case 'V': PasteFromClipboard(); return 1;
    case 'F':
    case 'H':
      // Cleared before the bar opens, so highlights dismissed earlier can show again. The slot's
      // argument is 1 for H and 0 for F.
      G_FindHighlightsDismissed = 0;
      CallSlot(G_CommandServices.findBarOpen, key == 'H' ? 1 : 0);
      return 1;
    case '0': HandleMenuCommand(s, Cmd_ResetFontSize, 0, &G_QuitRequested); return 1;
    default: return 0;
  }
}

void FindStep(EditorSession* s, bool previous) {
  if (previous)
    ExecuteFindPrevious(s);
  else
    ExecuteFindNext(s);
}

// The grid's Home and End: to the first or last visible column of the row.
void GridRowEnd(EditorSession* s, bool end, int extend) {
  // The step is the whole column count, which reaches the edge from anywhere: with 12 visible
  // columns at most 11 steps are needed, and the move stops at the edge.
  MoveCsvGridCursorColumn(s, end ? GetVisibleCsvColumnCount(s) : -GetVisibleCsvColumnCount(s), extend);
}

// The keys any modifiers reach once Ctrl and Alt+Shift had their turn; 1 when taken.
int PlainKey(EditorSession* s, int key, int modifiers) {
  const int extend = Shift(modifiers) ? 1 : 0;
  const bool grid = IsCsvGridActive(s) != 0;
  const bool ctrl = Ctrl(modifiers);
  // Keys that move the caret drop the grid's hover first, since the cell under the resting mouse
  // is no longer what the user is pointing at. Editing keys leave it.
  const auto hoverGone = [&] { ClearCsvGridHover(s); };
  switch (key) {
    case Ui::VK_F1 + 1:  // F2
      // Outside a grid F2 counts as taken but does nothing.
      if (grid) HandleMenuCommand(s, Cmd_EditCell, 0, &G_QuitRequested);
      return 1;
    case Ui::VK_F1 + 2:  // F3
      FindStep(s, extend != 0);
      return 1;
    case Ui::VK_Escape:
      if (G_FindBarVisible) CallSlot(G_CommandServices.findBarClose);
      return 1;
    case Ui::VK_Left:
    case Ui::VK_Right:
      hoverGone();
      // Word moves exist only in text. In a grid Ctrl+Left and Ctrl+Right act like the plain
      // arrows.
      if (ctrl && !grid) key == Ui::VK_Left ? MoveCaretWordLeft(extend) : MoveCaretWordRight(extend);
      else key == Ui::VK_Left ? MoveCaretLeft(extend) : MoveCaretRight(extend);
      return 1;
    case Ui::VK_Up: hoverGone(); MoveCaretUp(extend); return 1;
    case Ui::VK_Down: hoverGone(); MoveCaretDown(extend); return 1;
    case Ui::VK_Prior: hoverGone(); MoveCaretPageUp(extend); return 1;
    case Ui::VK_Next: hoverGone(); MoveCaretPageDown(extend); return 1;
    case Ui::VK_Home:
      hoverGone();
      // Ctrl is tested before the grid, so Ctrl+Home leads to the document's start in a grid too;
      // only the plain key stays within the row.
      if (ctrl) MoveCaretDocumentStart(extend);
      else if (grid) GridRowEnd(s, false, extend);
      else MoveCaretLineStart(extend);
      return 1;
    case Ui::VK_End:
      hoverGone();
      if (ctrl) MoveCaretToDocumentEnd(extend != 0);
      else if (grid) GridRowEnd(s, true, extend);
      else MoveCaretLineEnd(extend);
      return 1;
    // Backspace, Delete and Enter ignore modifiers: Ctrl+Backspace deletes just as Backspace does.
    case Ui::VK_Back: DeleteBackward(); return 1;
    case Ui::VK_Delete: DeleteForward(); return 1;
    case Ui::VK_Return: InsertNewline(); return 1;
    default: return 0;
  }
}

}  // namespace

int QueueCanvasTypedCharacter(const Ui::UiEvent& e) {
  if (e.kind != Ui::Ev_Gadget || e.gadget != Gadget_EditorCanvas || e.type != Ui::TypeInput) return 0;
  EditorSession* s = Current();
  // These refusals match the TypeInput case of HandleEditorCanvasEvent; change both together, or a
  // character refused here could still be typed there.
  if (!s || TableModeOf(s).CsvEditModeActive || Busy() || IsSideBySideDiffActive() || Ctrl(e.modifiers)) return 0;
  // Codes below 32 are control characters; Enter and Backspace work through their key events in
  // PlainKey, so taking them here would apply them twice.
  if (e.character < 32) return 0;
  std::u16string text;
  if (e.character > 0xFFFF) {
    // Characters above 0xFFFF become a UTF-16 surrogate pair. For U+1F600 v is 0xF600: the upper
    // ten bits, 0x3D, give 0xD83D and the lower ten, 0x200, give 0xDE00.
    const int v = e.character - 0x10000;
    text = {char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF))};
  } else {
    text = std::u16string(1, char16_t(e.character));
  }
  // Into a rectangle or column caret the character goes as a column block (HandleTypedChar).
  if (HasRectSelectionOrMultiCaret(s)) return 0;
  return SubmitEditCommand(s, kEditText, text, 1);
}

int HandleTabShortcut(int shift) {
  // With the palette, the find bar or the preferences open, Tab is reported as not handled, so it
  // does not indent text behind them.
  if (Busy() || PaletteShown() || G_FindBarVisible) return 0;
  if (IsPreferencesWindowOpen()) return 0;
  EditorSession* s = Current();
  const int focus = Ui::GetActiveGadget();
  // The cell editor must also hold the focus. The test for an id above 0 keeps an unset id from
  // matching the focus value.
  if (s && TableModeOf(s).CsvEditModeActive && TableModeOf(s).CsvEditGadgetID > 0 && focus == int(TableModeOf(s).CsvEditGadgetID)) {
    // Copied before the commit, which ends the edit and may change these fields; the cursor then
    // moves on from the cell that was edited.
    const int64_t row = TableModeOf(s).CsvEditRow, column = TableModeOf(s).CsvEditColumn;  // a data column
    CommitCsvCellEdit(s);
    CsvGridMoveCellCursor(s, row, column, shift ? 2 : 1);
    return 1;
  }
  return focus == Gadget_EditorCanvas ? HandleTabKey(shift) : 0;
}

void HandleEditorCanvasKey(int key, int modifiers) {
  // A key other than Esc while Find Next searches a mapped file on its worker is taken as usual
  // (a new search, a jump): the search gives way to it.
  if (Busy() && key != Ui::VK_Escape && IsMappedFindNextRunning()) CancelMappedFindNext();
  // Asked again because the cancel above may have ended the operation. If one still runs, the key
  // is recorded but does nothing, apart from Esc.
  if (Busy()) {
    if (key == Ui::VK_Escape) CancelBackgroundOperation();
    RecordKeyStep(key, modifiers);
    return;
  }
  // Playback returns before anything is recorded, so a macro cannot take in the key that plays it.
  if (HotkeyModifiersMatch(key, modifiers)) {
    PlayMacro(MacroRepeatCount);
    return;
  }
  if (IsSideBySideDiffActive() && Hook_HandleDiffViewKey(key, modifiers)) return;
  EditorSession* s = Current();
  if (!s) return;
  bool record = true;
  // The order decides shared keys. Ctrl+Shift+Left is refused by CtrlKey because of Shift, is no
  // rectangle key without Alt, and so extends the selection by a word in PlainKey.
  int taken = Ctrl(modifiers) ? CtrlKey(s, key, modifiers, &record) : 0;
  if (!taken && Alt(modifiers) && Shift(modifiers)) taken = ExtendRectSelectionByKey(key);
  if (!taken) PlainKey(s, key, modifiers);
  // A key that nothing took is recorded too; only the palette and tab switching clear the flag.
  if (record) RecordKeyStep(key, modifiers);
}

void HandleEditorCanvasWheel(int x, int y, int delta, int modifiers) {
  EditorSession* s = Current();
  // Committed before the zero test and before any scrolling or font change, either of which would
  // move the cell away from under its open editor.
  if (s && TableModeOf(s).CsvEditModeActive) CommitCsvCellEdit(s);
  if (delta == 0) return;
  if (Ctrl(modifiers)) {
    const int size = int(G_FontSizeSetting);
    // One event changes the size by one, however large delta is. At 72 a further turn up gives 72
    // again and returns, without reapplying the font or saving the settings.
    const int next = std::clamp(size + (delta > 0 ? 1 : -1), 6, 72);
    if (next == size) return;
    ReapplyEditorFont(next);
    SetConfigFontSize(next);
    SaveConfigState();
    return;
  }
  if (!s) return;
  // Multiples of 120 are raw units and anything else is already notches: 240 becomes 2, and 3
  // stays 3.
  const int64_t steps = delta % 120 == 0 ? delta / 120 : delta;
  int64_t pane = 0, top = PaneStateOf(s).TopLineValue;
  if (IsSplitViewActive(s)) {
    SplitPaneHit hit;
    HitTestSplitPane(s, x, y, &hit);
    // Any hit other than pane 1, the divider included, scrolls pane 0.
    pane = hit.pane == 1 ? 1 : 0;
    top = pane == 1 ? GetSecondaryPaneTopLine(s) : PaneStateOf(s).TopLineValue;
  }
  ScrollSessionToTop(s, pane, top - steps * 3);
}

void HandleEditorCanvasEvent(const Ui::UiEvent& e) {
  switch (e.type) {
    case Ui::TypeLeftButtonDown: OnLeftPress(e); break;
    case Ui::TypeLeftDoubleClick: OnLeftDoubleClick(e); break;
    case Ui::TypeRightButtonDown: OnRightPress(e); break;
    case Ui::TypeLeftButtonUp: OnLeftRelease(Current()); break;
    case Ui::TypeMouseMove: OnMouseMove(e); break;
    case Ui::TypeMouseWheel: HandleEditorCanvasWheel(e.mouseX, e.mouseY, e.wheelNotches, e.modifiers); break;
    case Ui::TypeLostFocus: OnFocusLost(); break;
    case Ui::TypeKeyDown: HandleEditorCanvasKey(e.keyCode, e.modifiers); break;
    case Ui::TypeInput: {
      EditorSession* s = Current();
      // A character the queue left alone because of a rectangle selection or several carets passes
      // these tests and is typed here.
      if (!s || TableModeOf(s).CsvEditModeActive || Busy() || IsSideBySideDiffActive() || Ctrl(e.modifiers) || e.character < 32)
        break;
      HandleTypedChar(e.character, 1);
      RecordMacroCharStep(e.character);
      break;
    }
    default: break;
  }
}
