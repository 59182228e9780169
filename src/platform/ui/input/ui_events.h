// The window-event queue: one pull queue for the whole program, fed by the windows and gadgets
// of the runtime, by window timers and by PostEvent from any thread.
//
//   WaitWindowEvent(ms)  takes the next event, waiting at most ms milliseconds (-1 = no limit,
//                        0 = only what is there). While it waits the GUI stays live: windows
//                        repaint and input becomes events. Answers the event's kind, 0 for none.
//   CurrentEvent()       the event the last WaitWindowEvent answered (EventWindow() & co. read it)
//   PostEvent            appends a custom event (id >= 0x10000) from any thread and wakes a wait
//   AddWindowTimer       a repeating timer of (window, timer id, period); at most one timer event
//                        of one (window, id) is ever waiting in the queue
//   HurryWindowTimer     from any thread: the timer fires at the next wait instead of at its due
//                        time (a worker whose result the timer's handler polls for)
//   ProcessPendingEvents lets the GUI run (paints, input) without taking anything from the queue;
//                        a script that runs long calls it so the window stays alive
//
// The queue works without a GUI too (the headless form): with no GUI context the wait is a plain
// condition variable, so command-line runs and tests post to an event window (OpenEventWindow,
// ui_windows.h) and wait on it without ever creating the GUI application object. Nothing in this
// header creates the GUI context.
//
// Dialogs and popup menus run their own loops; meanwhile the queue only accumulates.
//
// Threads: PostEvent, HurryWindowTimer, EscapePressed and ClearEscapePressed may be called from any
// thread; every other call belongs to the thread that called WaitWindowEvent first (the GUI thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Ui {

// Event kinds (the value WaitWindowEvent answers). Posted events use their own id (>= 0x10000).
enum EventKind : int {
  Ev_None = 0,
  Ev_Timer = 1,           // menu = timer id
  Ev_Menu = 2,            // menu = menu item id; every keyboard shortcut and toolbar button too
  Ev_Gadget = 3,          // gadget, type = one of GadgetEventType
  Ev_LeftClick = 4,       // a left click on a window's client area, not on a gadget
  Ev_ActivateWindow = 5,
  Ev_SizeWindow = 6,
  Ev_WindowDrop = 7,      // files dropped on a window: files
  Ev_CloseWindow = 8,     // the user asked to close the window; it stays open until CloseWindow
  Ev_Tray = 9,            // a tray icon was clicked: type = TrayEventType, gadget = tray number
  Ev_FirstCustom = 0x10000,
};

// Gadget event types (UiEvent::type of Ev_Gadget).
enum GadgetEventType : int {
  TypeNone = 0,
  TypeLeftClick = 1,
  TypeLeftButtonDown = 2,
  TypeLeftButtonUp = 3,
  TypeLeftDoubleClick = 4,
  TypeRightClick = 5,
  TypeRightButtonDown = 6,
  TypeMiddleButtonDown = 7,
  TypeMouseMove = 8,
  TypeMouseEnter = 9,
  TypeMouseLeave = 10,
  TypeMouseWheel = 11,      // wheelNotches whole notches (data too), wheelRaw the raw delta
  TypeKeyDown = 12,         // keyCode (data too) = key code without modifier bits
  TypeInput = 13,           // character (data too) = typed character, codes below 32 not reported
  TypeFocus = 14,
  TypeLostFocus = 15,
  TypeChange = 16,          // text, state, selection or tab changed
  TypeRightButtonUp = 17,
  TypeMiddleButtonUp = 18,
};

// Modifier bits of mouse and key events.
enum ModifierBits : int { ModShift = 1, ModAlt = 2, ModCtrl = 4 };
// Mouse button bits (UiEvent::buttons: the buttons held when the event happened).
enum ButtonBits : int { ButtonLeft = 1, ButtonRight = 2, ButtonMiddle = 4 };

struct UiEvent {
  int kind = Ev_None;       // EventKind, or the id of a posted event
  int window = -1;            // window number
  int gadget = -1;            // gadget number of a gadget event; the object of a posted event
  int type = 0;               // GadgetEventType; the type given to PostEvent
  intptr_t data = 0;          // posted data; key code, character or notches of gadget events
  int menu = 0;               // menu item id (Ev_Menu), timer id (Ev_Timer)
  int mouseX = 0;             // gadget coordinates (mouse events), client coordinates (click, drop)
  int mouseY = 0;
  int modifiers = 0;          // ModifierBits held
  int buttons = 0;            // ButtonBits held
  int keyCode = 0;            // TypeKeyDown: key code (ui_keys.h) without modifier bits
  int character = 0;          // TypeInput: the character (a Unicode code point)
  int wheelNotches = 0;       // TypeMouseWheel: whole notches, positive away from the user
  int wheelRaw = 0;           // TypeMouseWheel: the raw delta of this movement (120 per notch)
  // TypeLostFocus: where the focus went: the gadget taking it, 0 for a window of the program
  // without a gadget of ours in focus, -1 for none of ours (another application, or no window).
  int focusTo = -1;
  std::vector<std::u16string> files;  // Ev_WindowDrop: the dropped paths
};

// Waits for the next event (at most timeoutMs; -1 waits without limit). Answers its kind, 0 when
// the time ran out. Events come out in the order they were queued.
int WaitWindowEvent(int timeoutMs);
// The event last answered by WaitWindowEvent (an empty event after a time-out).
const UiEvent& CurrentEvent();
int EventWindow();
int EventGadget();
int EventType();
intptr_t EventData();
int EventMenu();
int EventTimer();

// Any thread. Queues a custom event and wakes the waiting thread. id should be >= 0x10000.
void PostEvent(int id, int window, int object, intptr_t data, int type = 0);

// Window timers. period in ms (>= 1). Adding an existing (window, timer) restarts it with the new
// period. False for a window that does not exist or a period below 1.
bool AddWindowTimer(int window, int timer, int periodMs);
void RemoveWindowTimer(int window, int timer);
bool HasWindowTimer(int window, int timer);
// Any thread. The timer's event is queued at once (a waiting wait wakes) and its period starts
// again from there. Requests coalesce: many before the next wait give one event, and none is
// queued while the timer's last event still waits. A timer that does not exist then is ignored.
void HurryWindowTimer(int window, int timer);

// Lets the GUI run once without taking events from the queue (no-op without a GUI context).
void ProcessPendingEvents();

// Number of events waiting; DiscardWindowEvents drops the waiting events of one window.
size_t PendingEventCount();
void DiscardWindowEvents(int window);

// The Esc flag: set whenever Esc is pressed anywhere in the program (an application-wide key
// filter), so that a running script can be interrupted. Any thread.
bool EscapePressed();
void ClearEscapePressed();

// The clock of the timers, in milliseconds. Tests install their own to run timers without
// sleeping; nullptr restores the steady clock.
using ClockFn = int64_t (*)();
void SetEventClockForTests(ClockFn clock);
int64_t EventClockNow();

}  // namespace Ui
