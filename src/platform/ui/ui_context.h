// The GUI context: the one GUI application object of the process, created on first need.
//
// Public commands never create it. Nothing creates it at start-up: the first call that needs
// it creates it (through EnsureGuiContext): on the session's display, on Qt's offscreen platform
// when there is none or it cannot be reached (DisplayUnavailable says so), or on whatever
// QT_QPA_PLATFORM names.
//
// Calls that need the GUI context (and create it when it is missing):
//   every window call of ui_windows.h except OpenEventWindow and IsWindow; every gadget, menu,
//   toolbar, drawing, font and image call (ui_gadgets.h, ui_menus.h, ui_drawing.h); the
//   requesters (ui_requesters.h); the clipboard (ui_clipboard.h); cursors, key and mouse state,
//   desktop opening (ui_desktop.h); the printer (ui_printer.h); the tray icon (ui_tray.h); the
//   window helpers of window_helpers.h; input simulation (ui_simulate.h).
// Calls that never create it: the event queue, timers, PostEvent and the Esc flag (ui_events.h),
//   event windows (OpenEventWindow), the key-code table (ui_keys.h).
//
// GUI thread only, except HasGuiContext.
#pragma once

namespace Ui {

// Creates the GUI application object when there is none yet. True when a GUI context exists
// afterwards. The first call fixes the GUI thread.
bool EnsureGuiContext();
bool HasGuiContext();
// True when the context runs on the offscreen platform (no real display).
bool IsOffscreenContext();
// True when the session names a display (DISPLAY, WAYLAND_DISPLAY) that could not be reached,
// so the context fell back to offscreen: drawing works, but no window reaches the screen.
bool DisplayUnavailable();
// Closes every window and frees the GUI application object (the end of the run).
void ShutdownGuiContext();

}  // namespace Ui
