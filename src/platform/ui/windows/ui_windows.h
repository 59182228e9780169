// Windows by number. A window has a client area that holds gadgets at pixel positions, an
// optional menu bar and toolbar above it, and feeds the event queue (ui_events.h): close
// requests, activation, size changes, left clicks on the client area and dropped files.
//
// Numbers are the caller's (window 1 is the main window, ...) or, with Ui::Any, chosen by the
// runtime (large numbers that never collide with fixed ones). Sizes and positions are logical
// pixels of the client area. A call with a number that is not an open window does nothing and
// answers 0 (or 1 x 1 for sizes, "" for texts).
//
// An event window (OpenEventWindow) is a number without anything on screen: it takes posted
// events and timers, so headless runs can wait on the queue without a GUI context.
//
// Everything but OpenEventWindow, IsWindow and CloseWindow of an event window needs the GUI
// context and creates it (ui_context.h). GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Ui {

constexpr int Any = -1;

enum WindowFlags : int {
  Window_Invisible = 1,        // opened hidden; ShowWindow reveals it
  Window_SizeGadget = 2,       // the user may resize it
  Window_MaximizeGadget = 4,
  Window_MinimizeGadget = 8,
  Window_ScreenCentered = 16,  // x and y are ignored
  Window_Tool = 32,            // a small tool window without taskbar entry
  Window_Borderless = 64,
  Window_Maximized = 128,
  Window_StayOnTop = 256,      // kept above the other windows of the desktop
  // A dialog: Esc that neither its focused field nor a shortcut of its own takes asks to close
  // it (Ev_CloseWindow), as its close button does.
  Window_Dialog = 512,
};

// Opens a window; parent makes it owned by that window (it stays above it). Answers the
// window's number, or -1 when it could not be opened (the number is already open, no GUI).
int OpenWindow(int window, int x, int y, int width, int height, const std::u16string& title,
               int flags, int parent = -1);
int OpenEventWindow(int window);
void CloseWindow(int window);
// Queues the window's close request (Ev_CloseWindow), as its close button does: the loop that
// handles it decides, later, whether and how the window closes. Nothing for a closed window.
void RequestWindowClose(int window);
bool IsWindow(int window);
bool IsEventWindow(int window);

void ShowWindow(int window, bool activate = true);
void HideWindow(int window);
bool IsWindowVisible(int window);
void MaximizeWindow(int window);
void MinimizeWindow(int window);
void RestoreWindow(int window);
bool IsWindowMaximized(int window);
void ActivateWindow(int window);
int ActiveWindow();  // the number of the active window, -1 when none of ours is active

// A disabled window takes no input (its owned windows still do): the modal boxes' owner.
void DisableWindow(int window, bool disable);
bool IsWindowEnabled(int window);

void SetWindowTitle(int window, const std::u16string& title);
std::u16string GetWindowTitle(int window);
// Background colour of the client area (red + 256 * green + 65536 * blue); -1 = the default.
void SetWindowColor(int window, int color);
// Sets the window icon from an image file; 0 when the file does not load.
int SetWindowIconFile(int window, const std::u16string& path);

// Client area (below menu bar and toolbar). Width and height are at least 1.
int WindowWidth(int window);
int WindowHeight(int window);
int WindowX(int window);   // outer position on the screen
int WindowY(int window);
// Moves and sizes the client area; -1 keeps a value.
void ResizeWindow(int window, int x, int y, int width, int height);
void SetWindowMinimumSize(int window, int width, int height);
// Mouse position in client coordinates, -1 when the window does not exist.
int WindowMouseX(int window);
int WindowMouseY(int window);

// Accept dropped files (Ev_WindowDrop with UiEvent::files).
void EnableWindowDrop(int window, bool enable);

// Called on the GUI thread whenever the client area changes size (before the Ev_SizeWindow
// is queued): the layout can follow at once while the user drags the frame.
using WindowSizeCallback = std::function<void(int window, int width, int height)>;
void SetWindowSizeCallback(int window, WindowSizeCallback callback);

}  // namespace Ui
