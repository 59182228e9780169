// Synthesised input for tests, self-checks and the demo: the events go through the same toolkit
// paths as real input (event filters, shortcuts, focus handling), delivered at once.
// Needs the GUI context and creates it (ui_context.h). GUI thread only.
#pragma once

#include <string>
#include <vector>

namespace Ui {

// A key press and release on the gadget (or, with gadget -1, on the gadget with the focus, else
// on the window). fullKeyCode carries the modifier bits (ui_keys.h); text is what the key types.
void SimulateKey(int window, int gadget, int fullKeyCode, const std::u16string& text = u"");
// The same key as a keyboard sends it with its modifiers held: a press of Ctrl, Shift and Alt in
// turn (each carrying the modifiers down so far), the key's press and release, then the
// modifiers' releases.
void SimulateKeyChord(int window, int gadget, int fullKeyCode, const std::u16string& text = u"");
// Mouse input on a gadget at gadget coordinates. button: 1 left, 2 right, 4 middle.
// Mouse_Move moves with no button held; Mouse_Drag moves with `button` held (between a press and
// its release).
enum SimulatedMouse : int {
  Mouse_Press = 1,
  Mouse_Release = 2,
  Mouse_Click = 3,
  Mouse_DoubleClick = 4,
  Mouse_Move = 5,
  Mouse_Drag = 6,
};
void SimulateMouse(int gadget, int action, int x, int y, int button = 1, int modifiers = 0);
// A wheel movement of rawDelta units (120 per notch) on a gadget.
void SimulateWheel(int gadget, int x, int y, int rawDelta, int modifiers = 0);
// A left click on a window's client area at client coordinates (not on a gadget).
void SimulateWindowClick(int window, int x, int y);
// Files dropped on a window's client area (the window must accept drops).
void SimulateFileDrop(int window, const std::vector<std::u16string>& paths, int x = 10, int y = 10);
// Files dropped on a gadget (a canvas made with Canvas_AcceptDrop), at gadget coordinates.
void SimulateGadgetFileDrop(int gadget, const std::vector<std::u16string>& paths, int x = 10, int y = 10);
// The pointer moves over the toolbar button with this id (0: off the toolbar), as enter and
// leave events.
void SimulateToolbarHover(int window, int id);
// The gadget loses the keyboard focus to focusTo (a gadget, 0 a window of ours, -1 another
// application), as its event filter and the event queue see it; the toolkit's focus is unchanged.
void SimulateFocusLoss(int gadget, int focusTo);
// The user asks to close the window (its close button).
void SimulateCloseRequest(int window);
// Runs the toolkit until it has nothing left to do right now (paints, deferred deletes), without
// taking events from the queue.
void FlushToolkit();

}  // namespace Ui
