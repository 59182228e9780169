// Small window, cursor, capture, menu and toolbar helpers that the editor, the main window and
// the self-checks share, on the runtime's numbered windows and gadgets. A helper that takes a
// gadget or window number does nothing (and answers 0) when the number is not live.
// Needs the GUI context and creates it (ui_context.h), except the three pure helpers at the end.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

namespace Platform_Input {

// Raises the gadget above its siblings without moving, sizing or activating it.
void BringGadgetToTop(int gadget);
// Siblings never paint over each other here; kept so callers read as they do elsewhere.
void SetGadgetClipSiblings(int gadget);
void CaptureGadgetMouse(int gadget);
void ReleaseMouseCapture();
int IsLeftMouseButtonDown();   // 1 or 0
void SetCursorArrow();
void SetCursorSizeWE();
void SetCursorSizeNS();

int IsToolbarButtonEnabled(int window, int buttonId);   // 1 or 0; 0 without a toolbar
int IsToolbarButtonChecked(int window, int buttonId);
// Enabled and checked state of an item of a menu (by handle). -1 and both outputs 0 when the
// menu holds no such item; else the state bits (1 grayed, 8 checked). Null outputs are skipped.
int GetMenuItemEnabledChecked(int menu, int id, int* enabled, int* checked);
// Sets the window's icon from a file; answers an icon handle (> 0), 0 when nothing loaded.
// Setting the same slot (small or large) again frees the icon it replaces.
int64_t SetWindowIconFromFile(int window, const std::u16string& path, bool large);
void DestroyIconHandle(int64_t icon);
bool IsIconHandle(int64_t icon);
// Client size in logical pixels; 1 x 1 for a window that does not exist. Null outputs skipped.
void GetClientSize(int window, int* width, int* height);

// Pure helpers for scroll requests as other code still names them.
int IsThumbScrollCode(int code);       // 1 for 4 (thumb position) and 5 (thumb track)
int IsVScrollMessage(int message);     // 1 for 277
int64_t HighWord(int64_t value);       // bits 16..31

}  // namespace Platform_Input
