// The find bar: the strip of the main window (window 1) through which the user edits the find
// state (search/editor/find/find_options.h): the find text, the replacement, Match case, Whole word, Regex,
// the scope and, for the Line Range scope, a range of lines asked for in a prompt.
//
// The controls are made once, hidden, with the main window's bars; the main window's layout
// places them. The bar reaches the shell only through the bindings stored once at start-up
// (FindBar_Bind); a missing binding is skipped. The find field is a one-line field that drops
// pasted line breaks (the runtime's String_JoinPastedLines); its own keys: Enter finds the next
// match, Shift+Enter the previous one, Esc closes the bar. Tab and Shift+Tab go between the find
// and the replace field while the replace row is shown. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "view/ui/editor_canvas.h"  // kEditorCanvasGadget

struct EditorSession;

// Control numbers on window 1, in creation order (the replace row is 4, 5, 8 and 9).
enum FindBarControl : int {
  FindCtl_Label = 2, FindCtl_Field = 3, FindCtl_ReplaceLabel = 4, FindCtl_ReplaceField = 5, FindCtl_Next = 6,
  FindCtl_Previous = 7, FindCtl_Replace = 8, FindCtl_ReplaceAll = 9, FindCtl_Close = 10, FindCtl_MatchCase = 11,
  FindCtl_WholeWord = 12, FindCtl_Regex = 13, FindCtl_ScopeLabel = 14, FindCtl_Scope = 15, FindCtl_CopyCli = 106,
  FindCtl_Clear = 118,
};
inline constexpr int kFindBarWindow = 1;

// What the bar calls in the shell.
struct FindBarBindings {
  std::function<void(EditorSession*)> layoutMainWindow;
  std::function<void(EditorSession*)> syncFromSession;       // the session's find state into the bar
  std::function<void()> updateCommandStates;
  std::function<int()> paletteVisible;
  std::function<void()> hidePalette;
  std::function<void(int hot)> drawClearButton;
  std::function<void(int commandId, const std::u16string& text)> recordMacroCommand;  // while recording
};
void FindBar_Bind(const FindBarBindings& bindings);

void FindBar_Create();
// Shows or hides the bar (with the replace row only when both are 1), lays the window out again,
// loads the active session's find state when shown and updates the command states.
void FindBar_Show(int show, int withReplace);
// Opens the bar for the active session (no replace row for a read-only session), the command
// palette closed first, with the focus in the find field.
void FindBar_Open(int withReplace);
// Hides the bar and gives the focus back to the editor canvas.
void FindBar_Close();
// Cancel Operation (Esc) with the bar open: Esc of the find field when the field has the focus
// (the window's shortcut takes the key before the field sees it), else FindBar_Close.
void FindBar_CloseByEscape();
// Copies the fields, the boxes and the scope into the session; choosing Line Range asks for the
// range, and a cancelled prompt puts the previous scope back.
void ReadFindBarOptions(EditorSession* session);
// The "Find Range" prompt; 1 when a range was stored (the scope is then Line Range), 0 when the
// user gave nothing.
int PromptFindLineRange();
// Enables the find row unless blocked, the Regex box unless regexOff, the replace row unless
// replaceOff.
void FindBar_EnableControls(int blocked, int regexOff, int replaceOff);
// Enter / Shift+Enter / Esc in the find field, as its event filter sees them (also for tests):
// 1 when the key was the field's own.
int HandleFindFieldKey(int keyCode, int shift);
