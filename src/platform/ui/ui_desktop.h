// The desktop around the windows: cursors, key and button state, the mouse position, double-
// click settings, the global hotkey probe, and opening URLs and folders with the desktop's
// handler. Needs the GUI context and creates it (ui_context.h), except IsGlobalHotkeyFree.
// GUI thread only.
#pragma once

#include <functional>
#include <string>

namespace Ui {

enum CursorKind : int { Cursor_Arrow = 0, Cursor_SizeWE = 1, Cursor_SizeNS = 2, Cursor_Wait = 3, Cursor_IBeam = 4, Cursor_Hand = 5,
                       Cursor_SizeNWSE = 6, Cursor_SizeNESW = 7, Cursor_SizeAll = 8, Cursor_Cross = 9,
                       Cursor_OpenHand = 10 };
// The cursor of one gadget while the mouse is over it.
void SetGadgetCursor(int gadget, int kind);
// The cursor shown now: set on the gadget holding the mouse capture, else on the one under the
// mouse (the resize cursors of splitter drags).
void SetCurrentCursor(int kind);
// A wait cursor over the whole program until EndWaitCursor (calls nest).
void BeginWaitCursor();
void EndWaitCursor();

// ModShift | ModAlt | ModCtrl (ui_events.h) held now.
int KeyboardModifierState();
bool IsLeftButtonDown();
// Whether the key (a key code of ui_keys.h, without modifier bits) is held now: the runtime saw it
// pressed and not yet released, in any window of the program.
bool IsKeyDown(int keyCode);
void ForgetHeldKeysForTests();
int DesktopMouseX();
int DesktopMouseY();
int DoubleClickTimeMs();
int DoubleClickDistance();   // pixels the mouse may move between the clicks of a double click
// The desktop's alert sound (a no-op where the platform has none, as offscreen).
void Beep();

// The usable part of the primary screen (without panels and docks), in logical pixels.
void DesktopWorkArea(int* x, int* y, int* width, int* height);

// There is no system-wide hotkey registry to probe here: every key code is reported free.
bool IsGlobalHotkeyFree(int fullKeyCode);

// Opens a URL (with its scheme) or a local file or folder with the desktop's handler
// (xdg-open), the target passed as one argument, never through a shell. False when the target
// is empty or no handler is on the search path. Without answers the handler is started detached.
// With them it is started without waiting for it (the window goes on answering) and the answers
// come later on the GUI thread, never inside this call: `onNotStarted` when the handler could not
// be started after all, `onNoProgram` when it ran but found no program for the target (no browser
// installed), which it says by its exit status.
bool OpenWithDesktop(const std::u16string& urlOrPath, std::function<void()> onNoProgram = {},
                     std::function<void()> onNotStarted = {});

}  // namespace Ui
